#pragma once
// The FFmpeg libraries found at run time must have the major versions
// Kelvora was compiled against: a different major version has a different
// binary interface, and decoding through it would crash or return garbage.
#include <string>
#include <vector>

namespace kelvora {

struct LibraryVersionCheck {
    bool ok = false;
    std::string message; // empty when ok; names the library and both versions otherwise
};

// Versions as FFmpeg packs them (AV_VERSION_INT).
struct LibraryVersion {
    const char* name;
    unsigned built;  // the headers' version
    unsigned loaded; // the run-time library's version
};

[[nodiscard]] LibraryVersionCheck CheckLibraryVersions();
// The comparison itself, for any list of libraries.
[[nodiscard]] LibraryVersionCheck CompareLibraryVersions(const LibraryVersion* libraries, int count);

// The version of each audio library Kelvora is running on, for the About box:
// FFmpeg, libsoxr, TagLib, FluidSynth, libopenmpt and SDL, in that order.
// Each is the run-time library's own report, except TagLib's, which has no
// run-time query before 2.0 and gives the version of its headers.
struct LinkedLibrary {
    std::string name;
    std::string version;
};
[[nodiscard]] std::vector<LinkedLibrary> LinkedLibraryVersions();

} // namespace kelvora
