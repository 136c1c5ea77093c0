#pragma once
// The sound device's library (SDL2) and the MIDI synthesizer (FluidSynth)
// are opened the first time something needs them, not at every start: the
// two and what they pull in are some thirty libraries, which every
// kelvora-cli run (a probe, a tag edit, a batch) would otherwise spend
// several milliseconds loading before it does any work.
#include <SDL2/SDL.h>
#include <fluidsynth.h>

#include <string>

namespace kelvora {

#define KELVORA_SDL_FUNCTIONS(X)                                                                                     \
    X(SDL_AudioStreamAvailable)                                                                                      \
    X(SDL_AudioStreamClear) X(SDL_AudioStreamFlush) X(SDL_AudioStreamGet) X(SDL_AudioStreamPut)                     \
    X(SDL_CloseAudioDevice) X(SDL_FreeAudioStream) X(SDL_GetError) X(SDL_GetVersion) X(SDL_InitSubSystem)           \
    X(SDL_NewAudioStream) X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_QuitSubSystem)

#define KELVORA_FLUID_FUNCTIONS(X)                                                                                   \
    X(delete_fluid_player)                                                                                           \
    X(delete_fluid_settings) X(delete_fluid_synth) X(fluid_player_add_mem) X(fluid_player_play) X(fluid_player_stop) \
    X(fluid_set_log_function) X(fluid_settings_setint) X(fluid_settings_setnum) X(fluid_settings_setstr)             \
    X(fluid_synth_sfload) X(fluid_synth_sfunload) X(fluid_synth_write_float) X(fluid_version_str)                   \
    X(new_fluid_player) X(new_fluid_settings) X(new_fluid_synth)

#define KELVORA_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
struct SdlLibrary {
    KELVORA_SDL_FUNCTIONS(KELVORA_LIBRARY_FUNCTION)
};
struct FluidLibrary {
    KELVORA_FLUID_FUNCTIONS(KELVORA_LIBRARY_FUNCTION)
};
#undef KELVORA_LIBRARY_FUNCTION

// The library's functions, loaded on the first call (from any thread, once);
// null, with the reason in *error, when the library or one of its functions
// cannot be loaded.
const SdlLibrary* Sdl(std::string* error = nullptr);
const FluidLibrary* Fluid(std::string* error = nullptr);

} // namespace kelvora
