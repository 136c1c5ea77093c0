#include "audio_backend/flacseektable.h"

#include "encoding/bytefields.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace kelvora {

namespace {

constexpr int kStreamInfo = 0, kPadding = 1, kSeekTable = 3;
constexpr size_t kPointBytes = 18;
constexpr uint64_t kPlaceholder = ~uint64_t{0};
constexpr uint32_t kMaxBlockBytes = (1u << 24) - 1;

struct Block {
    int type;
    std::string data;
};

std::string BlockHeader(int type, bool last, size_t length) {
    std::string header(1, static_cast<char>((last ? 0x80 : 0) | type));
    PutBE24(header, static_cast<uint32_t>(length));
    return header;
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool ReadAt(int fd, std::string& out, size_t count, off_t at) {
    out.resize(count);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, out.data() + done, count - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool TrimFlacSeekTable(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const Fd file{::open(path.c_str(), O_RDWR | O_CLOEXEC)};
    if (file.fd < 0) return fail("cannot open the file: " + std::string(std::strerror(errno)));
    std::string bytes;
    if (!ReadAt(file.fd, bytes, 4, 0) || bytes != "fLaC") return fail("not a FLAC stream");
    // The metadata blocks, in their order.
    std::vector<Block> blocks;
    off_t at = 4;
    for (bool last = false; !last;) {
        std::string header;
        if (!ReadAt(file.fd, header, 4, at)) return fail("its metadata ends early");
        last = (ByteAt(header, 0) & 0x80) != 0;
        Block block{ByteAt(header, 0) & 0x7F, {}};
        if (!ReadAt(file.fd, block.data, BE24(header, 1), at + 4)) return fail("its metadata ends early");
        at += 4 + static_cast<off_t>(block.data.size());
        blocks.push_back(std::move(block));
    }
    if (blocks.empty() || blocks[0].type != kStreamInfo || blocks[0].data.size() < 18)
        return fail("it has no STREAMINFO");
    const uint64_t total = BigEndianAt(blocks[0].data, 13, 5) & ((uint64_t{1} << 36) - 1);
    if (total == 0) return true; // the length is unknown: any point may be real

    size_t freed = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].type != kSeekTable) continue;
        std::string& table = blocks[i].data;
        std::string kept;
        for (size_t p = 0; p + kPointBytes <= table.size(); p += kPointBytes) {
            const uint64_t sample = BigEndianAt(table, p, 8);
            if (sample == kPlaceholder || sample < total) kept.append(table, p, kPointBytes);
        }
        if (kept.size() == table.size()) continue;
        freed += table.size() - kept.size();
        table = std::move(kept);
        if (table.empty()) {
            freed += 4; // its header too
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i--));
        }
    }
    if (freed == 0) return true;
    // The freed bytes join the padding, or make one (a header and the rest).
    auto padding = std::find_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.type == kPadding; });
    if (padding != blocks.end() && padding->data.size() + freed <= kMaxBlockBytes)
        padding->data.append(freed, '\0');
    else
        blocks.push_back({kPadding, std::string(freed - 4, '\0')});

    std::string metadata;
    for (size_t i = 0; i < blocks.size(); ++i) {
        metadata += BlockHeader(blocks[i].type, i + 1 == blocks.size(), blocks[i].data.size());
        metadata += blocks[i].data;
    }
    if (static_cast<off_t>(metadata.size()) != at - 4) return fail("its metadata could not be laid out again");
    for (size_t done = 0; done < metadata.size();) {
        const ssize_t n = pwrite(file.fd, metadata.data() + done, metadata.size() - done, 4 + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("cannot write the file: " + std::string(std::strerror(errno)));
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace kelvora
