#include "audio_backend/libraryversions.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/version.h>
}

using namespace kelvora;

TEST(LibraryVersions, TheLibrariesInUseMatchTheBuild) {
    const auto check = CheckLibraryVersions();
    EXPECT_TRUE(check.ok) << check.message;
    EXPECT_EQ(check.message, "");
}

TEST(LibraryVersions, AMajorVersionMismatchNamesTheLibraryAndBothVersions) {
    const LibraryVersion libraries[] = {
        {"libavformat", AV_VERSION_INT(59, 27, 100), AV_VERSION_INT(59, 40, 0)}, // minor differs: fine
        {"libavcodec", AV_VERSION_INT(59, 37, 100), AV_VERSION_INT(60, 3, 100)},
    };
    const auto check = CompareLibraryVersions(libraries, 2);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.message,
              "The FFmpeg library libavcodec in use has version 60.3.100, but Kelvora was built against version 59.37.100.");
    EXPECT_TRUE(CompareLibraryVersions(libraries, 1).ok);
}
