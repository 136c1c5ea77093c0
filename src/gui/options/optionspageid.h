#pragma once
// The pages of the options dialog, in the order of its page control (and of
// the tree's nodes under and beside "Encoding").

namespace kelvora {

enum class OptionsPageId : int {
    Output,
    Misc,
    Dsp,
    Equalizer,
    Wav,
    Mp3,
    Wma,
    Ogg,
    Ape,
    Flac,
    WavPack,
    Mpc,
    Aac,
    Cue,
    Loudness, // shown under DSP in the tree
    Opus,
    Alac,
};

inline constexpr int kOptionsPageCount = static_cast<int>(OptionsPageId::Alac) + 1;

} // namespace kelvora
