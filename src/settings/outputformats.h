#pragma once
// The output formats, one row per target of the "Convert to" commands: the
// names a user sees and types, the files it writes, its encoder, the tag a
// conversion gives it, and what its sample-rate, bit-depth and channel boxes
// offer. Naming, the batch, the pipeline, the command line and the options
// dialog all read these facts here; a new target is one more row.
#include "audio_backend/commandline.h"
#include "settings/settings.h"

#include <filesystem>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kelvora {

// Output format codes: item index + 1 of the default-format and CUE image lists.
enum TargetFormats : int {
    TargetWav = 1,
    TargetMp3 = 2,
    TargetWma = 3,
    TargetOgg = 4,
    TargetApe = 5,
    TargetFlac = 6,
    TargetWavPack = 7,
    TargetMpc = 8,
    TargetAac = 9,
    // 10 is "Cue" in the default-format list, which keeps its place there.
    TargetOpus = 10,
    TargetAlac = 11,
};

// How a target's channel box maps to a channel count.
enum class ChannelRule {
    IndexPlusOne,         // "Mono", "Stereo"
    IndexPlusOneOrSource, // "Mono", "Stereo", "Same as source"
    Mp3Mode,              // five channel modes; the last, "Mono", is one channel
    WavPackMode,          // "Mono", then two joint-stereo modes
};

// What writes the target's file.
enum class EncoderKind {
    WavWriter,  // our own RIFF writer
    Flac,       // the flac program, told the length beforehand
    Program,    // an encoder program reading raw samples on its input
    WmaLibrary, // the WMA encoder in this process
    OpusLibrary, // libopusenc in this process, fed at 48 kHz
    AlacLibrary, // libavcodec's ALAC encoder and the MP4 muxer in this process
};

// One file kind of a target: an item of its "Format type" list, or the only
// kind of a target that has no such list.
struct OutputContainer {
    const char* Extension; // with the dot
    int32_t TagKind;       // the tag the transfer after a conversion writes (TagSaver kinds), -1 none
    bool SheetInApeTag;    // an APE tag at the file's end can carry the CUE sheet of a joined image
};

struct OutputFormat {
    int Target;                 // TargetFormats code
    const char* CliName;        // kelvora-cli convert --to NAME
    const char* DefaultItem;    // its item of "Default Output format :"
    const char* ImageItem;      // its item of "Output format for CUE:"
    const char* BatchName;      // "Convert Audio Files to " + this + " Files"
    const char* SelectionName;  // the same caption for a cut or a selection
    const char* EncoderLabel;   // "Couldn't use" + this + " Encoder"; empty for APE
    bool Lossless;              // gives back the samples it was given (its boxes end with "Same as source")
    EncoderKind Encoder;
    int MaxChannels;            // the most channels the format holds
    int MaxRate;                // the highest sample rate it holds, 0 for no limit of its own
    std::span<const int> Rates; // the values of the sample-rate box, in item order
    int Settings::* RateChoice; // null: the first rate, always
    std::span<const int> Bits;  // the values of the bit-depth box
    int Settings::* BitChoice;  // null: the first depth, always
    int Settings::* ChannelChoice;
    ChannelRule Channels;
    std::span<const OutputContainer> Containers;
    int Settings::* ContainerChoice; // the "Format type" list; null when there is one container
    // The encoder program's command line for one output; null for the
    // encoders in this process.
    CommandLine (*CommandLineFor)(const Settings& s, const std::filesystem::path& output);
    const char* MenuCaption;    // its "Convert to" command in the Action menu
    const char* ToolbarCaption; // the same in the toolbar's drop-down, which spells two of them its own way
    // The encoder's codec list (WMA): the flags of each item, and the
    // setting that chooses one; empty and null for the others.
    std::span<const uint32_t> Codecs{};
    int Settings::* CodecChoice = nullptr;

    // The container the settings choose; null for a choice outside the list.
    const OutputContainer* ContainerOf(const Settings& s) const;
    // The flags of the codec the settings choose (the first item's for a
    // choice outside the list); 0 without a codec list.
    uint32_t CodecOf(const Settings& s) const;
};

// Every target, in TargetFormats order.
std::span<const OutputFormat> OutputFormats();
// The row of a code or a command-line name; null when there is none.
const OutputFormat* FindOutputFormat(int target);
const OutputFormat* FindOutputFormatNamed(std::string_view cliName);
// The command-line names of every target, in TargetFormats order: "wav|mp3|...".
std::string OutputFormatNames();

} // namespace kelvora
