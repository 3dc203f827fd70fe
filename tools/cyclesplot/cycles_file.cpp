// cycles_file: parsing cycles.txt and the figures of each scene.
#include "cycles_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo.h"
#include "timeline.h"

namespace {

// One whole number of cycles; false on anything else (a sign, a fraction, junk, overflow).
bool parseCycles(const char*& p, uint64_t* out) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(p, &end, 10);
    if (errno == ERANGE || (*end != ' ' && *end != '\t' && *end != '\0' && *end != '\n' && *end != '\r'))
        return false;
    *out = v;
    p = end;
    return true;
}

bool parseMs(const char*& p, double* out) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return false;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (!std::isfinite(v) || (*end != ' ' && *end != '\t')) return false;
    *out = v;
    p = end;
    return true;
}

uint64_t medianOf(std::vector<uint64_t> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

} // namespace

bool readCyclesFile(const char* path, CyclesFile* out, std::string* error) {
    FILE* f = std::fopen(path, "r");
    if (!f) {
        *error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    char line[512];
    int number = 0;
    bool ok = true;
    out->flips.clear();
    out->memory.clear();
    while (ok && std::fgets(line, sizeof line, f)) {
        ++number;
        const std::string where = std::string(path) + ":" + std::to_string(number) + ": ";
        if (!std::strchr(line, '\n') && !std::feof(f)) {
            *error = where + "line too long";
            ok = false;
        } else if (number == 1) {
            char name[64];
            if (std::sscanf(line, "# memory %63s", name) != 1) {
                *error = where + "expected \"# memory SETTING\"";
                ok = false;
            } else {
                out->memory = name;
            }
        } else if (line[0] == '#' || line[0] == '\n') {
            continue;
        } else {
            FlipCycles c{};
            const char* p = line;
            uint64_t* parts[] = {&c.busy, &c.draw, &c.flip, &c.music, &c.sound, &c.events, &c.idle};
            ok = parseMs(p, &c.ms);
            for (uint64_t* part : parts) ok = ok && parseCycles(p, part);
            while (ok && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
            if (!ok || *p != '\0') {
                *error = where + "expected MS BUSY DRAW FLIP MUSIC SOUND EVENTS IDLE";
                ok = false;
            } else if (c.busy != c.draw + c.flip + c.music + c.sound + c.events) {
                *error = where + "BUSY is not the sum of DRAW FLIP MUSIC SOUND EVENTS";
                ok = false;
            } else if (!out->flips.empty() && c.ms < out->flips.back().ms) {
                *error = where + "the flip's time goes back";
                ok = false;
            } else {
                out->flips.push_back(c);
            }
        }
    }
    if (ok && std::ferror(f)) {
        *error = std::string(path) + ": " + std::strerror(errno);
        ok = false;
    }
    if (ok && number == 0) {
        *error = std::string(path) + ": empty";
        ok = false;
    }
    std::fclose(f);
    return ok;
}

const char* sceneAt(double showMs) {
    const Sint32 tick = static_cast<Sint32>(std::floor(showMs / 500));
    if (tick < kFireScene.first) return "start";
    if (kFireScene.contains(tick)) return "fire";
    if (kBobScene.contains(tick)) return "bobs";
    if (kPlasmaScene.contains(tick)) return "plasma";
    if (kLogoScene.contains(tick)) return "logo";
    if (tick < kEndTick) return "credits";
    return "end";
}

int droppedBetween(double dtMs) {
    // Half a frame's grace: a flip paced by a clock of whole milliseconds lands
    // a fraction early or late, and that is not a lost frame.
    const long frames = std::lround(dtMs / kFrameMs);
    return frames > 1 ? static_cast<int>(frames - 1) : 0;
}

double showMsOf(const CyclesFile& file, size_t i, double fromMs) {
    return fromMs + file.flips[i].ms - file.flips[0].ms;
}

std::vector<SceneFigures> sceneFigures(const CyclesFile& file, double fromMs) {
    std::vector<SceneFigures> scenes;
    std::vector<std::vector<uint64_t>> busy;
    SceneFigures all;
    all.name = "all";
    std::vector<uint64_t> allBusy;
    for (size_t i = 0; i < file.flips.size(); ++i) {
        const FlipCycles& c = file.flips[i];
        const double showMs = showMsOf(file, i, fromMs);
        const char* name = sceneAt(showMs);
        if (scenes.empty() || scenes.back().name != name) {
            scenes.push_back({});
            scenes.back().name = name;
            busy.emplace_back();
        }
        SceneFigures& s = scenes.back();
        const int dropped = i > 0 ? droppedBetween(c.ms - file.flips[i - 1].ms) : 0;
        for (SceneFigures* f : {&s, &all}) {
            ++f->frames;
            if (c.busy > f->worst) {
                f->worst = c.busy;
                f->worstAtMs = showMs;
            }
            f->over += c.busy > kCyclesPerFrame;
            f->dropped += dropped;
        }
        busy.back().push_back(c.busy);
        allBusy.push_back(c.busy);
    }
    for (size_t i = 0; i < scenes.size(); ++i) scenes[i].median = medianOf(busy[i]);
    all.median = medianOf(allBusy);
    scenes.push_back(all);
    return scenes;
}

bool readShownFile(const char* path, std::vector<double>* ms, std::string* error) {
    FILE* f = std::fopen(path, "r");
    if (!f) {
        *error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    char line[256];
    int number = 0;
    bool ok = true;
    ms->clear();
    while (ok && std::fgets(line, sizeof line, f)) {
        ++number;
        unsigned long long n = 0, at = 0;
        char hash[32], kind[16];
        int used = 0;
        if (std::sscanf(line, "%llu %llu %31s %15s%n", &n, &at, hash, kind, &used) != 4 ||
            std::strspn(line + used, " \t\r\n") != std::strlen(line + used) ||
            (std::strcmp(kind, "vblank") != 0 && std::strcmp(kind, "late") != 0)) {
            *error = std::string(path) + ":" + std::to_string(number) + ": expected N MS HASH vblank|late";
            ok = false;
        } else {
            ms->push_back(static_cast<double>(at));
        }
    }
    std::fclose(f);
    return ok;
}

void countShown(const CyclesFile& file, const std::vector<double>& shownMs, double fromMs,
                std::vector<SceneFigures>* scenes) {
    for (SceneFigures& s : *scenes) s.shown = 0;
    if (scenes->empty()) return;
    SceneFigures& all = scenes->back();
    for (double at : shownMs) {
        // frames.txt keeps whole milliseconds: a picture in the flip's own millisecond is its
        const auto after = std::upper_bound(file.flips.begin(), file.flips.end(), at + 0.999,
                                            [](double t, const FlipCycles& c) { return t < c.ms; });
        if (after == file.flips.begin()) continue;
        const char* name = sceneAt(showMsOf(file, static_cast<size_t>(after - file.flips.begin() - 1), fromMs));
        for (SceneFigures& s : *scenes)
            if (&s != &all && s.name == name) {
                ++s.shown;
                break;
            }
        ++all.shown;
    }
}
