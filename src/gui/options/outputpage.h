#pragma once
// The "Output" page: the output folder, the naming rule, overwriting, opening the folder, tags, parallel files and the check of lossless outputs.
#include "gui/options/optionspage.h"

namespace kelvora::options {

class OutputPage : public OptionsPage {
public:
    OutputPage(OptionsBinder& binder, OptionsHost& host);

private:
    void BrowseFolder();
};

} // namespace kelvora::options
