#pragma once
// The items of a list whose values the record holds (the MP3 and WMA rate
// lists): each value with its suffix, the record's choice chosen.
#include <QString>

#include <vector>

class QComboBox;

namespace kelvora {

void SetRateItems(QComboBox* combo, const std::vector<int>& values, const char* suffix, int choice);

} // namespace kelvora
