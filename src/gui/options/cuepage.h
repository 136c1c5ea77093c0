#pragma once
// The "CUE" page: the format, name and gaps of the image that "Convert to CUE" joins, where its sheet goes, and the code page of sheets read.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class CuePage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::CuePage)

public:
    CuePage(OptionsBinder& binder, OptionsHost& host);

    // The embed box is enabled where the image format can carry the sheet.
    void UpdateDependents() override;

private:
    // The image name takes the extension of the chosen format.
    void CueFormatChanged();
};

} // namespace kelvora::options
