#include "conversion/pipeline.h"

#include "conversion/damagereport.h"
#include "encoding/uitext.h"

#include "audio_backend/alacfileencoder.h"
#include "audio_backend/flacseektable.h"
#include "audio_backend/mixer.h"
#include "audio_backend/outputprobe.h"
#include "audio_backend/programencoder.h"
#include "audio_backend/wavfileencoder.h"
#include "catalogue/decoderkind.h"
#include "catalogue/fileprobe.h"
#include "conversion/targetprofile.h"

#include <cmath>
#include <cstdio>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

// Stages of the output stream run in falling priority: the effects at 0,
// the dither after them all.
constexpr int kDitherPriority = -100;

// The encoders that are given float samples round nothing themselves.
bool TakesIntegers(EncoderKind kind) { return kind != EncoderKind::WmaLibrary && kind != EncoderKind::OpusLibrary; }

// The loudness target's gain runs after the effects and before the dither.
constexpr int kFixedGainPriority = -50;

// A block times `factor`, integers rounded and clipped.
void ApplyFixedGain(void* buffer, uint32_t bytes, SampleFormat format, float factor) {
    switch (format) {
    case SampleFormat::Float32: {
        auto* s = static_cast<float*>(buffer);
        for (uint32_t i = 0; i < bytes / 4; ++i) s[i] *= factor;
        return;
    }
    case SampleFormat::Int16: {
        auto* s = static_cast<int16_t*>(buffer);
        for (uint32_t i = 0; i < bytes / 2; ++i)
            s[i] = static_cast<int16_t>(std::clamp(std::lrint(s[i] * factor), -32768L, 32767L));
        return;
    }
    case SampleFormat::Int8: {
        auto* s = static_cast<uint8_t*>(buffer);
        for (uint32_t i = 0; i < bytes; ++i)
            s[i] = static_cast<uint8_t>(std::clamp(std::lrint((s[i] - 128) * factor), -128L, 127L) + 128);
        return;
    }
    }
}

} // namespace

void ConversionState::ReleaseEntry() {
    if (Output) Output->StopEncoders();
    encoder = nullptr;
    if (WmaEncoder) WmaEncoder->Close();
    WmaEncoder.reset();
    Output.reset();
    SourceStream = nullptr;
    OutputStream = nullptr;
}

Pipeline::Pipeline(ConversionState& state, ConversionUi& ui, PipelineHooks hooks)
    : state_(state), ui_(ui), hooks_(std::move(hooks)), buffer_(BlockBytes) {}

std::string Pipeline::OpenFailure(const TAudioItem& entry) {
    std::error_code ec;
    const std::string reason = fs::exists(entry.FileName, ec) ? UnreadableReason(entry.FileName) : std::string();
    return reason.empty() ? UiText("Engine", "Error creating stream!") : reason;
}

bool Pipeline::ReportEncoderFailure(const fs::path& output) {
    if (CancelSeen()) {
        ui_.Host().SetStatus(UiText("Engine", "User Cancel Converting"));
        return false;
    }
    ui_.Host().ShowError(EncoderError(output));
    return true;
}

std::unique_ptr<Channel> Pipeline::OpenSource(const TAudioItem& entry) {
    return OpenChannel(entry.Kind, fs::path(entry.FileName), ChannelPurpose::Decode);
}

bool Pipeline::ResolveProfile(int targetFormat, const fs::path& output, TargetProfile& profile) {
    profile = TargetProfile{};
    profile.TargetFormat = targetFormat;
    profile.OutRate = state_.OutRate;
    profile.OutBits = state_.OutBits;
    profile.OutChans = state_.OutChans;
    if (!hooks_.ResolveTarget || !hooks_.ResolveTarget(targetFormat, output, profile)) return false;
    state_.OutRate = profile.OutRate;
    state_.OutBits = profile.OutBits;
    state_.OutChans = profile.OutChans;
    return true;
}

bool Pipeline::PrepareTarget(int targetFormat, const fs::path& output, TargetProfile& profile) {
    if (!ResolveProfile(targetFormat, output, profile)) return false;
    if (FindOutputFormat(targetFormat)->Encoder == EncoderKind::WmaLibrary) {
        std::string error;
        state_.WmaEncoder = WmaEncodeOpenFile(profile.OutRate, profile.OutChans, profile.WmaFlags, profile.WmaBitrate,
                                              output, &error);
    }
    return true;
}

