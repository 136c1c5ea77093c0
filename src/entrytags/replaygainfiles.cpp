#include "entrytags/replaygainfiles.h"

#include "catalogue/decoderkind.h"
#include "encoding/uitext.h"

#include <map>
#include <memory>
#include <vector>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<Channel> OpenForMeasuring(const fs::path& file) {
    const std::string ext = ExtensionOf(file);
    std::unique_ptr<Channel> channel = OpenChannel(KindOfExtension(ext), file, ChannelPurpose::Decode);
    if (!channel && IsMp4Group(ext)) channel = OpenChannel(kinds::Alac, file, ChannelPurpose::Decode);
    return channel;
}

// Decodes the whole file into the meter; false with the reason when it cannot.
bool Measure(const fs::path& file, std::unique_ptr<LoudnessMeter>& meter, std::string& why,
             const std::function<void(int)>& percent, const std::function<bool()>& cancelled) {
    std::unique_ptr<Channel> channel = OpenForMeasuring(file);
    if (!channel) {
        why = "\"" + file.string() + "\" cannot be decoded";
        return false;
    }
    const ChannelInfo info = channel->GetInfo();
    meter = std::make_unique<LoudnessMeter>(info.chans, info.freq, 0, false); // the tags hold the sample peak
    if (!meter->IsValid()) {
        why = "\"" + file.string() + "\" has a format the loudness meter cannot take";
        return false;
    }
    const int64_t length = channel->GetLength();
    std::vector<char> block(19200);
    int64_t read = 0;
    int lastPercent = -1;
    while (channel->IsActive() != ActiveState::Stopped) {
        const int64_t n = channel->GetData(block.data(), static_cast<uint32_t>(block.size()));
        if (n < 0) {
            why = "\"" + file.string() + "\" could not be decoded to its end";
            return false;
        }
        if (n == 0) break;
        meter->AddSamples(block.data(), static_cast<size_t>(n), info.format);
        read += n;
        const int p = length > 0 ? static_cast<int>(std::min<int64_t>(100, read * 100 / length)) : 0;
        if (p != lastPercent && percent) percent(lastPercent = p);
        if (cancelled && cancelled()) {
            why = "Cancelled";
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<ReplayGainFileOutcome> CalculateReplayGain(const std::vector<fs::path>& files, ReplayGainGrouping grouping,
                                                       const ReplayGainFileHooks& hooks) {
    std::vector<ReplayGainFileOutcome> outcomes(files.size());
    // Albums in the order of their first file; a file alone when none.
    std::vector<std::vector<size_t>> albums;
    std::map<std::string, size_t> albumOf;
    for (size_t i = 0; i < files.size(); ++i) {
        outcomes[i].File = files[i];
        if (grouping == ReplayGainGrouping::TrackOnly) {
            albums.push_back({i});
            continue;
        }
        const std::string key = grouping == ReplayGainGrouping::WholeRun ? std::string() : files[i].parent_path().string();
        const auto [at, added] = albumOf.emplace(key, albums.size());
        if (added) albums.emplace_back();
        albums[at->second].push_back(i);
    }
    auto cancelled = [&] { return hooks.Cancelled && hooks.Cancelled(); };
    for (const std::vector<size_t>& album : albums) {
        std::vector<std::unique_ptr<LoudnessMeter>> meters(files.size());
        std::vector<const LoudnessMeter*> measured;
        for (size_t i : album) {
            if (cancelled()) return outcomes;
            ReplayGainFileOutcome& outcome = outcomes[i];
            if (!TakesReplayGain(files[i])) {
                outcome.Message = Fill(UiText("Engine", "\"%1\" is of a kind that takes no ReplayGain tag"), {files[i].string()});
                continue;
            }
            const auto percent = [&](int p) {
                if (hooks.Progress) hooks.Progress(i, files.size(), p);
            };
            if (!Measure(files[i], meters[i], outcome.Message, percent, cancelled)) {
                if (cancelled()) return outcomes;
                continue;
            }
            measured.push_back(meters[i].get());
        }
        ReplayGainValues albumValues;
        if (grouping != ReplayGainGrouping::TrackOnly) SetAlbumValues(albumValues, LoudnessMeter::Combined(measured));
        for (size_t i : album) {
            if (!meters[i]) continue;
            ReplayGainFileOutcome& outcome = outcomes[i];
            ReplayGainValues values = albumValues;
            SetTrackValues(values, meters[i]->Result());
            if (values.Empty()) {
                outcome.Ok = true;
                outcome.Message = Fill(UiText("Engine", "\"%1\" is silent throughout: it was left as it is"), {files[i].string()});
                continue;
            }
            std::string error;
            outcome.Ok = WriteReplayGain(files[i], values, &error);
            if (outcome.Ok) outcome.Values = values;
            else outcome.Message = Fill(UiText("Engine", "Cannot write the ReplayGain tags of \"%1\""), {files[i].string()}) +
                                   (error.empty() ? "" : "\n" + error);
        }
    }
    return outcomes;
}

} // namespace kelvora
