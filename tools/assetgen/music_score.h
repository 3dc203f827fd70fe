// Score writing for the music: notes placed in beats, melodies and drum patterns from short strings.
//
// At 120 BPM one beat is half a second, exactly one tick of the demo's
// timeline, so the arrangement is written in the timeline's own units.
#ifndef MUSIC_SCORE_H
#define MUSIC_SCORE_H

#include <vector>

#include "music_synth.h"

constexpr int kSamplesPerBeat = kSampleRate / 2; // 120 BPM

struct Score {
    std::vector<Note> notes;

    // A note held for `beats`; the returned note can be adjusted in place.
    Note& add(Voice v, double beat, double beats, int pitch, float vel, float pan = 0);

    // Space-separated tokens, one per note: name, optional '#', octave, then
    // optional "*n" for n eighths (default 1): "E5*3 A4 C#5*2". "." rests an
    // eighth, ".*n" n eighths. Notes are held for 90% of their length. Returns
    // the beat after the last token.
    double melody(Voice v, double beat, const char* text, float vel, float pan = 0);

    // One character per sixteenth: 'x' hit, 'o' soft hit, anything else
    // silence. The pattern repeats until `beats` are filled.
    void drums(Voice v, double beat, double beats, const char* pattern, float vel, float pan = 0);
};

#endif
