#pragma once
// The progress dialog and the main window in one recorder: what the pipeline
// and the drivers show, with Cancel pressed at a chosen gauge update, and a
// real run guard.
#include "conversion/conversionstate.h"
#include "conversion/conversionui.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class RecordingUi : public kelvora::ConversionUi, public kelvora::ProgressHost {
public:
    // ConversionUi
    void SetCaption(const std::string& text) override { caption = text; }
    void SetFileCaption(const std::string& text) override {
        fileCaption = text;
        captions.push_back(text);
    }
    void SetOneBar(int p) override {
        oneBar = p;
        if (cancelAtBar >= 0 && ++bars >= cancelAtBar && state) state->CancelRequested = true;
    }
    void SetTotalBar(int p) override {
        maxTotal = std::max(maxTotal, p);
        totalBar = p;
        totals.push_back(p);
    }
    void SetTotalMax(int maximum) override { totalMax = maximum; }
    void LowerTotalMax(int amount) override {
        lowered += amount;
        totalMax -= amount;
    }
    void ShowDialog() override { ++shown; }
    bool BeginRun() override {
        if (running) return false;
        running = true;
        ++runs;
        return true;
    }
    void EndRun() override { running = false; }
    bool Running() const override { return running; }
    kelvora::ProgressHost& Host() override { return *this; }

    // ProgressHost
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void ShowError(const std::string& message) override { errors.push_back(message); }
    void ShowInformation(const std::string& message) override { informations.push_back(message); }
    void StopPlayer() override { ++playerStops; }
    void SetMainWindowEnabled(bool enabled) override { mainEnabled = enabled; }
    void OpenFolder(const std::string& folder) override { opened.push_back(folder); }
    void CloseSplitEditor() override { ++editorClosed; }
    void ProgressChanged() override {}

    bool Showed(const std::string& status) const {
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }

    std::vector<int> totals; // every value the total gauge was given, in order
    int oneBar = -1, totalBar = -1, maxTotal = -1, totalMax = 0, lowered = 0, shown = 0, editorClosed = 0;
    int bars = 0, runs = 0, playerStops = 0;
    int cancelAtBar = -1;
    bool running = false, mainEnabled = true;
    std::string caption, fileCaption;
    std::vector<std::string> captions, statuses, errors, informations, opened;
    kelvora::ConversionState* state = nullptr;
};

} // namespace testsupport
