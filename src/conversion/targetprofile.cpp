#include "conversion/targetprofile.h"

#include "settings/encodercommandlines.h"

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

void Pick(std::span<const int> items, int index, int& value) {
    if (index >= 0 && static_cast<size_t>(index) < items.size()) value = items[static_cast<size_t>(index)];
}

void PickChannels(int index, int count, int& value) {
    if (index >= 0 && index < count) value = index + 1;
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
    const std::span<const int> wavFirstSeven(kWavRates.data(), 7);
    switch (targetFormat) {
    case TargetWav:
        Pick(kWavRates, s.wavsamplecom, p.OutRate);
        Pick(kBits8to32, s.wavbitcom, p.OutBits);
        PickChannels(s.wavchannelcom, 2, p.OutChans);
        return true;
    case TargetMp3:
        Pick(wavFirstSeven, s.mp3samplecom, p.OutRate);
        Pick(kBits8and16, s.mp3bitcom, p.OutBits);
        if (s.mp3channelcom >= 0 && s.mp3channelcom <= 4) p.OutChans = s.mp3channelcom == 4 ? 1 : 2;
        return true;
    case TargetWma:
        Pick(kWmaRates, s.wmasamplecom, p.OutRate);
        Pick(kBits8to24, s.wmabitcom, p.OutBits);
        PickChannels(s.wmachannelcom, 2, p.OutChans);
        return true;
    case TargetOgg:
        Pick(wavFirstSeven, s.oggsamplecom, p.OutRate);
        Pick(kBits8and16, s.oggbitcom, p.OutBits);
        PickChannels(s.oggchannelcom, 2, p.OutChans);
        return true;
    case TargetApe:
        Pick(kWavRates, s.apesamplecom, p.OutRate);
        Pick(kBits16and24, s.apebitcom, p.OutBits);
        PickChannels(s.apechannelcom, 2, p.OutChans);
        return true;
    case TargetFlac:
        Pick(kUpTo96k, s.flacsamplecom, p.OutRate);
        Pick(kBits8to24, s.flacbitcom, p.OutBits);
        PickChannels(s.flacchannelcom, 2, p.OutChans);
        return true;
    case TargetWavPack:
        Pick(kUpTo96k, s.wpsamplecom, p.OutRate);
        Pick(kBits8and16, s.wpbitcom, p.OutBits);
        if (s.wpchannelcom >= 0 && s.wpchannelcom <= 2) p.OutChans = s.wpchannelcom == 0 ? 1 : 2;
        return true;
    case TargetMpc:
        Pick(kMpcRates, s.mpcsamplecom, p.OutRate);
        Pick(kBits8to32, s.mpcbitcom, p.OutBits);
        PickChannels(s.mpcchannelcom, 2, p.OutChans);
        return true;
    case TargetAac:
        Pick(kUpTo96k, s.aacsamplecom, p.OutRate);
        Pick(kBits8to32, s.aacbitcom, p.OutBits);
        PickChannels(s.aacchannelcom, 2, p.OutChans);
        return true;
    default: return false;
    }
}

bool ResolveTarget(const Settings& s, int targetFormat, const std::filesystem::path& output, TargetProfile& p) {
    p.TargetFormat = targetFormat;
    if (!ResolveOutputFormat(s, targetFormat, p)) return false;
    p.Label = TargetLabel(targetFormat);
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