bool Pipeline::MakeOutputStream(std::unique_ptr<Channel> source, const TAudioItem& entry, const TargetProfile& profile,
                                bool forceMixer) {
    const ChannelInfo info = source->GetInfo();
    const std::string name = fs::path(entry.FileName).filename().string();
    TargetProfile resolved = profile;
    resolved.OutRate = state_.OutRate;
    resolved.OutBits = state_.OutBits;
    resolved.OutChans = state_.OutChans;
    if (std::string refused = ChannelRefusal(resolved, info.chans, name); !refused.empty()) {
        startError_ = std::move(refused);
        return false;
    }
    if (state_.OutRate == 0 || state_.OutBits == 0 || state_.OutChans == 0) {
        ResolveSameAsSource(resolved, info.freq, info.chans, entry.Bits, info.mask);
        state_.OutRate = resolved.OutRate;
        state_.OutBits = resolved.OutBits;
        state_.OutChans = resolved.OutChans;
    }
    if (const std::string note = DownmixNote(resolved, info.chans, name, info.mask); !note.empty())
        ui_.Host().SetStatus(note);
    // A lossy encoder spends bits on a second channel that only repeats the
    // first: a mono source stays mono. (WMA keeps the channels its rate list
    // was offered for.)
    const OutputFormat& format = *FindOutputFormat(profile.TargetFormat);
    if (state_.OutChans == 2 && source->GetInfo().chans == 1 && !format.Lossless &&
        format.Encoder != EncoderKind::WmaLibrary)
        state_.OutChans = 1;
    state_.EffectBits = 32;
    state_.EffectRate = state_.OutRate;
    state_.EffectChans = state_.OutChans;
    state_.SourceStream = source.get();
    const bool needMixer = forceMixer || format.Encoder == EncoderKind::WmaLibrary || entry.SampleRate != state_.OutRate ||
                           entry.Channels != state_.OutChans;
    if (!needMixer) {
        state_.Output = std::move(source);
        state_.OutputStream = state_.Output.get();
        return true;
    }
    uint32_t mixerFlags = flags::StreamDecode | flags::MixerEnd;
    // A resampled or mixed stream is dithered to the output's bits: the
    // mixer then hands on its float samples, and the dither rounds them.
    const bool dithered = DitherChoice() != DitherKind::None && TakesIntegers(format.Encoder);
    if (dithered) {
        mixerFlags |= flags::SampleFloat;
    } else if (state_.OutBits == 8) {
        mixerFlags |= flags::Sample8Bits;
        state_.EffectBits = 8;
    } else if (state_.OutBits == 16) {
        state_.EffectBits = 16;
    } else {
        mixerFlags |= flags::SampleFloat;
    }
    auto mixer = MixerChannel::Create(state_.OutRate, state_.OutChans, mixerFlags);
    if (!mixer || !mixer->AddChannel(std::move(source), flags::MixerDownmix | flags::StreamAutoFree)) {
        state_.SourceStream = nullptr;
        return false;
    }
    state_.Output = std::move(mixer);
    state_.OutputStream = state_.Output.get();
    return true;
}

bool Pipeline::StartEncoder(const fs::path& output, const TargetProfile& profile, int64_t framesAtMost) {
    state_.encoder = nullptr;
    meter_.reset();
    if (hooks_.LoudnessMeasured && state_.OutputStream) {
        const ChannelInfo measured = state_.OutputStream->GetInfo();
        // The tags hold the sample peak: the true peak's oversampling is not paid for.
        meter_ = std::make_unique<MeterThread>(LoudnessMeter(measured.chans, measured.freq, 0, false), measured.format);
    }
    const EncoderKind kind = FindOutputFormat(profile.TargetFormat)->Encoder;
    integerEncoder_ = TakesIntegers(kind);
    digestFed_ = profile.VerifyPcm && kind != EncoderKind::WmaLibrary;
    // 8-bit samples the programs' checksums do not take alike: decoded.
    stored_ = digestFed_ && state_.OutBits >= 16 ? profile.Stored : StoredCheck::None;
    fedDigest_.Restart();
    fedMd5_.Restart(state_.OutBits);
    if (kind == EncoderKind::WmaLibrary) return state_.WmaEncoder != nullptr;
    std::unique_ptr<Encoder> encoder;
    const ChannelInfo info = state_.OutputStream->GetInfo();
    startError_.clear();
    if (kind == EncoderKind::WavWriter)
        encoder = MakeWavFileEncoder(output, state_.OutBits, info, &startError_);
    else if (kind == EncoderKind::Flac)
        encoder = MakeFlacEncoder(profile.Command, state_.OutBits, info, &startError_, framesAtMost);
    else if (kind == EncoderKind::OpusLibrary)
        encoder = MakeOpusFileEncoder(output, profile.Opus, info, &startError_);
    else if (kind == EncoderKind::AlacLibrary)
        encoder = MakeAlacFileEncoder(output, state_.OutBits, info, &startError_);
    else
        encoder = MakeProgramEncoder(profile.Command, state_.OutBits, info, &startError_);
    if (!encoder) return false;
    // Waiting on a program (a full pipe, its exit) gives way to Cancel.
    encoder->SetWaitHook([this] { return !CancelSeen(); });
    // The integers the encoder is given, for the check of its output: their
    // MD5 where the encoder stores its own of them, else the faster digest
    // that a decode of the output is compared with.
    // WavPack's blocks carry a checksum of their samples: the same sums of
    // what was sent show them right, the digest is for a decode when one
    // does not.
    fedBlockSums_.reset();
    if (stored_ == StoredCheck::WavPack) fedBlockSums_ = std::make_shared<WavPackBlockSums>(info.chans, state_.OutBits, info.freq);
    if (digestFed_)
        encoder->SetPcmTap([this, md5 = stored_ == StoredCheck::Flac, sums = fedBlockSums_.get()](const void* data, size_t bytes) {
            if (md5) {
                fedMd5_.AddBytes(data, bytes);
                return;
            }
            fedDigest_.AddBytes(data, bytes);
            if (sums) sums->AddBytes(data, bytes);
        });
    state_.encoder = state_.OutputStream->AttachEncoder(std::move(encoder));
    return true;
}

