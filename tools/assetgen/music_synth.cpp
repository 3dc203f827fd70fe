// Pitched voices of the music: band-limited oscillators, envelopes, filter and patch table.
#include "music_synth.h"

#include <cmath>

#include "music_drums.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDt = 1.0f / kSampleRate; // seconds per sample

enum class Wave { Pulse, Saw, Triangle };

struct Patch {
    Wave wave;
    float duty;                             // pulse only
    float attack, decay, sustain, release;  // seconds, except sustain (level)
    float vibrato, vibratoDelay;            // semitones, seconds
    float detuneCents;                      // non-zero: two oscillators, one per side
    float cutoffLo, cutoffHi;               // Hz at bright 0 and 1; 0: no filter
    float filterEnv;                        // extra cutoff at the attack, times the cutoff
    float q;
    float level, echo;                      // dry gain, echo send
};

// Levels are balanced against each other by the sections' RMS; the master
// gain sits on top. Columns: wave, duty | attack, decay, sustain, release |
// vibrato, its delay | detune | cutoff lo, hi, env, q | level, echo.
Patch patchFor(Voice v) {
    switch (v) {
    case Voice::Lead:     return {Wave::Pulse, 0.25f, 0.005f, 0.25f, 0.55f, 0.06f, 0.20f, 0.18f, 0, 0, 0, 0, 1, 0.20f, 0.30f};
    case Voice::LeadHigh: return {Wave::Pulse, 0.125f, 0.005f, 0.20f, 0.50f, 0.06f, 0.15f, 0.18f, 0, 0, 0, 0, 1, 0.09f, 0.30f};
    case Voice::Flute:    return {Wave::Triangle, 0, 0.04f, 0.40f, 0.70f, 0.15f, 0.25f, 0.25f, 0, 0, 0, 0, 1, 0.30f, 0.40f};
    case Voice::Bass:     return {Wave::Pulse, 0.40f, 0.002f, 0.15f, 0.60f, 0.03f, 0, 0, 0, 300, 900, 4.0f, 2.0f, 0.45f, 0};
    case Voice::SubBass:  return {Wave::Triangle, 0, 0.05f, 1.00f, 0.80f, 0.30f, 0, 0, 0, 0, 0, 0, 1, 0.45f, 0};
    case Voice::Pad:      return {Wave::Saw, 0, 0.50f, 1.50f, 0.80f, 0.80f, 0, 0, 7.0f, 400, 3500, 0, 0.8f, 0.09f, 0};
    case Voice::Arp:      return {Wave::Pulse, 0.50f, 0.002f, 0.12f, 0.25f, 0.05f, 0, 0, 0, 0, 0, 0, 1, 0.11f, 0.50f};
    case Voice::Chord:    return {Wave::Pulse, 0.25f, 0.002f, 0.30f, 0.50f, 0.10f, 0, 0, 0, 0, 0, 0, 1, 0.09f, 0.20f};
    default:              return {Wave::Pulse, 0.5f, 0.01f, 0.1f, 0.5f, 0.1f, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    }
}

// Smooths the step of a naive wave over the sample on each side of it.
float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

struct Osc {
    float phase = 0; // 0..1
    float next(const Patch& p, float dt) {
        float out;
        if (p.wave == Wave::Saw) {
            out = 2.0f * phase - 1.0f - polyBlep(phase, dt);
        } else if (p.wave == Wave::Pulse) {
            float fall = phase + 1.0f - p.duty;
            if (fall >= 1.0f) fall -= 1.0f;
            out = (phase < p.duty ? 1.0f : -1.0f) + polyBlep(phase, dt) - polyBlep(fall, dt) +
                  (1.0f - 2.0f * p.duty); // a narrow pulse sits below zero: take its DC out
        } else {
            out = phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
        }
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
        return out;
    }
};

// Attack, exponential decay to the sustain level; the release is linear from
// wherever the held part ended.
float envelope(const Patch& p, float t) {
    if (t < p.attack) return t / p.attack;
    return p.sustain + (1.0f - p.sustain) * std::exp(-(t - p.attack) / p.decay);
}

float midiHz(float pitch) { return 440.0f * std::exp2((pitch - 69.0f) / 12.0f); }

} // namespace

void Svf::tune(float cutoffHz, float q) {
    const float maxHz = 0.45f * kSampleRate; // tan() runs away near Nyquist
    g = std::tan(kPi * std::fmin(cutoffHz, maxHz) / kSampleRate);
    k = 1.0f / q;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void Svf::run(float x) {
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    low = v2;
    band = v1;
    high = x - k * v1 - v2;
}

static void renderPitched(const Note& n, Bus& dry, Bus& echo) {
    const Patch p = patchFor(n.voice);
    const float held = n.length * kDt;
    const int total = n.length + static_cast<int>(p.release * kSampleRate);
    const int arpStep = kSampleRate / 24; // 1/12 beat at 120 BPM
    const bool twin = p.detuneCents != 0.0f;
    const float spread = twin ? p.detuneCents / 1200.0f : 0.0f;
    const float panL = std::sqrt(0.5f * (1.0f - n.pan)), panR = std::sqrt(0.5f * (1.0f + n.pan));
    Osc a, b;
    b.phase = 0.37f; // the twin starts out of phase so the pair does not sum to a spike
    Svf fa, fb;
    float releaseFrom = 0;
    for (int i = 0; i < total; ++i) {
        const float t = i * kDt;
        float env;
        if (i < n.length) {
            env = envelope(p, t);
            releaseFrom = env;
        } else {
            env = releaseFrom * (1.0f - (t - held) / p.release);
        }
        float pitch = static_cast<float>(n.pitch + n.arp[(i / arpStep) % 3]);
        if (p.vibrato > 0 && t > p.vibratoDelay)
            pitch += p.vibrato * std::fmin(1.0f, (t - p.vibratoDelay) * 4.0f) *
                     std::sin(2.0f * kPi * 5.5f * t);
        const float hz = midiHz(pitch);
        float left = a.next(p, hz * std::exp2(-spread) * kDt);
        float right = twin ? b.next(p, hz * std::exp2(spread) * kDt) : left;
        if (p.cutoffLo > 0) {
            if (i % 16 == 0) {
                const float f = n.length > 0 ? std::fmin(1.0f, static_cast<float>(i) / n.length) : 1.0f;
                const float bright = n.bright + (n.brightEnd - n.bright) * f;
                float cut = p.cutoffLo * std::pow(p.cutoffHi / p.cutoffLo, bright);
                cut *= 1.0f + p.filterEnv * std::exp(-t / 0.08f);
                fa.tune(cut, p.q);
                fb.tune(cut, p.q);
            }
            fa.run(left);
            left = fa.low;
            if (twin) {
                fb.run(right);
                right = fb.low;
            } else {
                right = left;
            }
        }
        const float g = env * n.vel * p.level;
        const float l = left * g * panL * 1.41421356f, r = right * g * panR * 1.41421356f;
        dry.add(n.start + i, l, r);
        if (p.echo > 0) echo.add(n.start + i, l * p.echo, r * p.echo);
    }
}

void renderNote(const Note& note, Bus& dry, Bus& echo) {
    if (note.start >= dry.frames()) return; // a short render skips the rest of the song
    switch (note.voice) {
    case Voice::Kick:
    case Voice::Snare:
    case Voice::HatClosed:
    case Voice::HatOpen:
    case Voice::Crash:
    case Voice::Riser:
        renderDrum(note, dry);
        break;
    default:
        renderPitched(note, dry, echo);
    }
}
