// make_seeds ASSETDIR OUTDIR: the seed corpus of every fuzz target, from the generated assets and a few hand-made inputs.
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the value's bytes as they lie in memory, the reverse of FuzzReader::take(). The
// argument's type sets how many bytes go in, so it must match the type the fuzz input takes, or
// every later field shifts.
template <typename T> void put(Bytes& b, T v) {
    uint8_t raw[sizeof v];
    std::memcpy(raw, &v, sizeof v); // the fuzz inputs read values in the machine's order
    b.insert(b.end(), raw, raw + sizeof v);
}
// Low byte first on any machine, as BMP fields are stored. A negative height goes out as its two's
// complement: -3 in four bytes is FD FF FF FF.
void putLE(Bytes& b, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// A file that cannot be opened gives an empty vector, just like an empty file; main() checks the
// images for that.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// If the path cannot be opened the stream is already in a failed state, so the write does nothing
// and the result is false.
bool writeFile(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return bool(out);
}

// A BMP with the given info-header size (12: the old 16-bit fields), size and depth;
// pixel rows of a simple gradient follow (none when rows is 0, as in a bare header).
Bytes bmp(uint32_t infoSize, int32_t w, int32_t h, int bpp, int rows) {
    Bytes b = {'B', 'M'};
    // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits need 9 bytes and take 12. A
    // negative width counts as 0.
    const uint32_t rowBytes = ((w > 0 ? w : 0) * bpp / 8 + 3) & ~3u;
    // Pixels start after the 14-byte file header, the info header and, at 8 bits, 256 palette
    // entries of four bytes: 14 + 40 + 1024 = 1078.
    const uint32_t offset = 14 + infoSize + (bpp == 8 ? 1024 : 0);
    // The file size follows rows, not h, so a bare header states its true short length while still
    // claiming a huge picture.
    putLE(b, offset + rowBytes * rows, 4);
    putLE(b, 0, 4);
    putLE(b, offset, 4);
    putLE(b, infoSize, 4);
    if (infoSize == 12) {
        putLE(b, uint32_t(w), 2);
        putLE(b, uint32_t(h), 2);
        putLE(b, 1, 2);
        putLE(b, bpp, 2);
    } else {
        putLE(b, uint32_t(w), 4);
        putLE(b, uint32_t(h), 4);
        putLE(b, 1, 2);
        putLE(b, bpp, 2);
        // Sixteen header bytes are written by now, counting the size field itself. Zeros fill the
        // rest in steps of four: 6 fields for a 40-byte header, 27 for 124.
        for (uint32_t k = 16; k < infoSize; k += 4) putLE(b, 0, 4); // BI_RGB, sizes, colours
    }
    // A grey ramp: entry k has k in all three colour bytes and 0 in the fourth.
    if (bpp == 8)
        for (int k = 0; k < 256; ++k) putLE(b, uint32_t(k * 0x010101), 4);
    for (uint32_t k = 0; k < rowBytes * rows; ++k) b.push_back(static_cast<uint8_t>(k * 37));
    return b;
}

// Field order must match the reads in fuzzFont(). The text length is one byte, so text beyond 255
// characters would have its tail read as the start of the image.
Bytes fontSeed(int32_t x, int32_t y, uint8_t w, uint8_t h, const std::string& text, const Bytes& image) {
    Bytes b;
    put(b, x);
    put(b, y);
    b.push_back(w);
    b.push_back(h);
    b.push_back(static_cast<uint8_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// Field order must match the reads in fuzzFire(), which takes every field whatever the flags say;
// unused ones still have to be present or the palette text would be eaten as numbers.
Bytes fireSeed(int32_t m, int32_t d, int8_t preset, uint8_t flags, uint16_t w, uint16_t h,
               const std::string& text) {
    Bytes b;
    put(b, m);
    put(b, d);
    put(b, preset);
    b.push_back(flags);
    put(b, w);
    put(b, h);
    b.push_back(1); // 16 bits
    b.push_back(2); // steps
    for (int32_t v : {-40, 100, 0, -5, 230, 7}) put(b, v); // plasma corner, bob index and corner, path index
    // The first eight pairs are heat cells, the last eight plasma phases. The heat field is stored
    // in columns of 240, so a step of 4801 moves 20 columns right and one row down: k = 3 gives
    // 14403, column 60, row 3.
    for (int k = 0; k < 16; ++k) {
        put(b, uint32_t(k * 4801));
        put(b, int32_t(k % 2 ? 255 : 1 << 30));
    }
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// Mirrors what operate() reads for each operation. Initialisers may stop early, since the
// remaining arguments become 0.
struct Op {
    uint8_t code;
    int32_t v[6];
    uint32_t p, q;
};

Bytes toolkitSeed(const std::vector<Op>& ops) {
    Bytes b = {16, 12, 1, 9, 7, 3}; // 16x12 at 16 bits, 9x7 at 32 bits
    // Written field by field, because copying the struct would include its padding; each operation
    // is 1 + 24 + 8 = 33 bytes. fuzzToolkit() runs at most 24 of them.
    for (const Op& op : ops) {
        b.push_back(op.code);
        for (int32_t v : op.v) put(b, v);
        put(b, op.p);
        put(b, op.q);
    }
    return b;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds ASSETDIR OUTDIR\n");
        return 2;
    }
    const std::string assets = argv[1], out = argv[2];
    // The empty name comes first: it creates OUTDIR itself, which the subfolders need. Results are
    // ignored, so folders left from an earlier run do no harm, and a folder that is really absent
    // shows up as a failed write.
    for (const char* dir : {"", "/bmp", "/font", "/fire", "/toolkit"}) mkdir((out + dir).c_str(), 0755);
    bool ok = true;
    // writeFile() stands before the &&, so the remaining seeds are still written after one has
    // failed.
    auto write = [&](const std::string& name, const Bytes& b) { ok = writeFile(out + "/" + name, b) && ok; };

    const char* images[] = {"lfont", "bfont", "zorvane", "zar", "bob1"};
    for (const char* name : images) {
        const Bytes b = readFile(assets + "/gfx/" + name + ".bmp");
        if (b.empty()) {
            std::fprintf(stderr, "make_seeds: no %s/gfx/%s.bmp\n", assets.c_str(), name);
            return 1;
        }
        write(std::string("bmp/") + name + ".bmp", b);
    }
    write("bmp/tiny24.bmp", bmp(40, 3, 2, 24, 2));
    write("bmp/tiny8.bmp", bmp(40, 5, 3, 8, 3));
    write("bmp/tiny32_top_down.bmp", bmp(40, 2, -3, 32, 3));
    write("bmp/old_header.bmp", bmp(12, 4, 3, 24, 3));
    write("bmp/v5_header.bmp", bmp(124, 3, 3, 24, 3));
    write("bmp/huge_header.bmp", bmp(40, 30000, 30000, 24, 0)); // refused before reading
    write("bmp/largest_allowed_header.bmp", bmp(40, 4096, 4096, 8, 0));

    const Bytes small = readFile(assets + "/gfx/lfont.bmp"), big = readFile(assets + "/gfx/bfont.bmp");
    write("font/small_hello.bin", fontSeed(10, 5, 64, 24, "Hello, World!", small));
    write("font/big_loading.bin", fontSeed(-30, -4, 90, 40, "Loading", big));
    write("font/far_left_pen.bin", fontSeed(INT_MIN, 0, 32, 16, "zzzz", big));
    write("font/blank_codes.bin", fontSeed(3, 2, 16, 16, "\t \x7f\xff!", small));

    const Bytes palette = readFile(assets + "/data/fire_palette.txt");
    const std::string paletteText(palette.begin(), palette.end());
    // A non-zero flags byte picks the paths taken: 16 adds a bob-trail frame, 3 sets heats and the
    // pair by hand, 13 sets heats and phases on a large target. 329x249 is the largest size that
    // survives the reader's % 330 and % 250.
    write("fire/preset2_real_palette.bin", fireSeed(0, 0, 2, 16, 32, 24, paletteText));
    write("fire/hand_set_pair.bin", fireSeed(1345664309, 181, 2, 3, 20, 10, "0\n2048\n63488\n"));
    write("fire/past_the_field.bin", fireSeed(0, 0, 10, 13, 329, 249, "5"));
    write("fire/one_cell.bin", fireSeed(-7, -1, -1, 2, 1, 1, "-1\n0x1F\n99999999999\n"));

    // The first number of each operation is its case in operate(): here 2 and 3, the raw and the
    // RGB circle.
    write("toolkit/circles.bin", toolkitSeed({{2, {INT_MAX, 0, 0}, 7, 0}, {3, {5, 8, 6}, 0, 0},
                                              {2, {100, -90, 4}, 1, 0}}));
    write("toolkit/lines.bin", toolkitSeed({{0, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 5, 0},
                                            {1, {0, 0, 15, 11}, 0, 0}}));
    write("toolkit/transforms.bin", toolkitSeed({{14, {45}, 0, 0}, {14, {INT_MIN}, 0, 0}, {12, {4}, 0, 0},
                                                 {13, {65546, -3, 10, 10}, 0, 0}}));
    write("toolkit/fills_and_filters.bin",
          toolkitSeed({{5, {-2, -1, 40, 40}, 0xABCD, 0}, {6, {3, 3}, 0, 0}, {7, {1, 1, 5, 5, 2, 2}, 0, 0},
                       {9, {}, 3, 0}, {10, {257}, 0, 0}, {11, {2}, 0, 0x1234}, {4, {2, 3}, 0, 0}}));
    if (!ok) std::fprintf(stderr, "make_seeds: cannot write below %s\n", out.c_str());
    return ok ? 0 : 1;
}
