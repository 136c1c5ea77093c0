#include <QApplication>
#include <gtest/gtest.h>

TEST(GuiSkeleton, RunsOnTheOffscreenPlatform) {
    ASSERT_NE(qApp, nullptr);
    EXPECT_EQ(QApplication::platformName(), "offscreen");
}
