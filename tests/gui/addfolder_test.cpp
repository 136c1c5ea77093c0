// Adding a large folder from the window: the rows arrive in the order the
// list's own Add Folder gives, while the event loop keeps running.
#include "mainwindowfixture.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace kelvora;

namespace guitest {

TEST_F(MainWindowTest, AFolderOfTwoThousandFilesArrivesInOrderWhileTheWindowRuns) {
    ShowWindow();
    const std::filesystem::path tiny = Audio("tiny.wav", 0.01);
    for (int i = 0; i < 2000; ++i) {
        const std::filesystem::path to = Path("big") / (i < 1000 ? "" : "sub") / ("f" + std::to_string(i) + ".wav");
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(tiny, to);
    }
    FileList reference;
    reference.AddFolderCommand(Path("big").string());
    ASSERT_EQ(reference.Count(), 2000u);

    int ticks = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start(1);
    bool countShown = false;
    QObject::connect(&other, &QTimer::timeout, [&] {
        countShown = countShown || window->StatusText(0).startsWith("Adding files:");
    });
    window->SetDirectoryPicker([&](const QString&) { return QString::fromStdString(Path("big").string()); });
    A("AddFolder1")->trigger();
    EXPECT_TRUE(window->Adding());
    WaitAdded();
    other.stop();

    ASSERT_EQ(List().Count(), 2000u);
    for (size_t i = 0; i < 2000; ++i) ASSERT_EQ(List().Row(i).Item->FileName, reference.Row(i).Item->FileName) << i;
    EXPECT_GT(ticks, 3) << "the event loop ran while the files were added";
    EXPECT_TRUE(countShown);
    EXPECT_EQ(window->StatusText(1), "Total selected:2000");
    EXPECT_EQ(window->StatusText(0), Tfrmmain::WelcomeText);
}

} // namespace guitest
