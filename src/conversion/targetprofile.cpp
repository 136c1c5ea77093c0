#include "conversion/targetprofile.h"

#include "settings/encodercommandlines.h"

#include <algorithm>
#include <array>
#include <span>

namespace kelvora {

namespace {

constexpr std::array<int, 9> kWavRates{8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000, 192000};
constexpr std::array<int, 9> kWmaRates{8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};
constexpr std::array<int, 8> kUpTo96k{8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};
constexpr std::array<int, 3> kMpcRates{32000, 44100, 48000};
constexpr std::array<int, 4> kBits8to32{8, 16, 24, 32};
constexpr std::array<int, 3> kBits8to24{8, 16, 24};
constexpr std::array<int, 2> kBits8and16{8, 16};
constexpr std::array<int, 2> kBits16and24{16, 24};

const std::span<const int> kFirstSevenRates(kWavRates.data(), 7); // 8000 .. 48000

// How a target's channel box maps to a channel count.
enum class ChannelRule {
    IndexPlusOne, // "Mono", "Stereo"
    Mp3Mode,      // five channel modes; the last, "Mono", is one channel
    WavPackMode,  // "Mono", then two joint-stereo modes
};

// The sample-rate, bit-depth and channel boxes of one target. A lossless
// target's boxes end with "Same as source", one item past the values.
struct FormatChoices {
    std::span<const int> rates;
    int Settings::*rate;
    std::span<const int> bits;
    int Settings::*bit;
    int Settings::*channel;
    ChannelRule rule;
    bool sameAsSource = false;
};

const FormatChoices* ChoicesOf(int targetFormat) {
    static const FormatChoices table[] = {
        {kWavRates, &Settings::wavsamplecom, kBits8to32, &Settings::wavbitcom, &Settings::wavchannelcom,
         ChannelRule::IndexPlusOne, true},
        {kFirstSevenRates, &Settings::mp3samplecom, kBits8and16, &Settings::mp3bitcom, &Settings::mp3channelcom,
         ChannelRule::Mp3Mode},
        {kWmaRates, &Settings::wmasamplecom, kBits8to24, &Settings::wmabitcom, &Settings::wmachannelcom,
         ChannelRule::IndexPlusOne},
        {kFirstSevenRates, &Settings::oggsamplecom, kBits8and16, &Settings::oggbitcom, &Settings::oggchannelcom,
         ChannelRule::IndexPlusOne},
        {kWavRates, &Settings::apesamplecom, kBits16and24, &Settings::apebitcom, &Settings::apechannelcom,
         ChannelRule::IndexPlusOne, true},
        {kUpTo96k, &Settings::flacsamplecom, kBits8to24, &Settings::flacbitcom, &Settings::flacchannelcom,
         ChannelRule::IndexPlusOne, true},
        {kUpTo96k, &Settings::wpsamplecom, kBits8to24, &Settings::wpbitcom, &Settings::wpchannelcom,
         ChannelRule::WavPackMode, true},
        {kMpcRates, &Settings::mpcsamplecom, kBits8to32, &Settings::mpcbitcom, &Settings::mpcchannelcom,
         ChannelRule::IndexPlusOne},
        {kUpTo96k, &Settings::aacsamplecom, kBits8to32, &Settings::aacbitcom, &Settings::aacchannelcom,
         ChannelRule::IndexPlusOne},
    };
    if (targetFormat < TargetWav || targetFormat > TargetAac) return nullptr;
    return &table[targetFormat - TargetWav];
}

// A choice outside its list leaves the value as it was; "Same as source"
// gives 0, which the pipeline replaces by the source's value.
void Pick(std::span<const int> items, int index, int& value, bool sameAsSource) {
    if (index >= 0 && static_cast<size_t>(index) < items.size()) value = items[static_cast<size_t>(index)];
    else if (sameAsSource && static_cast<size_t>(index) == items.size()) value = 0;
}

void PickChannels(ChannelRule rule, int index, int& value, bool sameAsSource) {
    if (sameAsSource && index == (rule == ChannelRule::WavPackMode ? 3 : 2)) {
        value = 0;
        return;
    }
    switch (rule) {
    case ChannelRule::IndexPlusOne:
        if (index >= 0 && index < 2) value = index + 1;
        break;
    case ChannelRule::Mp3Mode:
        if (index >= 0 && index <= 4) value = index == 4 ? 1 : 2;
        break;
    case ChannelRule::WavPackMode:
        if (index >= 0 && index <= 2) value = index == 0 ? 1 : 2;
        break;
    }
}

} // namespace

std::string TargetLabel(int targetFormat) {
    switch (targetFormat) {
    case TargetWav: return "WAVE";
    case TargetMp3: return "MP3";
    case TargetWma: return "WMA";
    case TargetOgg: return "OGG";
    case TargetApe: return "";
    case TargetFlac: return "FLAC";
    case TargetWavPack: return "WavPack";
    case TargetMpc: return "MPC";
    case TargetAac: return "AAC/MP4";
    default: return "";
    }
}

bool ResolveOutputFormat(const Settings& s, int targetFormat, TargetProfile& p) {
    const FormatChoices* choices = ChoicesOf(targetFormat);
    if (!choices) return false;
    Pick(choices->rates, s.*(choices->rate), p.OutRate, choices->sameAsSource);
    Pick(choices->bits, s.*(choices->bit), p.OutBits, choices->sameAsSource);
    PickChannels(choices->rule, s.*(choices->channel), p.OutChans, choices->sameAsSource);
    return true;
}

void ResolveSameAsSource(TargetProfile& p, int sourceRate, int sourceChannels, int sourceBits) {
    if (p.OutRate == 0) p.OutRate = sourceRate > 0 ? sourceRate : 44100;
    // The mixer and the encoders take mono and stereo.
    if (p.OutChans == 0) p.OutChans = std::clamp(sourceChannels, 1, 2);
    if (p.OutBits == 0) {
        // A lossy or float source has no integer depth of its own: 16 bits,
        // or 24 when it is finer than that.
        const int bits = sourceBits <= 0 ? 16 : sourceBits;
        const FormatChoices* choices = ChoicesOf(p.TargetFormat);
        if (!choices || choices->bits.empty()) {
            p.OutBits = bits;
        } else {
            const int largest = choices->bits.back();
            p.OutBits = bits > largest ? largest : bits;
            // The nearest depth the target offers that loses nothing.
            for (const int offered : choices->bits)
                if (offered >= p.OutBits) {
                    p.OutBits = offered;
                    break;
                }
        }
    }
}

bool ResolveTarget(const Settings& s, int targetFormat, const std::filesystem::path& output, TargetProfile& p) {
    p.TargetFormat = targetFormat;
    if (!ResolveOutputFormat(s, targetFormat, p)) return false;
    p.Label = TargetLabel(targetFormat);
    p.Overwrite = s.coverwrite;
    p.VerifyPcm = s.cverifypcm && (targetFormat == TargetWav || targetFormat == TargetFlac ||
                                   targetFormat == TargetApe || targetFormat == TargetWavPack);
    const std::string path = output.string();
    switch (targetFormat) {
    case TargetWav: return true;
    case TargetWma: {
        uint32_t codec = s.wmacodeccom == 1 ? wmaflags::Pro : s.wmacodeccom == 2 ? wmaflags::Pro24 : wmaflags::Standard;
        uint32_t sampleFlag = p.OutBits == 8 ? wmaflags::Sample8Bits : p.OutBits >= 24 ? wmaflags::SampleFloat : 0;
        p.WmaFlags = codec | sampleFlag;
        p.WmaBitrate = 0;
        if (s.cwmavbr) {
            p.WmaFlags |= wmaflags::Vbr;
            if (s.wmaqualitycom >= 0 && static_cast<size_t>(s.wmaqualitycom) < s.wmaqualityitems.size())
                p.WmaBitrate = static_cast<uint32_t>(s.wmaqualityitems[static_cast<size_t>(s.wmaqualitycom)]);
        } else if (s.wmacbrbitratecom >= 0 && static_cast<size_t>(s.wmacbrbitratecom) < s.wmacbrbitrateitems.size()) {
            p.WmaBitrate = static_cast<uint32_t>(s.wmacbrbitrateitems[static_cast<size_t>(s.wmacbrbitratecom)]) * 1000u;
        }
        return true;
    }
    case TargetMp3: p.Command = Mp3CommandLine(s, path); return true;
    case TargetOgg: p.Command = OggCommandLine(s, path); return true;
    case TargetApe: p.Command = ApeCommandLine(s, path); return true;
    case TargetFlac: p.Command = FlacCommandLine(s, path); return true;
    case TargetWavPack: p.Command = WavpackCommandLine(s, path); return true;
    case TargetMpc: p.Command = MpcCommandLine(s, path); return true;
    case TargetAac: p.Command = AacCommandLine(s, path); return true;
    default: return false;
    }
}

} // namespace kelvora
