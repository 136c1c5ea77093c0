#pragma once
// The transcoding pipeline: one entry (or a range of it) into one output file
// of a target format. Opens the source by its decoder kind as a float stream,
// brings it to the target's rate and channels through a mixer when they
// differ (always for WMA), attaches the effects, and pulls 19200-byte blocks
// into the WAV writer, an encoder program or the WMA encoder, with progress,
// Cancel and the failure messages. The batch, cut, split and join drivers
// build on its steps.
#include "catalogue/taudioitem.h"
#include "conversion/conversionstate.h"
#include "conversion/conversionui.h"
#include "audio_backend/outputprobe.h"
#include "audio_backend/storedpcmdigest.h"
#include "conversion/stagedoutput.h"
#include "audio_backend/loudnessmeter.h"
#include "audio_backend/meterthread.h"
#include "conversion/dither.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

namespace kelvora {

struct PipelineHooks {
    // Fills the profile of a target for one output path from the current
    // settings; false when the target cannot be prepared.
    std::function<bool(int targetFormat, const std::filesystem::path& output, TargetProfile& profile)> ResolveTarget;
    // Adds the effects chain to the output stream (nothing when unset).
    std::function<void(Channel& output, const EffectFormat& format)> AttachEffects;
    // The dither for samples rounded to fewer bits than they carry (unset:
    // none). It is added after the effects, where it finds they change the
    // samples or the source has more bits than the output.
    std::function<DitherKind()> Dither;
    // The fixed gain in dB of an entry's conversion (the loudness target),
    // after the effects and before the dither; 0 or unset: none.
    std::function<double(const TAudioItem& entry)> EntryGain;
    // Carries the source's tags into the finished output (nothing when unset).
    std::function<void(int targetFormat, const TAudioItem& entry, const std::filesystem::path& output)> TransferTags;
    // Instead of TransferTags (set one of them): carries the tags into the
    // output while it is still under its hidden name `work`, before its
    // check, so that it gets `final` with its tags; false (after showing
    // why) keeps it from getting its name.
    std::function<bool(int targetFormat, const TAudioItem& entry, const std::filesystem::path& work,
                       const std::filesystem::path& final)>
        TransferTagsStaged;
    // True when an output that lost more than a second of damaged source audio is kept (unset: never).
    std::function<bool()> AllowDamagedInput;
    // When set, the loudness of the audio given to the encoder is measured as
    // it is pulled; after the tag transfer (before its check and its name)
    // the output under its hidden name `work` gets this call with the
    // measurement (which it may take). False (after showing why) keeps it
    // from getting its name.
    std::function<bool(const TAudioItem& entry, LoudnessMeter& meter, const std::filesystem::path& work,
                       const std::filesystem::path& final)>
        LoudnessMeasured;
    // After every batch entry, whatever its outcome: `placed` is the output's
    // name when it was finished, else empty.
    std::function<void(const TAudioItem& entry, EntryOutcome outcome, const std::filesystem::path& placed)>
        EntryEnded;
    // A WavPack output's check: true when its blocks' own checksums showed
    // it right, false when it was decoded to decide.
    std::function<void(bool byChecksums)> StoredCheckDecided;
    // When set, a batch entry's output that is converted whole and has its
    // tags under its hidden name `work` is offered here before its check
    // and its name (on the finishing thread). True: the hook keeps `place`
    // and calls it once, now or later, on any thread; `place` runs its
    // argument on the file (a tag write: false keeps the file from its name),
    // then checks the file as it is then and names it, and ends the entry
    // (such an entry gets no EntryEnded: its holder knows its end). False:
    // the output is checked and named at once.
    using PlaceHeld = std::function<void(const std::function<bool()>& beforePlacing)>;
    std::function<bool(const TAudioItem& entry, const std::filesystem::path& work, const std::filesystem::path& final,
                       PlaceHeld place)>
        HoldOutput;
};

// How the pull loop measures progress.
enum class RangeMode { WholeFile, Range, Selection, InvertedSelection };

class Pipeline {
public:
    static constexpr uint32_t BlockBytes = 19200;

    Pipeline(ConversionState& state, ConversionUi& ui, PipelineHooks hooks);

    // Batch entry: whole file, or the CUE track the entry stands for.
    EntryOutcome ConvertEntry(const TAudioItem& entry, const std::filesystem::path& output, int targetFormat);
    // Cut mode: the selection [startSeconds, endSeconds) measured from the
    // entry's start (a CUE track's own start), or everything but it. Not
    // counted in DoneCount.
    EntryOutcome ConvertSelection(const TAudioItem& entry, const std::filesystem::path& output,
                                  bool ConvertSelectedPart, int targetFormat, double startSeconds, double endSeconds);
    // Split segment: [startSeconds, endSeconds) of the file (end < 0: to the
    // end). Counted like a batch entry.
    EntryOutcome ConvertSegment(const TAudioItem& entry, const std::filesystem::path& output, int targetFormat,
                                double startSeconds, double endSeconds);

