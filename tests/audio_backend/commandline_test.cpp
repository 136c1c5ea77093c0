#include "audio_backend/commandline.h"

#include <gtest/gtest.h>

using kelvora::CommandLine;

TEST(CommandLine, PrintableQuotesOnlyWhatNeedsIt) {
    CommandLine line{"lame", {"--preset", "standard", "-", "/music/it's a \"test\" $HOME;.mp3"}};
    EXPECT_EQ(line.Printable(), "lame --preset standard - \"/music/it's a \\\"test\\\" $HOME;.mp3\"");
}

TEST(CommandLine, FindsProgramsOnPathAndNotMissingOnes) {
    EXPECT_FALSE(kelvora::FindProgram("sh").empty());
    EXPECT_TRUE(kelvora::FindProgram("no-such-program-kelvora").empty());
}
