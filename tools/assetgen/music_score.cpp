// Score writing for the music: notes placed in beats, melodies and drum patterns from short strings.
#include "music_score.h"

#include <cctype>
#include <cmath>
#include <cstring>

// Turns beats and text patterns into notes appended to one list: melody and drums keep their
// position in beats and place notes through add, which rounds to samples here, so rounding errors
// don't accumulate.
static int beatSample(double beat) { return static_cast<int>(std::lround(beat * kSamplesPerBeat)); }

Note& Score::add(Voice v, double beat, double beats, int pitch, float vel, float pan) {
    Note n;
    n.voice = v;
    n.start = beatSample(beat);
    // Both ends are rounded separately, so a note ends exactly on the sample where one starting at
    // beat + beats begins.
    n.length = beatSample(beat + beats) - n.start;
    n.pitch = pitch;
    n.vel = vel;
    n.pan = pan;
    notes.push_back(n);
    // The reference holds only until the next add, which may reallocate the vector.
    return notes.back();
}

// Semitone of a note letter above C; -1 for anything else.
static int letterSemitone(char c) {
    // The index is the semitone: A sits at 9. The null check matters because strchr would match
    // the terminator.
    static const char kLetters[] = "C.D.EF.G.A.B";
    const char* at = c ? std::strchr(kLetters, c) : nullptr;
    return at && c != '.' ? static_cast<int>(at - kLetters) : -1;
}

double Score::melody(Voice v, double beat, const char* text, float vel, float pan) {
    const char* p = text;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        int pitch = -1;
        if (*p == '.') {
            ++p;
        } else {
            const int semi = letterSemitone(*p++);
            const int sharp = *p == '#' ? (++p, 1) : 0;
            const int octave = std::isdigit(static_cast<unsigned char>(*p)) ? *p++ - '0' : 4;
            // C#5 gives 12 * 6 + 0 + 1 = 73.
            if (semi >= 0) pitch = 12 * (octave + 1) + semi + sharp; // C4 = 60
        }
        int eighths = 1;
        if (*p == '*') {
            ++p;
            eighths = 0;
            while (std::isdigit(static_cast<unsigned char>(*p))) eighths = eighths * 10 + (*p++ - '0');
        }
        while (*p && *p != ' ') ++p; // skip whatever else the token holds
        const double beats = 0.5 * eighths;
        // Rests and unknown letters keep pitch -1: no note, but time still advances.
        if (pitch >= 0) add(v, beat, beats * 0.9, pitch, vel, pan);
        beat += beats;
    }
    return beat;
}

void Score::drums(Voice v, double beat, double beats, const char* pattern, float vel, float pan) {
    const int steps = static_cast<int>(std::strlen(pattern));
    if (steps == 0) return;
    const int total = static_cast<int>(std::lround(beats * 4));
    for (int i = 0; i < total; ++i) {
        // A pattern longer than the span is cut: 12 characters over 2 beats play the first 8.
        const char c = pattern[i % steps];
        if (c == 'x' || c == 'o') add(v, beat + 0.25 * i, 0.25, 0, c == 'x' ? vel : 0.55f * vel, pan);
    }
}
