// mac: encodes a WAV stream into a Monkey's Audio (.ape) file.
//   mac INPUT OUTPUT.ape -cLEVEL
// INPUT is a WAV file or "-" for standard input; LEVEL is 1000 (fast), 2000
// (normal), 3000 (high), 4000 (extra high) or 5000 (insane). The input is
// read to its end; on any error nothing is left under the output's name and
// the exit status is 1.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "apefilewriter.h"
#include "frameencoder.h"
#include "wavreader.h"

using namespace kelvora;

namespace {

constexpr const char* kUsage = "usage: mac INPUT OUTPUT.ape -c1000|-c2000|-c3000|-c4000|-c5000 (INPUT - reads standard input)\n";

// The output's temporary name, removed when the process is told to stop.
char g_partialPath[4096];

void RemovePartialAndExit(int signal)
{
    if (g_partialPath[0] != '\0')
        unlink(g_partialPath);
    _exit(128 + signal);
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "mac: %s\n", message.c_str());
    return 1;
}

bool ParseLevel(const std::string& arg, ApeLevel& level)
{
    static const struct {
        const char* text;
        ApeLevel level;
    } kLevels[] = {{"-c1000", ApeLevel::Fast},
                   {"-c2000", ApeLevel::Normal},
                   {"-c3000", ApeLevel::High},
                   {"-c4000", ApeLevel::ExtraHigh},
                   {"-c5000", ApeLevel::Insane}};
    for (const auto& l : kLevels) {
        if (arg == l.text) {
            level = l.level;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> files;
    ApeLevel level = ApeLevel::Normal;
    bool haveLevel = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            if (!ParseLevel(arg, level))
                return Fail("unknown option \"" + arg + "\"\n" + kUsage);
            haveLevel = true;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2 || !haveLevel) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    const std::string& inputName = files[0];
    const std::filesystem::path output = files[1];
    if (output == "-")
        return Fail("the output must be a file");

    // A file size limit or a closed pipe must surface as an error of the call, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    int inputFd = STDIN_FILENO;
    if (inputName != "-") {
        inputFd = open(inputName.c_str(), O_RDONLY | O_CLOEXEC);
        if (inputFd < 0)
            return Fail("Cannot open file \"" + inputName + "\". " + std::strerror(errno));
    }

    WavReader reader(inputFd);
    if (std::string error = reader.ReadHeader(); !error.empty())
        return Fail(error);
    const WavFormat& format = reader.Format();

    FrameEncoder encoder(level, format.channels, format.bits);
    ApeFileWriter writer(output, format, level);
    if (std::string error = writer.Open(); !error.empty())
        return Fail(error);
    if (writer.PartialPath().size() < sizeof g_partialPath) {
        std::memcpy(g_partialPath, writer.PartialPath().c_str(), writer.PartialPath().size() + 1);
        for (int stop : {SIGINT, SIGTERM, SIGHUP})
            std::signal(stop, RemovePartialAndExit);
    }

    const uint32_t frameBlocks = FrameEncoder::BlocksPerFrame(level);
    std::vector<uint8_t> pcm(size_t(frameBlocks) * format.blockAlign);
    std::vector<uint8_t> frame;
    for (;;) {
        std::string error;
        const long blocks = reader.ReadBlocks(pcm.data(), frameBlocks, error);
        if (blocks < 0)
            return Fail(error);
        if (blocks == 0)
            break;
        frame.clear();
        if (!encoder.Encode(pcm.data(), size_t(blocks), frame))
            return Fail("The audio cannot be represented at this compression level; try a lower one.");
        if (error = writer.AddFrame(frame, uint32_t(blocks)); !error.empty())
            return Fail(error);
        if (uint32_t(blocks) < frameBlocks)
            break;
    }
    if (writer.Frames() == 0)
        return Fail("The input holds no audio samples.");
    if (reader.DroppedBytes() > 0)
        std::fprintf(stderr, "mac: warning: %zu bytes at the end of the input make no whole sample frame and were left out\n",
                     reader.DroppedBytes());
    if (std::string error = writer.Finish(); !error.empty())
        return Fail(error);
    return 0;
}
