#include "audio_backend/libraryversions.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace kelvora {

namespace {
std::string VersionText(unsigned version) {
    return std::to_string(AV_VERSION_MAJOR(version)) + "." + std::to_string(AV_VERSION_MINOR(version)) + "." +
           std::to_string(AV_VERSION_MICRO(version));
}
} // namespace

LibraryVersionCheck CheckLibraryVersions() {
    const LibraryVersion libraries[] = {
        {"libavformat", LIBAVFORMAT_VERSION_INT, avformat_version()},
        {"libavcodec", LIBAVCODEC_VERSION_INT, avcodec_version()},
        {"libavutil", LIBAVUTIL_VERSION_INT, avutil_version()},
    };
    return CompareLibraryVersions(libraries, 3);
}

LibraryVersionCheck CompareLibraryVersions(const LibraryVersion* libraries, int count) {
    LibraryVersionCheck result;
    result.ok = true;
    for (int i = 0; i < count; ++i) {
        const LibraryVersion& lib = libraries[i];
        if (AV_VERSION_MAJOR(lib.loaded) == AV_VERSION_MAJOR(lib.built))
            continue;
        if (!result.message.empty())
            result.message += "\n";
        result.message += std::string("The FFmpeg library ") + lib.name + " in use has version " +
                          VersionText(lib.loaded) + ", but Kelvora was built against version " +
                          VersionText(lib.built) + ".";
        result.ok = false;
    }
    return result;
}

} // namespace kelvora
