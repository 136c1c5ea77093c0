#include "settings/settings.h"

#include "settings/outputformats.h"
#include "settings/settingslists.h"
#include "settings/userfolders.h"

#include <algorithm>
#include <array>
#include <thread>

namespace kelvora {

namespace {
constexpr std::array<int Settings::*, 10> kBands{&Settings::eq1, &Settings::eq2, &Settings::eq3, &Settings::eq4,
                                                 &Settings::eq5, &Settings::eq6, &Settings::eq7, &Settings::eq8,
                                                 &Settings::eq9, &Settings::eq10};
}

int& Settings::EqBand(int band) { return this->*kBands.at(band); }
int Settings::EqBand(int band) const { return this->*kBands.at(band); }

bool Settings::CueImageTakesSheet() const {
    const OutputFormat* format = FindOutputFormat(CueImageTarget());
    const OutputContainer* container = format ? format->ContainerOf(*this) : nullptr;
    return container && container->SheetInApeTag;
}

int Settings::DefaultTarget() const {
    const auto targets = static_cast<int>(OutputFormats().size());
    // The targets after "Cue" are one item further on.
    const int row = cdefaultformatcom > kDefaultCueItem ? cdefaultformatcom - 1 : cdefaultformatcom;
    return row >= 0 && row < targets && cdefaultformatcom != kDefaultCueItem ? OutputFormats()[row].Target : 0;
}

bool Settings::DefaultIsConvertToCue() const { return cdefaultformatcom == kDefaultCueItem; }

double Settings::LoudnessTargetLufs() const {
    constexpr std::array<double, 4> kTargets{-14, -16, -18, -23};
    if (loudtargetcom >= 0 && loudtargetcom < static_cast<int>(kTargets.size()))
        return kTargets[static_cast<size_t>(loudtargetcom)];
    return spinloudtarget;
}

int DefaultParallelCount() {
    const auto cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, ranges::spinparallel.lo, ranges::spinparallel.hi);
}

Settings DefaultSettings(const std::string& musicFolder) {
    Settings s;
    s.efolder = musicFolder;
    s.spinparallel = DefaultParallelCount();
    FillMp3BitrateLists(s);
    return s;
}

Settings DefaultSettings() { return DefaultSettings(UserMusicFolder()); }

} // namespace kelvora
