#include "audio_backend/mididecoder.h"

#include "audio_backend/openers.h"

#include "audio_backend/ondemandlibraries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kelvora {

namespace {

// MIDI files are small; anything larger is not one and is not read whole.
constexpr std::uintmax_t MaxMidiFileBytes = 64u << 20;
constexpr int64_t RenderChunkFrames = 4096;
// Lengths beyond this come from absurd header values; frame counts stay far
// from overflowing.
constexpr double MaxSeconds = 1e9;

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// An RMI file is a RIFF "RMID" form whose "data" chunk holds the SMF.
std::string UnwrapRmi(const std::string& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "RMID", 4) != 0)
        return bytes;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint64_t len = Le32(b + pos + 4);
        if (pos + 8 + len > bytes.size())
            break;
        if (std::memcmp(bytes.data() + pos, "data", 4) == 0)
            return bytes.substr(pos + 8, size_t(len));
        pos += 8 + size_t(len) + (len & 1);
    }
    return {};
}

// Walks the events of one MTrk body, reporting its tempo changes and the
// tick of its end. False when an event runs past the chunk.
class TrackWalker {
public:
    TrackWalker(const uint8_t* data, size_t size) : p_(data), n_(size) {}

    bool Walk(std::vector<std::pair<uint64_t, uint32_t>>& tempos, uint64_t& endTick) {
        uint64_t tick = 0;
        uint8_t running = 0;
        while (i_ < n_) {
            uint32_t delta = 0;
            uint8_t status = 0;
            if (!Vlq(delta) || !Byte(status))
                return false;
            tick += delta;
            bool haveFirstData = false;
            if (status < 0x80) {
                if (running == 0)
                    return false;
                haveFirstData = true;
                status = running;
            }
            if (status == 0xFF) {
                uint8_t type = 0;
                uint32_t len = 0;
                if (!Byte(type) || !Vlq(len) || len > n_ - i_)
                    return false;
                if (type == 0x51 && len == 3)
                    tempos.emplace_back(tick, uint32_t(p_[i_]) << 16 | uint32_t(p_[i_ + 1]) << 8 | p_[i_ + 2]);
                i_ += len;
                if (type == 0x2F)
                    break;
            } else if (status == 0xF0 || status == 0xF7) {
                uint32_t len = 0;
                if (!Vlq(len) || len > n_ - i_)
                    return false;
                i_ += len;
                running = 0;
            } else if (status >= 0xF0) {
                const size_t len = status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
                if (len > n_ - i_)
                    return false;
                i_ += len;
            } else {
                running = status;
                const uint8_t kind = status & 0xF0;
                size_t len = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
                if (haveFirstData)
                    --len;
                if (len > n_ - i_)
                    return false;
                i_ += len;
            }
        }
        endTick = tick;
        return true;
    }

private:
    bool Byte(uint8_t& b) {
        if (i_ >= n_)
            return false;
        b = p_[i_++];
        return true;
    }
    bool Vlq(uint32_t& v) {
        v = 0;
        for (int k = 0; k < 4; ++k) {
            uint8_t b = 0;
            if (!Byte(b))
                return false;
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }

    const uint8_t* p_;
    size_t n_;
    size_t i_ = 0;
};

struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { Fluid()->delete_fluid_settings(s); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { Fluid()->delete_fluid_synth(s); }
};
struct PlayerDeleter {
    void operator()(fluid_player_t* p) const {
        Fluid()->fluid_player_stop(p);
        Fluid()->delete_fluid_player(p);
    }
};

} // namespace

// Members are declared in the order they must be built; they are torn down
// in reverse (player, synth, settings).
struct MidiDecoder::Engine {
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
    std::unique_ptr<fluid_player_t, PlayerDeleter> player;
    std::vector<int> fontIds;

    // Fluid puts each loaded font on top of the stack, so the list is loaded
    // back to front to give the first font priority. A font that no longer
    // loads is left out.
    void LoadFonts(const SoundFontList& fonts) {
        std::vector<int> ids;
        for (auto it = fonts.rbegin(); it != fonts.rend(); ++it) {
            const int id = Fluid()->fluid_synth_sfload(synth.get(), (*it)->path.c_str(), 1);
            if (id != FLUID_FAILED)
                ids.push_back(id);
        }
        for (const int old : fontIds)
            Fluid()->fluid_synth_sfunload(synth.get(), old, 1);
        fontIds = std::move(ids);
    }
};

double MidiDecoder::SmfSeconds(const std::string& smf) {
    const auto* b = reinterpret_cast<const uint8_t*>(smf.data());
    if (smf.size() < 14 || smf.compare(0, 4, "MThd") != 0)
        return -1;
    const uint64_t headerLen = Be32(b + 4);
    if (headerLen < 6 || 8 + headerLen > smf.size())
        return -1;
    const unsigned format = unsigned(b[8]) << 8 | b[9];
    const unsigned trackCount = unsigned(b[10]) << 8 | b[11];
    const unsigned division = unsigned(b[12]) << 8 | b[13];
    if (format > 2 || trackCount == 0 || division == 0 || (division & 0x8000))
        return -1;

    std::vector<std::pair<uint64_t, uint32_t>> tempos;
    uint64_t endTick = 0;
    unsigned found = 0;
    size_t pos = size_t(8 + headerLen);
    while (found < trackCount) {
        if (pos + 8 > smf.size())
            return -1;
        const uint64_t len = Be32(b + pos + 4);
        if (pos + 8 + len > smf.size())
            return -1;
        if (smf.compare(pos, 4, "MTrk") == 0) {
            uint64_t trackEnd = 0;
            if (!TrackWalker(b + pos + 8, size_t(len)).Walk(tempos, trackEnd))
                return -1;
            endTick = std::max(endTick, trackEnd);
            ++found;
        }
        pos += 8 + size_t(len);
    }

    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const auto& a, const auto& c) { return a.first < c.first; });
    double seconds = 0;
    uint64_t tick = 0;
    double tempo = 500000; // microseconds per quarter note until the first change
    for (const auto& [at, value] : tempos) {
        if (at >= endTick)
            break;
        seconds += double(at - tick) * tempo / (1e6 * division);
        tick = at;
        tempo = value;
    }
    seconds += double(endTick - tick) * tempo / (1e6 * division);
    return seconds;
}

