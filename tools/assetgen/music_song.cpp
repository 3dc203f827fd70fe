// The demo's track, section by section: A minor, 120 BPM, one beat per timeline tick.
#include "music_song.h"

namespace {

// A chord as the pads voice it around middle C, its bass note and its quality.
struct Chord {
    int pad[3]; // MIDI notes
    int bass;   // MIDI note, E2..D#3
    bool minor;
};

const Chord Am{{57, 60, 64}, 45, true};
const Chord F{{53, 57, 60}, 41, false};
const Chord C{{55, 60, 64}, 48, false};
const Chord G{{55, 59, 62}, 43, false};
const Chord Dm{{53, 57, 62}, 50, true};
const Chord E{{56, 59, 64}, 40, false};

const Chord kLoop[4] = {Am, F, C, G};                 // one chord per bar
const Chord kTheme[8] = {Am, F, C, G, Am, F, G, E};   // the logo's tune
const Chord kBreak[6] = {Dm, Am, F, C, Dm, E};        // one chord per plasma quarter

// The groove's tune, two bars per line over Am F C G, then the same higher.
const char* kTuneA =
    "E5*3 A4 C5*2 E5 D5  C5*3 A4*2 . F4 A4 "
    "G4*2 C5 E5*3 D5 C5  D5*3 B4 G4*2 .*2 ";
const char* kTuneA2 =
    "A5*3 G5 E5*2 C5 E5  F5*3 E5 C5*2 A4 C5 "
    "E5*2 G5*2 E5 D5 C5 D5  B4*3 D5 G5*4 ";
const char* kTuneAEnd =
    "E5*3 A4 C5*2 E5 D5  C5*3 A4*2 . F4 A4 "
    "G4*2 C5 E5*3 D5 C5  D5*2 B4*2 G4*2 A4*2 ";
// The main theme over kTheme.
const char* kTuneB =
    "A4 C5 E5 A5*2 G5 E5 C5  F5*2 E5 C5 A4*2 C5 F5 "
    "G5*3 E5 C5*2 E5 G5  B5*2 A5 G5 D5*4 "
    "A5*2 E5 A5 C6*2 B5 A5  A5*3 G5 F5*2 E5 F5 "
    "G5*2 D5 G5 B5*2 A5 G5  G#5*4 E5*2 B4*2 ";
// Ten eighths per plasma quarter, over kBreak.
const char* kTuneBreak =
    "A5*6 F5*2 D5*2  E5*6 C5*2 A4*2  F5*4 A5*4 C6*2 "
    "G5*6 E5*2 C5*2  F5*4 A5*4 D6*2  E5*4 G#5*4 B5*2";

void pad(Score& s, double beat, double beats, const Chord& c, float vel, float from, float to) {
    const float pans[3] = {-0.4f, 0.0f, 0.4f};
    for (int i = 0; i < 3; ++i) {
        Note& n = s.add(Voice::Pad, beat, beats, c.pad[i], vel, pans[i]);
        n.bright = from;
        n.brightEnd = to;
    }
}

// Eighths bouncing between the root and its octave, with a fifth for swing.
void bassBar(Score& s, double beat, const Chord& c, float vel) {
    const int steps[8] = {0, 0, 12, 0, 7, 0, 12, 0};
    for (int i = 0; i < 8; ++i) {
        Note& n = s.add(Voice::Bass, beat + 0.5 * i, 0.4, c.bass + steps[i], i % 2 ? 0.8f * vel : vel);
        n.bright = n.brightEnd = i % 2 ? 0.3f : 0.6f;
    }
}

// Sixteenths up and down the chord, an octave above the pads, left and right.
void arpBeats(Score& s, double beat, double beats, const Chord& c, float vel) {
    const int order[6] = {0, 1, 2, 3, 2, 1};
    const int total = static_cast<int>(beats * 4);
    for (int i = 0; i < total; ++i) {
        const int k = order[i % 6];
        const int pitch = (k == 3 ? c.pad[0] + 12 : c.pad[k]) + 12;
        s.add(Voice::Arp, beat + 0.25 * i, 0.2, pitch, vel, i % 2 ? 0.5f : -0.5f);
    }
}

// A chip chord: one pulse racing through root, third and fifth.
void chipChord(Score& s, double beat, double beats, const Chord& c, int octaves, float vel, float pan) {
    Note& n = s.add(Voice::Chord, beat, beats, c.pad[0] + 12 * octaves, vel, pan);
    n.arp[1] = static_cast<int8_t>(c.pad[1] - c.pad[0]);
    n.arp[2] = static_cast<int8_t>(c.pad[2] - c.pad[0]);
}

// Off-beat chord stabs.
void stabBar(Score& s, double beat, const Chord& c, float vel) {
    for (int i = 0; i < 4; ++i) chipChord(s, beat + i + 0.5, 0.35, c, 1, vel, 0.2f);
}

// Sixteenth snares swelling into the next section, with a riser under them.
void buildUp(Score& s, double end, double beats) {
    const int hits = static_cast<int>(beats * 4);
    for (int i = 0; i < hits; ++i)
        s.add(Voice::Snare, end - beats + 0.25 * i, 0.25, 0, 0.3f + 0.7f * i / hits, 0.3f);
    s.add(Voice::Riser, end - 2 * beats, 2 * beats, 0, 1.0f);
}

// Fire, beats 0-80: the pads open out of the dark, then arpeggio, kick and
// hats, bass, snare and a first hint of the tune, then a snare build-up.
void intro(Score& s) {
    for (int bar = 0; bar < 20; ++bar) {
        const double b = 4.0 * bar;
        const Chord& c = kLoop[bar % 4];
        pad(s, b, 4, c, 1.8f - 0.04f * bar, 0.2f + 0.035f * bar, 0.235f + 0.035f * bar);
        if (bar >= 4) arpBeats(s, b, 4, c, bar < 8 ? 0.25f + 0.15f * (bar - 4) : 0.85f);
        if (bar >= 8) s.drums(Voice::Kick, b, 4, "x...x...x...x...", 0.8f);
        if (bar >= 8 && bar < 12) s.add(Voice::SubBass, b, 3.8, c.bass, 0.8f);
        if (bar >= 12) bassBar(s, b, c, 0.8f);
        const char* hats = bar < 12 ? "..x...x...x...x." : "x.x.x.x.x.x.x.x.";
        if (bar >= 8) s.drums(Voice::HatClosed, b, 4, hats, 0.8f, 0.3f);
        if (bar >= 12 && bar < 19) s.drums(Voice::Snare, b, 4, "....x.......x...", 0.9f);
    }
    s.melody(Voice::Flute, 64, kTuneA, 0.5f, -0.1f);
    s.drums(Voice::Snare, 76, 2, "....x.......", 0.9f);
    buildUp(s, 80, 2);
}

// The full drum kit with bass, stabs and pads over one bar.
void grooveBar(Score& s, double b, const Chord& c, bool fourOnFloor) {
    s.drums(Voice::Kick, b, 4, fourOnFloor ? "x...x...x...x..." : "x.....x.x.....x.", 1.0f);
    s.drums(Voice::Snare, b, 4, "....x.......x...", 1.0f);
    s.drums(Voice::HatClosed, b, 4, fourOnFloor ? "xoxoxoxoxoxoxo.o" : "x.x.x.x.x.x.x...", 1.0f, 0.3f);
    s.drums(Voice::HatOpen, b, 4, "..............x.", 0.9f, 0.3f);
    bassBar(s, b, c, 1.0f);
    stabBar(s, b, c, 0.8f);
    pad(s, b, 4, c, 0.8f, 0.6f, 0.6f);
}

// Bobs, beats 80-130: twelve bars of groove and tune, then a half-bar fill.
void groove(Score& s) {
    s.add(Voice::Crash, 80, 1, 0, 1.0f);
    for (int bar = 0; bar < 12; ++bar) grooveBar(s, 80 + 4.0 * bar, kLoop[bar % 4], false);
    double b = s.melody(Voice::Lead, 80, kTuneA, 0.9f);
    b = s.melody(Voice::Lead, b, kTuneA2, 0.9f);
    s.melody(Voice::Lead, b, kTuneAEnd, 0.9f);
    s.add(Voice::Kick, 128, 0.25, 0, 1.0f);
    buildUp(s, 130, 2);
}

// Plasma, beats 130-160: no drums; a chord and a flute line for each quarter
// that appears, each marked by a soft crash; hats and a build-up at the end.
void breakdown(Score& s) {
    for (int g = 0; g < 6; ++g) {
        const double b = 130 + 5.0 * g;
        const Chord& c = kBreak[g];
        pad(s, b, 5, c, 1.0f, 0.2f + 0.1f * g, 0.3f + 0.1f * g);
        s.add(Voice::SubBass, b, 4.8, c.bass, 0.9f);
        s.add(Voice::Crash, b, 1, 0, g == 0 ? 0.8f : 0.5f);
        s.add(Voice::Kick, b, 0.25, 0, 0.6f);
        if (g >= 2) arpBeats(s, b, 5, c, 0.3f + 0.1f * g);
    }
    s.melody(Voice::Flute, 130, kTuneBreak, 0.9f);
    s.drums(Voice::HatClosed, 150, 10, "x.x.x.x.", 0.7f, 0.3f);
    s.drums(Voice::Kick, 155, 3, "x...", 0.8f);
    buildUp(s, 160, 2);
}

// Logo and scroller, beats 160-240: the logo drops on a crash; four bars of
// groove, then the theme twice, the second time doubled an octave up with
// the arpeggio on top.
void theme(Score& s) {
    s.add(Voice::Crash, 160, 1, 0, 1.0f);
    for (int bar = 0; bar < 20; ++bar) {
        const double b = 160 + 4.0 * bar;
        const Chord& c = bar < 4 ? kLoop[bar] : kTheme[(bar - 4) % 8];
        grooveBar(s, b, c, true);
        if (bar >= 12) arpBeats(s, b, 4, c, 0.6f);
    }
    s.add(Voice::Crash, 192, 1, 0, 0.7f);
    s.add(Voice::Crash, 208, 1, 0, 0.9f);
    double b = s.melody(Voice::Lead, 176, kTuneB, 1.0f);
    s.melody(Voice::Lead, b, kTuneB, 1.0f);
    s.melody(Voice::LeadHigh, b, kTuneB, 1.0f, 0.3f);
    buildUp(s, 240, 2);
}

// Credits and greetings, beats 240 to the end: half-time drums under the
// flute, then pads and arpeggio alone, a blip on every greeting, and a last
// A minor chord that the demo fades out.
void outro(Score& s) {
    s.add(Voice::Crash, 240, 1, 0, 1.0f);
    for (int bar = 0; bar < 8; ++bar) {
        const double b = 240 + 4.0 * bar;
        const Chord& c = kLoop[bar % 4];
        pad(s, b, 4, c, 1.0f, 0.5f - 0.04f * bar, 0.46f - 0.04f * bar);
        s.add(Voice::SubBass, b, 3.8, c.bass, 0.9f);
        if (bar < 4) {
            s.drums(Voice::Kick, b, 4, "x...............", 0.9f);
            s.drums(Voice::Snare, b, 4, "........x.......", 0.7f);
            s.drums(Voice::HatClosed, b, 4, "x.x.x.x.x.x.x.x.", 0.6f, 0.3f);
        } else {
            arpBeats(s, b, 4, c, 0.7f - 0.08f * (bar - 4));
            s.drums(Voice::HatClosed, b, 4, "x...x...x...x...", 0.4f, 0.3f);
        }
    }
    for (int tick = 255; tick <= 279; tick += 2) { // a greeting appears on every odd tick
        const Chord& c = tick < 272 ? kLoop[(tick - 240) / 4 % 4] : Am;
        chipChord(s, tick, 0.4, c, 2, 0.6f, tick % 4 == 1 ? 0.6f : -0.6f);
    }
    s.melody(Voice::Flute, 240, kTuneA, 0.8f);
    pad(s, 272, 10, Am, 1.0f, 0.4f, 0.1f);
    s.add(Voice::SubBass, 272, 8, 45, 0.9f);
    s.add(Voice::Flute, 272, 6, 69, 0.6f);
    s.add(Voice::Kick, 272, 0.25, 0, 0.8f);
    s.add(Voice::Crash, 272, 1, 0, 0.5f);
}

} // namespace

Score composeSong() {
    Score s;
    intro(s);
    groove(s);
    breakdown(s);
    theme(s);
    outro(s);
    return s;
}
