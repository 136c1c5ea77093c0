#include "conversion/targetprofile.h"

#include "audio_backend/channellayout.h"
#include "encoding/uitext.h"
#include "settings/encodercommandlines.h"

#include <algorithm>

namespace kelvora {

namespace {

// A choice outside its list leaves the value as it was; "Same as source"
// gives 0, which the pipeline replaces by the source's value.
void Pick(std::span<const int> items, int index, int& value, bool sameAsSource) {
    if (index >= 0 && static_cast<size_t>(index) < items.size()) value = items[static_cast<size_t>(index)];
    else if (sameAsSource && static_cast<size_t>(index) == items.size()) value = 0;
}

void PickChannels(ChannelRule rule, int index, int& value, bool sameAsSource) {
    sameAsSource = sameAsSource || rule == ChannelRule::IndexPlusOneOrSource;
    if (sameAsSource && index == (rule == ChannelRule::WavPackMode ? 3 : 2)) {
        value = 0;
        return;
    }
    switch (rule) {
    case ChannelRule::IndexPlusOne:
    case ChannelRule::IndexPlusOneOrSource:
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

// Vorbis orders 3 to 8 channels by their count alone (oggenc maps the WAV
// order of the count's usual layout to it): other speakers, such as those of
// 2.1 or 4.0, would play from the wrong places.
bool LacksLayout(int targetFormat, int chans, uint32_t mask) {
    return targetFormat == TargetOgg && !IsCountLayout(ChannelMaskFor(mask, chans));
}

} // namespace

std::string TargetLabel(int targetFormat) {
    const OutputFormat* format = FindOutputFormat(targetFormat);
    return format ? format->EncoderLabel : "";
}

bool ResolveOutputFormat(const Settings& s, int targetFormat, TargetProfile& p) {
    const OutputFormat* format = FindOutputFormat(targetFormat);
    if (!format) return false;
    Pick(format->Rates, format->RateChoice ? s.*(format->RateChoice) : 0, p.OutRate, format->Lossless);
    Pick(format->Bits, format->BitChoice ? s.*(format->BitChoice) : 0, p.OutBits, format->Lossless);
    PickChannels(format->Channels, s.*(format->ChannelChoice), p.OutChans, format->Lossless);
    return true;
}

int MaxChannelsOf(int targetFormat) {
    const OutputFormat* format = FindOutputFormat(targetFormat);
    return format ? format->MaxChannels : 2;
}

std::string ChannelRefusal(const TargetProfile& p, int sourceChannels, const std::string& sourceName) {
    const OutputFormat* format = FindOutputFormat(p.TargetFormat);
    if (!format || !format->Lossless || p.OutChans != 0 || sourceChannels <= format->MaxChannels) return {};
    const std::string name = format->SelectionName, most = std::to_string(format->MaxChannels);
    return Fill(UiText("Engine", "\"%1\" has %2 channels; %3 holds at most %4. Choose Mono or Stereo for %3 in the options "
                                 "to mix it down."),
                {sourceName, std::to_string(sourceChannels), name, most});
}

std::string DownmixNote(const TargetProfile& p, int sourceChannels, const std::string& sourceName,
                        uint32_t sourceMask) {
    const OutputFormat* format = FindOutputFormat(p.TargetFormat);
    if (!format || sourceChannels <= 2 || p.OutChans >= sourceChannels) return {};
    const std::string to = p.OutChans == 1   ? UiText("Engine", "mono")
                           : p.OutChans == 2 ? UiText("Engine", "stereo")
                                             : Fill(UiText("Engine", "%1 channels"), {std::to_string(p.OutChans)});
    const std::string name = format->SelectionName;
    const std::string why =
        format->MaxChannels < sourceChannels
            ? Fill(UiText("Engine", "%1 holds at most %2 channels"), {name, std::to_string(format->MaxChannels)})
        : LacksLayout(p.TargetFormat, sourceChannels, sourceMask)
            ? Fill(UiText("Engine", "%1 has no layout for these speakers"), {name})
            : Fill(UiText("Engine", "as the %1 options ask"), {name});
    return Fill(UiText("Engine", "\"%1\": %2 channels mixed down to %3 (%4)"),
                {sourceName, std::to_string(sourceChannels), to, why});
}

void ResolveSameAsSource(TargetProfile& p, int sourceRate, int sourceChannels, int sourceBits, uint32_t sourceMask) {
    const OutputFormat* format = FindOutputFormat(p.TargetFormat);
    if (p.OutRate == 0) {
        p.OutRate = sourceRate > 0 ? sourceRate : 44100;
        if (format && format->MaxRate > 0) p.OutRate = std::min(p.OutRate, format->MaxRate);
    }
    // More channels than the target holds are mixed down to stereo.
    if (p.OutChans == 0) {
        const int most = MaxChannelsOf(p.TargetFormat);
        p.OutChans = sourceChannels > most || LacksLayout(p.TargetFormat, sourceChannels, sourceMask)
                         ? std::min(2, most)
                         : std::max(sourceChannels, 1);
    }
    if (p.OutBits == 0) {
        // A lossy or float source has no integer depth of its own: 16 bits,
        // or 24 when it is finer than that.
        const int bits = sourceBits <= 0 ? 16 : sourceBits;
        if (!format || format->Bits.empty()) {
            p.OutBits = bits;
        } else {
            const int largest = format->Bits.back();
            p.OutBits = bits > largest ? largest : bits;
            // The nearest depth the target offers that loses nothing.
            for (const int offered : format->Bits)
                if (offered >= p.OutBits) {
                    p.OutBits = offered;
                    break;
                }
        }
    }
}

namespace {

// flac stores the MD5 of its input: compared with the MD5 of the samples
// sent, and the file's frames walked from header to header with their CRCs,
// it shows that the encoder got every sample and its file holds all it
// wrote, for the price of hashing the input once. Every WavPack block
// carries a checksum of the integers it packs: the same sums of the samples
// sent, one multiply-add a sample, show each block right (where one differs
// the file is decoded, and that decides). A decode (flac --verify does one
// inside flac, wavpack -v reads the file back) would also prove the encoder
// itself right, at the price of a second run over every frame. APE's MD5
// covers the file's bytes, not its samples, and its frames' CRCs are of
// their decoded samples: APE outputs are decoded.
void AskForStoredCheck(TargetProfile& p) {
    if (!p.VerifyPcm) return;
    if (p.TargetFormat == TargetFlac) {
        p.Stored = StoredCheck::Flac;
    } else if (p.TargetFormat == TargetWavPack) {
        p.Stored = StoredCheck::WavPack;
    }
}

} // namespace

bool ResolveTarget(const Settings& s, int targetFormat, const std::filesystem::path& output, TargetProfile& p) {
    p.TargetFormat = targetFormat;
    if (!ResolveOutputFormat(s, targetFormat, p)) return false;
    p.Label = TargetLabel(targetFormat);
    p.Overwrite = s.coverwrite;
    const OutputFormat& format = *FindOutputFormat(targetFormat);
    // WavPack's hybrid mode without its correction file is lossy: its
    // length is checked as a lossy output's.
    // APE's check is a whole decode (as slow as the encoding): it has an
    // option of its own.
    p.VerifyPcm = s.cverifypcm && format.Lossless && !(targetFormat == TargetWavPack && s.cwpcompress && (s.cwpbs || s.cwpks)) &&
                  !(targetFormat == TargetApe && !s.capeverify);
    if (format.CommandLineFor) {
        p.Command = format.CommandLineFor(s, output);
        AskForStoredCheck(p);
        return true;
    }
    if (format.Encoder == EncoderKind::OpusLibrary) {
        p.Opus.BitrateKbps = std::clamp(s.baropusbitrate, 6, 510);
        p.Opus.Mode = s.opusmodecom == 1   ? OpusRateMode::ConstrainedVbr
                      : s.opusmodecom == 2 ? OpusRateMode::Cbr
                                           : OpusRateMode::Vbr;
        p.Opus.Complexity = std::clamp(s.baropuscomplexity, 0, 10);
        p.Opus.Application = s.opusapplicationcom == 1   ? OpusApplication::Voip
                             : s.opusapplicationcom == 2 ? OpusApplication::LowDelay
                                                         : OpusApplication::Audio;
    }
    if (format.Encoder == EncoderKind::WmaLibrary) {
        const uint32_t codec = format.CodecOf(s);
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
    }
    return true;
}

} // namespace kelvora
