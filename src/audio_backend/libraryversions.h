#pragma once
// The FFmpeg libraries found at run time must have the major versions
// Kelvora was compiled against: a different major version has a different
// binary interface, and decoding through it would crash or return garbage.
#include <string>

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

} // namespace kelvora
