#include "settings/settingsstore.h"

#include "settings/inifile.h"
#include "settings/settingskeys.h"
#include "settings/settingslists.h"
#include "settings/settingsnormaliser.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace kelvora {

namespace {

using S = Settings;

int ChoiceIn(int index, size_t count) { return index >= 0 && size_t(index) < count ? index : -1; }

} // namespace

Settings LoadSettings(const IniFile& ini, const Settings& defaults) {
    Settings s = defaults;
    for (const SettingKey& k : SettingKeys()) {
        switch (k.kind) {
        case SettingKind::Text:
            s.*k.text = ini.GetString(k.section, k.name, defaults.*k.text);
            break;
        case SettingKind::Flag:
        case SettingKind::Follows:
            s.*k.flag = ini.GetBool(k.section, k.name, defaults.*k.flag);
            break;
        case SettingKind::Radio:
            // Turning a radio button on turns the others of its group off.
            s.*k.flag = ini.GetBool(k.section, k.name, defaults.*k.flag);
            if (s.*k.flag)
                for (bool S::* other : *k.group)
                    if (other != k.flag) s.*other = false;
            break;
        case SettingKind::Range:
            s.*k.number = std::clamp(ini.GetInt(k.section, k.name, defaults.*k.number), k.lo, k.hi);
            break;
        case SettingKind::List:
            // A missing key keeps what an earlier step made of the field.
            s.*k.number = ChoiceIn(ini.GetInt(k.section, k.name, s.*k.number), k.items->size());
            break;
        case SettingKind::Mp3Rate:
            s.*k.number = ChoiceIn(ini.GetInt(k.section, k.name, defaults.*k.number), s.mp3bitrateitems.size());
            break;
        case SettingKind::Index:
            s.*k.number = ini.GetInt(k.section, k.name, defaults.*k.number);
            break;
        case SettingKind::Step:
            k.step(s);
            break;
        }
    }
    ApplyEqPreset(s);
    NormaliseSettings(s);
    return s;
}

Settings LoadSettings(const std::filesystem::path& file, const Settings& defaults) {
    return LoadSettings(IniFile::Load(file), defaults);
}

void StoreSettings(IniFile& ini, const Settings& s) {
    for (const SettingKey& k : SettingKeys()) {
        switch (k.kind) {
        case SettingKind::Text:
            ini.Set(k.section, k.name, s.*k.text);
            break;
        case SettingKind::Flag:
        case SettingKind::Follows:
        case SettingKind::Radio:
            ini.SetBool(k.section, k.name, s.*k.flag);
            break;
        case SettingKind::Range:
        case SettingKind::List:
        case SettingKind::Mp3Rate:
        case SettingKind::Index:
            ini.SetInt(k.section, k.name, s.*k.number);
            break;
        case SettingKind::Step:
            break;
        }
    }
}

SaveSettingsResult SaveSettings(const std::filesystem::path& file, const Settings& s) {
    // A file that is there but cannot be read is not replaced by one that
    // would lose its other sections.
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && !std::ifstream(file, std::ios::binary))
        return {false, "Unable to write to " + file.string()};
    IniFile ini = IniFile::Load(file);
    StoreSettings(ini, s);
    if (!ini.Save(file)) return {false, "Unable to write to " + file.string()};
    return {true, {}};
}

} // namespace kelvora
