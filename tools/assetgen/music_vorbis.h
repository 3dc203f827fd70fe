// Ogg Vorbis encoding of float PCM into memory, with a fixed stream serial and fixed comments.
#ifndef MUSIC_VORBIS_H
#define MUSIC_VORBIS_H

#include <cstdint>
#include <vector>

struct VorbisTag {
    const char* key;
    const char* value;
};

// Encodes interleaved stereo samples (-1..1) as VBR Ogg Vorbis at `quality`
// (-0.1..1). The same input gives the same bytes: the serial is fixed and
// libvorbis has no randomness of its own. Empty on failure.
std::vector<uint8_t> encodeOggVorbis(const std::vector<float>& interleaved, long rate,
                                     float quality, const std::vector<VorbisTag>& tags);

#endif
