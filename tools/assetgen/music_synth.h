// Music synth: the voices of the demo's track and the stereo buses they play into.
//
// A song is a list of Notes. renderNote adds one note, its release tail
// included, into a dry bus and an echo-send bus; the caller sums the buses.
// Every note renders on its own (its noise is seeded from its start), so the
// order of notes changes nothing but float rounding, and a shorter bus holds
// exactly the first samples of a longer one.
#ifndef MUSIC_SYNTH_H
#define MUSIC_SYNTH_H

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kSampleRate = 22050;

// Two channels of float samples at kSampleRate; writes past the end are dropped.
struct Bus {
    std::vector<float> l, r;
    explicit Bus(int frames) : l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames)) {}
    int frames() const { return static_cast<int>(l.size()); }
    void add(int i, float left, float right) {
        if (i < 0 || i >= frames()) return;
        l[static_cast<size_t>(i)] += left;
        r[static_cast<size_t>(i)] += right;
    }
};

enum class Voice {
    Lead,     // 25% pulse with delayed vibrato: the tune
    LeadHigh, // thin 12.5% pulse, doubles the tune an octave up
    Flute,    // triangle with slow attack: the calm tune
    Bass,     // filtered pulse with a snappy filter envelope
    SubBass,  // triangle, held notes
    Pad,      // two detuned saws (one per side) through a lowpass
    Arp,      // plain square blips, mostly heard through the echo
    Chord,    // chip chord: one pulse cycling through arp[] every 1/12 beat
    Kick,
    Snare,
    HatClosed,
    HatOpen,
    Crash,
    Riser, // noise swept upwards over its length
};

struct Note {
    Voice voice = Voice::Lead;
    int start = 0;       // first sample
    int length = 0;      // samples held before the release starts
    int pitch = 69;      // MIDI note number (69 = A4, 440 Hz); drums ignore it
    float vel = 1.0f;    // 0..1
    float pan = 0.0f;    // -1 left .. +1 right
    float bright = 1.0f; // filter opening at the start, 0..1 (pads, bass)
    float brightEnd = 1.0f; // ... and at the end of the held part
    int8_t arp[3] = {0, 0, 0}; // semitones above pitch, cycled by Chord
};

void renderNote(const Note& note, Bus& dry, Bus& echo);

// Fixed-seed xorshift32: the only noise source, so every build sounds the same.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    float next() { // uniform in [-1, 1)
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(static_cast<int32_t>(s)) * (1.0f / 2147483648.0f);
    }
};

// Topology-preserving state-variable filter (stable under fast cutoff changes).
struct Svf {
    float g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0;
    float low = 0, band = 0, high = 0;
    void tune(float cutoffHz, float q);
    void run(float x);
};

#endif