std::string WithReason(const std::string& message, const std::string& reason) {
    return reason.empty() ? message : message + "\n" + reason;
}

std::string Pipeline::EncoderError(const fs::path& output) const {
    std::string reason;
    if (state_.encoder) {
        // A program that stopped early is seen before its exit is: wait
        // for it, so the message can say how it ended.
        state_.encoder->Stop();
        reason = state_.encoder->FailureReason();
    } else if (state_.WmaEncoder) {
        reason = state_.WmaEncoder->FailureReason();
    }
    // The message names the file the user asked for, not its temporary.
    const fs::path shown = output.empty() ? staged_.Final() : output;
    const std::string work = staged_.Work().string();
    if (const auto at = work.empty() ? std::string::npos : reason.find(work); at != std::string::npos)
        reason.replace(at, work.size(), shown.string());
    if (!reason.empty() && !shown.empty() && reason.find(shown.string()) == std::string::npos)
        reason = "\"" + shown.string() + "\": " + reason;
    return WithReason(UiText("Engine", "Encoder Write Data Error"), reason);
}

void Pipeline::AttachEffects(const TAudioItem* entry) {
    if (!state_.OutputStream) return;
    if (hooks_.AttachEffects) hooks_.AttachEffects(*state_.OutputStream, state_.Effects());
    if (entry && hooks_.EntryGain)
        if (const double db = hooks_.EntryGain(*entry); db != 0 && std::isfinite(db)) {
            const auto factor = static_cast<float>(std::pow(10.0, db / 20));
            const SampleFormat format = state_.OutputStream->GetInfo().format;
            state_.OutputStream->SetDSP(
                [factor, format](void* buffer, uint32_t bytes) { ApplyFixedGain(buffer, bytes, format, factor); },
                kFixedGainPriority);
        }
    AttachDither();
}

std::unique_ptr<LoudnessMeter> Pipeline::MeasureEntry(const TAudioItem& entry, int targetFormat) {
    state_.RangeEndReached = false;
    state_.IsCueTrack = entry.EntryKind == EntryCueTrack;
    state_.ReleaseEntry();
    std::unique_ptr<Channel> source = OpenSource(entry);
    if (!source) return nullptr;
    Run run;
    run.length = source->GetLength();
    state_.SourceStream = source.get();
    TargetProfile profile;
    if (!WholeEntryRange(entry, run).message.empty() || !ResolveProfile(targetFormat, fs::path(), profile) ||
        !MakeOutputStream(std::move(source), entry, profile, false)) {
        state_.ReleaseEntry();
        return nullptr;
    }
    Channel& output = *state_.OutputStream;
    if (hooks_.AttachEffects) hooks_.AttachEffects(output, state_.Effects());
    const ChannelInfo info = output.GetInfo();
    auto meter = std::make_unique<LoudnessMeter>(info.chans, info.freq, 0, true);
    while (output.IsActive() != ActiveState::Stopped) {
        const int64_t n = output.GetData(buffer_.data(), BlockBytes);
        if (n < 0 || CancelSeen()) {
            meter.reset();
            break;
        }
        if (n > 0) meter->AddSamples(buffer_.data(), static_cast<size_t>(n), info.format);
    }
    state_.ReleaseEntry();
    return meter;
}

void Pipeline::AttachDither() {
    const DitherKind kind = DitherChoice();
    Channel& output = *state_.OutputStream;
    const ChannelInfo info = output.GetInfo();
    // Integer samples out of a mixer were rounded there, with dither off.
    if (kind == DitherKind::None || info.format != SampleFormat::Float32) return;
    DitherCase c;
    c.outBits = state_.OutBits;
    c.integerEncoder = integerEncoder_;
    const ChannelInfo source = state_.SourceStream ? state_.SourceStream->GetInfo() : info;
    c.sourceBits = source.origres;
    c.formatChanged = source.freq != state_.OutRate || source.chans != state_.OutChans;
    c.processed = output.HasStages();
    if (!DitherNeeded(c)) return;
    output.SetDSP([ditherer = Ditherer(kind, state_.OutBits, info.chans)](void* buffer, uint32_t bytes) mutable {
        ditherer.Process(static_cast<float*>(buffer), bytes / sizeof(float));
    },
                  kDitherPriority);
}

void Pipeline::CueTrackBounds(const TAudioItem& entry, const Channel& stream, int64_t& start, int64_t& end) {
    // Exact CD-frame bounds (1/75 s) from the sheet.
    start = stream.Seconds2Bytes(static_cast<double>(entry.TrackStartFrames) / 75.0);
    if (entry.TrackLengthFrames < 0) {
        end = stream.GetLength();
    } else {
        end = stream.Seconds2Bytes(static_cast<double>(entry.TrackStartFrames + entry.TrackLengthFrames) / 75.0);
        const int64_t length = stream.GetLength();
        if (length >= 0 && end > length) end = length;
    }
    if (end < start) end = start;
}

void Pipeline::SetRangeEndSync(Channel& stream, int64_t position, SyncType type) {
    // The range ends exactly at its end frame: the read that reaches it
    // returns nothing beyond it.
    stream.SetSync(type, position, [this](Channel& channel) {
        state_.RangeEndReached = true;
        channel.End();
    });
}

