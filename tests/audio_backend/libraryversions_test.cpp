#include "audio_backend/libraryversions.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cctype>

extern "C" {
#include <libavcodec/version.h>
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

// The versions reported are those of the libraries installed, which on a
// Debian system are the version numbers pkg-config gives for their
// development files.
TEST(LibraryVersions, LinkedVersionsAreTheInstalledLibraries) {
    const auto libraries = LinkedLibraryVersions();
    ASSERT_EQ(libraries.size(), 6u);
    const char* names[] = {"FFmpeg", "libsoxr", "TagLib", "FluidSynth", "libopenmpt", "SDL"};
    const char* packages[] = {nullptr, "soxr", "taglib", "fluidsynth", "libopenmpt", "sdl2"};
    for (size_t i = 0; i < libraries.size(); ++i) {
        EXPECT_EQ(libraries[i].name, names[i]);
        ASSERT_FALSE(libraries[i].version.empty()) << names[i];
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(libraries[i].version[0]))) << libraries[i].version;
        if (!packages[i])
            continue;
        auto r = testsupport::Run({"pkg-config", "--modversion", packages[i]});
        ASSERT_EQ(r.exitCode, 0) << packages[i];
        // Build tags after the number differ between the two reports.
        const auto number = [](const std::string& v) { return v.substr(0, v.find_first_not_of("0123456789.")); };
        // pkg-config may leave out a trailing ".0" (TagLib "1.13" for 1.13.0).
        const std::string ours = number(libraries[i].version), theirs = number(r.out);
        EXPECT_TRUE(ours == theirs || ours == theirs + ".0") << names[i] << ": " << ours << " vs " << theirs;
    }
    EXPECT_NE(libraries[0].version.find("libavcodec " + std::to_string(LIBAVCODEC_VERSION_MAJOR) + "."),
              std::string::npos)
        << libraries[0].version;
}