MidiDecoder::MidiDecoder(std::string smf, int rate, int64_t lengthFrames, SoundFontList fonts)
    : smf_(std::move(smf)), rate_(rate), lengthFrames_(lengthFrames), fonts_(std::move(fonts)) {}

MidiDecoder::~MidiDecoder() = default;

std::unique_ptr<MidiDecoder> MidiDecoder::Open(const std::filesystem::path& path, int rate,
                                               SoundFontList fonts) {
    // FluidSynth clamps its rate to 8000..96000 Hz; a stream outside that
    // would claim a rate it does not render at.
    if (rate != 0 && (rate < 8000 || rate > 96000))
        return nullptr;
    if (rate == 0)
        rate = DefaultRate;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > MaxMidiFileBytes)
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string smf = UnwrapRmi(bytes);
    const double seconds = SmfSeconds(smf);
    if (!(seconds >= 0) || seconds > MaxSeconds)
        return nullptr;
    const auto frames = int64_t(std::llround(seconds * rate));
    return std::unique_ptr<MidiDecoder>(new MidiDecoder(std::move(smf), rate, frames, std::move(fonts)));
}

bool MidiDecoder::Restart() {
    engine_.reset();
    // The library opens here; the engine's parts come only from it.
    if (!Fluid())
        return false;
    auto engine = std::make_unique<Engine>();
    engine->settings.reset(Fluid()->new_fluid_settings());
    if (!engine->settings)
        return false;
    fluid_settings_t* s = engine->settings.get();
    Fluid()->fluid_settings_setnum(s, "synth.sample-rate", double(rate_));
    // The player's clock is the synth's sample count, so that the same file
    // renders to the same samples however it is read.
    Fluid()->fluid_settings_setstr(s, "player.timing-source", "sample");
    Fluid()->fluid_settings_setint(s, "synth.lock-memory", 0);
    Fluid()->fluid_settings_setint(s, "synth.cpu-cores", 1);
    engine->synth.reset(Fluid()->new_fluid_synth(s));
    if (!engine->synth)
        return false;
    engine->LoadFonts(fonts_);
    engine->player.reset(Fluid()->new_fluid_player(engine->synth.get()));
    if (!engine->player)
        return false;
    if (Fluid()->fluid_player_add_mem(engine->player.get(), smf_.data(), smf_.size()) != FLUID_OK ||
        Fluid()->fluid_player_play(engine->player.get()) != FLUID_OK)
        return false;
    engine_ = std::move(engine);
    position_ = 0;
    return true;
}

bool MidiDecoder::Render(float* out, int64_t frames) {
    if (!engine_) {
        // The first render, or one after a failed restart: bring a fresh
        // engine up to where the stream stands.
        const int64_t at = position_;
        if (!Restart() || (at > 0 && !Render(nullptr, at)))
            return false;
    }
    std::vector<float> scratch;
    if (!out)
        scratch.resize(size_t(std::min(frames, RenderChunkFrames)) * 2);
    while (frames > 0) {
        const int64_t n = std::min(frames, RenderChunkFrames);
        float* dst = out ? out : scratch.data();
        if (Fluid()->fluid_synth_write_float(engine_->synth.get(), int(n), dst, 0, 2, dst, 1, 2) != FLUID_OK)
            return false;
        if (out)
            out += n * 2;
        frames -= n;
        position_ += n;
    }
    return true;
}

int64_t MidiDecoder::Read(float* out, int64_t frames) {
    std::lock_guard guard(lock_);
    if (frames <= 0)
        return 0;
    const int64_t n = std::min(frames, lengthFrames_ - position_);
    if (n <= 0)
        return 0;
    return Render(out, n) ? n : -1;
}

bool MidiDecoder::Seek(int64_t frame) {
    std::lock_guard guard(lock_);
    if (frame < 0 || frame > lengthFrames_)
        return false;
    if (frame == position_)
        return true;
    // The synth cannot run backwards and a sequencer jump would drop the
    // notes sounding across the target, so a seek renders from the start
    // (or from here, going forward) and drops the frames before the target.
    if (frame < position_ || !engine_) {
        if (!Restart())
            return false;
    }
    return Render(nullptr, frame - position_);
}

void MidiDecoder::SetFonts(SoundFontList fonts) {
    std::lock_guard guard(lock_);
    fonts_ = std::move(fonts);
    if (engine_)
        engine_->LoadFonts(fonts_);
}

SoundFontList MidiDecoder::Fonts() const {
    std::lock_guard guard(lock_);
    return fonts_;
}

std::unique_ptr<Channel> MidiStreamCreateFile(const std::filesystem::path& path, uint32_t flags, int rate) {
    auto decoder = MidiDecoder::Open(path, rate, DefaultMidiFonts());
    if (!decoder)
        return nullptr;
    return std::make_unique<Channel>(std::move(decoder), flags);
}

} // namespace kelvora
