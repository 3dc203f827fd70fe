// assetgen OUTDIR: writes the demo's fonts, images, fire palette and music below OUTDIR (or only the desktop's or the web page's icons).
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "assetgen.h"

static bool makeDir(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: assetgen OUTDIR [fonts|images|palette|music|icon|web-icons]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string only = argc == 3 ? argv[2] : "";
    // Icons are not run-time assets: they go beside the installed files or into the page's folder.
    if (only == "icon") return makeDir(dir) && writeIcon(dir + "/zorvane.png", 128) ? 0 : 1;
    if (only == "web-icons")
        return makeDir(dir) && writeIcon(dir + "/icon-192.png", 192) && writeIcon(dir + "/icon-512.png", 512) ? 0 : 1;
    if (!makeDir(dir) || !makeDir(dir + "/gfx") || !makeDir(dir + "/data")) {
        std::fprintf(stderr, "assetgen: cannot create the folders under %s: %s\n", dir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    struct Step {
        const char* name;
        bool (*write)(const std::string&);
    } steps[] = {{"fonts", writeFonts}, {"images", writeImages},
                 {"palette", writeFirePalette}, {"music", writeMusic}};
    bool known = only.empty();
    for (const Step& step : steps) {
        if (!only.empty() && only != step.name) continue;
        known = true;
        if (!step.write(dir)) return 1;
    }
    if (!known) {
        std::fprintf(stderr, "assetgen: unknown asset group '%s'\n", only.c_str());
        return 2;
    }
    return 0;
}