    // The steps, for drivers that assemble them differently (join).
    std::unique_ptr<Channel> OpenSource(const TAudioItem& entry);
    bool PrepareTarget(int targetFormat, const std::filesystem::path& output, TargetProfile& profile);
    // Makes OutputStream from an opened source (a mixer when needed).
    bool MakeOutputStream(std::unique_ptr<Channel> source, const TAudioItem& entry, const TargetProfile& profile,
                          bool forceMixer);
    // framesAtMost: the most frames the output will be given, -1 when
    // unknown; flac sizes its seek table and padding by it, and the encoder
    // refuses more.
    bool StartEncoder(const std::filesystem::path& output, const TargetProfile& profile, int64_t framesAtMost);
    // entry: the entry converted, for its fixed gain (none without one).
    void AttachEffects(const TAudioItem* entry = nullptr);
    // The loudness of what the conversion of an entry to a target would give
    // the encoder (the same stream: its range, mixer and effects, no fixed
    // gain, no dither), read to its end without an encoder; the true peak
    // is measured. Null when it cannot be opened or read, or after Cancel.
    std::unique_ptr<LoudnessMeter> MeasureEntry(const TAudioItem& entry, int targetFormat);
    // Closes the encoder's output; false when it was not finished whole.
    bool CloseOutput();
    // Reserves the temporary the encoder writes (WorkPath) beside `final`;
    // false with the reason kept for the start failure's message.
    bool BeginOutput(const std::filesystem::path& final);
    const std::filesystem::path& WorkPath() const { return staged_.Work(); }
    // Why the last BeginOutput, MakeOutputStream or StartEncoder failed; empty when it cannot tell.
    const std::string& StartError() const { return startError_; }
    // After CloseOutput: checks that the file holds what was given to the
    // encoder (its packets counted, within the codec's padding) and gives it
    // its final name; beforePlacing runs on the file before the check (which
    // so reads the file as it is placed), and its false keeps the file from
    // being placed. False with the reason (naming the final path), or
    // without one after a Cancel or beforePlacing.
    bool CompleteOutput(const TargetProfile& profile, std::string& reason,
                        const std::function<bool()>& beforePlacing = {});
    // The name the last completed output was given.
    const std::filesystem::path& PlacedPath() const { return staged_.Final(); }

    // What is left of a batch entry once its encoder has finished and its
    // tags are in: the rest of its check, the flush to disk and its name,
    // then the post-placing hooks (TransferTags, EntryEnded). It gives the
    // entry's outcome and sets `placed` to the name a finished output got.
    // A Cancel does not stop it: the entry was converted whole before.
    using EntryEnd = std::function<EntryOutcome(std::string& placed)>;
    // Runs an entry's end and reports it, for that entry, on whichever
    // thread calls it.
    using EndRunner = std::function<void(const EntryEnd& end)>;
    // The rest is given the runner of its entry: it calls it once, at once
    // or, when HoldOutput keeps the output, later.
    using DeferredEnd = std::function<void(const EndRunner& run)>;
    // On: ConvertEntry leaves that rest to be run (by a thread beside this
    // pipeline's, which meanwhile converts the next entry) instead of doing
    // it; an entry whose output got that far then answers Finished, for now,
    // and TakeDeferredEnd has its rest.
    void SetDeferredEnd(bool on) { defers_ = on; }
    // The rest of the last ConvertEntry; empty when it ended whole.
    DeferredEnd TakeDeferredEnd() { return std::exchange(deferred_, {}); }
    // Ends the entry without an output: the temporary goes.
    void Abandon();

    // The pull loop: 19200-byte blocks from the output stream into the
    // encoder until the stream ends, Cancel, a failure (with its message), or
    // stopWhen() says so; progress() runs after every block.
    EntryOutcome PullBlocks(const std::function<void()>& progress, const std::function<bool()>& stopWhen = {});
    // Byte positions of a CUE-track entry's bounds in a stream (end -1: the end of the file).
    static void CueTrackBounds(const TAudioItem& entry, const Channel& stream, int64_t& start, int64_t& end);

    // "Encoder Write Data Error" with the encoder's reason on a line of its
    // own ("lame exited with status 3: ...", "Cannot write file ...").
    std::string EncoderError(const std::filesystem::path& output) const;
    // After the encoder stopped early or its output failed: when a Cancel
    // was seen meanwhile, the stop was ours and is no failure (the status
    // line says "User Cancel Converting", nothing else is shown) and the
    // answer is false; otherwise the encoder's error is shown and the answer
    // is true.
    bool ReportEncoderFailure(const std::filesystem::path& output);
    // Why an entry's source cannot be opened: the system's reason when the
    // file is there but cannot be read, else "Error creating stream!".
    static std::string OpenFailure(const TAudioItem& entry);

