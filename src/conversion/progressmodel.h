#pragma once
// The progress dialog's behaviour without the dialog: its captions, the two
// gauges, the elapsed-time clock and completion test of its one-second timer,
// the effect marks, and its Cancel, OK and close box. The pipeline and the
// drivers write into it as their ConversionUi and ModeDialog; the window
// draws what it holds and drives Tick() from a real timer while
// TimerRunning() (tests call Tick() themselves).
#include "conversion/conversionstate.h"
#include "conversion/conversionui.h"
#include "conversion/modedialog.h"
#include "settings/settings.h"

#include <array>
#include <string>

namespace kelvora {

class FileList;

// What the progress dialog needs from the main window.
class ProgressHost {
public:
    virtual ~ProgressHost() = default;
    virtual void SetStatus(const std::string& text) = 0; // status-bar panel 0
    virtual void ShowError(const std::string& message) = 0;
    virtual void ShowInformation(const std::string& message) = 0;
    virtual void PumpMessages() {}
    virtual void StopPlayer() {}
    virtual void SetMainWindowEnabled(bool) {}
    virtual void OpenFolder(const std::string&) {} // the file manager, on OK
    virtual void CloseSplitEditor() {}
    virtual void ProgressChanged() {} // the dialog's state changed: redraw it
};

class ProgressModel : public ConversionUi, public ModeDialog {
public:
    static constexpr const char* DefaultCaption = "Convert Audio Files";
    static constexpr const char* GaugeSuffix = "% Done";
    enum Effect { LowPass, HighPass, BandPass, Equalizer, Gain, Normalize, EffectCount };
    static constexpr std::array<const char*, EffectCount> EffectNames{"Low Pass", "High Pass", "Band Pass",
                                                                      "Equalizer", "Gain", "Normalize"};

    // The list loses its check marks on Cancel; state receives the cancel
    // request; settings give the effect marks, copen and the output folder.
    ProgressModel(ProgressHost& host, FileList& list, ConversionState& state, const Settings& settings);

    // The dialog appears: the main window is disabled, the clock starts at
    // 0, Cancel is enabled and OK disabled, both gauges go to 0 and the
    // effect marks follow the settings.
    void Show();
    // One second of the dialog's timer (nothing while it is stopped).
    void Tick();
    // Clears every check mark, asks the pipeline to cancel, closes.
    void CancelClick();
    // Opens the output folder when copen is set, closes.
    void OkClick();
    // The window's close box: Cancel while a batch runs, else a plain close.
    void CloseBoxClick();

    // Set by the drivers around their loop.
    void SetRunning(bool running) { running_ = running; }

    // ModeDialog
    void SetCaption(const std::string& caption) override;
    void SetTotalMax(int maximum) override;
    void ShowDialog() override;
    void CloseSplitEditor() override { host_.CloseSplitEditor(); }

    // ConversionUi
    void SetOneBar(int percent) override;
    void SetTotalBar(int position) override;
    void LowerTotalMax(int amount) override;
    void SetStatus(const std::string& text) override { host_.SetStatus(text); }
    void SetFileCaption(const std::string& text) override;
    void ShowError(const std::string& message) override { host_.ShowError(message); }
    void PumpMessages() override { host_.PumpMessages(); }
    void StopPlayer() override { host_.StopPlayer(); }

    ProgressHost& Host() { return host_; }
    const std::string& Caption() const { return caption_; }
    const std::string& FileText() const { return fileText_; } // lname
    const std::string& TimeText() const { return timeText_; } // ltime
    int OneBar() const { return oneBar_; }
    int TotalBar() const { return totalBar_; }
    int TotalMax() const { return totalMax_; }
    // The sum of every LowerTotalMax since the last SetTotalMax.
    int Lowered() const { return lowered_; }
    int ElapsedSeconds() const { return elapsed_; }
    bool Visible() const { return visible_; }
    bool TimerRunning() const { return timerRunning_; }
    bool OkEnabled() const { return okEnabled_; }
    bool CancelEnabled() const { return cancelEnabled_; }
    bool Running() const { return running_; }
    const std::array<bool, EffectCount>& EffectMarks() const { return marks_; }

    // "Used time:" and the seconds as "nn:ss" (minutes within the hour).
    static std::string UsedTimeText(int seconds);

private:
    void Close();
    void Changed() { host_.ProgressChanged(); }

    ProgressHost& host_;
    FileList& list_;
    ConversionState& state_;
    const Settings& settings_;
    std::string caption_ = DefaultCaption;
    std::string fileText_ = "Convert File:";
    std::string timeText_ = UsedTimeText(0);
    int oneBar_ = 0, totalBar_ = 0, totalMax_ = 100, lowered_ = 0;
    int elapsed_ = 0;
    bool visible_ = false, timerRunning_ = false, running_ = false;
    bool okEnabled_ = true, cancelEnabled_ = false;
    std::array<bool, EffectCount> marks_{};
};

} // namespace kelvora
