// capture_files: the folders the capture tests write into, and what they hold, for "nothing changed" checks.
#ifndef CAPTURE_FILES_H
#define CAPTURE_FILES_H

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "capture_run.h"
#include "test_support.h"

// A new folder below the test's temporary folder.
inline std::string folder(const std::string& name) {
    const std::string dir = tempDir() + "/" + name;
    mkdir(dir.c_str(), 0755);
    return dir;
}

// The names in a folder, hidden ones too, sorted.
inline std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every entry of a folder with its kind, inode and content: what "nothing changed" compares.
inline std::string snapshot(const std::string& dir) {
    std::vector<std::string> lines;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st;
            if (lstat((dir + "/" + name).c_str(), &st) != 0) continue;
            std::ostringstream line;
            line << name << " mode " << std::oct << st.st_mode << std::dec << " inode " << st.st_ino;
            if (S_ISREG(st.st_mode)) {
                std::ifstream in(dir + "/" + name, std::ios::binary);
                const std::string content((std::istreambuf_iterator<char>(in)), {});
                line << " size " << content.size();
                if (content.size() < 40) line << " '" << content << "'";
            } else if (S_ISLNK(st.st_mode)) {
                char to[4096];
                const ssize_t n = readlink((dir + "/" + name).c_str(), to, sizeof to);
                line << " -> " << std::string(to, n > 0 ? size_t(n) : 0);
            }
            lines.push_back(line.str());
        }
        closedir(d);
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// The capture tests' fixture: the tool must have been built.
class CaptureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(haveCapture()) << "build the capture target: it lives beside the demo in the run folder";
    }
};

#endif
