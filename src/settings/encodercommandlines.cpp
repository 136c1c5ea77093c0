#include "settings/encodercommandlines.h"

#include "settings/settingslists.h"

#include <algorithm>
#include <array>
#include <string>

namespace kelvora {

namespace {

template <typename Table>
bool Has(const Table& table, int index) {
    return index >= 0 && size_t(index) < table.size();
}

template <typename Container>
void Add(std::vector<std::string>& args, std::initializer_list<Container> pieces) {
    for (const auto& piece : pieces) args.emplace_back(piece);
}

} // namespace

CommandLine Mp3CommandLine(const Settings& s, const std::filesystem::path& output) {
    static const std::array<std::vector<std::string>, 6> presets{{{"medium"},
                                                                  {"standard"},
                                                                  {"fast", "standard"},
                                                                  {"extreme"},
                                                                  {"fast", "extreme"},
                                                                  {"insane"}}};
    static const std::array<const char*, 5> modes{nullptr, "s", "j", "f", "m"};
    CommandLine line{"lame", {}};
    auto& a = line.args;
    auto rate = [&](int index) -> const int* {
        return Has(s.mp3bitrateitems, index) ? &s.mp3bitrateitems[index] : nullptr;
    };
    if (s.cmp3preset && Has(presets, s.mp3presetcom)) {
        a.push_back("--preset");
        a.insert(a.end(), presets[s.mp3presetcom].begin(), presets[s.mp3presetcom].end());
    }
    if (s.cmp3cbr && rate(s.mp3cbrbitratecom)) Add<std::string>(a, {"-b", std::to_string(*rate(s.mp3cbrbitratecom))});
    if (s.cmp3vbr && rate(s.mp3minbitratecom)) Add<std::string>(a, {"-b", std::to_string(*rate(s.mp3minbitratecom))});
    if (Has(modes, s.mp3channelcom) && modes[s.mp3channelcom]) Add<std::string>(a, {"-m", modes[s.mp3channelcom]});
    if (s.cmp3crc) a.push_back("-p");
    // lame marks copyright with -c and a copy (not original) with -o.
    if (s.cmp3copy) a.push_back("-c");
    if (s.cmp3non) a.push_back("-o");
    if (s.cmp3vbr) {
        if (s.cmp3abr)
            Add<std::string>(a, {"--abr", std::to_string(s.emp3abr)});
        else if (Has(items::mp3quality, s.mp3qualitycom))
            Add<std::string>(a, {"-V", std::to_string(s.mp3qualitycom)});
        if (rate(s.mp3maxbitratecom)) Add<std::string>(a, {"-B", std::to_string(*rate(s.mp3maxbitratecom))});
    }
    Add<std::string>(a, {"-", output.string()});
    return line;
}

CommandLine OggCommandLine(const Settings& s, const std::filesystem::path& output) {
    CommandLine line{"oggenc", {}};
    auto& a = line.args;
    if (s.coggquality) {
        // oggenc refuses qualities below -1 (libvorbis has no lower mode).
        Add<std::string>(a, {"-q", FormatFraction(std::max(s.baroggquality, -100), 100)});
    }
    if (s.coggaverage) {
        if (Has(OggBitrateTable, s.oggnorbitratecom))
            Add<std::string>(a, {"-b", std::to_string(OggBitrateTable[s.oggnorbitratecom])});
        // Index 0 of the minimum and maximum lists is "Don't Care".
        if (s.oggminbitratecom > 0 && Has(OggBitrateTable, s.oggminbitratecom - 1))
            Add<std::string>(a, {"-m", std::to_string(OggBitrateTable[s.oggminbitratecom - 1])});
        if (s.oggmaxbitratecom > 0 && Has(OggBitrateTable, s.oggmaxbitratecom - 1))
            Add<std::string>(a, {"-M", std::to_string(OggBitrateTable[s.oggmaxbitratecom - 1])});
    }
    Add<std::string>(a, {"-", "-o", output.string()});
    return line;
}

CommandLine ApeCommandLine(const Settings& s, const std::filesystem::path& output) {
    CommandLine line{"mac", {"-", output.string()}};
    if (Has(items::apelevel, s.apelevelcom)) line.args.push_back("-c" + std::to_string((s.apelevelcom + 1) * 1000));
    return line;
}

CommandLine FlacCommandLine(const Settings& s, const std::filesystem::path& output) {
    CommandLine line{"flac", {"-f"}};
    if (Has(items::flaclevel, s.flaclevelcom))
        line.args.push_back("--compression-level-" + std::to_string(s.flaclevelcom));
    Add<std::string>(line.args, {"-o", output.string(), "-"});
    return line;
}

CommandLine WavpackCommandLine(const Settings& s, const std::filesystem::path& output) {
    CommandLine line{"wavpack", {}};
    auto& a = line.args;
    // wavpack 5 knows -j1 (mid/side) and -j0 (left/right).
    // "Same as source" keeps the default joint stereo (wavpack ignores it for mono).
    if (s.wpchannelcom == 1 || s.wpchannelcom == 3) a.push_back("-j1");
    if (s.wpchannelcom == 2) a.push_back("-j0");
    if (s.wpqualitycom == 1) a.push_back("-f");
    if (s.wpqualitycom == 2) a.push_back("-h");
    if (s.cwpcompress && s.cwpbs) {
        // Below 2.0 bits per sample wavpack refuses the hybrid mode.
        a.push_back("-b" + FormatFraction(std::max(s.barwpbs, 20), 10));
    }
    if (s.cwpcompress && s.cwpks) a.push_back("-b" + std::to_string(s.barwpks));
    // -y: an existing output file is replaced (the overwrite rule has been
    // applied by then) instead of wavpack asking on standard input, which
    // carries the audio.
    Add<std::string>(a, {"-y", "-i", "-", "-o", output.string()});
    return line;
}

CommandLine MpcCommandLine(const Settings& s, const std::filesystem::path& output) {
    static const std::array<const char*, 7> presets{"--telephone", "--thumb",  "--radio",    "--standard",
                                                    "--xtreme",    "--insane", "--braindead"};
    static const std::array<int, 9> modes{0, 1, 2, 3, 10, -1, 12, 13, 15}; // -1: the encoder's default
    CommandLine line{"mpcenc", {"--silent", "--overwrite"}};
    auto& a = line.args;
    if (s.cmpcpreset && Has(presets, s.mpcpresetcom)) a.push_back(presets[s.mpcpresetcom]);
    if (s.cmpccustomset) Add<std::string>(a, {"--quality", FormatFraction(s.barmpcquality, 100)});
    if (Has(modes, s.mpccmodecom) && modes[s.mpccmodecom] >= 0)
        Add<std::string>(a, {"--ms", std::to_string(modes[s.mpccmodecom])});
    Add<std::string>(a, {"-", output.string()});
    return line;
}

CommandLine AacCommandLine(const Settings& s, const std::filesystem::path& output) {
    CommandLine line{"faac", {}};
    auto& a = line.args;
    // The MPEG version is signalled in ADTS headers only; MP4 files carry none.
    if (s.AacRawStream() && (s.aacmpegcom == 1 || s.aacmpegcom == 2))
        Add<std::string>(a, {"--mpeg-vers", std::to_string(2 * s.aacmpegcom)});
    if (s.caacvbr) Add<std::string>(a, {"-q", std::to_string(s.baraacquality)});
    if (s.caacabr) Add<std::string>(a, {"-b", std::to_string(s.baraacabr)});
    if (s.caacbandwith) Add<std::string>(a, {"-c", std::to_string(s.baraacbandwith)});
    Add<std::string>(a, {"-o", output.string(), "-"});
    return line;
}

} // namespace kelvora
