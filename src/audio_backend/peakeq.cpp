#include "audio_backend/peakeq.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvora {

namespace {
// Band numbers above this are refused rather than grown into.
constexpr int kMaxBands = 256;
constexpr int kMaxChannels = 10;

bool Applies(const PeakEqParams& p, int channel) {
    return p.channel == -1 || (channel < 31 && (p.channel & (1 << channel)) != 0);
}
} // namespace

bool PeakEq::SetParameters(const PeakEqParams& params) {
    if (params.band < 0 || params.band >= kMaxBands || !std::isfinite(params.bandwidth) ||
        !std::isfinite(params.q) || !std::isfinite(params.centre) || !std::isfinite(params.gain))
        return false;
    std::lock_guard guard(lock_);
    if (static_cast<size_t>(params.band) >= bands_.size())
        bands_.resize(static_cast<size_t>(params.band) + 1);
    Band& band = bands_[static_cast<size_t>(params.band)];
    band.params = params;
    band.used = true;
    band.designedRate = 0; // redesigned at the next block; the filter state carries on
    return true;
}

bool PeakEq::GetParameters(PeakEqParams& params) const {
    std::lock_guard guard(lock_);
    if (params.band < 0 || static_cast<size_t>(params.band) >= bands_.size() ||
        !bands_[static_cast<size_t>(params.band)].used)
        return false;
    params = bands_[static_cast<size_t>(params.band)].params;
    return true;
}

// RBJ audio-EQ cookbook peaking filter, normalised by a0.
void PeakEq::Design(Band& band, int rate) {
    band.designedRate = rate;
    band.b0 = 1;
    band.b1 = band.b2 = band.a1 = band.a2 = 0;
    const PeakEqParams& p = band.params;
    if (p.centre <= 0 || p.centre >= rate / 2.0)
        return; // no such frequency at this rate: the band passes the signal as it is
    const double A = std::pow(10.0, p.gain / 40.0);
    const double w0 = 2 * M_PI * p.centre / rate;
    const double sn = std::sin(w0), cs = std::cos(w0);
    double alpha;
    if (p.q > 0)
        alpha = sn / (2 * p.q);
    else if (p.bandwidth > 0)
        alpha = sn * std::sinh(std::log(2.0) / 2 * p.bandwidth * w0 / sn);
    else
        return;
    const double a0 = 1 + alpha / A;
    band.b0 = (1 + alpha * A) / a0;
    band.b1 = -2 * cs / a0;
    band.b2 = (1 - alpha * A) / a0;
    band.a1 = -2 * cs / a0;
    band.a2 = (1 - alpha / A) / a0;
}

void PeakEq::Process(void* buffer, uint32_t bytes, const ChannelInfo& info) {
    const int chans = info.chans;
    const int sampleBytes = BytesPerSample(info.format);
    if (!buffer || chans <= 0 || info.freq <= 0)
        return;
    std::lock_guard guard(lock_);
    if (bands_.empty())
        return;
    for (auto& band : bands_)
        if (band.used && band.designedRate != info.freq)
            Design(band, info.freq);

    const int64_t frames = bytes / (sampleBytes * chans);
    const int filtered = std::min(chans, kMaxChannels);
    auto* bytesIn = static_cast<uint8_t*>(buffer);
    for (int64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < filtered; ++c) {
            uint8_t* at = bytesIn + (f * chans + c) * sampleBytes;
            double x;
            switch (info.format) {
            case SampleFormat::Int8: x = int(*at) - 128; break;
            case SampleFormat::Int16: {
                int16_t v;
                std::memcpy(&v, at, sizeof v);
                x = v;
                break;
            }
            default: {
                float v;
                std::memcpy(&v, at, sizeof v);
                x = v;
            }
            }
            for (auto& band : bands_) {
                if (!band.used || !Applies(band.params, c))
                    continue;
                // Transposed direct form II.
                const double y = band.b0 * x + band.z1[c];
                band.z1[c] = band.b1 * x - band.a1 * y + band.z2[c];
                band.z2[c] = band.b2 * x - band.a2 * y;
                // Keep denormals out of the state after silence, and a NaN or
                // infinity in float input from poisoning every later sample.
                if (!(std::fabs(band.z1[c]) >= 1e-30) || !std::isfinite(band.z1[c]))
                    band.z1[c] = 0;
                if (!(std::fabs(band.z2[c]) >= 1e-30) || !std::isfinite(band.z2[c]))
                    band.z2[c] = 0;
                x = y;
            }
            switch (info.format) {
            case SampleFormat::Int8:
                *at = static_cast<uint8_t>(std::clamp(std::lrint(x), -128L, 127L) + 128);
                break;
            case SampleFormat::Int16: {
                const auto v = static_cast<int16_t>(std::clamp(std::lrint(x), -32768L, 32767L));
                std::memcpy(at, &v, sizeof v);
                break;
            }
            default: {
                const auto v = static_cast<float>(x);
                std::memcpy(at, &v, sizeof v);
            }
            }
        }
    }
}

} // namespace kelvora
