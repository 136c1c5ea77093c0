#include "audio_backend/cddecoder.h"

#include "audio_backend/openers.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace kelvora {

namespace {

constexpr size_t StubBytes = 44;
constexpr int SectorSamples = CdDecoder::FramesPerSector * 2;

// libcdio's own log handler prints warnings about every image quirk on
// standard output and ends the process on any error-level message. Ours
// keeps errors on standard error and lets the failing call return.
void CdioLog(cdio_log_level_t level, const char message[]) {
    if (level == CDIO_LOG_ASSERT) {
        std::fprintf(stderr, "libcdio: %s\n", message);
        std::abort(); // a broken invariant inside the library
    }
    if (level >= CDIO_LOG_ERROR)
        std::fprintf(stderr, "libcdio: %s\n", message);
}
[[maybe_unused]] const bool cdioLogInstalled = [] {
    cdio_log_set_handler(CdioLog);
    return true;
}();

uint16_t Le16(const char* p) {
    return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
}
uint32_t Le32(const char* p) {
    return uint32_t(Le16(p)) | uint32_t(Le16(p + 2)) << 16;
}

std::string LowerExtension(const std::string& source) {
    std::string ext = std::filesystem::path(source).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

driver_id_t DriverFor(const std::string& source) {
    const std::string ext = LowerExtension(source);
    if (ext == ".cue" || ext == ".bin")
        return DRIVER_BINCUE;
    if (ext == ".toc")
        return DRIVER_CDRDAO;
    if (ext == ".nrg")
        return DRIVER_NRG;
    return DRIVER_DEVICE;
}

struct CdSourceSetting {
    std::mutex lock;
    std::string value;
    CdSourceSetting() {
        if (const char* env = std::getenv("KELVORA_CD_SOURCE"))
            value = env;
    }
};

CdSourceSetting& SourceSetting() {
    static CdSourceSetting setting;
    return setting;
}

void IgnoreProgress(long, paranoia_cb_mode_t) {}

// The data file named by the first FILE line of a CUE sheet, resolved
// against the sheet's folder; empty when there is none.
std::filesystem::path CueDataFile(const std::filesystem::path& cue) {
    std::ifstream file(cue, std::ios::binary);
    std::string head(64 * 1024, '\0'); // a sheet names its file near the top
    file.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(file.gcount()));
    std::istringstream in(head);
    std::string line;
    while (std::getline(in, line)) {
        size_t i = line.find_first_not_of(" \t\xEF\xBB\xBF");
        if (i == std::string::npos || line.size() - i < 5)
            continue;
        std::string word = line.substr(i, 4);
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        if (word != "FILE" || (line[i + 4] != ' ' && line[i + 4] != '\t'))
            continue;
        i = line.find_first_not_of(" \t", i + 4);
        if (i == std::string::npos)
            return {};
        std::string name;
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return {};
            name = line.substr(i + 1, end - i - 1);
        } else {
            name = line.substr(i, line.find_first_of(" \t\r", i) - i);
        }
        if (name.empty())
            return {};
        const std::filesystem::path file(name);
        return file.is_absolute() ? file : cue.parent_path() / file;
    }
    return {};
}

// libcdio finds the BIN of a CUE sheet by the sheet's own name (x.cue ->
// x.bin), not by its FILE line. The sheet and the file it names are shown to
// it side by side under one private name, removed when the disc is closed.
class CueAlias {
public:
    CueAlias() = default;
    CueAlias(const CueAlias&) = delete;
    CueAlias& operator=(const CueAlias&) = delete;
    ~CueAlias() {
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }

    // The source to hand to libcdio for the sheet `cue`.
    std::string Make(const std::string& cue) {
        std::error_code ec;
        const auto sheet = std::filesystem::absolute(cue, ec);
        const auto data = ec ? std::filesystem::path() : CueDataFile(sheet);
        if (data.empty() || !std::filesystem::is_regular_file(data, ec))
            return cue;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "kelvora-cd-XXXXXX").string();
        if (ec || !mkdtemp(pattern.data()))
            return cue;
        dir_ = pattern;
        std::filesystem::create_symlink(sheet, dir_ / "image.cue", ec);
        if (!ec)
            std::filesystem::create_symlink(std::filesystem::absolute(data, ec), dir_ / "image.bin", ec);
        return ec ? cue : (dir_ / "image.cue").string();
    }

private:
    std::filesystem::path dir_;
};

struct CdioDeleter {
    void operator()(CdIo_t* p) const { cdio_destroy(p); }
};
struct DriveDeleter {
    void operator()(cdrom_drive_t* d) const { cdio_cddap_close_no_free_cdio(d); }
};
struct ParanoiaDeleter {
    void operator()(cdrom_paranoia_t* p) const { cdio_paranoia_free(p); }
};

} // namespace

// The disc and, when cdparanoia accepts it, the verifying reader on top of
// it; without one (some images) sectors are read from the disc directly.
// Torn down in reverse order of the members.
struct CdDecoder::Reader {
    CueAlias alias;
    std::unique_ptr<CdIo_t, CdioDeleter> cdio;
    std::unique_ptr<cdrom_drive_t, DriveDeleter> drive;
    std::unique_ptr<cdrom_paranoia_t, ParanoiaDeleter> paranoia;
    lsn_t next = -1; // the sector paranoia reads next

