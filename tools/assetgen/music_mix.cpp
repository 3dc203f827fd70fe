// The final mix of the track: every note into the buses, the ping-pong echo, master gain and soft limit.
#include <algorithm>
#include <cmath>

#include "music_song.h"

namespace {

constexpr int kEchoDelay = kSamplesPerBeat * 3 / 4; // a dotted eighth
constexpr float kEchoFeedback = 0.45f;
constexpr float kEchoDamp = 0.35f;  // one-pole lowpass in the loop: each repeat duller
constexpr float kMasterGain = 0.40f;
constexpr float kKnee = 0.55f;      // below this the mix passes untouched

// Repeats the send bus from side to side: a repeat of the left lands on the
// right one delay later and vice versa. Returns only the repeats.
Bus pingPong(const Bus& send) {
    Bus wet(send.frames());
    float lowL = 0, lowR = 0;
    for (int i = kEchoDelay; i < send.frames(); ++i) {
        const size_t j = static_cast<size_t>(i - kEchoDelay);
        const float inL = send.r[j] + kEchoFeedback * wet.r[j];
        const float inR = send.l[j] + kEchoFeedback * wet.l[j];
        lowL += kEchoDamp * (inL - lowL);
        lowR += kEchoDamp * (inR - lowR);
        wet.l[static_cast<size_t>(i)] = lowL;
        wet.r[static_cast<size_t>(i)] = lowR;
    }
    return wet;
}

// Identity up to the knee, then a tanh curve that meets the ceiling only at
// infinity: peaks are rounded off instead of clipped.
float softLimit(float x) {
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    const float room = kSongCeiling - kKnee;
    const float y = kKnee + room * std::tanh((a - kKnee) / room);
    return x < 0 ? -y : y;
}

} // namespace

std::vector<float> renderSong(int frames) {
    frames = std::clamp(frames, 0, kSongFrames);
    Bus dry(frames), send(frames);
    for (const Note& n : composeSong().notes) renderNote(n, dry, send);
    const Bus wet = pingPong(send);
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < static_cast<size_t>(frames); ++i) {
        out[2 * i] = softLimit(kMasterGain * (dry.l[i] + wet.l[i]));
        out[2 * i + 1] = softLimit(kMasterGain * (dry.r[i] + wet.r[i]));
    }
    return out;
}