namespace {

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// An impossible range names the entry and converts nothing: an empty or
// whole-file output in its place would pass for the stretch that was asked
// for. message: %1 from, %2 to (fromOnly: none), %3 the file, %4 its length.
std::string OutsideMessage(const std::string& message, const std::string& fromOnly, double from, double to,
                           const TAudioItem& entry, const Channel& source) {
    const double length = static_cast<double>(source.GetLength() / std::max<int64_t>(source.FrameBytes(), 1)) /
                          std::max(source.GetInfo().freq, 1);
    return Fill(to >= 0 ? message : fromOnly,
                {SecondsText(from), SecondsText(to), fs::path(entry.FileName).filename().string(), SecondsText(length)});
}

} // namespace

EntryOutcome Pipeline::ConvertEntry(const TAudioItem& entry, const fs::path& output, int targetFormat) {
    const EntryOutcome outcome = ConvertWholeEntry(entry, output, targetFormat);
    // The rest calls it once the entry has its name.
    if (deferred_) return outcome;
    if (hooks_.EntryEnded)
        hooks_.EntryEnded(entry, outcome, outcome == EntryOutcome::Finished ? staged_.Final() : fs::path());
    return outcome;
}

EntryOutcome Pipeline::ConvertWholeEntry(const TAudioItem& entry, const fs::path& output, int targetFormat) {
    return Convert(entry, output, targetFormat, [&](Run& run) { return WholeEntryRange(entry, run); });
}

Pipeline::Refusal Pipeline::WholeEntryRange(const TAudioItem& entry, Run& run) {
    Channel& source = *state_.SourceStream;
    if (!state_.IsCueTrack) {
        if (run.length == 0) return {Fill(UiText("Engine", "\"%1\" holds no audio"), {fs::path(entry.FileName).filename().string()})};
        return {};
    }
    CueTrackBounds(entry, source, state_.RangeStart, state_.RangeEnd);
    if (run.length > 0 && state_.RangeStart >= run.length)
        return {OutsideMessage({}, UiText("Engine", "The CUE track starting at %1 lies outside \"%3\" (%4 long)"),
                               static_cast<double>(entry.TrackStartFrames) / 75.0, -1, entry, source)};
    // A track that ends where it starts (two indexes on one frame) has
    // nothing to convert; the sheet's other tracks go on.
    if (state_.RangeEnd <= state_.RangeStart)
        return {Fill(UiText("Engine", "Track %1 of \"%2\" at %3 has no length: it was skipped"),
                     {std::to_string(entry.TrackNumber), fs::path(entry.FileName).filename().string(),
                      SecondsText(static_cast<double>(entry.TrackStartFrames) / 75.0)}),
                true};
    StartRange(run);
    return {};
}

void Pipeline::StartRange(Run& run) {
    run.mode = RangeMode::Range;
    run.selStart = state_.RangeStart;
    run.selEnd = state_.RangeEnd;
    state_.SourceStream->SetPosition(state_.RangeStart);
    SetRangeEndSync(*state_.SourceStream, state_.RangeEnd, SyncType::Pos);
}

EntryOutcome Pipeline::ConvertSegment(const TAudioItem& entry, const fs::path& output, int targetFormat,
                                      double startSeconds, double endSeconds) {
    return Convert(entry, output, targetFormat, [&](Run& run) -> Refusal {
        Channel& source = *state_.SourceStream;
        state_.RangeStart = source.Seconds2Bytes(startSeconds);
        state_.RangeEnd = endSeconds < 0 ? run.length : std::min(run.length, source.Seconds2Bytes(endSeconds));
        if (state_.RangeEnd <= state_.RangeStart)
            return {OutsideMessage(UiText("Engine", "The segment from %1 to %2 lies outside \"%3\" (%4 long)"),
                                   UiText("Engine", "The segment from %1 lies outside \"%3\" (%4 long)"),
                                   startSeconds, endSeconds, entry, source)};
        StartRange(run);
        return {};
    });
}

EntryOutcome Pipeline::ConvertSelection(const TAudioItem& entry, const fs::path& output, bool ConvertSelectedPart,
                                        int targetFormat, double startSeconds, double endSeconds) {
    return Convert(entry, output, targetFormat, [&](Run& run) -> Refusal {
        run.counted = false;
        Channel& source = *state_.SourceStream;
        int64_t trackStart = 0, trackEnd = run.length;
        if (state_.IsCueTrack) CueTrackBounds(entry, source, trackStart, trackEnd);
        int64_t selStart = source.Seconds2Bytes(std::max(0.0, startSeconds)) + trackStart;
        int64_t selEnd = source.Seconds2Bytes(std::max(0.0, endSeconds)) + trackStart;
        // Everything but an empty selection is the whole entry; an empty
        // selection itself, or one past the end, is nothing.
        if (selStart >= trackEnd || (ConvertSelectedPart && selEnd <= selStart))
            return {OutsideMessage(UiText("Engine", "The selection from %1 to %2 lies outside \"%3\" (%4 long)"),
                                   UiText("Engine", "The selection from %1 lies outside \"%3\" (%4 long)"),
                                   startSeconds, endSeconds, entry, source)};
        selStart = std::min(selStart, trackEnd);
        selEnd = std::min(std::max(selEnd, selStart), trackEnd);
        run.selStart = state_.RangeStart = selStart;
        run.selEnd = state_.RangeEnd = selEnd;
        if (ConvertSelectedPart) {
            run.mode = RangeMode::Selection;
            source.SetPosition(selStart);
            SetRangeEndSync(source, selEnd, SyncType::Pos);
            return {};
        }
        run.mode = RangeMode::InvertedSelection;
        if (trackEnd >= 0) run.keptBytes = (selStart - trackStart) + (trackEnd - selEnd);
        // All but a selection of everything is nothing.
        if (run.keptBytes == 0)
            return {Fill(UiText("Engine", "The selection from %1 to %2 covers all of \"%3\": nothing is left to convert"),
                         {SecondsText(startSeconds), SecondsText(endSeconds), fs::path(entry.FileName).filename().string()})};
        if (state_.IsCueTrack) source.SetPosition(trackStart);
        source.SetSync(SyncType::MixtimePos, selStart, [selEnd](Channel& channel) { channel.SetPosition(selEnd); });
        if (state_.IsCueTrack) SetRangeEndSync(source, trackEnd, SyncType::MixtimePos);
        return {};
    });
}

