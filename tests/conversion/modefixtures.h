#pragma once
// Shared by the scan, cut and split tests: a probed entry, a window stand-in
// that records what the drivers show, and WAV targets in the source's format.
#include "catalogue/decoderkind.h"
#include "catalogue/fileprobe.h"
#include "conversion/pipeline.h"
#include "settings/settings.h"

#include <functional>

#include "support/latch.h"
#include "support/recordingui.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace modefixtures {

using namespace kelvora;

inline TAudioItem Probed(const std::filesystem::path& path) {
    FileProbe probe;
    ProbeResult r;
    EXPECT_TRUE(probe.ProbeFile(ExtensionOf(path), path, r)) << path;
    return WholeFileItem(path.string(), r);
}

// The entry as a CUE track of its file, bounds in CD frames (1/75 s).
inline TAudioItem CueTrackOf(TAudioItem entry, int64_t startFrames, int64_t lengthFrames) {
    entry.EntryKind = EntryCueTrack;
    entry.TrackStartFrames = startFrames;
    entry.TrackLengthFrames = lengthFrames;
    entry.TrackStart = static_cast<int32_t>(startFrames / 75);
    entry.TrackLength = static_cast<int32_t>(lengthFrames / 75);
    return entry;
}

using RecordingUi = testsupport::RecordingUi;

// WAV output at the source's rate, bits and channels: no mixer, so the
// output holds the source's samples unchanged.
// onBlock, when given, runs on the converting thread before every block of
// the output (numbered from 1).
inline PipelineHooks WavHooks(const TAudioItem& entry, int* transfers = nullptr,
                              const std::function<void(int block)>* onBlock = nullptr) {
    PipelineHooks hooks;
    hooks.ResolveTarget = [entry](int format, const std::filesystem::path&, TargetProfile& p) {
        p.TargetFormat = format;
        p.OutRate = entry.SampleRate;
        p.OutBits = 16;
        p.OutChans = entry.Channels;
        p.Label = "WAVE";
        return format == TargetWav;
    };
    if (transfers)
        hooks.TransferTags = [transfers](int, const TAudioItem&, const std::filesystem::path&) { ++*transfers; };
    if (onBlock)
        hooks.AttachEffects = [onBlock](Channel& output, const EffectFormat&) {
            output.SetDSP([onBlock, block = 0](void*, uint32_t) mutable {
                if (*onBlock) (*onBlock)(++block);
            });
        };
    return hooks;
}

inline Settings OutputSettings(const std::filesystem::path& folder) {
    Settings settings = DefaultSettings();
    settings.efolder = folder.string();
    settings.namecom = 0;
    settings.coverwrite = true;
    return settings;
}

inline std::vector<int16_t> Slice(const std::vector<int16_t>& v, int64_t fromFrame, int64_t toFrame, int channels) {
    return {v.begin() + fromFrame * channels, v.begin() + toFrame * channels};
}

} // namespace modefixtures
