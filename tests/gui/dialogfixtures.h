#pragma once
// Shared by the dialog tests: a main-window stand-in for the session, the
// layout check of a dialog's controls, and grabbing a dialog to a PNG.
#include "gui/skinmanager.h"
#include "gui/translations.h"

#include <QApplication>
#include <functional>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/recordingui.h"
#include "support/testsupport.h"

namespace dialogfixtures {

// Records what the engine shows, as the main window would, and closes the
// split editor when the engine asks for it.
class TestHost : public testsupport::RecordingUi {
public:
    void CloseSplitEditor() override {
        RecordingUi::CloseSplitEditor();
        if (onCloseSplitEditor) onCloseSplitEditor();
    }
    std::function<void()> onCloseSplitEditor;
};

// The window's child of that type and object name; a failure when none.
template <class T> T* Find(QWidget* window, const char* name) {
    T* widget = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

inline bool IsControl(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QTabBar*>(w);
}

inline std::string NameOf(const QWidget* w) {
    std::string name = w->metaObject()->className();
    if (!w->objectName().isEmpty()) name += " " + w->objectName().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(w)) name += " \"" + label->text().toStdString() + "\"";
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) name += " \"" + button->text().toStdString() + "\"";
    return name;
}

// The window texts in a language for the life of the object; English again
// after it.
class InLanguage {
public:
    explicit InLanguage(const QLocale& locale) { kelvora::InstallTranslations(locale); }
    ~InLanguage() { kelvora::InstallTranslations(QLocale::c()); }
    InLanguage(const InLanguage&) = delete;
    InLanguage& operator=(const InLanguage&) = delete;
};

// English and German, whose texts are longer: the layout checks run in both.
inline const std::vector<QLocale>& LayoutLanguages() {
    static const std::vector<QLocale> languages{QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};
    return languages;
}

// Every visible control of the window lies within the window and its
// parent, has at least the size it needs to show its content, and
// overlaps no other control. Controls inside controls (a spin box's line
// edit, a list's scroll bars) are the outer control's business.
// Runs `check` with the application's own look and then under each skin,
// putting the plain look back at the end.
inline void UnderEverySkin(const std::function<void(const QString& skin)>& check) {
    kelvora::SkinManager skins;
    check("plain");
    for (const QString& name : kelvora::SkinManager::SkinNames()) {
        skins.SetSkin(name);
        QApplication::processEvents();
        check(name);
    }
    qApp->setStyleSheet({});
    QApplication::setPalette(QPalette());
}

inline void ExpectLaidOut(QWidget* window) {
    std::vector<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || !IsControl(w)) continue;
        bool inner = false;
        for (QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
            if (IsControl(up)) inner = true;
        if (!inner) controls.push_back(w);
    }
    ASSERT_FALSE(controls.empty());
    std::vector<QRect> rects;
    for (QWidget* c : controls) {
        SCOPED_TRACE(NameOf(c));
        const QRect r(c->mapTo(window, QPoint(0, 0)), c->size());
        rects.push_back(r);
        EXPECT_TRUE(window->rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry()));
        // A tab bar shows every tab at its size hint; a scroll area shows
        // at least two lines and scrolls the rest.
        QSize need = qobject_cast<const QTabBar*>(c) ? c->sizeHint() : c->minimumSizeHint();
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(c)) {
            need = {};
            EXPECT_GE(area->viewport()->height(), 2 * area->fontMetrics().lineSpacing());
        }
        if (need.isValid()) {
            EXPECT_GE(c->width(), need.width());
            EXPECT_GE(c->height(), need.height());
        }
        if (const auto* label = qobject_cast<const QLabel*>(c); label && label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j])) << NameOf(controls[i]) << " overlaps " << NameOf(controls[j]);
}

// The window as it is drawn, saved under the build folder's gui-grabs/.
inline void SaveGrab(QWidget* window, const std::string& name) {
    const QString folder = QString::fromStdString((testsupport::BuildDir() / "gui-grabs").string());
    QDir().mkpath(folder);
    const QPixmap image = window->grab();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(folder + "/" + QString::fromStdString(name) + ".png"));
}

} // namespace dialogfixtures