EntryOutcome Pipeline::Convert(const TAudioItem& entry, const fs::path& output, int targetFormat,
                               const std::function<Refusal(Run&)>& setUpRange) {
    ui_.Host().StopPlayer();
    deferred_ = {};
    if (clearsCancel_) state_.CancelRequested = false;
    state_.RangeEndReached = false;
    state_.IsCueTrack = entry.EntryKind == EntryCueTrack;
    state_.ReleaseEntry();

    std::unique_ptr<Channel> source = OpenSource(entry);
    if (!source) {
        ui_.LowerTotalMax(100);
        ui_.Host().ShowError(OpenFailure(entry));
        return EntryOutcome::Abandoned;
    }
    // The stretch is settled first: one that is empty or impossible makes no file.
    Run run;
    run.length = source->GetLength();
    state_.SourceStream = source.get();
    if (const Refusal refusal = setUpRange(run); !refusal.message.empty()) {
        state_.SourceStream = nullptr;
        ui_.LowerTotalMax(100);
        if (refusal.skipped) {
            ui_.Host().ShowInformation(refusal.message);
            return EntryOutcome::Skipped;
        }
        ui_.Host().ShowError(refusal.message);
        return EntryOutcome::Abandoned;
    }
    TargetProfile profile;
    bool prepared = false;
    std::error_code ec;
    if (fs::equivalent(output, fs::path(entry.FileName), ec)) {
        // Writing there would destroy the audio being read (a CUE track or a
        // split segment named like its own file): nothing is opened for it.
        if (hooks_.ResolveTarget) hooks_.ResolveTarget(targetFormat, output, profile);
    } else if (BeginOutput(output)) {
        prepared = PrepareTarget(targetFormat, staged_.Work(), profile);
    } else {
        if (hooks_.ResolveTarget) hooks_.ResolveTarget(targetFormat, output, profile);
        state_.ReleaseEntry();
        ui_.LowerTotalMax(100);
        ui_.Host().ShowError(WithReason(Fill(UiText("Engine", "Couldn't use%1 Encoder"), {profile.Label}), startError_));
        return EntryOutcome::Abandoned;
    }
    Channel* sourceStream = source.get();
    if (!prepared || !MakeOutputStream(std::move(source), entry, profile, false)) {
        Abandon();
        ui_.LowerTotalMax(100);
        ui_.Host().ShowError(WithReason(Fill(UiText("Engine", "Couldn't use%1 Encoder"), {profile.Label}), startError_));
        return EntryOutcome::Abandoned;
    }
    state_.SourceStream = sourceStream;
    if (!StartEncoder(staged_.Work(), profile, FramesAtMost(run))) {
        Abandon();
        ui_.LowerTotalMax(100);
        ui_.Host().ShowError(WithReason(Fill(UiText("Engine", "Couldn't use%1 Encoder"), {profile.Label}), startError_));
        return EntryOutcome::Abandoned;
    }
    AttachEffects(&entry);
    const EntryOutcome outcome = Pump(run);
    if (outcome == EntryOutcome::Finished && !CloseOutput()) {
        // The program failed at the end, or the file could not be completed
        // (or a Cancel stopped it there).
        const bool failed = ReportEncoderFailure(output);
        Abandon();
        return failed ? EntryOutcome::Abandoned : EntryOutcome::Cancelled;
    }
    if (outcome != EntryOutcome::Finished || CancelSeen()) {
        // A cancelled entry is as incomplete as a failed one, also when the
        // Cancel came while its file was being closed.
        Abandon();
        return outcome == EntryOutcome::Finished ? EntryOutcome::Cancelled : outcome;
    }
    // An output that lost too much of damaged input never gets its name.
    const bool allowDamaged = hooks_.AllowDamagedInput && hooks_.AllowDamagedInput();
    const DamageVerdict damage = JudgeDamage(entry.FileName, *sourceStream, allowDamaged);
    if (damage.fails) {
        ui_.Host().ShowError(damage.message);
        Abandon();
        return EntryOutcome::Abandoned;
    }
    std::function<bool()> tagStaged;
    if (hooks_.TransferTagsStaged || (hooks_.LoudnessMeasured && meter_))
        tagStaged = [&] {
            if (hooks_.TransferTagsStaged &&
                !hooks_.TransferTagsStaged(targetFormat, entry, staged_.Work(), staged_.Final()))
                return false;
            return !hooks_.LoudnessMeasured || !meter_ ||
                   hooks_.LoudnessMeasured(entry, meter_->Finish(), staged_.Work(), staged_.Final());
        };
    // A failed completion: no reason when a Cancel stopped it or the tag
    // transfer failed and told why itself.
    auto refused = [this](StagedOutput& staged, const std::string& reason, bool cancelled) {
        staged.Discard();
        if (cancelled) return EntryOutcome::Cancelled;
        if (!reason.empty()) ui_.Host().ShowError(WithReason(UiText("Engine", "Encoder Write Data Error"), reason));
        return EntryOutcome::Abandoned;
    };
    auto placed = [this, entry, targetFormat, info = damage.message](const StagedOutput& staged) {
        if (!info.empty()) ui_.Host().ShowInformation(info);
        if (hooks_.TransferTags) hooks_.TransferTags(targetFormat, entry, staged.Final());
    };
    if (!defers_) {
        if (std::string reason; !CompleteOutput(profile, reason, tagStaged)) {
            state_.ReleaseEntry();
            return refused(staged_, reason, CancelSeen());
        }
        Finish(run);
        placed(staged_);
        return outcome;
    }
    auto check = std::make_shared<OutputCheck>();
    if (std::string reason; !BeginCompletion(profile, reason, tagStaged, *check)) {
        state_.ReleaseEntry();
        return refused(staged_, reason, CancelSeen());
    }
    auto staged = std::make_shared<StagedOutput>();
    staged_.HandOver(*staged);
    Finish(run);
    // A Cancel stops the entries being converted: one converted whole
    // before it still gets its check and its name. A held output first gets
    // what its holder gives it (beforePlacing).
    auto end = [this, check, staged, refused, placed](const std::function<bool()>& beforePlacing, std::string& name) {
        std::string reason;
        if ((beforePlacing && !Retag(*staged, beforePlacing)) ||
            !ConcludeOutput(*staged, *check, reason, {}))
            return refused(*staged, reason, false);
        placed(*staged);
        name = staged->Final().string();
        return EntryOutcome::Finished;
    };
    deferred_ = [this, end, staged, entry](const EndRunner& run) {
        if (hooks_.HoldOutput) {
            auto place = [run, end](const std::function<bool()>& beforePlacing) {
                run([&](std::string& name) { return end(beforePlacing, name); });
            };
            if (hooks_.HoldOutput(entry, staged->Work(), staged->Final(), place)) return;
        }
        run([&](std::string& name) {
            const EntryOutcome ended = end({}, name);
            if (hooks_.EntryEnded)
                hooks_.EntryEnded(entry, ended, ended == EntryOutcome::Finished ? staged->Final() : fs::path());
            return ended;
        });
    };
    return outcome;
}

