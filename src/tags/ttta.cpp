#include "tags/ttta.h"

#include "encoding/bytefields.h"
#include "tags/headertags.h"
#include "tags/tagio.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

TTTA::TTTA() { ResetData(); }

void TTTA::ResetData() {
    FileSize = 0;
    AudioFormat = 0;
    Channels = 0;
    BitsPerSample = 0;
    SampleRate = 0;
    Samples = 0;
    CRC32 = 0;
    IsValid = false;
    ID3v1.ResetData();
    ID3v2.ResetData();
    APEtag.ResetData();
}

bool TTTA::Parse(std::string_view b) {
    if (b.size() < 22 || b.substr(0, 4) != "TTA1") return false;
    AudioFormat = LE16(b, 4);
    Channels = LE16(b, 6);
    BitsPerSample = LE16(b, 8);
    SampleRate = LE32(b, 10);
    Samples = LE32(b, 14);
    CRC32 = LE32(b, 18);
    IsValid = true;
    return true;
}

bool TTTA::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    TTntFileStream stream;
    if (!ReadTagsAndOpen(path, ID3v1, ID3v2, APEtag, stream, Error_)) return false;
    FileSize = stream.Size();
    return Parse(ReadAt(stream, ID3v2.Exists() ? ID3v2.Size() : 0, 22));
}

float TTTA::Ratio() const {
    if (!IsValid) return 0.0f;
    return static_cast<float>(FileSize / (static_cast<double>(Samples) * Channels * BitsPerSample / 8 + 44) * 100);
}

} // namespace kelvora
