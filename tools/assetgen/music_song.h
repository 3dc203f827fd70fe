// The demo's track: its arrangement and the final stereo mix.
//
// composeSong lays the sections out on the timeline's scenes (beat = tick):
// fire intro 0-80, bob groove 80-130, plasma breakdown 130-160, logo theme
// 160-240, credits outro 240 to the end. renderSong mixes any prefix of it;
// a prefix is sample for sample the start of the full mix.
#ifndef MUSIC_SONG_H
#define MUSIC_SONG_H

#include <vector>

#include "music_score.h"

constexpr int kSongFrames = kSampleRate * 285 / 2; // 142.5 s: the demo fades out by 140.5 s
constexpr float kSongCeiling = 0.80f;              // -1.9 dBFS: room for the encoder's overshoot

Score composeSong();

// Interleaved left/right float samples of the first `frames` frames (at most
// kSongFrames), every one within +-kSongCeiling.
std::vector<float> renderSong(int frames);

#endif
