#include "gui/options/cuepage.h"

#include "conversion/outputnaming.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <filesystem>

namespace kelvora::options {

CuePage::CuePage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Cue, binder, host) {
    QGridLayout* g = NewPage("cuesheet", tr("CueSheet Settings"));
    QComboBox* format = binder_.MakeList("cue", "format", "cueformatcom");
    format->setToolTip(tr("The format of the image that joins the checked files"));
    g->addWidget(Caption(tr("Output format for CUE:"), format), 0, 0);
    g->addWidget(format, 0, 1, 1, 2);
    QCheckBox* gap = binder_.MakeCheck("cue", "grap", "ccuegrap", tr("Inside gap "));
    QSpinBox* gapValue = binder_.MakeSpin("cue", "grapvalue", "ecuegrap");
    gapValue->findChild<QLineEdit*>()->setReadOnly(true);
    gapValue->setToolTip(tr("Silence put between the joined tracks"));
    g->addWidget(gap, 1, 0);
    auto* gapRow = new QHBoxLayout;
    gapRow->addWidget(gapValue);
    gapRow->addWidget(new QLabel(tr("seconds between tracks")));
    gapRow->addStretch();
    g->addLayout(gapRow, 1, 1, 1, 2);
    QCheckBox* embed =
        binder_.MakeCheck("cue", "insidecuesheet", "ccueape2", tr("Inside CueSheet into files if can use ape tag v2 "));
    embed->setToolTip(tr("Write the sheet into the image's APE tag instead of a .cue file beside it"));
    g->addWidget(embed, 2, 0, 1, 3);
    QCheckBox* multi = binder_.MakeCheck("cue", "mutiltrack", "ccuemfile", tr("Output multi track for CUE"));
    multi->setToolTip(tr("Convert the checked files one by one and list them in one sheet"));
    g->addWidget(multi, 3, 0, 1, 3);
    QLineEdit* name = binder_.MakeText("cue", "cuename", "ecuename", 255);
    g->addWidget(Caption(tr("Out name for CUE:"), name), 4, 0);
    g->addWidget(name, 4, 1, 1, 2);
    QComboBox* charset = binder_.MakeList("cue", "charset", "cuecharsetcom");
    charset->setToolTip(tr("The code page of sheets that are not Unicode; Detect guesses it from the text"));
    g->addWidget(Caption(tr("Sheet code page:"), charset), 5, 0);
    g->addWidget(charset, 5, 1, 1, 2);
    g->setRowStretch(6, 1);
    binder_.OnChange("cue", "format", [this] { CueFormatChanged(); });
}

void CuePage::CueFormatChanged() {
    const Settings& s = S();
    if (const std::string ext = TargetExtension(s, s.CueImageTarget()); !ext.empty()) {
        std::filesystem::path name = std::filesystem::path(s.ecuename);
        name.replace_extension(ext);
        binder_.Widget<QLineEdit>("cue", "cuename")->setText(Q(name.string()));
    }
}

void CuePage::UpdateDependents() {
    binder_.Widget<QWidget>("cue", "insidecuesheet")->setEnabled(S().CueImageTakesSheet());
}

} // namespace kelvora::options
