#pragma once
// The keys of kelv.ini: for every field of the settings record that is
// stored, its section, key name, kind, and the items or range its control
// offers, in the order in which the file is read and written. The settings
// store loads and saves through this table; the options dialog binds its
// controls to it, and the round-trip tests walk it.
#include "settings/settings.h"
#include "settings/settingslists.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

enum class SettingKind {
    Text,    // a text box
    Flag,    // a check box
    Radio,   // a radio button of a group: turning it on turns the others off
    Range,   // a slider or spin box: the value is kept within lo..hi
    List,    // a list box: an index into items, -1 for no choice
    Mp3Rate, // an MP3 bit-rate list, rebuilt for the sample rate before it is read
    Index,   // a list index kept as read until a later step checks it
    Step,    // no key: a step the loading runs at this point of the order
    // A flag another key decides (see NormaliseSettings), kept in the file
    // for the versions before that key: read and written as a flag, shown
    // by no control of its own.
    Follows,
};

using RadioGroup = std::vector<bool Settings::*>;

struct SettingKey {
    const char* section = nullptr;
    const char* name = nullptr;
    SettingKind kind = SettingKind::Step;
    std::string Settings::* text = nullptr;
    bool Settings::* flag = nullptr;
    int Settings::* number = nullptr;
    int lo = 0, hi = 0;
    const ItemList* items = nullptr;
    const RadioGroup* group = nullptr;
    void (*step)(Settings&) = nullptr;
};

const std::vector<SettingKey>& SettingKeys();
// The key by section and name, in any letter case; null when there is none.
const SettingKey* FindSettingKey(std::string_view section, std::string_view name);

} // namespace kelvora
