#include "audio_backend/ondemandlibraries.h"

#include "encoding/uitext.h"

#include <cstdlib>
#include <dlfcn.h>

namespace kelvora {

namespace {

template <typename Library>
struct Loaded {
    Library functions;
    bool ok = false;
    std::string error;
};

// Opens `soname` (the name the build linked against) and fills each of the
// library's function pointers by its name.
template <typename Library, typename Fill>
Loaded<Library> Load(const char* soname, Fill fill) {
    Loaded<Library> loaded;
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        loaded.error = kelvora::Fill(UiText("Engine", "Cannot load %1: %2"), {soname, why ? why : UiText("Engine", "unknown error")});
        return loaded;
    }
    // The library stays loaded for the rest of the run.
    std::string missing;
    fill(loaded.functions, [&](const char* name) {
        void* symbol = ::dlsym(handle, name);
        if (!symbol && missing.empty()) missing = name;
        return symbol;
    });
    if (!missing.empty()) {
        loaded.error = kelvora::Fill(UiText("Engine", "Cannot load %1: it has no %2"), {soname, missing});
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

template <typename Library>
const Library* Result(const Loaded<Library>& loaded, std::string* error) {
    if (loaded.ok) return &loaded.functions;
    if (error) *error = loaded.error;
    return nullptr;
}

#define KELVORA_FILL_FUNCTION(name) f.name = reinterpret_cast<decltype(f.name)>(symbol(#name));

} // namespace

const SdlLibrary* Sdl(std::string* error) {
    static const Loaded<SdlLibrary> loaded = Load<SdlLibrary>(KELVORA_SDL_SONAME, [](SdlLibrary& f, auto symbol) {
        KELVORA_SDL_FUNCTIONS(KELVORA_FILL_FUNCTION)
    });
    return Result(loaded, error);
}

const FluidLibrary* Fluid(std::string* error) {
    // FluidSynth's OpenMP threads would otherwise spin on every core for a
    // while after each piece of work; the runtime reads this once, as it loads.
    static const bool passive = ::setenv("OMP_WAIT_POLICY", "passive", 0) == 0;
    (void)passive;
    static const Loaded<FluidLibrary> loaded =
        Load<FluidLibrary>(KELVORA_FLUIDSYNTH_SONAME, [](FluidLibrary& f, auto symbol) {
            KELVORA_FLUID_FUNCTIONS(KELVORA_FILL_FUNCTION)
            // FluidSynth reports every channel without an instrument and
            // every font oddity on standard error; the program keeps no
            // log, so only errors remain.
            if (f.fluid_set_log_function)
                for (const int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) f.fluid_set_log_function(level, nullptr, nullptr);
        });
    return Result(loaded, error);
}

} // namespace kelvora
