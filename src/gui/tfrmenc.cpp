#include "gui/tfrmenc.h"

#include "gui/translations.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

QProgressBar* Gauge(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(true);
    bar->setFormat(QString("%p") + EngineText(ProgressModel::GaugeSuffix));
    return bar;
}

} // namespace

Tfrmenc::Tfrmenc(ConverterSession& session, QWidget* parent)
    : QDialog(parent), session_(session), model_(session.Progress()) {
    setObjectName("frmenc");
    setWindowTitle(EngineText(ProgressModel::DefaultCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lname_ = new QLabel(this);
    lname_->setObjectName("lname");
    lname_->setMinimumWidth(360);
    onebar_ = Gauge(this);
    onebar_->setObjectName("onebar");
    totalbar_ = Gauge(this);
    totalbar_->setObjectName("totalbar");
    ltime_ = new QLabel(this);
    ltime_->setObjectName("ltime");
    lleft_ = new QLabel(this);
    lleft_->setObjectName("lleft");
    dsplistbox_ = new QListWidget(this);
    dsplistbox_->setObjectName("dsplistbox");
    dsplistbox_->setFocusPolicy(Qt::NoFocus);
    dsplistbox_->setSelectionMode(QAbstractItemView::NoSelection);
    for (const char* name : ProgressModel::EffectNames) {
        auto* item = new QListWidgetItem(EngineText(name), dsplistbox_);
        // Shows the effects in use; the user changes them in the options.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    // Every name shows whole, in any language: no scroll bar takes a row.
    dsplistbox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dsplistbox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * dsplistbox_->frameWidth() + 4;
    dsplistbox_->setFixedWidth(std::max(110, dsplistbox_->sizeHintForColumn(0) + frame));
    dsplistbox_->setFixedHeight(dsplistbox_->sizeHintForRow(0) * dsplistbox_->count() + frame);
    btnok_ = new QPushButton(tr("&Ok"), this);
    btnok_->setObjectName("btnok");
    btncancel_ = new QPushButton(tr("&Cancel"), this);
    btncancel_->setObjectName("btncancel");
    btnok_->setAutoDefault(false);
    btncancel_->setAutoDefault(false);
    btnlog_ = new QPushButton(tr("Open &log"), this);
    btnlog_->setObjectName("btnlog");
    btnlog_->setAutoDefault(false);
    btnlog_->setToolTip(tr("The run's log: each file with its result and the reason of a failure"));
    btnlog_->setVisible(false);

    auto* gauges = new QVBoxLayout;
    gauges->addWidget(lname_);
    gauges->addWidget(onebar_);
    gauges->addWidget(totalbar_);
    auto* times = new QHBoxLayout;
    times->addWidget(ltime_);
    times->addStretch(1);
    times->addWidget(lleft_);
    gauges->addLayout(times);
    gauges->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(gauges, 1);
    top->addWidget(dsplistbox_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnlog_);
    buttons->addStretch(1);
    buttons->addWidget(btnok_);
    buttons->addWidget(btncancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    timer_.setInterval(TickInterval);
    connect(&timer_, &QTimer::timeout, this, &Tfrmenc::Timer1Timer);
    connect(btnok_, &QPushButton::clicked, this, [this] { session_.ProgressOk(); });
    connect(btncancel_, &QPushButton::clicked, this, [this] { session_.ProgressCancel(); });
    connect(btnlog_, &QPushButton::clicked, this, [this] { session_.ProgressOpenLog(); });
    Refresh();
}

void Tfrmenc::Timer1Timer() { session_.ProgressTick(); }

void Tfrmenc::Refresh() {
    // show() and hide() below may come back here through the model.
    if (refreshing_) return;
    refreshing_ = true;
    setWindowTitle(QString::fromStdString(model_.Caption()));
    lname_->setText(QString::fromStdString(model_.FileText()));
    ltime_->setText(QString::fromStdString(model_.TimeText()));
    lleft_->setText(QString::fromStdString(model_.LeftText()));
    btnlog_->setVisible(model_.LogOffered());
    onebar_->setValue(model_.OneBar());
    // A gauge whose maximum is 0 would turn into a busy indicator.
    const int totalMax = std::max(model_.TotalMax(), 1);
    totalbar_->setMaximum(totalMax);
    totalbar_->setValue(model_.TotalMax() == 0 ? totalMax : std::min(model_.TotalBar(), totalMax));
    const auto& marks = model_.EffectMarks();
    for (int i = 0; i < dsplistbox_->count() && i < static_cast<int>(marks.size()); ++i)
        dsplistbox_->item(i)->setCheckState(marks[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    btnok_->setEnabled(model_.OkEnabled());
    btncancel_->setEnabled(model_.CancelEnabled());

    if (model_.TimerRunning() && !timer_.isActive())
        timer_.start();
    else if (!model_.TimerRunning() && timer_.isActive())
        timer_.stop();
    if (model_.Visible() && !isVisible())
        show();
    else if (!model_.Visible() && isVisible())
        hide();
    refreshing_ = false;
}

void Tfrmenc::reject() { session_.ProgressClose(); }

void Tfrmenc::closeEvent(QCloseEvent* event) {
    session_.ProgressClose();
    event->accept();
}

} // namespace kelvora
