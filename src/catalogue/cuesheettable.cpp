#include "catalogue/cuesheettable.h"

namespace kelvora {

CueTrackTexts TextsOf(const CueSheet& sheet, const CueTrack& track) {
    auto own = [](const std::string& mine, const std::string& disc) { return mine.empty() ? disc : mine; };
    return {own(track.Performer, sheet.Performer), own(track.Date, sheet.Date), own(track.Genre, sheet.Genre),
            own(track.Comment, sheet.Comment)};
}

void CueSheetTable::ResetCueTable() { sheets_.clear(); }

int CueSheetTable::TakeSlot() {
    sheets_.emplace_back();
    return Counter();
}

} // namespace kelvora
