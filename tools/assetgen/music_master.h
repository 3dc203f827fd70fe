// Mastering of the mixed track for how it is heard: a slow leveller, gentle compression, a look-ahead limiter.
//
// The demo plays its music at volume 62 of 128, so the file is mastered to
// sit near -16 LUFS at that volume (about what video sites play at), with its
// sample peaks held under kMasterCeiling by a limiter rather than clipped.
// The leveller lifts the quiet opening towards the rest without evening out
// the sections: each passage moves a fifth of the way towards the track's own
// loudness, by at most +3 or -4 dB.
#ifndef MUSIC_MASTER_H
#define MUSIC_MASTER_H

#include <vector>

constexpr double kHeardVolume = 62.0 / 128; // the demo's music volume, Mix_VolumeMusic(62)
constexpr double kHeardLufs = -16;          // integrated loudness at that volume
constexpr float kMasterCeiling = 0.75f;     // -2.5 dBFS: the Vorbis encoder overshoots by up to 1.7 dB

// Interleaved stereo in, interleaved stereo out (same length), every sample
// within +-kMasterCeiling, integrated loudness kHeardLufs at kHeardVolume.
// Silence stays silence; a trailing half frame is dropped.
std::vector<float> masterSong(const std::vector<float>& mix, int rate);

#endif
