// The real executable with hostile asset files: FIFOs, folders, devices, and a BMP header that asks for gigabytes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "run_support.h"
#include "test_support.h"

namespace {

// Swaps assets in a scratch copy of the run folder for things that are not ordinary files or that
// lie about their size, then runs the demo on the fast clock. A bad image or font must end the run
// with status 3 and one exact line; a bad palette or music file must leave the show playing to
// status 0 without a word.
const std::vector<std::string> kHeadless = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
const std::vector<std::string> kFastDemo = {"faketime", "-f", "+0 x20", "./zorvane"};

// Opening a FIFO for reading can block until a writer comes, and /dev/zero never reaches an end;
// HugeHeader is a regular file, so only its declared size gives it away.
enum class Kind { Fifo, Folder, DevZero, HugeHeader };

// Puts a hostile thing where the asset was.
bool replace(const std::string& path, Kind kind) {
    // mkfifo, mkdir and symlink all fail on a name that exists, so the asset has to go first.
    std::remove(path.c_str());
    switch (kind) {
    case Kind::Fifo: return mkfifo(path.c_str(), 0600) == 0;
    case Kind::Folder: return mkdir(path.c_str(), 0700) == 0;
    case Kind::DevZero: return symlink("/dev/zero", path.c_str()) == 0;
    case Kind::HugeHeader: {
        // 54 bytes declaring 30000x30000 at 24 bits: 2.7 GB had SDL's reader been asked.
        const unsigned char header[54] = {'B', 'M', 54, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                          40, 0, 0, 0, 0x30, 0x75, 0, 0, 0x30, 0x75, 0, 0, 1, 0, 24};
        FILE* f = std::fopen(path.c_str(), "wb");
        // The close counts too, since buffered bytes may be written only then.
        return f && std::fwrite(header, 1, sizeof header, f) == sizeof header && std::fclose(f) == 0;
    }
    }
    return false;
}

TEST(HostileAssets, ImagesAndFontsAreRefusedAtOnceWithOneLine) {
    struct Case {
        const char* name;
        const char* file;
        Kind kind;
        const char* reason;
    } cases[] = {
        {"small_font_fifo", "gfx/lfont.bmp", Kind::Fifo, "not a regular file"},
        {"big_font_device", "gfx/bfont.bmp", Kind::DevZero, "not a regular file"},
        {"keyed_image_folder", "gfx/zar.bmp", Kind::Folder, "not a regular file"},
        {"bob_fifo", "gfx/bob1.bmp", Kind::Fifo, "not a regular file"},
        {"logo_huge_header", "gfx/zorvane.bmp", Kind::HugeHeader, "image too large (30000\u00d730000)"},
        {"bob_huge_header", "gfx/bob1.bmp", Kind::HugeHeader, "image too large (30000\u00d730000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = copyOfRunFolder(c.name);
        ASSERT_FALSE(folder.empty());
        ASSERT_TRUE(replace(folder + "/" + c.file, c.kind));
        const auto start = std::chrono::steady_clock::now();
        RunResult r = runIn(folder, kFastDemo, kHeadless);
        // The clock here is the test's own, not the demo's faster one. The whole show would take
        // about 141 / 20 = 7 seconds, so 5 also rules out a run that played on.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "at once";
        EXPECT_EQ(r.status, 3);
        // Comparing the whole text fixes the reason and rules out any further line.
        EXPECT_EQ(r.errors, std::string("Couldn't load ") + c.file + ": " + c.reason + "\n");
    }
}

TEST(HostileAssets, PaletteAndMusicThatAreNotFilesCountAsMissing) {
    const std::string folder = copyOfRunFolder("odd_palette_and_music");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(replace(folder + "/data/fire_palette.txt", Kind::DevZero));
    ASSERT_TRUE(replace(folder + "/quick5.ogg", Kind::Fifo));
    RunResult r = runIn(folder, kFastDemo, kHeadless);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
}

} // namespace
