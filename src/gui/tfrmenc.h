#pragma once
// The progress dialog of a conversion: draws what the ProgressModel holds
// (caption, "Convert File:" line, the two gauges, "Used time:", the effect
// marks, OK and Cancel) and drives its one-second clock while the model's
// timer runs. Its buttons, close box and clock go to the session.
#include "session/convertersession.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace kelvora {

class Tfrmenc : public QDialog {
    Q_OBJECT
public:
    static constexpr int TickInterval = 1000; // ms

    explicit Tfrmenc(ConverterSession& session, QWidget* parent = nullptr);

    // Redraws from the model, shows or hides the dialog and starts or
    // stops its clock as the model says.
    void Refresh();
    // Tests run the clock faster; the model counts ticks, not time.
    void SetTickInterval(int ms) { timer_.setInterval(ms); }

    QLabel* lname() const { return lname_; }
    QLabel* ltime() const { return ltime_; }
    QLabel* lleft() const { return lleft_; }
    QPushButton* btnlog() const { return btnlog_; }
    QProgressBar* onebar() const { return onebar_; }
    QProgressBar* totalbar() const { return totalbar_; }
    QListWidget* dsplistbox() const { return dsplistbox_; }
    QPushButton* btnok() const { return btnok_; }
    QPushButton* btncancel() const { return btncancel_; }

public slots:
    void reject() override; // Escape: the close box

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Timer1Timer();

    ConverterSession& session_;
    const ProgressModel& model_;
    QLabel* lname_;
    QLabel* ltime_;
    QLabel* lleft_;
    QPushButton* btnlog_;
    QProgressBar* onebar_;
    QProgressBar* totalbar_;
    QListWidget* dsplistbox_;
    QPushButton* btnok_;
    QPushButton* btncancel_;
    QTimer timer_;
    bool refreshing_ = false;
};

} // namespace kelvora
