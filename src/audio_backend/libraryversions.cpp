#include "audio_backend/libraryversions.h"

#include "audio_backend/ondemandlibraries.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}
#include <libopenmpt/libopenmpt.h>
#include <soxr.h>
#include <taglib/taglib.h>

namespace kelvora {

namespace {
std::string VersionText(unsigned version) {
    return std::to_string(AV_VERSION_MAJOR(version)) + "." + std::to_string(AV_VERSION_MINOR(version)) + "." +
           std::to_string(AV_VERSION_MICRO(version));
}

std::string FFmpegVersion() {
    return std::string(av_version_info()) + " (libavformat " + VersionText(avformat_version()) + ", libavcodec " +
           VersionText(avcodec_version()) + ", libavutil " + VersionText(avutil_version()) + ")";
}

std::string SoxrVersion() {
    std::string text = soxr_version(); // "libsoxr-0.1.3"
    const std::string prefix = "libsoxr-";
    if (text.compare(0, prefix.size(), prefix) == 0)
        text.erase(0, prefix.size());
    return text;
}

std::string OpenmptVersion() {
    const char* text = openmpt_get_string("library_version");
    std::string version = text ? text : "";
    openmpt_free_string(text);
    return version;
}

std::string SdlVersion() {
    std::string why;
    const SdlLibrary* sdl = Sdl(&why);
    if (!sdl) return "(" + why + ")";
    SDL_version v;
    sdl->SDL_GetVersion(&v);
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

std::string FluidSynthVersion() {
    std::string why;
    const FluidLibrary* fluid = Fluid(&why);
    return fluid ? fluid->fluid_version_str() : "(" + why + ")";
}
} // namespace

std::vector<LinkedLibrary> LinkedLibraryVersions() {
    return {
        {"FFmpeg", FFmpegVersion()},
        {"libsoxr", SoxrVersion()},
        {"TagLib", std::to_string(TAGLIB_MAJOR_VERSION) + "." + std::to_string(TAGLIB_MINOR_VERSION) + "." +
                       std::to_string(TAGLIB_PATCH_VERSION)},
        {"FluidSynth", FluidSynthVersion()},
        {"libopenmpt", OpenmptVersion()},
        {"SDL", SdlVersion()},
    };
}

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
