#include "conversion/loudnesstarget.h"

#include "conversion/entryreporter.h"
#include "conversion/pipeline.h"
#include "encoding/uitext.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace kelvora {

namespace {

std::string Db(double value, const char* unit) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f %s", value, unit);
    return text;
}

std::string Lufs(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f LUFS", value);
    return text;
}

} // namespace

TargetGain GainToTarget(const LoudnessResult& measured, double targetLufs) {
    TargetGain g;
    if (!measured.valid || !std::isfinite(measured.integratedLufs)) return g;
    g.known = true;
    g.lufs = measured.integratedLufs;
    g.wantedDb = targetLufs - measured.integratedLufs;
    g.gainDb = g.wantedDb;
    const double peak = std::max(measured.truePeak, measured.samplePeak);
    if (peak > 0) {
        const double peakDb = 20 * std::log10(peak);
        g.gainDb = std::min(g.wantedDb, kTargetCeilingDbtp - kTargetPeakMargin - peakDb);
        g.peakDbtp = peakDb + g.gainDb;
    }
    return g;
}

void LoudnessTarget::Begin(double targetLufs, ReplayGainGrouping grouping) {
    const std::lock_guard guard(lock_);
    active_ = true;
    target_ = targetLufs;
    grouping_ = grouping;
    gains_.clear();
}

void LoudnessTarget::Stop() {
    const std::lock_guard guard(lock_);
    active_ = false;
    gains_.clear();
}

bool LoudnessTarget::Active() const {
    const std::lock_guard guard(lock_);
    return active_;
}

bool LoudnessTarget::Measure(const std::vector<TAudioItem>& entries, int targetFormat, int threads,
                             const WorkerHooksMaker& makeHooks, const ConversionState& seed, ConversionUi& progress) {
    const size_t count = entries.size();
    std::vector<std::unique_ptr<LoudnessMeter>> meters(count);
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    auto work = [&] {
        // What the pass would report (a file that cannot be opened) the
        // conversion that follows reports again: it goes nowhere.
        JobChannel unheard;
        EntryReporter reporter(unheard);
        EffectParameters effects;
        ConversionState state;
        state.OutRate = seed.OutRate;
        state.OutBits = seed.OutBits;
        state.OutChans = seed.OutChans;
        Pipeline pipeline(state, reporter, makeHooks(effects, reporter));
        pipeline.SetCancelFlag(&seed.CancelRequested);
        pipeline.SetCancelClearedByCaller();
        for (size_t i; (i = next.fetch_add(1)) < count;) {
            if (seed.CancelRequested.load(std::memory_order_relaxed)) break;
            meters[i] = pipeline.MeasureEntry(entries[i], targetFormat);
            unheard.Take();
            done.fetch_add(1);
        }
    };
    progress.SetCaption(UiText("Engine", "Measuring loudness"));
    progress.Host().SetStatus(UiText("Engine", "Measuring loudness: first pass"));
    progress.ShowDialog();
    std::vector<std::thread> pool;
    const int used = std::clamp(threads, 1, std::max(static_cast<int>(count), 1));
    for (int t = 0; t < used; ++t) pool.emplace_back(work);
    size_t shown = count + 1;
    while (done.load() < count && !seed.CancelRequested.load(std::memory_order_relaxed)) {
        if (const size_t now = done.load(); now != shown) {
            shown = now;
            progress.SetFileCaption(Fill(UiText("Engine", "Measure loudness: %1 of %2"), {std::to_string(now), std::to_string(count)}));
            progress.SetOneBar(count ? static_cast<int>(now * 100 / count) : 100);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (std::thread& t : pool) t.join();
    if (seed.CancelRequested.load()) return false;
    progress.SetOneBar(0);

    const std::lock_guard guard(lock_);
    // The meters of each album (an album of one in track mode) measured as one stream.
    std::map<std::string, std::vector<size_t>> albums;
    for (size_t i = 0; i < count; ++i)
        albums[grouping_ == ReplayGainGrouping::TrackOnly ? ReplayGainAlbums::EntryId(entries[i])
                                                          : ReplayGainAlbums::AlbumKey(grouping_, entries[i])]
            .push_back(i);
    for (const auto& [key, members] : albums) {
        std::vector<const LoudnessMeter*> measured;
        for (size_t i : members)
            if (meters[i]) measured.push_back(meters[i].get());
        const TargetGain gain = measured.empty() ? TargetGain{} : GainToTarget(LoudnessMeter::Combined(measured), target_);
        for (size_t i : members) gains_[ReplayGainAlbums::EntryId(entries[i])] = meters[i] ? gain : TargetGain{};
    }
    return true;
}

TargetGain LoudnessTarget::GainOf(const TAudioItem& entry) const {
    const std::lock_guard guard(lock_);
    const auto it = gains_.find(ReplayGainAlbums::EntryId(entry));
    return it == gains_.end() ? TargetGain{} : it->second;
}

std::string LoudnessTarget::Note(const TAudioItem& entry) const {
    const TargetGain g = GainOf(entry);
    const std::string name = "\"" + std::filesystem::path(entry.FileName).filename().string() + "\"";
    double target;
    bool album;
    {
        const std::lock_guard guard(lock_);
        target = target_;
        album = grouping_ != ReplayGainGrouping::TrackOnly;
    }
    if (!g.known) return Fill(UiText("Engine", "%1: silent or not measured, converted without a loudness gain"), {name});
    if (!g.Lowered())
        return Fill(album ? UiText("Engine", "%1: album at %2, gain %3 to reach %4")
                          : UiText("Engine", "%1: track at %2, gain %3 to reach %4"),
                    {name, Lufs(g.lufs), Db(g.gainDb, "dB"), Lufs(target)});
    return Fill(album ? UiText("Engine", "%1: album at %2, gain %3 (lowered from %4 so that the true peak stays under "
                                         "%5: it reaches %6, not %7)")
                      : UiText("Engine", "%1: track at %2, gain %3 (lowered from %4 so that the true peak stays under "
                                         "%5: it reaches %6, not %7)"),
                {name, Lufs(g.lufs), Db(g.gainDb, "dB"), Db(g.wantedDb, "dB"), Db(kTargetCeilingDbtp, "dBTP"),
                 Lufs(g.lufs + g.gainDb), Lufs(target)});
}

} // namespace kelvora
