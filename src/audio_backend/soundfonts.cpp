// Sound font handles and the fonts of MIDI streams.
#include "audio_backend/soundfonts.h"

#include "audio_backend/mididecoder.h"

#include "audio_backend/ondemandlibraries.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace kelvora {

namespace {

const std::filesystem::path SystemFontFolder = "/usr/share/sounds/sf2";

struct FontRegistry {
    std::mutex lock;
    FontHandle next = 1;
    std::map<FontHandle, std::shared_ptr<const SoundFontFile>> fonts;
    bool defaultChosen = false; // the system font is looked for once
    std::filesystem::path preferred; // tried before the system font when that is looked for
    SoundFontList defaults;
};

FontRegistry& Registry() {
    static FontRegistry registry;
    return registry;
}

// A font is accepted only when FluidSynth loads it completely.
bool FontLoads(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    const FluidLibrary* fluid = Fluid();
    if (!fluid)
        return false;
    std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> settings(fluid->new_fluid_settings(),
                                                                           fluid->delete_fluid_settings);
    if (!settings)
        return false;
    fluid->fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
    std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> synth(fluid->new_fluid_synth(settings.get()),
                                                                  fluid->delete_fluid_synth);
    return synth && fluid->fluid_synth_sfload(synth.get(), path.c_str(), 0) != FLUID_FAILED;
}

std::filesystem::path SystemFontPath() {
    std::error_code ec;
    const auto preferred = SystemFontFolder / "default-GM.sf2";
    if (std::filesystem::is_regular_file(preferred, ec))
        return preferred;
    std::vector<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(SystemFontFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".sf2" && it->is_regular_file(ec))
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found.empty() ? std::filesystem::path() : found.front();
}

// Registers a font that has been checked; the caller holds no lock.
FontHandle Register(const std::filesystem::path& path) {
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    const FontHandle handle = r.next++;
    r.fonts.emplace(handle, std::make_shared<const SoundFontFile>(SoundFontFile{path, handle}));
    return handle;
}

void ChooseSystemDefault() {
    // A stream opened on another thread while the font loads waits for it
    // rather than going without.
    static std::mutex choosing;
    std::lock_guard chooser(choosing);
    auto& r = Registry();
    std::filesystem::path preferred;
    {
        std::lock_guard guard(r.lock);
        if (r.defaultChosen)
            return;
        r.defaultChosen = true;
        preferred = r.preferred;
    }
    std::filesystem::path path = preferred;
    if (path.empty() || !FontLoads(path)) path = SystemFontPath();
    if (path.empty() || !FontLoads(path))
        return;
    const FontHandle handle = Register(path);
    std::lock_guard guard(r.lock);
    if (r.defaults.empty() && r.fonts.count(handle))
        r.defaults = {r.fonts.at(handle)};
}

// The fonts named by the records, or nothing when one of them is not a live
// handle. Caller holds the registry lock.
bool Resolve(const MidiFont* fonts, int count, SoundFontList& out) {
    auto& r = Registry();
    out.clear();
    if (count < 0 || (count > 0 && !fonts))
        return false;
    for (int i = 0; i < count; ++i) {
        const auto it = r.fonts.find(fonts[i].font);
        if (it == r.fonts.end())
            return false;
        out.push_back(it->second);
    }
    return true;
}

int WriteRecords(const SoundFontList& list, MidiFont* fonts, int count) {
    if (!fonts)
        return int(list.size());
    const int n = std::min<int>(std::max(count, 0), int(list.size()));
    for (int i = 0; i < n; ++i)
        fonts[i] = MidiFont{list[size_t(i)]->handle, -1, 0};
    return n;
}

MidiDecoder* MidiOf(Channel* channel) {
    return dynamic_cast<MidiDecoder*>(&channel->GetDecoder());
}

} // namespace

SoundFontList DefaultMidiFonts() {
    ChooseSystemDefault();
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    return r.defaults;
}

void MidiDefaultFontLater(const std::filesystem::path& path) {
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    r.preferred = path;
}

FontHandle MidiFontInit(const std::filesystem::path& path, uint32_t) {
    if (path.empty() || !FontLoads(path))
        return 0;
    return Register(path);
}

bool MidiFontFree(FontHandle font) {
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    if (r.fonts.erase(font) == 0)
        return false;
    // New streams no longer get it; streams already rendering with it keep
    // their shared copy until they are given another font or closed.
    std::erase_if(r.defaults, [font](const auto& f) { return f->handle == font; });
    return true;
}

int MidiStreamGetFonts(Channel* channel, MidiFont* fonts, int count) {
    if (!channel)
        return WriteRecords(DefaultMidiFonts(), fonts, count);
    MidiDecoder* midi = MidiOf(channel);
    return midi ? WriteRecords(midi->Fonts(), fonts, count) : 0;
}

bool MidiStreamSetFonts(Channel* channel, const MidiFont* fonts, int count) {
    MidiDecoder* midi = channel ? MidiOf(channel) : nullptr;
    if (channel && !midi)
        return false;
    auto& r = Registry();
    SoundFontList list;
    {
        std::lock_guard guard(r.lock);
        if (!Resolve(fonts, count, list))
            return false;
        if (!channel) {
            r.defaults = list;
            r.defaultChosen = true; // the system font no longer applies
            return true;
        }
    }
    midi->SetFonts(std::move(list));
    return true;
}

} // namespace kelvora
