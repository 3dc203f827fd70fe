// Drum voices of the music: kick, snare, hats, crash and riser, from noise and swept sines.
#ifndef MUSIC_DRUMS_H
#define MUSIC_DRUMS_H

#include "music_synth.h"

// Adds one drum hit (note.voice is a drum) into the bus; the hit's length is
// its own, except the riser's, which lasts note.length.
void renderDrum(const Note& note, Bus& bus);

#endif
