// Loudness of a stereo track as ITU-R BS.1770 measures it: K-weighting, 400 ms blocks, the two gates.
//
// Our own meter, so that the asset generator can master the music to a
// loudness without any tool outside the build; ffmpeg's ebur128 filter reads
// the same figures from what the capture tool writes.
#ifndef MUSIC_LOUDNESS_H
#define MUSIC_LOUDNESS_H

#include <vector>

constexpr double kSilentLufs = -70; // the absolute gate: what reads as no sound at all

// The K-weighted mean square of each window of `windowSeconds`, every
// `hopSeconds`, in LUFS (kSilentLufs - 1 or lower for silence). Windows start
// at 0 and fit inside the track.
std::vector<double> windowLoudness(const std::vector<float>& interleaved, int rate, double windowSeconds,
                                   double hopSeconds);

// Integrated loudness in LUFS of interleaved stereo samples: 400 ms blocks
// overlapping by 75 %, gated at -70 LUFS and at 10 LU under the ungated
// mean. -inf when nothing passes the gates (silence, or under 400 ms).
double integratedLoudness(const std::vector<float>& interleaved, int rate);

#endif