bool Pipeline::BeginOutput(const fs::path& final) {
    startError_.clear();
    sentFrames_ = 0;
    return staged_.Begin(final, &startError_);
}

namespace {

// How far a container's length may lie from the frames given to its
// encoder: the codec's own delay and padding where the container does not
// declare them, and the rounding of a resampler's end.
int64_t PaddingFrames(int targetFormat, int rate) {
    const OutputFormat* format = FindOutputFormat(targetFormat);
    if (format && format->Encoder == EncoderKind::WavWriter) return 0;
    // Ogg Opus declares its pre-skip and ends at its last frame given.
    if (format && format->Encoder == EncoderKind::OpusLibrary) return 1;
    if (format && format->Lossless) return 64;
    return 4096 + rate / 20;
}

std::string SecondsOf(int64_t frames, int rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(frames) / std::max(rate, 1));
    return text;
}

} // namespace

namespace {

std::optional<StoredPcmFacts> StoredFacts(StoredCheck kind, const fs::path& file) {
    return kind == StoredCheck::Flac      ? FlacStoredFacts(file)
           : kind == StoredCheck::WavPack ? WavPackStoredFacts(file)
                                          : std::nullopt;
}

} // namespace

struct Pipeline::OutputCheck {
    bool verified = false;                  // a lossless output: it must hold exactly the samples sent
    StoredCheck stored = StoredCheck::None; // by the MD5 its encoder stored of its input (fedMd5), else decoded (fedHex)
    std::string fedHex;
    Md5Sum fedMd5{};
    std::shared_ptr<const WavPackBlockSums> blockSums;
    std::function<void(bool)> decided; // hooks' StoredCheckDecided
    int64_t sentFrames = 0;
    int rate = 0, bits = 0, targetFormat = 0;
    bool overwrite = true;
};

