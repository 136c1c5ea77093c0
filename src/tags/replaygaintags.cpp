#include "tags/replaygaintags.h"

#include "encoding/uitext.h"
#include "tags/saferewrite.h"

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace kelvora {

namespace fs = std::filesystem;

double ReplayGainOf(double integratedLufs) { return kReplayGainReferenceLufs - integratedLufs; }

std::string GainText(double dB) {
    char text[32];
    // No "-0.00 dB".
    if (std::abs(dB) < 0.005) dB = 0;
    std::snprintf(text, sizeof text, "%.2f dB", dB);
    return text;
}

std::string PeakText(double linear) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", linear);
    return text;
}

std::string ReplayGainSummary(const ReplayGainValues& values) {
    auto part = [](const char* what, const std::optional<double>& gain, const std::optional<double>& peak) {
        std::string text;
        if (gain) text = std::string(what) + " gain " + GainText(*gain);
        if (peak) text += (text.empty() ? std::string(what) + " peak " : ", peak ") + PeakText(*peak);
        return text;
    };
    const std::string track = part("Track", values.TrackGain, values.TrackPeak);
    const std::string album = part("Album", values.AlbumGain, values.AlbumPeak);
    return track.empty() ? album : album.empty() ? track : track + "; " + album;
}

void SetTrackValues(ReplayGainValues& values, const LoudnessResult& result) {
    if (!result.valid) return;
    values.TrackGain = ReplayGainOf(result.integratedLufs);
    values.TrackPeak = result.samplePeak;
}

void SetAlbumValues(ReplayGainValues& values, const LoudnessResult& result) {
    if (!result.valid) return;
    values.AlbumGain = ReplayGainOf(result.integratedLufs);
    values.AlbumPeak = result.samplePeak;
}

