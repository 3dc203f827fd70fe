// capture_run: runs the capture tool as its users do and reads back what it wrote (ffprobe, ffmpeg, PNG).
#ifndef CAPTURE_RUN_H
#define CAPTURE_RUN_H

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Outcome {
    int status = -1;
    std::string output; // standard output and error together
};

// Runs a shell command line in the working folder (the run folder).
inline Outcome run(const std::string& command) {
    Outcome r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline bool haveCapture() { return access("./capture", X_OK) == 0; }
inline bool haveFfmpeg() { return run("command -v ffmpeg && command -v ffprobe").status == 0; }

// Interleaved s16 samples of a file's sound from `at` for `seconds`, decoded by ffmpeg.
inline std::vector<int16_t> soundOf(const std::string& file, double at, double seconds) {
    const std::string command = "ffmpeg -v error -ss " + std::to_string(at) + " -t " + std::to_string(seconds) +
                                " -i '" + file + "' -vn -f s16le -ac 2 -ar 22050 -";
    std::vector<int16_t> samples;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return samples;
    int16_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, sizeof buffer[0], 4096, p)) > 0) samples.insert(samples.end(), buffer, buffer + n);
    pclose(p);
    return samples;
}

inline double rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

// Every video frame of a file as rgb24, frames one after another.
inline std::vector<uint8_t> framesOf(const std::string& file) {
    std::vector<uint8_t> rgb;
    FILE* p = popen(("ffmpeg -v error -i '" + file + "' -f rawvideo -pix_fmt rgb24 -").c_str(), "r");
    if (!p) return rgb;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) rgb.insert(rgb.end(), buffer, buffer + n);
    pclose(p);
    return rgb;
}

// ffprobe's "key=value" lines for a file: streams then format.
inline std::string probe(const std::string& file) {
    return run("ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,r_frame_rate,pix_fmt,"
               "sample_rate,color_space,color_range -show_entries format=duration -of default=noprint_wrappers=1 '" +
               file + "'")
        .output;
}

// The number after "key=" in ffprobe's output, or NaN.
inline double probed(const std::string& probeOutput, const std::string& key) {
    const size_t at = probeOutput.find(key + "=");
    if (at == std::string::npos) return NAN;
    return std::atof(probeOutput.c_str() + at + key.size() + 1);
}

#endif
