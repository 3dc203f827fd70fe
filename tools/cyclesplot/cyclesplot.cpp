// cyclesplot: the cycles of every frame of a timed handheld run as a picture, and each scene's figures.
//
//   cd build/run && ../tools/cyclesplot/cyclesplot CYCLES.TXT CYCLES.PNG [FROM_SECONDS [FRAMES.TXT]]
//
// Prints one line a scene (frames, median and worst frame in cycles, frames
// over 3.33 M, frames dropped; with the harness's FRAMES.TXT, the pictures
// the panel showed, which a flip that finds the display's queue full leaves
// out) and draws every frame's BUSY cycles over the
// show's time, coloured by scene, with the 3.33 M line: a frame above it
// cannot keep 60 frames a second. Each pixel column shows the median of its
// frames bright and the worst dim above it. The first line's flip shows the
// moment FROM_SECONDS, and the later flips are placed from it. Dropped frames are red marks under the
// axis. FROM_SECONDS is the program's --from.
// Labels use the small font gfx/lfont.bmp when it is there.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycles_file.h"
#include "font.h"
#include "gfx.h"
#include "png_write.h"

namespace {

constexpr int kWidth = 960, kHeight = 400;
constexpr int kLeft = 56, kRight = 16, kTop = 34, kBottom = 56; // margins round the plot, pixels
constexpr double kShowMs = 141000;                               // the x axis: the whole show

struct SceneColour {
    const char* name;
    Uint8 r, g, b;
};
constexpr SceneColour kColours[] = {
    {"start", 128, 128, 128}, {"fire", 255, 128, 32}, {"bobs", 64, 200, 255}, {"plasma", 224, 64, 224},
    {"logo", 255, 224, 64},   {"credits", 96, 224, 96}, {"end", 128, 128, 128},
};

const SceneColour& colourOf(const char* scene) {
    for (const SceneColour& c : kColours)
        if (std::string(c.name) == scene) return c;
    return kColours[0];
}

std::string millions(double cycles) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f M", cycles / 1e6);
    return text;
}

void printTable(const std::vector<SceneFigures>& scenes, const std::string& memory) {
    std::printf("memory %s\n", memory.c_str());
    const bool shown = !scenes.empty() && scenes.back().shown >= 0;
    std::printf("%-8s %7s %11s %11s %9s %8s%s\n", "scene", "frames", "median", "worst", "over3.33M", "dropped",
                shown ? "   shown" : "");
    for (const SceneFigures& s : scenes) {
        std::printf("%-8s %7d %11llu %11llu %9d %8d", s.name.c_str(), s.frames,
                    static_cast<unsigned long long>(s.median), static_cast<unsigned long long>(s.worst), s.over,
                    s.dropped);
        if (shown) std::printf(" %7d", s.shown);
        std::printf("\n");
    }
}

// Each column holds the frames that fall on it: the tallest drawn dim in its
// scene's colour, the median bright over it, so both the worst and the usual show.
void drawFrames(SDL_Surface* sheet, const CyclesFile& file, double fromMs, double yMax) {
    const int plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom, baseY = kHeight - kBottom;
    std::vector<std::vector<uint64_t>> column(plotW);
    std::vector<const char*> sceneOf(plotW, nullptr);
    std::vector<bool> dropped(plotW, false);
    for (size_t i = 0; i < file.flips.size(); ++i) {
        const double showMs = showMsOf(file, i, fromMs);
        const int x = static_cast<int>(showMs / kShowMs * plotW);
        if (x < 0 || x >= plotW) continue;
        column[x].push_back(file.flips[i].busy);
        sceneOf[x] = sceneAt(showMs);
        if (i > 0 && droppedBetween(file.flips[i].ms - file.flips[i - 1].ms) > 0) dropped[x] = true;
    }
    const auto heightOf = [&](uint64_t cycles) { return static_cast<int>(std::min(1.0, cycles / yMax) * plotH); };
    for (int x = 0; x < plotW; ++x) {
        if (dropped[x]) gfxDrawLine(sheet, kLeft + x, baseY + 3, kLeft + x, baseY + 8, 255, 32, 32);
        std::vector<uint64_t>& v = column[x];
        if (v.empty()) continue;
        std::sort(v.begin(), v.end());
        const SceneColour& c = colourOf(sceneOf[x]);
        gfxDrawLine(sheet, kLeft + x, baseY, kLeft + x, baseY - heightOf(v.back()), c.r / 2, c.g / 2, c.b / 2);
        gfxDrawLine(sheet, kLeft + x, baseY, kLeft + x, baseY - heightOf(v[v.size() / 2]), c.r, c.g, c.b);
    }
}

