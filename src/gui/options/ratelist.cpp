#include "gui/options/ratelist.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace kelvora {

void SetRateItems(QComboBox* combo, const std::vector<int>& values, const char* suffix, int choice) {
    QSignalBlocker block(combo);
    combo->clear();
    for (int v : values) combo->addItem(QString::number(v) + QString::fromUtf8(suffix));
    combo->setCurrentIndex(choice >= 0 && choice < combo->count() ? choice : -1);
}

} // namespace kelvora
