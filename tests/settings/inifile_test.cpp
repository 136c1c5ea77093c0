#include "settings/inifile.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using kelvora::IniFile;

TEST(IniFile, LooksUpSectionsAndKeysWithoutCaseAndTakesTheFirst) {
    IniFile ini = IniFile::Parse("; comment=1\r\n[Output]\r\n  OutFolder = /a b/ \r\nkey=first\r\nkey=second\r\n"
                                 "[other]\r\nkey=other\r\n[output]\r\nkey=third\r\n");
    EXPECT_EQ(ini.Get("output", "outfolder"), "/a b/");
    EXPECT_EQ(ini.Get("OUTPUT", "KEY"), "first");
    EXPECT_EQ(ini.Get("other", "key"), "other");
    EXPECT_FALSE(ini.Get("output", "missing"));
    EXPECT_FALSE(ini.Get("missing", "key"));
    EXPECT_FALSE(ini.Get("output", "; comment"));

    IniFile marked = IniFile::Parse("\xEF\xBB\xBF[mp3]\ncbr=1\n");
    EXPECT_EQ(marked.Get("mp3", "cbr"), "1");
    EXPECT_EQ(marked.Render(), "\xEF\xBB\xBF[mp3]\ncbr=1\n");
}

TEST(IniFile, ReadsWholeNumbersStrictly) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42}, {"-7", -7}, {" 12 ", 12}, {"0x1F", 31}, {"+3", 3}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"", 99}, {"abc", 99}, {"12abc", 99}, {"1.5", 99},
        {"2147483648", 99}, {"99999999999999999999", 99}, {"-", 99}, {"0x", 99},
    };
    for (const auto& c : cases) {
        IniFile ini = IniFile::Parse(std::string("[s]\nk=") + c.text + "\n");
        EXPECT_EQ(ini.GetInt("s", "k", 99), c.expected) << '"' << c.text << '"';
    }
    IniFile ini = IniFile::Parse("[s]\nyes=true\nzero=0\nsome=5\n");
    EXPECT_TRUE(ini.GetBool("s", "yes", true));
    EXPECT_FALSE(ini.GetBool("s", "yes", false));
    EXPECT_FALSE(ini.GetBool("s", "zero", true));
    EXPECT_TRUE(ini.GetBool("s", "some", false));
}

TEST(IniFile, WritingKeepsEverythingElseInPlace) {
    IniFile ini = IniFile::Parse("[a]\r\nx=1\r\n; note\r\ny=2\r\n\r\n[b]\r\nz=3\r\n");
    ini.Set("A", "Y", "20");    // replaced where it is
    ini.Set("a", "new", "n");   // added at the end of its section, before the blank line
    ini.Set("c", "w", "4");     // a new section at the end
    EXPECT_EQ(ini.Render(), "[a]\r\nx=1\r\n; note\r\nY=20\r\nnew=n\r\n\r\n[b]\r\nz=3\r\n[c]\r\nw=4\r\n");
}

TEST(IniFile, TextValuesComeBackAsWritten) {
    const std::string values[] = {
        "plain", "", " leading and trailing ", "\"quoted\"", "'single'", "Ã© looks like UTF-8 in 1252",
        "café €", "音楽 Музыка", "a=b;c", "[not a section]",
    };
    IniFile ini;
    for (size_t i = 0; i < std::size(values); ++i) ini.Set("s", "k" + std::to_string(i), values[i]);
    IniFile back = IniFile::Parse(ini.Render());
    for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(back.Get("s", "k" + std::to_string(i)), values[i]);
}

TEST(IniFile, EightBitTextIsWindows1252OnDisk) {
    IniFile ini;
    ini.Set("s", "k", "café €“”");
    EXPECT_EQ(ini.Render(), "[s]\nk=caf\xE9 \x80\x93\x94\n");
    // Written by another program in Windows-1252.
    EXPECT_EQ(IniFile::Parse("[s]\nk=Mus\xEFque \x9C\n").Get("s", "k"), "Musïque œ");
}

TEST(IniFile, ALineBreakInAValueCannotStartANewKey) {
    IniFile ini = IniFile::Parse("[output]\noutfolder=/music/\n");
    ini.Set("cue", "cuename", "x\n[output]\r\noutfolder=/etc/");
    IniFile back = IniFile::Parse(ini.Render());
    EXPECT_EQ(back.Get("output", "outfolder"), "/music/");
    EXPECT_EQ(back.Get("cue", "cuename"), "x[output]outfolder=/etc/");
}

TEST(IniFile, SaveReplacesTheFileWholeOrLeavesItAlone) {
    testsupport::TempDir dir;
    auto file = dir / "kelv.ini";
    testsupport::WriteFile(file, "[keep]\na=1\n");
    chmod(file.c_str(), 0600);
    IniFile ini = IniFile::Load(file);
    ini.Set("new", "b", "2");
    ASSERT_TRUE(ini.Save(file));
    EXPECT_EQ(testsupport::ReadFile(file), "[keep]\na=1\n[new]\nb=2\n");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(ini.Save(dir / "no-such-folder" / "kelv.ini"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left
    EXPECT_TRUE(IniFile::Load(dir / "missing.ini").Render().empty());
}
