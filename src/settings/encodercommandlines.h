#pragma once
// The command lines of the encoder programs, built from the settings for one
// output file. Each program reads a WAV stream on standard input ("-").
// A list with no choice leaves its option out.
#include "audio_backend/commandline.h"
#include "settings/settings.h"

#include <filesystem>

namespace kelvora {

CommandLine Mp3CommandLine(const Settings& s, const std::filesystem::path& output);     // lame
CommandLine OggCommandLine(const Settings& s, const std::filesystem::path& output);     // oggenc
CommandLine ApeCommandLine(const Settings& s, const std::filesystem::path& output);     // mac
CommandLine FlacCommandLine(const Settings& s, const std::filesystem::path& output);    // flac
CommandLine WavpackCommandLine(const Settings& s, const std::filesystem::path& output); // wavpack
CommandLine MpcCommandLine(const Settings& s, const std::filesystem::path& output);     // mpcenc
CommandLine AacCommandLine(const Settings& s, const std::filesystem::path& output);     // faac

} // namespace kelvora
