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
    // Only numbering keeps an existing file; skipping replaces an output
    // that is not done.
    const bool overwrite = s.existingcom != 0;
    changed = changed || s.coverwrite != overwrite;
    s.coverwrite = overwrite;
    return changed;
}

} // namespace kelvora