void drawAxes(SDL_Surface* sheet, const Font* font, double yMax) {
    const int plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom, baseY = kHeight - kBottom;
    int step = 1; // millions of cycles between grid lines: no more than eight lines
    while (yMax / 1e6 / step > 8) step = step == 1 ? 2 : step == 2 ? 5 : step * 2;
    for (int m = step; m <= static_cast<int>(yMax / 1e6); m += step) {
        const int y = baseY - static_cast<int>(m * 1e6 / yMax * plotH);
        gfxDrawLine(sheet, kLeft, y, kLeft + plotW, y, 48, 48, 56);
        if (font) fontPutString(sheet, font, 8, y - fontTextHeight(font) / 2, (std::to_string(m) + " M").c_str());
    }
    for (int s = 0; s <= 140; s += 20) {
        const int x = kLeft + static_cast<int>(s * 1000 / kShowMs * plotW);
        gfxDrawLine(sheet, x, baseY, x, baseY + 10, 160, 160, 160);
        if (font) fontPutString(sheet, font, x - 6, baseY + 12, (std::to_string(s) + " s").c_str());
    }
    gfxDrawLine(sheet, kLeft, baseY, kLeft + plotW, baseY, 160, 160, 160);
}

// Over the frames, so a frame past it shows crossing it.
void drawLimit(SDL_Surface* sheet, const Font* font, double yMax) {
    const int plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom, baseY = kHeight - kBottom;
    const int limitY = baseY - static_cast<int>(kCyclesPerFrame / yMax * plotH);
    gfxDrawLine(sheet, kLeft, limitY, kLeft + plotW, limitY, 255, 32, 32);
    if (font)
        fontPutString(sheet, font, kLeft + plotW - 170, limitY - fontTextHeight(font) - 2,
                      "3.33 M = 1/60 s at 200 MHz");
}

void drawLegend(SDL_Surface* sheet, const Font* font, const std::string& memory, const SceneFigures& all) {
    if (!font) return;
    const std::string title = "ARM920T cycles a frame, memory " + memory + ": worst " + millions(all.worst) +
                              ", " + std::to_string(all.over) + " over, " + std::to_string(all.dropped) +
                              " dropped";
    fontPutString(sheet, font, kLeft, 10, title.c_str());
    int x = kLeft;
    const int y = kHeight - fontTextHeight(font) - 8;
    for (const SceneColour& c : kColours) {
        if (std::string(c.name) == "end") continue;
        gfxFillRect(sheet, x, y + 2, 10, 10, gfxMapRGB(sheet, c.r, c.g, c.b));
        fontPutString(sheet, font, x + 14, y, c.name);
        x += 24 + fontTextWidth(font, c.name) + 16;
    }
    gfxDrawLine(sheet, x, y + 7, x + 10, y + 7, 255, 32, 32);
    fontPutString(sheet, font, x + 14, y, "dropped");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: cyclesplot CYCLES.TXT CYCLES.PNG [FROM_SECONDS [FRAMES.TXT]]\n");
        return 2;
    }
    char* end = nullptr;
    const double fromS = argc > 3 ? std::strtod(argv[3], &end) : 0;
    if (argc > 3 && (*end != '\0' || !(fromS >= 0 && fromS <= 141))) {
        std::fprintf(stderr, "cyclesplot: FROM_SECONDS must be a number of seconds from 0 to 141, not \"%s\"\n",
                     argv[3]);
        return 2;
    }
    CyclesFile file;
    std::string error;
    if (!readCyclesFile(argv[1], &file, &error)) {
        std::fprintf(stderr, "cyclesplot: %s\n", error.c_str());
        return 1;
    }
    std::vector<SceneFigures> scenes = sceneFigures(file, fromS * 1000);
    if (argc > 4) {
        std::vector<double> shownMs;
        if (!readShownFile(argv[4], &shownMs, &error)) {
            std::fprintf(stderr, "cyclesplot: %s\n", error.c_str());
            return 1;
        }
        countShown(file, shownMs, fromS * 1000, &scenes);
    }
    printTable(scenes, file.memory);

    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || !SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE)) {
        std::fprintf(stderr, "cyclesplot: no video: %s\n", SDL_GetError());
        return 1;
    }
    Font* font = fontLoad(gfxLoadImage("gfx/lfont.bmp")); // labels are optional
    SDL_Surface* sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 32, 0, 0, 0, 0);
    bool ok = sheet != nullptr;
    if (ok) {
        const double yMax = std::max(4e6, std::ceil(scenes.back().worst * 1.05 / 1e6) * 1e6);
        gfxFill(sheet, 0, 0, 0);
        drawAxes(sheet, font, yMax);
        drawFrames(sheet, file, fromS * 1000, yMax);
        drawLimit(sheet, font, yMax);
        drawLegend(sheet, font, file.memory, scenes.back());
        ok = pngWriteSurface(sheet, argv[2], 1);
    }
    if (!ok) std::fprintf(stderr, "cyclesplot: couldn't write %s: %s\n", argv[2], SDL_GetError());
    SDL_FreeSurface(sheet);
    if (font) fontFree(font);
    SDL_Quit();
    return ok ? 0 : 1;
}
