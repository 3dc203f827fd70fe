// Drum voices of the music: kick, snare, hats, crash and riser, from noise and swept sines.
#include "music_drums.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318530717959f;
constexpr float kDt = 1.0f / kSampleRate;

int samples(float seconds) { return static_cast<int>(seconds * kSampleRate); }

// A sine swept from 160 Hz down to 48 Hz, with a noise click on the attack.
void kick(const Note& n, Bus& bus, Rng& rng) {
    float phase = 0;
    for (int i = 0; i < samples(0.45f); ++i) {
        const float t = i * kDt;
        phase += (48.0f + 112.0f * std::exp(-t / 0.03f)) * kDt;
        const float body = std::sin(kTwoPi * phase) * std::exp(-t / 0.16f);
        const float click = rng.next() * std::exp(-t / 0.002f) * 0.3f;
        const float v = std::tanh(1.6f * (body + click)) * 0.65f * n.vel;
        bus.add(n.start + i, v, v);
    }
}

// Two short tones under high-passed noise.
void snare(const Note& n, Bus& bus, Rng& rng) {
    Svf hp;
    hp.tune(1800.0f, 0.7f);
    const float panL = 1.0f - 0.3f * n.pan, panR = 1.0f + 0.3f * n.pan;
    for (int i = 0; i < samples(0.32f); ++i) {
        const float t = i * kDt;
        hp.run(rng.next());
        const float tone = std::sin(kTwoPi * 185.0f * t) * std::exp(-t / 0.05f) * 0.5f +
                           std::sin(kTwoPi * 330.0f * t) * std::exp(-t / 0.03f) * 0.3f;
        const float v = (tone + hp.high * std::exp(-t / 0.09f) * 0.9f) * 0.45f * n.vel;
        bus.add(n.start + i, v * panL, v * panR);
    }
}

// Noise above cutoffHz, decaying over tau; the two sides get their own noise
// when wide, which spreads the crash across the stereo field.
void noiseHit(const Note& n, Bus& bus, Rng& rng, float cutoffHz, float tau, float length,
              float level, bool wide) {
    Svf hl, hr;
    hl.tune(cutoffHz, 0.7f);
    hr.tune(cutoffHz, 0.7f);
    const float panL = std::sqrt(1.0f - n.pan), panR = std::sqrt(1.0f + n.pan);
    for (int i = 0; i < samples(length); ++i) {
        const float env = std::exp(-i * kDt / tau) * level * n.vel;
        hl.run(rng.next());
        if (wide) hr.run(rng.next());
        bus.add(n.start + i, hl.high * env * panL, (wide ? hr.high : hl.high) * env * panR);
    }
}

// Noise through a band-pass that climbs from 400 Hz to 7 kHz while swelling.
void riser(const Note& n, Bus& bus, Rng& rng) {
    Svf bl, br;
    for (int i = 0; i < n.length; ++i) {
        const float f = static_cast<float>(i) / n.length;
        if (i % 16 == 0) {
            const float hz = 400.0f * std::pow(17.5f, f);
            bl.tune(hz, 3.0f);
            br.tune(hz, 3.0f);
        }
        bl.run(rng.next());
        br.run(rng.next());
        const float env = f * f * 0.25f * n.vel;
        bus.add(n.start + i, bl.band * env, br.band * env);
    }
}

} // namespace

void renderDrum(const Note& n, Bus& bus) {
    Rng rng(static_cast<uint32_t>(n.start) * 2654435761u + static_cast<uint32_t>(n.voice));
    switch (n.voice) {
    case Voice::Kick:      kick(n, bus, rng); break;
    case Voice::Snare:     snare(n, bus, rng); break;
    case Voice::HatClosed: noiseHit(n, bus, rng, 6500.0f, 0.025f, 0.12f, 0.35f, false); break;
    case Voice::HatOpen:   noiseHit(n, bus, rng, 6000.0f, 0.14f, 0.50f, 0.28f, false); break;
    case Voice::Crash:     noiseHit(n, bus, rng, 3500.0f, 0.90f, 3.50f, 0.30f, true); break;
    case Voice::Riser:     riser(n, bus, rng); break;
    default:               break;
    }
}
