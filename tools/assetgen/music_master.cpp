// The mastering chain: leveller, compressor, limiter, and the gain that lands the loudness on its target.
#include "music_master.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "music_loudness.h"

namespace {

constexpr double kLevelWindowS = 3.0;  // short-term loudness, as EBU R128 reads it
constexpr double kLevelHopS = 0.1;
constexpr double kLevelRatio = 1.25;   // each window moves a fifth of the way to the mean
constexpr double kMaxLiftDb = 3, kMaxCutDb = 4;
constexpr double kLevelSmoothS = 0.5;  // the leveller rides the sections, not the notes

constexpr double kCompRatio = 1.5;
constexpr double kCompBelowCeilingDb = 4; // peaks above this far under the ceiling are compressed
constexpr double kCompAttackS = 0.005, kCompReleaseS = 0.15;

constexpr double kLimitLookS = 0.003;  // the limiter starts turning down this long before a peak
constexpr double kLimitReleaseS = 0.08;
constexpr int kLoudnessRounds = 5;     // the limiter takes some loudness back: measure and aim again

double dbToGain(double db) { return std::pow(10.0, db / 20); }
double coefficient(double seconds, int rate) { return 1 - std::exp(-1.0 / (seconds * rate)); }

// A gain in dB for every frame that pulls each window's loudness towards the track's mean.
std::vector<double> levellerGain(const std::vector<float>& x, int rate) {
    const size_t frames = x.size() / 2;
    const double mean = integratedLoudness(x, rate);
    const std::vector<double> windows = windowLoudness(x, rate, kLevelWindowS, kLevelHopS);
    std::vector<double> gain(frames, 0.0);
    if (windows.empty() || !std::isfinite(mean)) return gain;
    const double hop = kLevelHopS * rate, centre = kLevelWindowS * rate / 2;
    for (size_t i = 0; i < frames; ++i) {
        const double at = std::clamp((double(i) - centre) / hop, 0.0, double(windows.size() - 1));
        const size_t k = static_cast<size_t>(at);
        const size_t next = std::min(k + 1, windows.size() - 1);
        const double s = std::max(windows[k] + (at - k) * (windows[next] - windows[k]), kSilentLufs);
        gain[i] = std::clamp((mean - s) * (1 - 1 / kLevelRatio), -kMaxCutDb, kMaxLiftDb);
    }
    // Forward then backward: smooth without shifting the ride in time.
    const double a = coefficient(kLevelSmoothS, rate);
    for (size_t i = 1; i < frames; ++i) gain[i] = gain[i - 1] + a * (gain[i] - gain[i - 1]);
    for (size_t i = frames; i-- > 1;) gain[i - 1] = gain[i] + a * (gain[i - 1] - gain[i]);
    return gain;
}

// Stereo-linked peak compressor, 1.5:1 over its threshold: it rounds the drums off before the limiter.
void compress(std::vector<float>& x, int rate) {
    const double threshold = 20 * std::log10(kMasterCeiling) - kCompBelowCeilingDb;
    const double attack = coefficient(kCompAttackS, rate), release = coefficient(kCompReleaseS, rate);
    double env = 0;
    for (size_t i = 0; i + 1 < x.size(); i += 2) {
        const double peak = std::max(std::fabs(x[i]), std::fabs(x[i + 1]));
        env += (peak > env ? attack : release) * (peak - env);
        const double over = env > 0 ? 20 * std::log10(env) - threshold : 0;
        if (over <= 0) continue;
        const float g = static_cast<float>(dbToGain(-over * (1 - 1 / kCompRatio)));
        x[i] *= g, x[i + 1] *= g;
    }
}

// Look-ahead limiter: the gain each frame needs is taken as the least over
// the next `look` frames, released slowly, then averaged over `look` frames,
// so the gain reaches every peak's need by the peak and never overshoots it.
void limit(std::vector<float>& x, int rate) {
    const size_t frames = x.size() / 2, look = static_cast<size_t>(kLimitLookS * rate) + 1;
    std::vector<double> need(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double peak = std::max(std::fabs(x[2 * i]), std::fabs(x[2 * i + 1]));
        need[i] = peak > kMasterCeiling ? kMasterCeiling / peak : 1.0;
    }
    std::vector<double> held(frames);
    std::deque<size_t> minima; // indices of increasing need: a sliding-window minimum
    for (size_t i = frames + look; i-- > 0;) {
        if (i < frames) {
            while (!minima.empty() && need[minima.back()] >= need[i]) minima.pop_back();
            minima.push_back(i);
        }
        while (!minima.empty() && minima.front() > i + look - 1) minima.pop_front();
        if (i < frames) held[i] = need[minima.front()];
    }
    const double release = coefficient(kLimitReleaseS, rate);
    for (size_t i = 1; i < frames; ++i) held[i] = std::min(held[i], held[i - 1] + release * (1 - held[i - 1]));
    double sum = 0;
    for (size_t i = 0; i < frames; ++i) {
        sum += held[i] - (i >= look ? held[i - look] : 1.0);
        const double g = std::min((sum + double(look)) / double(look), held[i]);
        x[2 * i] = std::clamp(static_cast<float>(x[2 * i] * g), -kMasterCeiling, kMasterCeiling);
        x[2 * i + 1] = std::clamp(static_cast<float>(x[2 * i + 1] * g), -kMasterCeiling, kMasterCeiling);
    }
}

} // namespace

std::vector<float> masterSong(const std::vector<float>& mix, int rate) {
    std::vector<float> levelled(mix.size() / 2 * 2);
    const std::vector<double> ride = levellerGain(mix, rate);
    for (size_t i = 0; i < ride.size(); ++i) {
        const float g = static_cast<float>(dbToGain(ride[i]));
        levelled[2 * i] = mix[2 * i] * g, levelled[2 * i + 1] = mix[2 * i + 1] * g;
    }
    const double target = kHeardLufs - 20 * std::log10(kHeardVolume);
    double gainDb = 0;
    std::vector<float> out = levelled;
    for (int round = 0; round < kLoudnessRounds; ++round) {
        const double now = integratedLoudness(out, rate);
        if (!std::isfinite(now)) break; // silence, or too short to measure: no loudness to aim at
        gainDb += target - now;
        const float g = static_cast<float>(dbToGain(gainDb));
        for (size_t i = 0; i < out.size(); ++i) out[i] = levelled[i] * g;
        compress(out, rate);
        limit(out, rate);
    }
    limit(out, rate); // again, for what could not be measured; a limited track passes unchanged
    return out;
}