namespace {

// The four fields as name and text; unset ones are left out.
struct Field {
    const char* upper;
    const char* lower;
    std::optional<double> ReplayGainValues::*value;
    bool gain;
};
constexpr Field kFields[] = {
    {"REPLAYGAIN_TRACK_GAIN", "replaygain_track_gain", &ReplayGainValues::TrackGain, true},
    {"REPLAYGAIN_TRACK_PEAK", "replaygain_track_peak", &ReplayGainValues::TrackPeak, false},
    {"REPLAYGAIN_ALBUM_GAIN", "replaygain_album_gain", &ReplayGainValues::AlbumGain, true},
    {"REPLAYGAIN_ALBUM_PEAK", "replaygain_album_peak", &ReplayGainValues::AlbumPeak, false},
};

std::string TextOf(const Field& field, double value) { return field.gain ? GainText(value) : PeakText(value); }

// "-6.54 dB", "+2.1 dB", "0.98": the number at the start.
std::optional<double> NumberOf(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end == start || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string LowerExtension(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// Reading and writing one kind of tag: get(name) gives the text of a field
// (empty: none), set(name, text) replaces it.
struct TagAccess {
    std::function<std::string(const Field&)> get;
    std::function<void(const Field&, const std::string&)> set;
    std::function<bool()> save;
};

// Opens `file` as the kind its name `named` says and hands its tag to use().
bool WithTag(const fs::path& file, const fs::path& named, bool forWriting, std::string* error,
             const std::function<void(TagAccess&)>& use) {
    const std::string ext = LowerExtension(named);
    const char* name = file.c_str();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    auto xiph = [&](TagLib::File& f, TagLib::Ogg::XiphComment* tag) {
        if (!f.isValid() || !tag) return fail("\"" + named.string() + "\" cannot be read as its kind");
        TagAccess access{
            [tag](const Field& field) {
                const auto& map = tag->fieldListMap();
                const auto it = map.find(field.upper);
                return it == map.end() || it->second.isEmpty() ? std::string() : it->second.front().to8Bit(true);
            },
            [tag](const Field& field, const std::string& text) {
                tag->addField(field.upper, TagLib::String(text, TagLib::String::UTF8), true);
            },
            [&f] { return f.save(); }};
        use(access);
        return true;
    };
    // Opus keeps its gains as R128_TRACK_GAIN and R128_ALBUM_GAIN (RFC
    // 7845): whole numbers of 1/256 dB to -23 LUFS, on top of the header's
    // output gain (which stays 0). It has no peak fields.
    auto r128 = [&](TagLib::File& f, TagLib::Ogg::XiphComment* tag) {
        if (!f.isValid() || !tag) return fail("\"" + named.string() + "\" cannot be read as its kind");
        auto key = [](const Field& field) -> const char* {
            return field.value == &ReplayGainValues::TrackGain   ? "R128_TRACK_GAIN"
                   : field.value == &ReplayGainValues::AlbumGain ? "R128_ALBUM_GAIN"
                                                                 : nullptr;
        };
        constexpr double kShift = kReplayGainReferenceLufs - kR128ReferenceLufs;
        TagAccess access{
            [tag, key](const Field& field) {
                const char* name = key(field);
                const auto& map = tag->fieldListMap();
                const auto it = name ? map.find(name) : map.end();
                if (it == map.end() || it->second.isEmpty()) return std::string();
                const std::string text = it->second.front().to8Bit(true);
                char* end = nullptr;
                const long q78 = std::strtol(text.c_str(), &end, 10);
                if (end == text.c_str() || *end) return std::string();
                return GainText(static_cast<double>(q78) / 256.0 + kShift);
            },
            [tag, key](const Field& field, const std::string& text) {
                const char* name = key(field);
                const std::optional<double> dB = NumberOf(text);
                if (!name || !dB) return;
                const long q78 = std::clamp(std::lround((*dB - kShift) * 256.0), -32768L, 32767L);
                tag->addField(name, TagLib::String(std::to_string(q78), TagLib::String::UTF8), true);
            },
            [&f] { return f.save(); }};
        use(access);
        return true;
    };
    auto ape = [&](TagLib::File& f, TagLib::APE::Tag* tag) {
        if (!f.isValid() || !tag) return fail("\"" + named.string() + "\" cannot be read as its kind");
        TagAccess access{
            [tag](const Field& field) {
                const auto& map = tag->itemListMap();
                const auto it = map.find(field.upper);
                return it == map.end() ? std::string() : it->second.toString().to8Bit(true);
            },
            [tag](const Field& field, const std::string& text) {
                tag->addValue(field.upper, TagLib::String(text, TagLib::String::UTF8), true);
            },
            [&f] { return f.save(); }};
        use(access);
        return true;
    };
    if (ext == ".flac") {
        TagLib::FLAC::File f(name, false);
        return xiph(f, f.isValid() ? f.xiphComment(forWriting) : nullptr);
    }
    if (ext == ".ogg" || ext == ".oga" || ext == ".opus" || ext == ".spx") {
        // An Ogg file holds Vorbis, Opus, Speex or FLAC: each is tried.
        if (ext != ".opus" && ext != ".spx") {
            TagLib::Ogg::Vorbis::File vorbis(name, false);
            if (vorbis.isValid()) return xiph(vorbis, vorbis.tag());
            TagLib::Ogg::FLAC::File flac(name, false);
            if (flac.isValid()) return xiph(flac, flac.tag());
        }
        TagLib::Ogg::Opus::File opus(name, false);
        if (opus.isValid()) return r128(opus, opus.tag());
        TagLib::Ogg::Speex::File speex(name, false);
        return xiph(speex, speex.isValid() ? speex.tag() : nullptr);
    }
    if (ext == ".ape") {
        TagLib::APE::File f(name, false);
        return ape(f, f.isValid() ? f.APETag(forWriting) : nullptr);
    }
    if (ext == ".wv") {
        TagLib::WavPack::File f(name, false);
        return ape(f, f.isValid() ? f.APETag(forWriting) : nullptr);
    }
    if (ext == ".mpc" || ext == ".mp+" || ext == ".mpp") {
        TagLib::MPC::File f(name, false);
        return ape(f, f.isValid() ? f.APETag(forWriting) : nullptr);
    }
    if (ext == ".mp3" || ext == ".mp2" || ext == ".mpga") {
        TagLib::MPEG::File f(name, false);
        TagLib::ID3v2::Tag* tag = f.isValid() ? f.ID3v2Tag(forWriting) : nullptr;
        if (!tag) return fail("\"" + named.string() + "\" cannot be read as MPEG audio");
        TagAccess access{
            [tag](const Field& field) {
                auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, field.upper);
                if (!frame) frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, field.lower);
                return frame && frame->fieldList().size() > 1 ? frame->fieldList()[1].to8Bit(true) : std::string();
            },
            [tag](const Field& field, const std::string& text) {
                for (const char* description : {field.upper, field.lower})
                    while (auto* old = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, description))
                        tag->removeFrame(old);
                auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
                frame->setDescription(field.upper);
                frame->setText(TagLib::String(text, TagLib::String::UTF8));
                tag->addFrame(frame);
            },
            [&f, tag] {
                // Only the ID3v2 tag is rewritten, in the version it has.
                const auto version = tag->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
                return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version,
                              TagLib::File::DoNotDuplicate);
            }};
        use(access);
        return true;
    }
    if (ext == ".m4a" || ext == ".mp4" || ext == ".m4b") {
        TagLib::MP4::File f(name, false);
        TagLib::MP4::Tag* tag = f.isValid() ? f.tag() : nullptr;
        if (!tag) return fail("\"" + named.string() + "\" cannot be read as MP4");
        auto key = [](const Field& field) { return TagLib::String("----:com.apple.iTunes:") + field.lower; };
        TagAccess access{
            [tag, key](const Field& field) {
                if (!tag->contains(key(field))) return std::string();
                const TagLib::StringList texts = tag->item(key(field)).toStringList();
                return texts.isEmpty() ? std::string() : texts.front().to8Bit(true);
            },
            [tag, key](const Field& field, const std::string& text) {
                tag->setItem(key(field), TagLib::MP4::Item(TagLib::StringList(TagLib::String(text, TagLib::String::UTF8))));
            },
            [&f] { return f.save(); }};
        use(access);
        return true;
    }
    if (ext == ".wma" || ext == ".asf") {
        TagLib::ASF::File f(name, false);
        TagLib::ASF::Tag* tag = f.isValid() ? f.tag() : nullptr;
        if (!tag) return fail("\"" + named.string() + "\" cannot be read as ASF");
        TagAccess access{
            [tag](const Field& field) {
                for (const char* attribute : {field.lower, field.upper})
                    if (tag->contains(attribute)) {
                        const auto list = tag->attribute(attribute);
                        if (!list.isEmpty()) return list.front().toString().to8Bit(true);
                    }
                return std::string();
            },
            [tag](const Field& field, const std::string& text) {
                tag->removeItem(field.upper);
                tag->setAttribute(field.lower, TagLib::ASF::Attribute(TagLib::String(text, TagLib::String::UTF8)));
            },
            [&f] { return f.save(); }};
        use(access);
        return true;
    }
    return fail("\"" + named.string() + "\" is of a kind that takes no ReplayGain tag");
}

} // namespace

