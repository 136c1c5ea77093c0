#pragma once
// Dither for the rounding of float samples to fewer integer bits: triangular
// (TPDF) noise of two least significant bits peak to peak is added before
// the rounding, which turns the rounding error into a steady noise floor
// independent of the signal (no distortion harmonics, no quiet passages
// rounded to silence). Noise-shaped dither also feeds the error back through
// a filter that moves most of that noise above the ear's most sensitive band.
#include <array>
#include <cstdint>
#include <vector>

namespace kelvora {

// The order of the option's items.
enum class DitherKind : int { None = 0, Triangular = 1, NoiseShaped = 2 };

// What decides whether the rounding to the output's bits loses anything.
struct DitherCase {
    int outBits = 16;            // integer bits the encoder is given
    bool integerEncoder = true;  // false: the encoder takes the float samples themselves
    int sourceBits = 0;          // the source's bits as encoded; 0 for lossy or unknown
    bool formatChanged = false;  // resampled or mixed to other channels
    bool processed = false;      // an effect or a gain acts on the samples
};

// True when samples are rounded to fewer bits than they carry: the output
// has integer samples of at most 24 bits, and the source has more bits (or
// no integer depth: lossy, float) or its samples were changed on the way.
// A same-depth copy of a lossless source is never dithered.
bool DitherNeeded(const DitherCase& c);

// Rounds interleaved float samples in place to the grid of `bits`-bit
// integers (value / 2^(bits-1)), with dither, so that the encoder's own
// rounding then finds exact values. A block whose samples all are such
// values already is left alone. One per stream: the noise shaper keeps each
// channel's recent errors.
class Ditherer {
public:
    Ditherer(DitherKind kind, int bits, int channels, uint64_t seed = 0x9E3779B97F4A7C15ull);
    // `samples` floats, whole frames, in stream order.
    void Process(float* samples, int64_t count);

private:
    double Tpdf();
    // Whether every sample is already a value of the output's integers.
    bool OnGrid(const float* samples, int64_t count) const;

    static constexpr int kTaps = 5;
    DitherKind kind_;
    double scale_, low_, high_;
    int channels_;
    uint64_t rng_;
    // Per channel the last kTaps errors, newest first.
    std::vector<std::array<double, kTaps>> errors_;
};

} // namespace kelvora
