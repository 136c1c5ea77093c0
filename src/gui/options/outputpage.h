#pragma once
// The "Output" page: the output folder, the naming rule with its pattern and
// a preview of the name it gives, mirrored source folders, what to do with
// an existing output, opening the folder, tags, parallel files, the check
// of lossless outputs, the companion files and the sources' trash.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

class QLabel;

namespace kelvora::options {

class OutputPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::OutputPage)

public:
    OutputPage(OptionsBinder& binder, OptionsHost& host);
    void UpdateDependents() override;

private:
    void BrowseFolder();

    QLabel* preview_ = nullptr; // the first checked entry's name by the pattern
};

} // namespace kelvora::options
