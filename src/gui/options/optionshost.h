#pragma once
// What the pages of the options dialog ask of the dialog around them.
#include <QString>

#include <functional>

class QWidget;

namespace kelvora {

class ConverterSession;

// The questions the dialog asks the desktop; tests replace them.
struct OptionsPrompts {
    // A folder for the output files; empty on Cancel.
    std::function<QString(QWidget* parent, const QString& start)> PickFolder;
    // A sound font file; empty on Cancel.
    std::function<QString(QWidget* parent, const QString& start)> PickSoundFont;
    std::function<void(QWidget* parent, const QString& text)> Information;
    std::function<void(QWidget* parent, const QString& text)> Error;
};

class OptionsHost {
public:
    virtual ConverterSession& Session() = 0;
    // The dialog, as the parent of the prompts.
    virtual QWidget* Window() = 0;
    virtual const OptionsPrompts& Prompt() const = 0;
    // Set while the controls are filled from the record: the WMA rate lists
    // are not asked of the encoder then.
    virtual bool Loading() const = 0;
    virtual void AnnounceOutputFolder() = 0;
    virtual void AnnounceSkin() = 0;
    // A page changed the record outside a bound control (an equaliser band):
    // the session takes it.
    virtual void SettingsEdited() = 0;

protected:
    ~OptionsHost() = default;
};

} // namespace kelvora
