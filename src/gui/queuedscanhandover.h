#pragma once
// The waveform scan's hand-over as the window receives it: the calls come
// from the scan thread and are passed on as queued signals, so the window
// sees them on its own thread and the scan never waits for it.
#include "conversion/scanhandover.h"

#include <QObject>
#include <QString>

namespace kelvora {

class QueuedScanHandOver : public QObject, public ScanHandOver {
    Q_OBJECT
public:
    using QObject::QObject;

    void ScanStatus(const std::string& text) override;
    void ScanFinished() override;

signals:
    void scanStatus(const QString& text);
    void scanFinished();
};

} // namespace kelvora