bool Pipeline::BeginCompletion(const TargetProfile& profile, std::string& reason,
                               const std::function<bool()>& beforePlacing, OutputCheck& check) {
    const fs::path& final = staged_.Final();
    std::error_code ec;
    if (!fs::is_regular_file(staged_.Work(), ec) || fs::file_size(staged_.Work(), ec) == 0) {
        reason = Fill(UiText("Engine", "\"%1\": the encoder wrote no file."), {final.string()});
        return false;
    }
    // Seek points flac set for more than it was given go (into the padding).
    if (std::string why; FindOutputFormat(profile.TargetFormat)->Encoder == EncoderKind::Flac && !TrimFlacSeekTable(staged_.Work(), &why)) {
        reason = "\"" + final.string() + "\": " + why + ".";
        return false;
    }
    // The tags go in first, so that the check reads the file as it will be
    // placed; the disk starts writing it while the check runs.
    if (beforePlacing && !beforePlacing()) return false;
    staged_.StartFlush();
    check.verified = digestFed_;
    check.stored = stored_;
    if (check.verified && check.stored != StoredCheck::Flac) check.fedHex = fedDigest_.Hex();
    if (check.stored == StoredCheck::Flac) check.fedMd5 = fedMd5_.Sum();
    check.blockSums = std::move(fedBlockSums_);
    check.decided = hooks_.StoredCheckDecided;
    check.sentFrames = sentFrames_;
    check.rate = state_.OutRate;
    check.bits = state_.OutBits;
    check.targetFormat = profile.TargetFormat;
    check.overwrite = profile.Overwrite;
    return true;
}

bool Pipeline::Retag(StagedOutput& staged, const std::function<bool()>& retag) {
    if (!retag()) return false;
    // The check that follows reads what the encoder stored of its input
    // from the file as it is now.
    staged.StartFlush();
    return true;
}

bool Pipeline::ConcludeOutput(StagedOutput& staged, const OutputCheck& check, std::string& reason,
                              const std::function<bool()>& cancelled) {
    const fs::path& final = staged.Final();
    const int rate = check.rate;
    auto holds = [&](int64_t frames) {
        reason = Fill(UiText("Engine", "\"%1\" holds %2 of the %3 given to the encoder."),
                      {final.string(), SecondsOf(frames, rate), SecondsOf(check.sentFrames, rate)});
        return false;
    };
    auto differs = [&] {
        reason = Fill(UiText("Engine", "\"%1\" does not decode to the audio given to the encoder."), {final.string()});
        return false;
    };
    const std::optional<StoredPcmFacts> stored = StoredFacts(check.stored, staged.Work());
    if (stored) {
        // The encoder stored the MD5 of its input: it must be what it was
        // given. Its frames, walked without decoding them, must then all be
        // there as it wrote them.
        if (stored->frames != check.sentFrames) return holds(stored->frames);
        if (stored->found < 0) {
            reason = Fill(UiText("Engine", "\"%1\" is damaged: %2."), {final.string(), stored->damage});
            return false;
        }
        if (stored->found != check.sentFrames) return holds(stored->found);
        if (check.stored == StoredCheck::Flac && stored->md5 != check.fedMd5) return differs();
    }
    // WavPack's blocks each carry a checksum of their samples: where one is
    // not the sum of what was sent (or a block was packed in a way the sums
    // do not follow) the file is decoded, and that decides.
    const bool proven = stored && (check.stored == StoredCheck::Flac ||
                                   (check.blockSums && check.blockSums->Match(*stored)));
    if (check.stored == StoredCheck::WavPack && check.decided) check.decided(proven);
    if (!proven && check.verified) {
        // A lossless output decodes to exactly what it was given: the
        // samples, and so their number (into the MD5 the samples sent were
        // hashed to for a stored checksum the file turned out not to have).
        PcmDigest decoded;
        SamplesMd5 decodedMd5(check.bits);
        const bool md5 = check.stored == StoredCheck::Flac;
        std::string why;
        int64_t frames = 0;
        if (!DigestDecodedPcm(staged.Work(), check.bits, [&](const void* data, size_t bytes) {
                if (md5) decodedMd5.AddBytes(data, bytes);
                else decoded.AddBytes(data, bytes);
            }, &why, &frames)) {
            reason = "\"" + final.string() + "\": " + why + ".";
            return false;
        }
        if (frames != check.sentFrames) return holds(frames);
        if (md5 ? decodedMd5.Sum() != check.fedMd5 : decoded.Hex() != check.fedHex) return differs();
    } else if (!proven) {
        const OutputLength length = ProbeOutputLength(staged.Work(), rate);
        if (!length.ok()) {
            reason = "\"" + final.string() + "\": " + length.error + ".";
            return false;
        }
        // Lossy containers know their length only to a packet (MPC: 1.7 s).
        const int64_t padding = PaddingFrames(check.targetFormat, rate);
        const int64_t slack = padding + (padding > 64 ? length.packetFrames : 0);
        if (std::llabs(length.frames - check.sentFrames) > slack) return holds(length.frames);
    }
    // A Cancel pressed while the file was being checked still stops it.
    if (cancelled && cancelled()) return false;
    return staged.Place(check.overwrite, &reason);
}

bool Pipeline::CompleteOutput(const TargetProfile& profile, std::string& reason,
                              const std::function<bool()>& beforePlacing) {
    OutputCheck check;
    return BeginCompletion(profile, reason, beforePlacing, check) &&
           ConcludeOutput(staged_, check, reason, [this] { return CancelSeen(); });
}

int64_t FramesWithSlack(double frames, int rate) {
    return static_cast<int64_t>(std::ceil(frames * 1.01)) + rate;
}

