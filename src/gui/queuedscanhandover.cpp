#include "gui/queuedscanhandover.h"

#include <QMetaObject>

namespace kelvora {

void QueuedScanHandOver::ScanStatus(const std::string& text) {
    const QString status = QString::fromStdString(text);
    QMetaObject::invokeMethod(this, [this, status] { emit scanStatus(status); }, Qt::QueuedConnection);
}

void QueuedScanHandOver::ScanFinished() {
    QMetaObject::invokeMethod(this, [this] { emit scanFinished(); }, Qt::QueuedConnection);
}

} // namespace kelvora
