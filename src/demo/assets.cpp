// Finding the folder that holds the assets: --data, the current folder, the program's folder, an installed share/zorvane.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform.h"
#include "player.h"

const char kAssetMarker[] = "gfx/lfont.bmp";

static std::string currentFolder() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

std::string programFolder() {
    const std::string exe = platformExecutablePath();
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "" : exe.substr(0, slash == 0 ? 1 : slash);
}

// "/usr/bin" -> "/usr/share/zorvane": an installed copy keeps its assets there.
static std::string installedFolder(const std::string& bin) {
    const size_t slash = bin.rfind('/');
    const std::string prefix = slash == std::string::npos || slash == 0 ? "" : bin.substr(0, slash);
    return prefix + "/share/zorvane";
}

std::string absolutePath(const std::string& path) {
    if (path.empty() || platformIsAbsolute(path)) return path;
    return currentFolder() + "/" + path;
}

std::vector<AssetFolder> assetFolders(const std::string& dataDir) {
    if (!dataDir.empty()) return {{absolutePath(dataDir), "--data"}};
    std::vector<AssetFolder> folders = {{currentFolder(), "current folder"}};
    const std::string bin = programFolder();
    if (!bin.empty()) {
        folders.push_back({bin, "program's folder"});
        folders.push_back({installedFolder(bin), "installed"});
    }
    std::vector<AssetFolder> unique;
    for (const AssetFolder& f : folders) {
        bool seen = false;
        for (const AssetFolder& u : unique) seen = seen || u.path == f.path;
        if (!seen) unique.push_back(f);
    }
    return unique;
}

// Any entry but a folder counts: a font that is there but unusable (a FIFO, no
// read permission) is then named by start-up with its own reason, rather than
// reported as not found.
static bool holdsAssets(const std::string& folder) {
    struct stat st;
    const std::string marker = folder + "/" + kAssetMarker;
    return stat(marker.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool enterAssetFolder(const std::string& dataDir, std::string& error) {
    std::string tried;
    for (const AssetFolder& f : assetFolders(dataDir)) {
        if (holdsAssets(f.path) && chdir(f.path.c_str()) == 0) return true;
        tried += (tried.empty() ? "" : ", ") + f.path + " (" + f.why + ")";
    }
    error = std::string("Couldn't load ") + kAssetMarker + ": not found in " + tried;
    return false;
}
