#pragma once
// The split editor's logic: the table of split points (seconds from the start
// of the file, 0 an empty slot, the used slots a prefix in ascending order),
// the rows of its check list, the three time spin boxes and the commands
// Add, Edit and Delete. The dialog binds its controls to this object.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvora {

class SplitEditor {
public:
    static constexpr int MaxPoints = 50;

    // On show: Edit disabled, the list empty, the spin boxes at 0.
    void Show();
    // Every slot empty and the list rebuilt (the split entry changed).
    void ClearPoints();

    // Spin boxes "Hour" (0..24), "Min" (0..59), "Sec" (0..59).
    int hedit = 0, medit = 0, sedit = 0;
    int SpinSeconds() const { return hedit * 3600 + medit * 60 + sedit; }

    // Add the spin boxes' time for a file of fileLength seconds. Returns the
    // error message to show, empty when the point was added or the time is 0.
    std::string Add(double fileLength);
    // The same for a time given in seconds.
    std::string AddPoint(int32_t seconds, double fileLength);
    // A click on a row: remembers it, loads its time into the spin boxes and
    // enables Edit. -1 for a click that selects nothing.
    void ClickRow(int row);
    // The remembered row takes the spin boxes' time.
    void Edit();
    // Removes the selected row (-1: none).
    void Delete(int selectedRow);

    int RowCount() const { return static_cast<int>(checked_.size()); }
    // "Audio Track " + n + " Stamp:" + hh:nn:ss.
    std::string RowText(int row) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    bool EditEnabled() const { return editEnabled_; }
    int RememberedRow() const { return rememberedRow_; }

    // The checked rows' points in list order.
    std::vector<int32_t> CheckedPoints() const;

    std::array<int32_t, MaxPoints> SplitPoints{};

private:
    void SortAndRebuild();
    // Moves every later point one slot down over the slot of row.
    void RemoveSlot(int row);

    std::vector<bool> checked_;
    int rememberedRow_ = -1;
    bool editEnabled_ = false;
};

// "hh:nn:ss" of whole seconds; hours are not wrapped at a day.
std::string StampText(int32_t seconds);
// An elapsed time or a position: "nn:ss" under an hour, StampText's
// "hh:nn:ss" from one hour on. Negative seconds read as 0.
std::string ClockText(int32_t seconds);

} // namespace kelvora
