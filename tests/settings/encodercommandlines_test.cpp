#include "settings/encodercommandlines.h"

#include "settings/settingslists.h"
#include "support/testsupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace kelvora;

namespace {

using Builder = CommandLine (*)(const Settings&, const std::filesystem::path&);

Settings Defaults() { return DefaultSettings("/music/"); }

} // namespace

TEST(EncoderCommandLines, FollowTheSettings) {
    struct Case {
        const char* name;
        Builder build;
        std::function<void(Settings&)> change;
        const char* expected;
    };
    auto none = [](Settings&) {};
    const Case cases[] = {
        {"MP3 defaults", Mp3CommandLine, none, "lame --preset standard -m f - /out/a.mp3"},
        {"MP3 CBR ignores the VBR settings", Mp3CommandLine,
         [](Settings& s) {
             s.cmp3preset = false;
             s.cmp3cbr = true;
             s.cmp3abr = true;
         },
         "lame -b 128 -m f - /out/a.mp3"},
        {"MP3 VBR with quality", Mp3CommandLine,
         [](Settings& s) {
             s.cmp3preset = false;
             s.cmp3vbr = true;
             s.mp3qualitycom = 2;
         },
         "lame -b 112 -m f -V 2 -B 144 - /out/a.mp3"},
        {"MP3 VBR with ABR in place of the quality", Mp3CommandLine,
         [](Settings& s) {
             s.cmp3preset = false;
             s.cmp3vbr = true;
             s.cmp3abr = true;
             s.emp3abr = 192;
         },
         "lame -b 112 -m f --abr 192 -B 144 - /out/a.mp3"},
        {"MP3 default channel mode, CRC, copyright and copy marks", Mp3CommandLine,
         [](Settings& s) {
             s.mp3presetcom = 2;
             s.mp3channelcom = 0;
             s.cmp3crc = s.cmp3copy = s.cmp3non = true;
         },
         "lame --preset fast standard -p -c -o - /out/a.mp3"},
        {"MP3 rates with no choice are left out", Mp3CommandLine,
         [](Settings& s) {
             s.cmp3preset = false;
             s.cmp3vbr = true;
             s.mp3samplecom = 0;
             FillMp3BitrateLists(s);
             s.mp3minbitratecom = -1;
             s.mp3maxbitratecom = 8;
             s.mp3qualitycom = -1;
             s.mp3channelcom = 4;
         },
         "lame -m m - /out/a.mp3"},
        {"OGG defaults", OggCommandLine, none, "oggenc -q 2.75 - -o /out/a.ogg"},
        {"OGG quality 0", OggCommandLine, [](Settings& s) { s.baroggquality = 0; }, "oggenc -q 0 - -o /out/a.ogg"},
        {"OGG quality -0.01", OggCommandLine, [](Settings& s) { s.baroggquality = -1; },
         "oggenc -q -0.01 - -o /out/a.ogg"},
        {"OGG quality below the encoder's -1", OggCommandLine, [](Settings& s) { s.baroggquality = -150; },
         "oggenc -q -1 - -o /out/a.ogg"},
        {"OGG average rate, no minimum or maximum", OggCommandLine,
         [](Settings& s) {
             s.coggquality = false;
             s.coggaverage = true;
             s.oggnorbitratecom = 10;
         },
         "oggenc -b 192 - -o /out/a.ogg"},
        {"OGG average rate with minimum and maximum", OggCommandLine,
         [](Settings& s) {
             s.coggquality = false;
             s.coggaverage = true;
             s.oggnorbitratecom = 9;
             s.oggminbitratecom = 1;
             s.oggmaxbitratecom = 14;
         },
         "oggenc -b 160 -m 32 -M 320 - -o /out/a.ogg"},
        {"APE default", ApeCommandLine, none, "mac - /out/a.ape -c3000"},
        {"APE insane", ApeCommandLine, [](Settings& s) { s.apelevelcom = 4; }, "mac - /out/a.ape -c5000"},
        {"APE no level", ApeCommandLine, [](Settings& s) { s.apelevelcom = -1; }, "mac - /out/a.ape"},
        {"FLAC default", FlacCommandLine, none, "flac -f --compression-level-2 -o /out/a.flac -"},
        {"FLAC fast", FlacCommandLine, [](Settings& s) { s.flaclevelcom = 0; },
         "flac -f --compression-level-0 -o /out/a.flac -"},
        {"WavPack default", WavpackCommandLine, none, "wavpack -j1 -y -i - -o /out/a.wv"},
        {"WavPack hybrid off ignores its settings", WavpackCommandLine,
         [](Settings& s) {
             s.wpchannelcom = 0;
             s.barwpbs = 100;
             s.cwpks = true;
         },
         "wavpack -y -i - -o /out/a.wv"},
        {"WavPack left/right, high, bits per sample", WavpackCommandLine,
         [](Settings& s) {
             s.wpchannelcom = 2;
             s.wpqualitycom = 2;
             s.cwpcompress = true;
         },
         "wavpack -j0 -h -b23.9 -y -i - -o /out/a.wv"},
        {"WavPack bits per sample below the encoder's 2.0", WavpackCommandLine,
         [](Settings& s) {
             s.cwpcompress = true;
             s.barwpbs = 0;
             s.wpqualitycom = 1;
         },
         "wavpack -j1 -f -b2 -y -i - -o /out/a.wv"},
        {"WavPack kbit/s", WavpackCommandLine,
         [](Settings& s) {
             s.cwpcompress = true;
             s.cwpbs = false;
             s.cwpks = true;
         },
         "wavpack -j1 -b9600 -y -i - -o /out/a.wv"},
        {"MPC default", MpcCommandLine, none, "mpcenc --silent --overwrite --standard - /out/a.mpc"},
        {"MPC custom quality", MpcCommandLine,
         [](Settings& s) {
             s.cmpcpreset = false;
             s.cmpccustomset = true;
             s.barmpcquality = 750;
             s.mpccmodecom = 4;
         },
         "mpcenc --silent --overwrite --quality 7.5 --ms 10 - /out/a.mpc"},
        {"MPC mode off", MpcCommandLine,
         [](Settings& s) {
             s.mpcpresetcom = 6;
             s.mpccmodecom = 0;
         },
         "mpcenc --silent --overwrite --braindead --ms 0 - /out/a.mpc"},
        {"AAC default", AacCommandLine, none, "faac -q 100 -o /out/a.aac -"},
        {"AAC MPEG-2 ADTS with bit rate and bandwidth", AacCommandLine,
         [](Settings& s) {
             s.aacmpegcom = 1;
             s.caacvbr = false;
             s.caacabr = true;
             s.caacbandwith = true;
         },
         "faac --mpeg-vers 2 -b 128 -c 16000 -o /out/a.aac -"},
        {"AAC in M4A carries no MPEG version", AacCommandLine,
         [](Settings& s) {
             s.aacformatcom = 2;
             s.aacmpegcom = 2;
         },
         "faac -q 100 -o /out/a.aac -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s = Defaults();
        c.change(s);
        std::string ext = c.expected;
        ext = ext.substr(ext.find("/out/a.") + 7);
        ext = ext.substr(0, ext.find(' '));
        EXPECT_EQ(c.build(s, "/out/a." + ext).Printable(), c.expected);
    }
}

TEST(EncoderCommandLines, TheOutputPathIsOneArgumentAsGiven) {
    const std::string path = "/out/it's \"$HOME\"; rm -rf x.mp3";
    for (Builder build : {Mp3CommandLine, OggCommandLine, ApeCommandLine, FlacCommandLine, WavpackCommandLine,
                          MpcCommandLine, AacCommandLine}) {
        CommandLine line = build(Defaults(), path);
        EXPECT_EQ(std::count(line.args.begin(), line.args.end(), path), 1) << line.Printable();
    }
}

namespace {

// A WAV stream as a producer that does not know its length writes it: the
// RIFF and data sizes are 0xFFFFFFFF.
std::string StreamingWav(const std::filesystem::path& wav) {
    std::string bytes = testsupport::ReadFile(wav);
    size_t data = bytes.find("data");
    EXPECT_NE(data, std::string::npos);
    bytes.replace(4, 4, "\xFF\xFF\xFF\xFF");
    bytes.replace(data + 4, 4, "\xFF\xFF\xFF\xFF");
    return bytes;
}

} // namespace

// Every line really encodes a WAV stream from standard input into the named file.
TEST(EncoderCommandLines, TheProgramsEncodeFromStandardInput) {
    struct Case {
        const char* name;
        Builder build;
        const char* ext;
        int rate, channels, bits;
        std::function<void(Settings&)> change;
    };
    auto none = [](Settings&) {};
    const Case cases[] = {
        {"lame preset", Mp3CommandLine, "mp3", 44100, 2, 16, none},
        {"lame VBR", Mp3CommandLine, "mp3", 22050, 1, 8,
         [](Settings& s) {
             s.cmp3preset = false;
             s.cmp3vbr = true;
             s.mp3samplecom = 3;
             FillMp3BitrateLists(s);
             s.cmp3crc = s.cmp3copy = s.cmp3non = true;
         }},
        {"oggenc quality", OggCommandLine, "ogg", 44100, 2, 16, [](Settings& s) { s.baroggquality = -200; }},
        {"oggenc managed", OggCommandLine, "ogg", 48000, 2, 16,
         [](Settings& s) {
             s.coggquality = false;
             s.coggaverage = true;
             s.oggminbitratecom = 5;
             s.oggmaxbitratecom = 12;
         }},
        {"mac", ApeCommandLine, "ape", 44100, 2, 16, none},
        {"flac", FlacCommandLine, "flac", 48000, 2, 24, none},
        {"wavpack", WavpackCommandLine, "wv", 44100, 2, 16,
         [](Settings& s) {
             s.wpchannelcom = 2;
             s.cwpcompress = true;
             s.barwpbs = 5;
         }},
        {"mpcenc", MpcCommandLine, "mpc", 44100, 2, 16,
         [](Settings& s) {
             s.cmpcpreset = false;
             s.cmpccustomset = true;
             s.mpccmodecom = 8;
         }},
        {"faac ADTS", AacCommandLine, "aac", 44100, 2, 16, [](Settings& s) { s.aacmpegcom = 1; }},
        {"faac MP4", AacCommandLine, "m4a", 32000, 1, 24,
         [](Settings& s) {
             s.caacvbr = false;
             s.caacabr = true;
             s.caacbandwith = true;
         }},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s = Defaults();
        c.change(s);
        auto wav = dir / (std::string(c.name) + ".wav");
        testsupport::MakeSignal(wav, 0.5, c.rate, c.channels, c.bits, {"-t", "wavpcm"});
        // An existing output is replaced without a question on standard input.
        auto out = dir / (std::string("out $1; '") + c.name + "'." + c.ext);
        testsupport::WriteFile(out, "old");
        CommandLine line = c.build(s, out);
        std::filesystem::path program = FindProgram(line.program);
        if (program.empty()) {
            ADD_FAILURE() << line.program << " not found";
            continue;
        }
        std::vector<std::string> args{program.string()};
        args.insert(args.end(), line.args.begin(), line.args.end());
        testsupport::RunResult r = testsupport::Run(args, StreamingWav(wav));
        EXPECT_EQ(r.exitCode, 0) << line.Printable() << "\n" << r.err;
        testsupport::ProbeFacts facts = testsupport::FfProbe(out);
        EXPECT_EQ(facts.sampleRate, c.rate);
        EXPECT_EQ(facts.channels, c.channels);
        std::vector<int16_t> decoded = testsupport::DecodeS16(out);
        double seconds = double(decoded.size()) / c.channels / c.rate;
        EXPECT_NEAR(seconds, 0.5, 0.06);
    }
}