int64_t Pipeline::FramesAtMost(const Run& run) const {
    const Channel& source = *state_.SourceStream;
    const int frameBytes = source.FrameBytes();
    if (run.length < 0 || frameBytes <= 0) return -1;
    int64_t bytes = -1;
    switch (run.mode) {
    case RangeMode::WholeFile: bytes = run.length; break;
    case RangeMode::Range:
    case RangeMode::Selection: bytes = std::max<int64_t>(run.selEnd - run.selStart, 0); break;
    case RangeMode::InvertedSelection: bytes = run.keptBytes; break;
    }
    if (bytes < 0) return -1;
    const int64_t frames = bytes / frameBytes;
    const int inRate = source.GetInfo().freq;
    // After the jump over the cut the stream runs to its end from where the
    // seek landed.
    const double delivered =
        run.mode == RangeMode::InvertedSelection ? static_cast<double>(FramesWithSlack(frames, inRate)) : frames;
    // The source's own stream is delivered as long as it is.
    if (state_.OutputStream == state_.SourceStream) return static_cast<int64_t>(delivered);
    // Through the mixer the rate may change: the resampled length, with room
    // for its rounding (an encoder told too much only finds the end early).
    if (inRate <= 0 || state_.OutRate <= 0) return -1;
    return FramesWithSlack(delivered * state_.OutRate / inRate, state_.OutRate);
}

int Pipeline::Percent(const Run& run, int64_t pos) const {
    auto ratio = [](int64_t num, int64_t den) -> int {
        if (den <= 0) return 0;
        return static_cast<int>(std::trunc(static_cast<double>(num * 100) / static_cast<double>(den)));
    };
    switch (run.mode) {
    case RangeMode::WholeFile:
        return run.length > 0 ? static_cast<int>(std::trunc(static_cast<double>(pos) / run.length * 100.0)) : 0;
    case RangeMode::Range:
    case RangeMode::Selection: return ratio(pos - run.selStart, run.selEnd - run.selStart);
    case RangeMode::InvertedSelection: {
        const int64_t cut = run.selEnd - run.selStart;
        if (pos <= run.selEnd) return ratio(pos, run.length - cut);
        return ratio(pos - run.selEnd + run.selStart, run.length - cut);
    }
    }
    return 0;
}

EntryOutcome Pipeline::PullBlocks(const std::function<void()>& progress, const std::function<bool()>& stopWhen) {
    Channel& output = *state_.OutputStream;
    while (output.IsActive() != ActiveState::Stopped) {
        const int64_t n = output.GetData(buffer_.data(), BlockBytes);
        if (n < 0) {
            ui_.Host().ShowError(UiText("Engine", "Error Get Data!"));
            return EntryOutcome::Abandoned;
        }
        if (const int frameBytes = output.FrameBytes(); frameBytes > 0) sentFrames_ += n / frameBytes;
        if (meter_ && n > 0) meter_->Add(buffer_.data(), static_cast<size_t>(n));
        // An encoder that a Cancel stopped (it gave up waiting on the
        // program) has not failed.
        const bool stopped = state_.WmaEncoder
                                 ? n > 0 && !state_.WmaEncoder->Write(buffer_.data(), static_cast<uint32_t>(n))
                                 : !state_.encoder || !state_.encoder->IsActive();
        if (stopped) return ReportEncoderFailure({}) ? EntryOutcome::Abandoned : EntryOutcome::Cancelled;
        if (CancelSeen()) {
            ui_.Host().SetStatus(UiText("Engine", "User Cancel Converting"));
            return EntryOutcome::Cancelled;
        }
        progress();
        if (stopWhen && stopWhen()) break;
    }
    return EntryOutcome::Finished;
}

EntryOutcome Pipeline::Pump(Run& run) {
    // A range that reached its end has been closed exactly there by its sync;
    // the loop drains what the mixer still holds and ends with it.
    return PullBlocks([&] {
        const int p = std::clamp(Percent(run, state_.SourceStream->GetPosition()), 0, 100);
        ui_.SetOneBar(p);
        // The whole share only once the output is closed and in place.
        ui_.SetTotalBar(state_.ProgressBase + std::min(p, 99));
    });
}

bool Pipeline::CloseOutput() {
    if (state_.WmaEncoder) return state_.WmaEncoder->Close();
    if (!state_.encoder) return true;
    state_.encoder->Stop();
    return state_.encoder->Succeeded();
}

void Pipeline::Finish(const Run& run) {
    if (!CancelSeen()) {
        ui_.SetOneBar(100);
        ui_.SetTotalBar(state_.ProgressBase + 100);
    }
    if (state_.WmaEncoder) state_.WmaEncoder->Close();
    if (state_.OutputStream) state_.OutputStream->SetState(ActiveState::Stopped);
    state_.ReleaseEntry();
    if (run.counted) {
        state_.DoneCount += 1;
        state_.ProgressBase = state_.DoneCount * 100;
        ui_.SetTotalBar(state_.ProgressBase);
    }
}

void Pipeline::Abandon() {
    state_.ReleaseEntry();
    meter_.reset();
    // What was written of an abandoned entry is incomplete: it never gets
    // the final name, and an older file there stays as it was.
    staged_.Discard();
}

} // namespace kelvora
