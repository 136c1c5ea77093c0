#include "settings/settingsnormaliser.h"

namespace kelvora {

bool NormaliseSettings(Settings& s) {
    bool changed = false;
    auto turnOff = [&changed](bool& flag) {
        changed = changed || flag;
        flag = false;
    };
    if (!s.CueImageTakesSheet()) turnOff(s.ccueape2);
    if (!s.cmp3vbr) turnOff(s.cmp3abr);
    return changed;
}

} // namespace kelvora
