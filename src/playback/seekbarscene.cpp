#include "playback/seekbarscene.h"

#include "conversion/spliteditor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelvora {

namespace {
int32_t WholeSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return 0;
    return seconds > 2e9 ? 2000000000 : static_cast<int32_t>(seconds);
}
} // namespace

std::string CursorLabel(double seconds) { return StampText(WholeSeconds(seconds)); }

std::string SelectionLabel(double seconds) { return ClockText(WholeSeconds(seconds)); }

int64_t SelectionLabelWidth(const std::string& label) { return label.size() > 5 ? 58 : 32; }

int64_t CursorLabelX(int64_t column, int width) { return column < width - 58 ? column + 2 : column - 58; }

int64_t SelectionStartLabelX(int64_t column, int64_t labelWidth) {
    return column > labelWidth ? column - labelWidth : column + 2;
}

int64_t SelectionEndLabelX(int64_t column, int64_t anchor, int64_t labelWidth) {
    return std::llabs(column - anchor) > labelWidth ? column - labelWidth : column + 2;
}

} // namespace kelvora
