// Fuzz inputs: one function per target, shared by the libFuzzer builds and the regression replay test.
//
// Each takes an input as libFuzzer hands it over and runs the module's public
// functions on it; a fault shows as a sanitizer report or a crash, never as
// a return value. fuzzSetUp() must run once first (SDL's dummy video with the
// demo's 320x240 16-bit screen, which the image loaders convert to).
#ifndef FUZZ_INPUTS_H
#define FUZZ_INPUTS_H

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

void fuzzSetUp();

int fuzzBmp(const uint8_t* data, size_t size);     // the BMP loaders, the bob's shape
int fuzzFont(const uint8_t* data, size_t size);    // a font image, measured and drawn
int fuzzFire(const uint8_t* data, size_t size);    // palette text, fire steps, hand-set fields
int fuzzToolkit(const uint8_t* data, size_t size); // drawing, filters and transforms

// The bytes as a regular file (a memfd, reopened through /proc/self/fd), so
// the loaders read them by name exactly as they read an asset.
const char* fuzzFile(const uint8_t* data, size_t size);

// Reads fixed-size values from the front of an input; past its end, zeros.
class FuzzReader {
public:
    FuzzReader(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    template <typename T> T take() {
        T v{};
        const size_t k = n_ < sizeof v ? n_ : sizeof v;
        if (k) std::memcpy(&v, p_, k);
        p_ += k;
        n_ -= k;
        return v;
    }
    const uint8_t* rest() const { return p_; }
    size_t left() const { return n_; }
    void skip(size_t k) {
        k = k < n_ ? k : n_;
        p_ += k;
        n_ -= k;
    }

private:
    const uint8_t* p_;
    size_t n_;
};

#endif
