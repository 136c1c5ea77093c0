#include "conversion/spliteditor.h"

#include "encoding/uitext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvora {

std::string StampText(int32_t seconds) {
    const int32_t t = std::max(0, seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t / 3600, t % 3600 / 60, t % 60);
    return text;
}

std::string ClockText(int32_t seconds) {
    const int32_t t = std::max(0, seconds);
    if (t >= 3600) return StampText(t);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", t / 60, t % 60);
    return text;
}

void SplitEditor::Show() {
    editEnabled_ = false;
    rememberedRow_ = -1;
    checked_.clear();
    hedit = medit = sedit = 0;
}

void SplitEditor::ClearPoints() {
    SplitPoints.fill(0);
    SortAndRebuild();
}

std::string SplitEditor::Add(double fileLength) { return AddPoint(SpinSeconds(), fileLength); }

std::string SplitEditor::AddPoint(int32_t t, double fileLength) {
    if (t == 0) return {};
    if (t >= fileLength)
        return Fill(UiText("Engine", "time-stamp:%1 > FileLength:%2"),
                    {std::to_string(t), std::to_string(static_cast<long long>(std::nearbyint(fileLength)))}); // halves to even
    if (std::find(SplitPoints.begin(), SplitPoints.end(), t) != SplitPoints.end()) return UiText("Engine", "time-stamp have added");
    const int slot = RowCount();
    if (slot >= MaxPoints) return Fill(UiText("Engine", "No more than %1 time-stamps can be added"), {std::to_string(MaxPoints)});
    SplitPoints[slot] = t;
    SortAndRebuild();
    return {};
}

void SplitEditor::ClickRow(int row) {
    if (row < 0 || row >= RowCount()) {
        rememberedRow_ = -1;
        editEnabled_ = false;
        return;
    }
    rememberedRow_ = row;
    const int32_t t = SplitPoints[row];
    hedit = t / 3600;
    medit = t % 3600 / 60;
    sedit = t % 60;
    editEnabled_ = true;
}

void SplitEditor::Edit() {
    if (rememberedRow_ < 0 || rememberedRow_ >= RowCount()) return;
    SplitPoints[rememberedRow_] = SpinSeconds();
    // A time of 0 empties the slot; closing the gap keeps the later points
    // in the list instead of hiding them behind an empty slot.
    if (SplitPoints[rememberedRow_] == 0) RemoveSlot(rememberedRow_);
    SortAndRebuild();
}

void SplitEditor::Delete(int selectedRow) {
    const int rows = RowCount();
    if (selectedRow < 0 || selectedRow >= rows) return;
    if (rows == 1)
        SplitPoints[0] = 0;
    else
        RemoveSlot(selectedRow);
    SortAndRebuild();
}

void SplitEditor::RemoveSlot(int row) {
    int last = row;
    for (int j = row + 1; j < MaxPoints && SplitPoints[j] != 0; ++j) {
        SplitPoints[j - 1] = SplitPoints[j];
        last = j;
    }
    SplitPoints[last] = 0;
}

void SplitEditor::SortAndRebuild() {
    // Adjacent exchanges; an empty slot is never moved up, so empty slots stay
    // at the end.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int i = 0; i + 1 < MaxPoints; ++i) {
            if (SplitPoints[i + 1] != 0 && SplitPoints[i + 1] < SplitPoints[i]) {
                std::swap(SplitPoints[i], SplitPoints[i + 1]);
                exchanged = true;
            }
        }
    }
    int used = 0;
    while (used < MaxPoints && SplitPoints[used] != 0) ++used;
    checked_.assign(static_cast<size_t>(used), true);
    // The rebuilt list has no selection: a remembered row would now name
    // another point.
    rememberedRow_ = -1;
    editEnabled_ = false;
}

std::string SplitEditor::RowText(int row) const {
    if (row < 0 || row >= RowCount()) return {};
    return "Audio Track " + std::to_string(row + 1) + " Stamp:" + StampText(SplitPoints[row]);
}

bool SplitEditor::IsChecked(int row) const { return row >= 0 && row < RowCount() && checked_[row]; }

void SplitEditor::SetChecked(int row, bool checked) {
    if (row >= 0 && row < RowCount()) checked_[row] = checked;
}

std::vector<int32_t> SplitEditor::CheckedPoints() const {
    std::vector<int32_t> points;
    for (int row = 0; row < RowCount(); ++row)
        if (checked_[row]) points.push_back(SplitPoints[row]);
    return points;
}

} // namespace kelvora
