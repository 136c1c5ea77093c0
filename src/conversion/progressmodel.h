#pragma once
// The progress dialog's behaviour without the dialog: its captions, the two
// gauges, the elapsed-time clock and completion test of its one-second timer,
// the effect marks, the run guard, and its Cancel, OK and close box. The
// pipeline and the drivers write into it as their ConversionUi; the window
// draws what it holds and drives Tick() from a real timer while
// TimerRunning() (tests call Tick() themselves).
#include "conversion/conversionstate.h"
#include "conversion/conversionui.h"
#include "encoding/uitext.h"
#include "settings/settings.h"

#include <array>
#include <string>

namespace kelvora {

class FileList;

class ProgressModel : public ConversionUi {
public:
    static constexpr const char* DefaultCaption = KV_TRANSLATE_NOOP("Engine", "Convert Audio Files");
    static constexpr const char* GaugeSuffix = KV_TRANSLATE_NOOP("Engine", "% Done");
    enum Effect { LowPass, HighPass, BandPass, Equalizer, Gain, Normalize, EffectCount };
    static constexpr std::array<const char*, EffectCount> EffectNames{
        KV_TRANSLATE_NOOP("Engine", "Low Pass"),  KV_TRANSLATE_NOOP("Engine", "High Pass"),
        KV_TRANSLATE_NOOP("Engine", "Band Pass"), KV_TRANSLATE_NOOP("Engine", "Equalizer"),
        KV_TRANSLATE_NOOP("Engine", "Gain"),      KV_TRANSLATE_NOOP("Engine", "Normalize")};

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
    // Cancel from anywhere (the session's Cancel, a console's signal): as
    // CancelClick, also while the dialog is hidden. The check marks of a
    // running conversion's rows go when it has let go of them.
    void Cancel();
    // Opens the output folder when copen is set, closes.
    void OkClick();
    // The window's close box: Cancel while a run holds the guard, else a
    // plain close.
    void CloseBoxClick();
    // "Open log": the run's log in the desktop's program for it.
    void OpenLogClick();

    // ConversionUi
    void SetCaption(const std::string& caption) override;
    void SetFileCaption(const std::string& text) override;
    void SetOneBar(int percent) override;
    void SetTotalBar(int position) override;
    void SetTotalMax(int maximum) override;
    void LowerTotalMax(int amount) override;
    void ShowDialog() override;
    // Taking the guard disables the main window; it is enabled again when
    // the run ends with the dialog closed, or when the dialog closes after it.
    // A run that ends before its gauge is full (it failed) ends the dialog
    // as a finished run does: the clock stops, OK is enabled, Cancel not.
    bool BeginRun() override;
    void EndRun() override;
    bool Running() const override { return running_; }
    ProgressHost& Host() override { return host_; }
    void SetAudioProgress(double doneSeconds, double totalSeconds) override;
    void RunLogged(const std::string& path, bool failures) override;

    const std::string& Caption() const { return caption_; }
    const std::string& FileText() const { return fileText_; } // lname
    const std::string& TimeText() const { return timeText_; } // ltime
    // "Time left:" and the time, once 5 % of the run's audio is converted;
    // empty before that and once the run is over (lleft).
    const std::string& LeftText() const { return leftText_; }
    // The seconds left at the pace so far (audio seconds converted per
    // second of the run), once 5 % is done; -1 before.
    int SecondsLeft(double elapsedSeconds) const;
    // "Open log" shows: the run is over, something in it failed, and it has a log.
    bool LogOffered() const { return okEnabled_ && logFailures_ && !logPath_.empty(); }
    const std::string& LogPath() const { return logPath_; }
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
    const std::array<bool, EffectCount>& EffectMarks() const { return marks_; }

    // "Used time:" and the seconds as "nn:ss", from one hour on "hh:nn:ss".
    static std::string UsedTimeText(int seconds);

private:
    void Close();
    void RequestCancel();
    void Changed() { host_.ProgressChanged(); }

    ProgressHost& host_;
    FileList& list_;
    ConversionState& state_;
    const Settings& settings_;
    std::string caption_ = UiText("Engine", DefaultCaption);
    std::string fileText_ = UiText("Engine", "Convert File:");
    std::string timeText_ = UsedTimeText(0);
    std::string leftText_;
    std::string logPath_;
    bool logFailures_ = false;
    double audioDone_ = 0, audioTotal_ = 0;
    int oneBar_ = 0, totalBar_ = 0, totalMax_ = 100, lowered_ = 0;
    int elapsed_ = 0;
    bool visible_ = false, timerRunning_ = false, running_ = false;
    bool okEnabled_ = true, cancelEnabled_ = false;
    bool uncheckAtEnd_ = false, cancelledRun_ = false;
    std::array<bool, EffectCount> marks_{};
};

} // namespace kelvora
