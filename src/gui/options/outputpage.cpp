#include "gui/options/outputpage.h"

#include "session/convertersession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace kelvora::options {

OutputPage::OutputPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Output, binder, host) {
    QGridLayout* g = NewPage("outsheet", tr("Output Settings"));
    QLineEdit* folder = binder_.MakeText("output", "outfolder", "efolder", 255);
    auto* browse = new QToolButton;
    browse->setObjectName("efolderbrowse");
    browse->setText("...");
    browse->setToolTip(tr("Choose the output folder"));
    QObject::connect(browse, &QToolButton::clicked, Widget(), [this] { BrowseFolder(); });
    g->addWidget(Caption(tr("Select a directory to store output files"), folder), 0, 0, 1, 3);
    g->addWidget(folder, 1, 0, 1, 2);
    g->addWidget(browse, 1, 2);
    QComboBox* name = binder_.MakeList("output", "namerule", "namecom");
    g->addWidget(Caption(tr("Naming rule for output files"), name), 2, 0, 1, 3);
    g->addWidget(name, 3, 0, 1, 3);
    QLineEdit* pattern = binder_.MakeText("output", "namepattern", "enamepattern", 1000);
    pattern->setToolTip(tr("Fields: %artist% %albumartist% %album% %title% %track% %totaltracks% %disc% %totaldiscs% "
                        "%year% %genre% %composer% %filename% %ext% %folder%; \"/\" makes a folder; a part in [ ] is "
                        "left out when a field in it is empty"));
    g->addWidget(Caption(tr("Pattern:"), pattern), 4, 0, 1, 3);
    g->addWidget(pattern, 5, 0, 1, 3);
    preview_ = new QLabel;
    preview_->setObjectName("lnamepreview");
    preview_->setTextFormat(Qt::PlainText);
    preview_->setWordWrap(true);
    g->addWidget(preview_, 6, 0, 1, 3);
    g->addWidget(binder_.MakeCheck("output", "keepfolders", "ckeepfolders", tr("Keep source folders")), 7, 0, 1, 3);
    QComboBox* existing = binder_.MakeList("output", "existing", "existingcom");
    existing->setToolTip(tr("Skip it: an output newer than its source and as long as it is left alone"));
    g->addWidget(Caption(tr("If the output exists:"), existing), 8, 0);
    g->addWidget(existing, 8, 1, 1, 2);
    g->addWidget(binder_.MakeCheck("output", "openfloder", "copen", tr("Open output folder when converting completed")),
                 9, 0, 1, 3);
    g->addWidget(binder_.MakeCheck("output", "writetag", "ctag", tr("Write tag Information after connverting completed")),
                 10, 0, 1, 3);
    QSpinBox* parallel = binder_.MakeSpin("output", "parallel", "spinparallel");
    parallel->setToolTip(tr("How many files a batch converts at once; 1 converts one after another"));
    parallel->setMaximumWidth(90);
    g->addWidget(Caption(tr("Files converted at once:"), parallel), 11, 0);
    g->addWidget(parallel, 11, 1);
    QCheckBox* verify = binder_.MakeCheck("output", "verifypcm", "cverifypcm", tr("Check lossless outputs by decoding them"));
    verify->setToolTip(tr("Checks that each lossless output holds exactly the audio encoded: FLAC and WavPack by the "
                          "checksums their encoders store, WAV, APE and ALAC by decoding them whole"));
    g->addWidget(verify, 12, 0, 1, 3);
    QCheckBox* companions =
        binder_.MakeCheck("output", "copycompanions", "ccopycompanions", tr("Copy cover images and sheets beside"));
    companions->setToolTip(tr("folder.jpg, cover.* and front.* go into each output folder; .cue and .log files too when "
                           "the outputs keep the sources' names"));
    g->addWidget(companions, 13, 0, 1, 3);
    QCheckBox* trash = binder_.MakeCheck("output", "trashsources", "ctrashsources",
                                         tr("Move sources to the trash after a successful conversion"));
    trash->setToolTip(tr("Only a source whose output passed its check; a CUE image once all its tracks did. "
                      "The trash keeps them until it is emptied"));
    g->addWidget(trash, 14, 0, 1, 3);
    g->setRowStretch(15, 1);
    binder_.OnChange("output", "outfolder", [this] { host_.AnnounceOutputFolder(); });
}

void OutputPage::UpdateDependents() {
    const bool byPattern = S().NamesByPattern();
    binder_.Widget<QWidget>("output", "namepattern")->setEnabled(byPattern);
    preview_->setVisible(byPattern);
    if (byPattern) preview_->setText(Q(host_.Session().PreviewOutputName()));
}

void OutputPage::BrowseFolder() {
    const QString chosen = host_.Prompt().PickFolder(host_.Window(), Q(S().efolder));
    if (chosen.isEmpty()) return;
    QString folder = chosen;
    if (!folder.endsWith('/')) folder += '/';
    binder_.Widget<QLineEdit>("output", "outfolder")->setText(folder);
}

} // namespace kelvora::options
