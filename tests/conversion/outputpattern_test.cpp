#include "conversion/outputpattern.h"

#include "conversion/conversionstate.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace kelvora;

namespace {

PatternFields Full() {
    PatternFields f;
    f.Artist = "Ana Ruiz";
    f.AlbumArtist = "Various";
    f.Album = "Night Songs";
    f.Title = "Slow Light";
    f.Year = "1999";
    f.Genre = "Jazz";
    f.Composer = "J. Doe";
    f.Track = 7;
    f.TrackTotal = 12;
    f.Disc = 2;
    f.DiscTotal = 3;
    f.FileName = "07 slow light";
    f.Ext = "flac";
    f.Folder = "cd2";
    return f;
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

} // namespace

TEST(OutputPattern, FieldsGroupsAndHostileValues) {
    const std::string cjk = "\xE5\xA4\x9C\xE3\x81\xAE\xE6\xAD\x8C"; // 夜の歌, 9 bytes
    struct Case {
        const char* what;
        std::string pattern;
        void (*change)(PatternFields&);
        std::string expected;
        size_t reserve = 0;
    } cases[] = {
        {"every field", "%artist%|%albumartist%|%album%|%title%|%track%|%totaltracks%|%disc%|%totaldiscs%|%year%|"
                        "%genre%|%composer%|%filename%|%ext%|%folder%",
         nullptr, "Ana Ruiz_Various_Night Songs_Slow Light_07_12_02_3_1999_Jazz_J. Doe_07 slow light_flac_cd2"},
        {"folders", "%albumartist%/%album%/[%disc%-]%track% %title%", nullptr, "Various/Night Songs/02-07 Slow Light"},
        {"album artist falls back to artist", "%albumartist%", [](PatternFields& f) { f.AlbumArtist.clear(); },
         "Ana Ruiz"},
        {"empty field in a group drops the group", "[%disc%-]%track%", [](PatternFields& f) { f.Disc = 0; }, "07"},
        {"empty field outside a group is empty text", "%disc%-%track%", [](PatternFields& f) { f.Disc = 0; }, "-07"},
        {"a group without fields stays", "[(live)] %title%", nullptr, "(live) Slow Light"},
        {"nested groups", "%album%[ (%year%[, %genre%])]", [](PatternFields& f) { f.Genre.clear(); },
         "Night Songs (1999)"},
        {"an empty folder is left out", "%genre%/%title%", [](PatternFields& f) { f.Genre.clear(); }, "Slow Light"},
        {"climbing is text", "%artist%/%title%", [](PatternFields& f) { f.Artist = "../../x"; f.Title = ".."; },
         "___.._x"},
        {"a slash in a tag is no folder", "%artist%/%title%", [](PatternFields& f) { f.Artist = "AC/DC"; },
         "AC_DC/Slow Light"},
        {"refused characters", "%title%", [](PatternFields& f) { f.Title = "a:b\\c*d?e\"f<g>h|i\tj"; },
         "a_b_c_d_e_f_g_h_i_j"},
        {"leading dots and end spaces", "%album%/%title%", [](PatternFields& f) { f.Album = " .hidden. "; },
         "_hidden/Slow Light"},
        {"CJK", "%artist%/%title%", [](PatternFields& f) { f.Artist = "\xE5\xA4\x9C"; }, "\xE5\xA4\x9C/Slow Light"},
        {"an unknown field is text", "%mood% %title%", nullptr, "%mood% Slow Light"},
        {"every field empty", "%artist%/%title%", [](PatternFields& f) { f = PatternFields{}; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatternFields fields = Full();
        if (c.change) c.change(fields);
        EXPECT_EQ(ExpandOutputPattern(c.pattern, fields, c.reserve), c.expected);
    }

    // 300 characters of CJK: a folder is cut to a file name's 255 bytes, the
    // name to what leaves room for the extension, both between characters.
    PatternFields longer = Full();
    longer.Album = Repeat(cjk, 100);
    longer.Title = Repeat(cjk, 100);
    const std::string named = ExpandOutputPattern("%album%/%title%", longer, 10);
    const auto slash = named.find('/');
    ASSERT_NE(slash, std::string::npos);
    EXPECT_EQ(named.substr(0, slash), longer.Album.substr(0, 255)); // 85 characters of 3 bytes
    EXPECT_EQ(named.substr(slash + 1), longer.Title.substr(0, 243)); // 245 allowed: 81 characters
    longer.Title = std::string(300, 'x');
    EXPECT_EQ(ExpandOutputPattern("%title%", longer, 5), std::string(250, 'x'));
}

TEST(OutputPattern, ErrorsNameWhatIsWrong) {
    EXPECT_EQ(OutputPatternError("%artist%/[%disc%-]%track% %title%"), "");
    EXPECT_EQ(OutputPatternError("%artst%"), "The pattern has no field %artst%.");
    EXPECT_EQ(OutputPatternError("[%disc%-%track%"), "The pattern has a \"[\" without its \"]\".");
    EXPECT_EQ(OutputPatternError("%disc%]"), "The pattern has a \"]\" without its \"[\".");
    EXPECT_EQ(OutputPatternError("%title"), "The pattern has a \"%\" without its closing \"%\".");
    EXPECT_EQ(OutputPatternError(" / "), "The pattern is empty.");
}

// Pattern names go through the output naming: inside the output folder
// (and a mirrored folder), numbered on a clash with an earlier output or an
// existing file, never onto the source.
TEST(OutputPattern, NamesAreNumberedLikeOtherNames) {
    testsupport::TempDir dir;
    Settings s = DefaultSettings((dir.path() / "out/").string());
    s.namecom = 3;
    s.enamepattern = "%artist%/%title%";
    s.ckeepfolders = true;
    s.existingcom = 0;
    s.coverwrite = false;
    TAudioItem entry;
    entry.EntryKind = EntryWholeFile;
    entry.FileName = (dir.path() / "lib/Rock/a.flac").string();
    entry.BaseFolder = (dir.path() / "lib").string();
    const auto tags = [](PatternFields& f) {
        f.Artist = "Band";
        f.Title = "Song.Live";
    };
    const EntryOutputName named = EntryOutput(entry, "a.flac", s, tags);
    EXPECT_EQ(named.Place.Subfolder, "Rock/Band");
    EXPECT_EQ(named.NameBase, "Song.Live");
    std::set<std::string> outputs;
    const auto taken = [&](const std::string& path) { return outputs.count(path) > 0; };
    const std::string folder = (dir.path() / "out/Rock/Band/").string();
    const auto first = OutputPathFor(named.NameBase, TargetFlac, s, 0, entry.FileName, taken, named.Place);
    ASSERT_TRUE(first.ok()) << first.error;
    EXPECT_EQ(first.path, folder + "Song.Live.flac") << "the dot in the title is no extension";
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    outputs.insert(first.path);
    EXPECT_EQ(OutputPathFor(named.NameBase, TargetFlac, s, 1, entry.FileName, taken, named.Place).path,
              folder + "Song.Live_1.flac");
    testsupport::WriteFile(folder + "Song.Live_1.flac", "x");
    outputs.clear();
    outputs.insert(first.path);
    EXPECT_EQ(OutputPathFor(named.NameBase, TargetFlac, s, 1, entry.FileName, taken, named.Place).path,
              folder + "Song.Live_2.flac");
    // A loose file stays in the output folder itself, its pattern folders aside.
    entry.BaseFolder.clear();
    EXPECT_EQ(EntryOutput(entry, "a.flac", s, tags).Place.Subfolder, "Band");
    s.ckeepfolders = false;
    entry.BaseFolder = (dir.path() / "lib").string();
    EXPECT_EQ(EntryOutput(entry, "a.flac", s, tags).Place.Subfolder, "Band");
    s.ckeepfolders = true;
    s.namecom = 0;
    EXPECT_EQ(EntryOutput(entry, "a.flac", s, tags).Place.Subfolder, "Rock");
    EXPECT_EQ(EntryOutput(entry, "a.flac", s, tags).NameBase, entry.FileName);
}
