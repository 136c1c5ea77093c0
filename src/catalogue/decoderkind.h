#pragma once
// The decoder kinds: which decoder opens a file, decided once from its
// extension when the file is probed, and the one rule for opening a channel
// for a file of a given kind.
#include "audio_backend/channel.h"
#include "catalogue/taudioitem.h"
#include "encoding/uitext.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

namespace kinds {
constexpr DecoderKind None = 0;
constexpr DecoderKind Core = 1;   // WAV, AIFF, MP3/MP2/MP1, Ogg Vorbis, and any unlisted extension
constexpr DecoderKind Wma = 2;
constexpr DecoderKind Flac = 3;
constexpr DecoderKind Ape = 4;
constexpr DecoderKind WavPack = 5;
constexpr DecoderKind Musepack = 6;
constexpr DecoderKind CdTrack = 7;
constexpr DecoderKind Mp4 = 8;
constexpr DecoderKind Aac = 9;
constexpr DecoderKind Ac3 = 10;
constexpr DecoderKind Alac = 11;  // the MP4 group when the MP4 decoder refuses the file
constexpr DecoderKind Midi = 12;
constexpr DecoderKind OptimFrog = 13; // no open decoder: opening always fails
constexpr DecoderKind Speex = 14;
constexpr DecoderKind Tta = 15;
constexpr DecoderKind Adx = 16;
constexpr DecoderKind Aix = 17;
constexpr DecoderKind Module = 18;
constexpr DecoderKind Opus = 19;  // Ogg Opus
constexpr DecoderKind Ogg = 20;   // Ogg Vorbis, Opus, FLAC or Speex, told by content (.oga)
} // namespace kinds

// Why a channel is opened; fixes the flags and so the sample format:
// Probe and Playback 16-bit, WaveView 16-bit (float for modules), Decode float.
enum class ChannelPurpose { Probe, Playback, WaveView, Decode };

// The flag word and, for MIDI, the sample rate a purpose passes to the decoder of a kind.
uint32_t PurposeFlags(DecoderKind kind, ChannelPurpose purpose);
int PurposeMidiRate(ChannelPurpose purpose);

// Opens the file with the decoder of `kind`; null for kind 0, a kind above
// 20, or a file the decoder refuses.
std::unique_ptr<Channel> OpenChannel(DecoderKind kind, const std::filesystem::path& path, ChannelPurpose purpose);

// The extension of a file name from its last dot on, dot included; empty when none.
std::string ExtensionOf(const std::filesystem::path& path);

// First-choice kind of an extension (".flac", any case): 8 for the MP4 group
// (the probe falls back to 11), 1 for anything unlisted.
DecoderKind KindOfExtension(std::string_view ext);
// True for the MP4 group (.mp4 .m4a .ale .alac .m4b and the other names of
// MP4 audio and video), whose kind is 8 or 11.
bool IsMp4Group(std::string_view ext);

// The extensions each route into the list accepts (lower case, dot included).
// Besides the classic sets (36 and 27), both take the Ogg Opus and Ogg
// audio names and every other name of the types the desktop entry claims.
const std::vector<std::string>& DropExtensions(); // drag and drop
const std::vector<std::string>& ScanExtensions(); // folder scan and command line
bool IsSupportedFile(const std::filesystem::path& path); // in ScanExtensions
bool IsDroppable(const std::filesystem::path& path);     // in DropExtensions

// The "Type" column: the extension without its dot, upper-cased.
std::string TypeText(std::string_view ext);
// The key of the row's icon: the lower-cased extension without its dot
// (the window maps it to a theme icon for the file type).
std::string IconKey(std::string_view ext);

// The open-file dialog: its filter (the two literals joined) and title.
std::string DialogFilter();
constexpr const char* DialogTitle = KV_TRANSLATE_NOOP("Engine", "Select Audio Files");

std::string UpperCase(std::string_view text); // ASCII only
std::string LowerCase(std::string_view text);

} // namespace kelvora
