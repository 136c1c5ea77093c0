#pragma once
// Helpers shared by every test program: scratch folders, running real tools
// without a shell, and decoding files with FFmpeg as an independent reference.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct RunResult {
    int exitCode = -1;   // -1 when the program could not be started or was killed
    std::string out;     // standard output
    std::string err;     // standard error
};

// Runs a program with arguments (no shell), optionally feeding stdinData.
RunResult Run(const std::vector<std::string>& args, const std::string& stdinData = {});

// Runs and fails the current test (ADD_FAILURE) when the exit code is not 0.
RunResult RunOk(const std::vector<std::string>& args);

// The build folder (where kelvora-cli lives, with bin/ beside it).
std::filesystem::path BuildDir();
// kelvora-cli in the build folder, as a program argument.
std::string CliProgram();
// The lines of a program's output, without their line ends.
std::vector<std::string> OutputLines(const std::string& text);
// UTF-8 text in another encoding, by Python's codec of that name (an
// encoder independent of ours).
std::string EncodedByPython(const std::string& utf8, const std::string& codec);

// Decodes with FFmpeg into interleaved samples.
std::vector<int16_t> DecodeS16(const std::filesystem::path& file, int channels = 0, int rate = 0);
std::vector<int32_t> DecodeS32(const std::filesystem::path& file);
std::vector<float> DecodeF32(const std::filesystem::path& file);

// Stream facts as ffprobe reports them for the first audio stream.
struct ProbeFacts {
    double duration = 0;
    int sampleRate = 0;
    int channels = 0;
    std::string channelLayout; // FFmpeg's name, such as "5.1(side)"
    std::string codec;
    std::string sampleFmt;
    int bitsPerRawSample = 0;
    int64_t durationTs = 0; // in samples when the stream time base is 1/rate
};
ProbeFacts FfProbe(const std::filesystem::path& file);

// A test signal made by sox: a sine sweep mixed with a little noise, so that
// both tonal and broadband content are present. Any sox output format works
// (.wav, .flac, .aiff, ...); extra sox output options may be given.
void MakeSignal(const std::filesystem::path& file, double seconds, int rate, int channels,
                int bits = 16, const std::vector<std::string>& extraOutputOptions = {});

// Integrated loudness (LUFS) and true peak (dBFS) of a file's first audio
// stream, as FFmpeg's ebur128 filter measures them (an independent meter).
struct FfLoudness {
    double integratedLufs = 0;
    double truePeakDb = 0;
};
FfLoudness FfmpegLoudness(const std::filesystem::path& file);

// Writes bytes to a file.
void WriteFile(const std::filesystem::path& file, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& file);

// The value of KEY in a desktop entry's [Desktop Entry] group ("" without it).
std::string DesktopEntryKey(const std::filesystem::path& file, const std::string& key);

// Damages a file as a bad sector or a broken download would: `bytes` bytes
// from the middle on are overwritten with noise (the same noise every run).
void DamageMiddle(const std::filesystem::path& file, size_t bytes);

} // namespace testsupport
