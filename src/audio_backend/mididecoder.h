#pragma once
// MIDI files rendered offline by FluidSynth: a synthesizer and a sequencer
// player driven by the sample count (no audio driver, no timer thread).
#include "audio_backend/decoder.h"
#include "audio_backend/soundfonts.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kelvora {

// A sound font file that loaded once when its handle was made. Streams hold
// it shared, so freeing the handle never pulls a font from under a stream
// that is rendering with it.
struct SoundFontFile {
    std::filesystem::path path;
    FontHandle handle = 0;
};
using SoundFontList = std::vector<std::shared_ptr<const SoundFontFile>>;

// The fonts new MIDI streams start with (defined with the font handles).
SoundFontList DefaultMidiFonts();

class MidiDecoder : public Decoder {
public:
    static constexpr int DefaultRate = 44100;

    // Null when the file is not a Standard MIDI File (or an RMI wrapping one)
    // that the player can sequence, or the rate is outside 8000..96000 Hz.
    // rate 0 means DefaultRate.
    static std::unique_ptr<MidiDecoder> Open(const std::filesystem::path& path, int rate,
                                             SoundFontList fonts);
    ~MidiDecoder() override;

    int SampleRate() const override { return rate_; }
    int Channels() const override { return 2; }
    int OriginalBits() const override { return 0; }
    int64_t LengthFrames() const override { return lengthFrames_; }
    int64_t Read(float* out, int64_t frames) override;
    bool Seek(int64_t frame) override;

    // Replaces the fonts; a stream that is rendering hears them from the
    // next block on. The first font has priority over the later ones.
    void SetFonts(SoundFontList fonts);
    SoundFontList Fonts() const;

    // The length of a Standard MIDI File in seconds from its tick counts and
    // tempo map; negative when the bytes are not a well-formed file (or use
    // SMPTE time, which the player cannot sequence). Exposed for tests.
    static double SmfSeconds(const std::string& smf);

private:
    struct Engine;

    MidiDecoder(std::string smf, int rate, int64_t lengthFrames, SoundFontList fonts);
    bool Restart();                     // a fresh engine at frame 0
    bool Render(float* out, int64_t frames); // out null: render and drop

    std::string smf_;
    int rate_;
    int64_t lengthFrames_;
    int64_t position_ = 0;
    SoundFontList fonts_;
    std::unique_ptr<Engine> engine_; // created on the first render
    mutable std::mutex lock_;        // font changes come from another thread
};

} // namespace kelvora
