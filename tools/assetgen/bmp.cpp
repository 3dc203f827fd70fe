// File output: 24-bit BMP pictures and text files.
#include <cstdio>

#include "assetgen.h"

bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

Canvas::Canvas(int width, int height, Rgb fill)
    : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}

static void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
static void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

static bool writeFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

bool writeBmp24(const std::string& path, const Canvas& c) {
    const uint32_t rowBytes = (static_cast<uint32_t>(c.w) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * c.h;
    std::vector<uint8_t> out;
    out.reserve(54 + dataBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + dataBytes);
    put32(out, 0);
    put32(out, 54);  // pixel data offset
    put32(out, 40);  // BITMAPINFOHEADER
    put32(out, c.w);
    put32(out, c.h); // positive: bottom-up
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);   // BI_RGB
    put32(out, dataBytes);
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = c.h - 1; y >= 0; --y) {
        for (int x = 0; x < c.w; ++x) {
            const Rgb p = c.at(x, y);
            out.push_back(p.b); // BMP stores blue, green, red
            out.push_back(p.g);
            out.push_back(p.r);
        }
        for (uint32_t pad = c.w * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return writeFile(path, out.data(), out.size());
}

bool writeText(const std::string& path, const std::string& text) {
    return writeFile(path, text.data(), text.size());
}