bool TakesReplayGain(const fs::path& path) {
    static const char* const kinds[] = {".flac", ".ogg", ".oga", ".opus", ".spx", ".ape", ".wv", ".mpc", ".mp+",
                                        ".mpp",  ".mp3", ".mp2", ".mpga", ".m4a", ".mp4", ".m4b", ".wma", ".asf"};
    const std::string ext = LowerExtension(path);
    return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* kind) { return ext == kind; });
}

bool WriteReplayGain(const fs::path& path, const ReplayGainValues& values, std::string* error, const fs::path& named) {
    const fs::path& kind = named.empty() ? path : named;
    auto write = [&](const fs::path& file) {
        bool saved = false;
        const bool opened = WithTag(file, kind, true, error, [&](TagAccess& tag) {
            for (const Field& field : kFields)
                if (const auto& value = values.*field.value) tag.set(field, TextOf(field, *value));
            saved = tag.save();
        });
        if (opened && !saved && error) *error = Fill(UiText("Engine", "Cannot write the tags of \"%1\""), {kind.string()});
        return opened && saved;
    };
    if (values.Empty()) return true;
    if (SafeRewrite::IsWorkingCopy(path)) return write(path);
    SafeRewrite replacement(path);
    if (!replacement.OpenCopy()) {
        if (error) *error = replacement.Error();
        return false;
    }
    if (!write(replacement.TempPath())) return false;
    if (!replacement.Commit()) {
        if (error) *error = replacement.Error();
        return false;
    }
    return true;
}

ReplayGainValues ReadReplayGain(const fs::path& path) {
    ReplayGainValues values;
    (void)WithTag(path, path, false, nullptr, [&](TagAccess& tag) {
        for (const Field& field : kFields) values.*field.value = NumberOf(tag.get(field));
    });
    return values;
}

} // namespace kelvora
