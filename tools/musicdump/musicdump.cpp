// musicdump: the music as SDL_mixer decodes and mixes it, written as raw samples, to compare platforms.
//
//   musicdump FROM SECONDS FILE [VOLUME]
//
// Opens the sound as the demo's start-up does (22050 Hz, signed 16-bit
// little-endian, stereo) on the driver SDL_AUDIODRIVER names, plays
// quick5.ogg from the run folder starting FROM seconds in, and writes the
// first SECONDS of what the mixer hands to the device to FILE, at the music
// volume VOLUME of 128 (128, the mixer's own default, if not given). With the
// dummy driver nothing is heard; the mixer still decodes in real time. The
// handheld's build and the desktop's write the same samples, give or take
// the rounding of their floating point.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kRate = 22050, kChannels = 2; // as demoStartup opens the device
constexpr Uint16 kFormat = AUDIO_S16LSB;
constexpr Uint32 kPatienceMs = 60000; // per second of sound: qemu decodes slowly on a busy machine

std::vector<Uint8> kept; // guarded by the audio lock
size_t wanted = 0;

void SDLCALL keep(void*, Uint8* stream, int len) {
    const size_t n = std::min(static_cast<size_t>(len), wanted - kept.size());
    kept.insert(kept.end(), stream, stream + n);
}

bool parseSeconds(const char* text, double hi, double& out) {
    if (!(text[0] >= '0' && text[0] <= '9')) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text, &end);
    return errno == 0 && *end == '\0' && out <= hi;
}

int fail(const char* what, const char* why) {
    std::fprintf(stderr, "musicdump: %s: %s\n", what, why);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    double from = 0, seconds = 0, volume = MIX_MAX_VOLUME;
    if (argc < 4 || argc > 5 || !parseSeconds(argv[1], 140, from) || !parseSeconds(argv[2], 60, seconds) ||
        seconds <= 0 || (argc == 5 && (!parseSeconds(argv[4], MIX_MAX_VOLUME, volume) || volume != static_cast<int>(volume)))) {
        std::fprintf(stderr, "usage: musicdump FROM SECONDS FILE [VOLUME] (FROM 0-140, SECONDS up to 60, VOLUME 0-128)\n");
        return 2;
    }
    wanted = static_cast<size_t>(seconds * kRate) * kChannels * 2;
    if (SDL_Init(SDL_INIT_AUDIO) < 0) return fail("Couldn't initialize SDL", SDL_GetError());
    if (Mix_OpenAudio(kRate, kFormat, kChannels, 4096) < 0) return fail("Couldn't open audio", Mix_GetError());
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (rate != kRate || format != kFormat || channels != kChannels) {
        std::fprintf(stderr, "musicdump: the device runs at %d Hz, format 0x%x, %d channels, not as asked\n", rate,
                     format, channels);
        return 1;
    }
    Mix_Music* music = Mix_LoadMUS("quick5.ogg");
    if (!music) return fail("Couldn't load quick5.ogg", Mix_GetError());

    // Paused while the music is placed, so the first block kept is the first one played from FROM.
    SDL_PauseAudio(1);
    Mix_VolumeMusic(static_cast<int>(volume));
    if (Mix_PlayMusic(music, 1) < 0) return fail("Couldn't play quick5.ogg", Mix_GetError());
    if (from > 0 && Mix_SetMusicPosition(from) < 0) return fail("Couldn't seek in quick5.ogg", Mix_GetError());
    Mix_SetPostMix(keep, nullptr);
    SDL_PauseAudio(0);

    const Uint32 start = SDL_GetTicks();
    for (bool done = false; !done; SDL_Delay(10)) {
        SDL_LockAudio();
        done = kept.size() >= wanted;
        SDL_UnlockAudio();
        if (!done && SDL_GetTicks() - start > kPatienceMs * (1 + static_cast<Uint32>(seconds)))
            return fail(argv[3], "the mixer stopped handing over sound");
    }
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_FreeMusic(music);
    SDL_Quit();

    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) return fail(argv[3], std::strerror(errno));
    const bool written = std::fwrite(kept.data(), 1, kept.size(), out) == kept.size();
    if (std::fclose(out) != 0 || !written) return fail(argv[3], std::strerror(errno));
    return 0;
}