    void StartParanoia() {
        drive.reset(cdio_cddap_identify_cdio(cdio.get(), CDDA_MESSAGE_FORGETIT, nullptr));
        if (!drive || cdio_cddap_open(drive.get()) != 0) {
            drive.reset();
            return;
        }
        // Drives and images deliver CD audio little-endian; paranoia would
        // otherwise guess the byte order from the first sectors it reads.
        drive->bigendianp = 0;
        paranoia.reset(cdio_paranoia_init(drive.get()));
        if (paranoia)
            cdio_paranoia_modeset(paranoia.get(), PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    }

    bool ReadSector(lsn_t lsn, int16_t* out) {
        if (!paranoia)
            return cdio_read_audio_sectors(cdio.get(), out, lsn, 1) == DRIVER_OP_SUCCESS;
        if (lsn != next)
            cdio_paranoia_seek(paranoia.get(), lsn, SEEK_SET);
        const int16_t* data = cdio_paranoia_read(paranoia.get(), IgnoreProgress);
        if (!data) {
            next = -1;
            return false;
        }
        std::memcpy(out, data, SectorSamples * sizeof(int16_t));
        next = lsn + 1;
        return true;
    }
};

std::optional<CdaStub> CdDecoder::ParseStub(const std::string& b) {
    if (b.size() != StubBytes || b.compare(0, 4, "RIFF") != 0 || Le32(&b[4]) != StubBytes - 8 ||
        b.compare(8, 4, "CDDA") != 0 || b.compare(12, 4, "fmt ") != 0 || Le32(&b[16]) != 24 ||
        Le16(&b[20]) != 1)
        return std::nullopt;
    CdaStub stub;
    stub.track = Le16(&b[22]);
    stub.serial = Le32(&b[24]);
    stub.startSector = Le32(&b[28]);
    stub.sectors = Le32(&b[32]);
    if (stub.track < 1 || stub.track > 99)
        return std::nullopt;
    return stub;
}

CdDecoder::CdDecoder(std::unique_ptr<Reader> reader, int32_t firstSector, int64_t sectors)
    : reader_(std::move(reader)), firstSector_(firstSector), sectors_(sectors), sector_(SectorSamples) {}

CdDecoder::~CdDecoder() = default;

std::unique_ptr<CdDecoder> CdDecoder::Open(const std::filesystem::path& stubPath, const std::string& source) {
    std::ifstream in(stubPath, std::ios::binary);
    if (!in)
        return nullptr;
    std::string bytes(StubBytes + 1, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    const auto stub = ParseStub(bytes);
    if (!stub)
        return nullptr;

    auto reader = std::make_unique<Reader>();
    if (source.empty()) {
        reader->cdio.reset(cdio_open(nullptr, DRIVER_DEVICE));
    } else {
        const std::string opened = LowerExtension(source) == ".cue" ? reader->alias.Make(source) : source;
        reader->cdio.reset(cdio_open(opened.c_str(), DriverFor(source)));
    }
    if (!reader->cdio)
        return nullptr;
    CdIo_t* cd = reader->cdio.get();
    const track_t first = cdio_get_first_track_num(cd);
    const track_t count = cdio_get_num_tracks(cd);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || stub->track < first ||
        stub->track >= first + count)
        return nullptr;
    const auto track = track_t(stub->track);
    if (cdio_get_track_format(cd, track) != TRACK_FORMAT_AUDIO)
        return nullptr;
    const lsn_t start = cdio_get_track_lsn(cd, track);
    const lsn_t last = cdio_get_track_last_lsn(cd, track);
    if (start == CDIO_INVALID_LSN || last == CDIO_INVALID_LSN || last < start)
        return nullptr;
    reader->StartParanoia();
    return std::unique_ptr<CdDecoder>(new CdDecoder(std::move(reader), start, int64_t(last) - start + 1));
}

bool CdDecoder::LoadSector(int64_t index) {
    if (index == loadedSector_)
        return true;
    loadedSector_ = -1;
    if (!reader_->ReadSector(lsn_t(firstSector_ + index), sector_.data()))
        return false;
    loadedSector_ = index;
    return true;
}

int64_t CdDecoder::Read(float* out, int64_t frames) {
    int64_t done = 0;
    const int64_t end = LengthFrames();
    while (done < frames && position_ < end) {
        const int64_t index = position_ / FramesPerSector;
        const int64_t offset = position_ % FramesPerSector;
        if (!LoadSector(index))
            return done > 0 ? done : -1;
        const int64_t n = std::min({frames - done, FramesPerSector - offset, end - position_});
        const int16_t* src = sector_.data() + offset * 2;
        for (int64_t i = 0; i < n * 2; ++i)
            out[done * 2 + i] = float(src[i]) / 32768.0f;
        done += n;
        position_ += n;
    }
    return done;
}

bool CdDecoder::Seek(int64_t frame) {
    if (frame < 0 || frame > LengthFrames())
        return false;
    position_ = frame;
    return true;
}

std::unique_ptr<Channel> CdStreamCreateFile(const std::filesystem::path& path, uint32_t flags) {
    auto decoder = CdDecoder::Open(path, CdSource());
    if (!decoder)
        return nullptr;
    return std::make_unique<Channel>(std::move(decoder), flags);
}

void SetCdSource(const std::string& source) {
    auto& s = SourceSetting();
    std::lock_guard guard(s.lock);
    s.value = source;
}

std::string CdSource() {
    auto& s = SourceSetting();
    std::lock_guard guard(s.lock);
    return s.value;
}

} // namespace kelvora
