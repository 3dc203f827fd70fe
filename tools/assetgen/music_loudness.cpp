// BS.1770 loudness: the K-weighting filters for any sample rate, block energies and the gated mean.
#include "music_loudness.h"

#include <cmath>
#include <limits>

namespace {

struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The standard gives the two stages' coefficients at 48 kHz only; these are
// the analogue prototypes they come from (a +4 dB shelf near 1.7 kHz and a
// 38 Hz high-pass), brought to `rate` by the bilinear transform.
Biquad highShelf(int rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(M_PI * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

Biquad highPass(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(M_PI * f0 / rate);
    const double a0 = 1 + k / q + k * k;
    return {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

// The K-weighted square of each frame, both channels summed (their weights are 1).
std::vector<double> weightedPower(const std::vector<float>& s, int rate) {
    const size_t frames = s.size() / 2;
    std::vector<double> power(frames);
    Biquad shelf[2] = {highShelf(rate), highShelf(rate)}, pass[2] = {highPass(rate), highPass(rate)};
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) {
            const double y = pass[c].step(shelf[c].step(s[2 * i + c]));
            power[i] += y * y;
        }
    return power;
}

double lufs(double meanPower) { return -0.691 + 10 * std::log10(meanPower); }

// Mean powers of windows of `window` frames every `hop` frames.
std::vector<double> windowPowers(const std::vector<double>& power, size_t window, size_t hop) {
    std::vector<double> prefix(power.size() + 1);
    for (size_t i = 0; i < power.size(); ++i) prefix[i + 1] = prefix[i] + power[i];
    std::vector<double> out;
    for (size_t at = 0; window && at + window <= power.size(); at += hop)
        out.push_back((prefix[at + window] - prefix[at]) / double(window));
    return out;
}

} // namespace

std::vector<double> windowLoudness(const std::vector<float>& interleaved, int rate, double windowSeconds,
                                   double hopSeconds) {
    const size_t window = static_cast<size_t>(windowSeconds * rate), hop = static_cast<size_t>(hopSeconds * rate);
    std::vector<double> out;
    if (rate <= 0 || hop == 0) return out;
    for (double p : windowPowers(weightedPower(interleaved, rate), window, hop))
        out.push_back(p > 0 ? lufs(p) : -std::numeric_limits<double>::infinity());
    return out;
}

double integratedLoudness(const std::vector<float>& interleaved, int rate) {
    const double none = -std::numeric_limits<double>::infinity();
    if (rate <= 0) return none;
    const std::vector<double> blocks =
        windowPowers(weightedPower(interleaved, rate), static_cast<size_t>(0.4 * rate), static_cast<size_t>(0.1 * rate));
    double threshold = std::pow(10.0, (kSilentLufs + 0.691) / 10); // the absolute gate as a power
    for (int pass = 0; pass < 2; ++pass) {
        double sum = 0;
        size_t n = 0;
        for (double p : blocks)
            if (p > threshold) sum += p, ++n;
        if (n == 0) return none;
        if (pass == 1) return lufs(sum / double(n));
        threshold = sum / double(n) / 10; // the relative gate: 10 LU under the mean of what passed
    }
    return none;
}
