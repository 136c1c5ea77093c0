#pragma once
// The settings file kelv.ini: every key of every section, in the order in
// which it is read and written.
#include "settings/settings.h"

#include <filesystem>
#include <string>

namespace kelvora {

class IniFile;

struct SaveSettingsResult {
    bool ok = false;
    std::string message; // "Unable to write to PATH" on failure
};

// Reads the file (a missing one reads as empty) over the given settings: a
// missing key or text that is not a number gives the key's value in defaults,
// a slider or spin value is brought into its range, a list index outside its
// list means no choice (-1), of each radio group the last one read as on
// wins. The MP3 bit-rate lists are rebuilt for the loaded MP3 sample rate
// before their choices are read, the WMA lists are asked of the encoder, and
// the equaliser bands follow the loaded preset. The sound-font path is only
// stored. Finally the rules between keys are applied (NormaliseSettings).
Settings LoadSettings(const std::filesystem::path& file, const Settings& defaults);
// Reads the keys from an already loaded file.
Settings LoadSettings(const IniFile& ini, const Settings& defaults);

// Writes every key into the file, keeping its other sections and keys.
[[nodiscard]] SaveSettingsResult SaveSettings(const std::filesystem::path& file, const Settings& s);
// Sets every key in ini.
void StoreSettings(IniFile& ini, const Settings& s);

} // namespace kelvora
