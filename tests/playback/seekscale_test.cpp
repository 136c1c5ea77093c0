#include "playback/seekbarscene.h"
#include "playback/seekscale.h"

#include <gtest/gtest.h>

using namespace kelvora;

namespace {
constexpr int Rate = 44100;
constexpr int Frame = 4; // 16-bit stereo
constexpr int64_t Second = int64_t(Rate) * Frame;
constexpr int64_t TwentyMs = 882 * Frame;
} // namespace

// Both ends of the bar for a whole file, a file shorter than the bar at the
// 0.02 s minimum, and a CUE track that starts and ends inside its file.
TEST(SeekScale, ColumnsAndPositionsAtBothEnds) {
    struct Case {
        const char* name;
        int64_t start, end;
        int width;
        int64_t bytesPerPixel;
        int64_t endColumn; // the column showing the entry's end
    };
    const Case cases[] = {
        {"whole 30 s file", 0, 30 * Second, 661, 30 * Second / 661, 660},
        // 10 s at 0.02 s a column reach column 500 of 661: the rest stays empty.
        {"short file", 0, 10 * Second, 661, TwentyMs, 500},
        {"CUE track 61.4 s to 92.8 s", Second * 614 / 10, Second * 928 / 10, 400,
         (Second * 928 / 10 - Second * 614 / 10) / 400, 399},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeekScale scale(c.start, c.end, Rate, Frame, c.width);
        EXPECT_EQ(scale.BytesPerPixel(), c.bytesPerPixel);
        // Column 0 is the entry's own start, not the file's.
        EXPECT_EQ(scale.ColumnAt(c.start), 0);
        EXPECT_EQ(scale.BytesAt(0), c.start);
        EXPECT_EQ(scale.ColumnAt(c.start - Second), 0);
        EXPECT_EQ(scale.BytesAt(-5), c.start);
        // The end and anything past it stay on the bar.
        EXPECT_EQ(scale.ColumnAt(c.end), c.endColumn);
        EXPECT_EQ(scale.ColumnAt(c.end + Second), c.endColumn);
        EXPECT_LE(scale.BytesAt(c.width - 1), c.end);
        EXPECT_GT(scale.BytesAt(c.width - 1), c.end - 2 * std::max(c.bytesPerPixel, TwentyMs));
        EXPECT_EQ(scale.BytesAt(c.width + 100), scale.BytesAt(c.width - 1));
        // A column's left edge maps back to that column, on a whole frame
        // (30 s on 661 columns is 8006 bytes a column, not whole frames).
        for (int64_t column : {int64_t(1), int64_t(3), c.endColumn / 2, c.endColumn}) {
            EXPECT_EQ(scale.ColumnAt(scale.BytesAt(column)), column) << column;
            EXPECT_EQ(scale.BytesAt(column) % Frame, 0) << column;
        }
        EXPECT_DOUBLE_EQ(scale.SecondsAt(c.start), 0.0);
        EXPECT_DOUBLE_EQ(scale.SecondsAt(c.end), double(c.end - c.start) / Second);
    }
}

TEST(SeekScale, WidthChangesKeepTheSpan) {
    SeekScale scale(0, 30 * Second, Rate, Frame, 661);
    const int64_t position = 15 * Second;
    EXPECT_EQ(scale.ColumnAt(position), 330);
    scale.SetWidth(300);
    EXPECT_EQ(scale.BytesPerPixel(), 30 * Second / 300);
    EXPECT_EQ(scale.ColumnAt(position), 150);
    scale.SetWidth(3000); // finer than 0.02 s: the minimum holds
    EXPECT_EQ(scale.BytesPerPixel(), TwentyMs);
    EXPECT_EQ(scale.ColumnAt(30 * Second), 1500);
}

TEST(SeekScale, FileSecondsOfACueTrack) {
    const SeekScale track(Second * 60, Second * 90, Rate, Frame, 300);
    EXPECT_EQ(track.BytesOfFileSeconds(75), Second * 75);
    EXPECT_TRUE(track.Contains(track.BytesOfFileSeconds(75)));
    EXPECT_FALSE(track.Contains(track.BytesOfFileSeconds(30)));
    EXPECT_EQ(track.ColumnAt(track.BytesOfFileSeconds(75)), 150);
}

TEST(SeekBarLabels, TextsAndPlacementNearTheEnds) {
    EXPECT_EQ(CursorLabel(3725.9), "01:02:05");
    EXPECT_EQ(CursorLabel(-1), "00:00:00");
    EXPECT_EQ(SelectionLabel(59.99), "00:59");
    EXPECT_EQ(SelectionLabel(3599.9), "59:59");
    EXPECT_EQ(SelectionLabel(3900), "01:05:00"); // from one hour on, as the cursor's


    struct Case {
        int64_t column, expected;
    };
    // The cursor's label sits right of its line until it would run off a
    // 661-column bar (58 pixels from the end).
    for (Case c : {Case{0, 2}, Case{602, 604}, Case{603, 545}, Case{660, 602}})
        EXPECT_EQ(CursorLabelX(c.column, 661), c.expected) << c.column;
    for (Case c : {Case{0, 2}, Case{32, 34}, Case{33, 1}, Case{300, 268}})
        EXPECT_EQ(SelectionStartLabelX(c.column), c.expected) << c.column;
    // The end's label moves right of its line when it would cover the anchor.
    for (Case c : {Case{300, 302}, Case{332, 334}, Case{333, 301}, Case{267, 235}, Case{268, 270}})
        EXPECT_EQ(SelectionEndLabelX(c.column, 300), c.expected) << c.column;
    // A label of an hour or more is as wide as the cursor's and keeps as clear of its line.
    const int64_t wide = SelectionLabelWidth(SelectionLabel(3900));
    EXPECT_EQ(wide, 58);
    EXPECT_EQ(SelectionLabelWidth(SelectionLabel(3599)), 32);
    EXPECT_EQ(SelectionStartLabelX(300, wide), 242);
    EXPECT_EQ(SelectionStartLabelX(58, wide), 60);
    EXPECT_EQ(SelectionEndLabelX(350, 300, wide), 352);
}
