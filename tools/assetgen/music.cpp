// The music asset: the synthesised track encoded as quick5.ogg.
#include <cstdio>

#include "assetgen.h"
#include "music_master.h"
#include "music_song.h"
#include "music_vorbis.h"

// Renders the whole song, masters it and encodes it in memory before the output file is opened, so
// a refused encode leaves an earlier file untouched.
constexpr float kQuality = 0.35f; // VBR, about 64 kbit/s at 22050 Hz stereo

bool writeMusic(const std::string& dir) {
    const std::string path = dir + "/quick5.ogg";
    const std::vector<uint8_t> ogg =
        encodeOggVorbis(masterSong(renderSong(kSongFrames), kSampleRate), kSampleRate, kQuality,
                        {{"TITLE", "quick5"}, {"ARTIST", "byteHowler"}, {"ALBUM", "ZORVANE gp2x demo"}});
    if (ogg.empty()) {
        std::fprintf(stderr, "assetgen: the Vorbis encoder refused the music\n");
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(ogg.data(), 1, ogg.size(), f) == ogg.size();
    // Buffered data may only reach the disk here, so a failed close counts as a failed write.
    // Closing comes first in the test so that a short write still releases the file.
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
