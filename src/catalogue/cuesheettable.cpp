#include "catalogue/cuesheettable.h"

namespace kelvora {

void CueSheetTable::ResetCueTable() {
    for (auto& sheet : sheets_) sheet = CueSheet{};
    counter_ = -1;
}

int CueSheetTable::TakeSlot() {
    if (Full()) return -1;
    ++counter_;
    sheets_[counter_] = CueSheet{};
    return counter_;
}

} // namespace kelvora