    ConversionState& State() { return state_; }
    ConversionUi& Ui() { return ui_; }
    const PipelineHooks& Hooks() const { return hooks_; }
    // A second Cancel request, set from another thread (a batch's workers
    // share one); the pull loop sees either. Null: only State().CancelRequested.
    void SetCancelFlag(const std::atomic<bool>* flag) { cancelFlag_ = flag; }
    // A conversion clears State().CancelRequested when it starts, unless the
    // caller does so itself: on another thread the clearing could undo a
    // Cancel pressed meanwhile.
    void SetCancelClearedByCaller() { clearsCancel_ = false; }

private:
    struct Run {
        RangeMode mode = RangeMode::WholeFile;
        int64_t length = 0; // source length in bytes
        int64_t selStart = 0, selEnd = 0;
        int64_t keptBytes = -1; // InvertedSelection: the bytes on either side of the cut; -1 unknown
        bool counted = true; // DoneCount/ProgressBase advance at the end
    };
    // Why a stretch makes no output.
    struct Refusal {
        std::string message; // empty: the stretch converts
        bool skipped = false; // an empty CUE track: the run goes on without it
    };
    struct OutputCheck;
    // CompleteOutput's part on this thread: the file is there, its seek
    // table trimmed, its tags in (beforePlacing), its disk writes started;
    // `check` gets what the rest needs.
    bool BeginCompletion(const TargetProfile& profile, std::string& reason, const std::function<bool()>& beforePlacing,
                         OutputCheck& check);
    // The rest: the check of what BeginCompletion found, then the flush
    // and the name (not when cancelled, if given, says so by then).
    static bool ConcludeOutput(StagedOutput& staged, const OutputCheck& check, std::string& reason,
                               const std::function<bool()>& cancelled);
    // A held output's change (`retag`, its tags) after BeginCompletion,
    // before ConcludeOutput; false when retag said no.
    static bool Retag(StagedOutput& staged, const std::function<bool()>& retag);
    EntryOutcome ConvertWholeEntry(const TAudioItem& entry, const std::filesystem::path& output, int targetFormat);
    // The stretch of a batch entry: the whole file or its CUE track.
    Refusal WholeEntryRange(const TAudioItem& entry, Run& run);
    // The source plays [RangeStart, RangeEnd) of the state and ends there.
    void StartRange(Run& run);
    // The profile of a target from the settings, into the state's output format.
    bool ResolveProfile(int targetFormat, const std::filesystem::path& output, TargetProfile& profile);
    // setUpRange settles the stretch before anything is made for it.
    EntryOutcome Convert(const TAudioItem& entry, const std::filesystem::path& output, int targetFormat,
                         const std::function<Refusal(Run&)>& setUpRange);
    int Percent(const Run& run, int64_t pos) const;
    // The most frames the output of a run can have; -1 when unknown.
    int64_t FramesAtMost(const Run& run) const;
    // Pulls blocks until the output stream ends, Cancel, or a failure.
    EntryOutcome Pump(Run& run);
    void Finish(const Run& run);
    void SetRangeEndSync(Channel& stream, int64_t position, SyncType type);
    DitherKind DitherChoice() const { return hooks_.Dither ? hooks_.Dither() : DitherKind::None; }
    // The dither stage at the end of the output stream's chain, when its rounding loses bits.
    void AttachDither();
    bool CancelSeen() const {
        return state_.CancelRequested || (cancelFlag_ && cancelFlag_->load(std::memory_order_relaxed));
    }

    ConversionState& state_;
    ConversionUi& ui_;
    PipelineHooks hooks_;
    std::vector<char> buffer_;
    StagedOutput staged_;
    int64_t sentFrames_ = 0; // frames given to the encoder of the output under way
    bool integerEncoder_ = true; // the encoder under way rounds the samples to integers
    bool digestFed_ = false;  // a lossless output: its input is hashed for the decode check
    PcmDigest fedDigest_;
    std::unique_ptr<MeterThread> meter_; // the output under way's loudness, when LoudnessMeasured is set
    SamplesMd5 fedMd5_;       // the same samples as the encoder's own checksum takes them
    std::shared_ptr<WavPackBlockSums> fedBlockSums_; // WavPack: its blocks' checksums of the samples sent
    StoredCheck stored_ = StoredCheck::None; // the output's check reads the encoder's checksum
    std::string startError_; // see StartError
    const std::atomic<bool>* cancelFlag_ = nullptr;
    bool clearsCancel_ = true;
    bool defers_ = false;
    DeferredEnd deferred_;
};

// The most frames `frames` may come to where they are not counted exactly:
// a resampler's rounding and delay, or a seek that a container's index lets
// land early (by 1 % of the stream); at `rate` frames a second.
int64_t FramesWithSlack(double frames, int rate);

// A message and, when there is one, its reason on the next line.
std::string WithReason(const std::string& message, const std::string& reason);

} // namespace kelvora
