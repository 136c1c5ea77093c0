// Pictures of the windows as a user sees them, for looking at: with
// KELVORA_GRAB_DIR set, the main window (empty, with files, playing, in cut
// mode, converting), its dialogs and every skin are saved there as PNG files.
// Without it the test is skipped.
#include "mainwindowfixture.h"

#include "gui/skinmanager.h"
#include "gui/tfrmenc.h"
#include "gui/tfrmoption.h"
#include "gui/tfrmprop.h"
#include "gui/tfrmsplit.h"

#include <QDir>
#include <QSignalSpy>
#include <QTimer>

using namespace kelvora;

namespace guitest {

TEST_F(MainWindowTest, GrabsForLookingAt) {
    const QString dir = qEnvironmentVariable("KELVORA_GRAB_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "KELVORA_GRAB_DIR is not set";
    QDir().mkpath(dir);
    auto save = [&](QWidget* w, const QString& name) {
        QApplication::processEvents();
        w->grab().save(dir + "/" + name + ".png");
    };
    ShowWindow();
    QTest::qWait(50);
    save(window.get(), "main-empty");
    AddFiles({QString::fromStdString(Audio("Opening.flac", 20)), QString::fromStdString(Audio("b.wav", 5)),
              QString::fromStdString(Audio("c.ogg", 3))});
    ClickRow(0);
    save(window.get(), "main-files");
    for (const QString& skin : SkinManager::SkinNames()) {
        window->Skins()->SetSkin(skin);
        save(window.get(), "skin-" + skin);
    }
    for (const auto& [scheme, name] : {std::pair{ColorScheme::Light, "light"}, std::pair{ColorScheme::Dark, "dark"}}) {
        window->Skins()->SetSystemColorScheme(scheme);
        window->Skins()->SetSkin("System");
        save(window.get(), QString("skin-System-") + name);
    }
    window->Skins()->SetSkin("beijing");
    window->Skins()->SetHueOffset(120);
    save(window.get(), "skin-beijing-hue120");
    window->Skins()->SetSkin("darkglass");

    A("btnplay")->trigger();
    QTest::qWait(1500);
    save(window.get(), "main-playing");
    A("btnstop")->trigger();

    ClickRow(0);
    A("CutAudio1")->trigger();
    QSignalSpy finished(window.get(), &Tfrmmain::cutScanFinished);
    finished.wait(10000);
    QTest::qWait(300);
    save(window.get(), "main-cutmode");
    A("btnstop")->trigger();

    window->OptionsDialog()->open();
    save(window->OptionsDialog(), "options");
    window->OptionsDialog()->close();
    ASSERT_TRUE(window->PropertiesDialog()->FillFor(0));
    window->PropertiesDialog()->open();
    save(window->PropertiesDialog(), "properties");
    window->PropertiesDialog()->close();
    ClickRow(1);
    A("SplitAudio1")->trigger();
    save(window->SplitEditor(), "split-editor");
    window->SplitEditor()->CloseEditor();
    A("btnstop")->trigger();

    // The progress dialog in the middle of a conversion.
    bool grabbed = false;
    QTimer::singleShot(300, [&] {
        save(window->ProgressDialog(), "progress");
        grabbed = true;
    });
    SessionTestSeam::SettingsRecord(window->Session()).cnorm = false;
    A("Converttomp32")->trigger();
    for (int i = 0; i < 200 && !grabbed; ++i) QTest::qWait(10);
    WaitRunEnded();
}

} // namespace guitest
