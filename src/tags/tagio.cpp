#include "tags/tagio.h"

#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

void MakeWritable(const fs::path& path) {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
}

std::string ReadAt(TTntFileStream& stream, int64_t position, int64_t count) {
    std::string out;
    int64_t size = stream.Size();
    if (position < 0 || count <= 0 || position >= size) return out;
    if (count > size - position) count = size - position;
    out.resize(static_cast<size_t>(count));
    if (!stream.Seek(position)) return {};
    out.resize(static_cast<size_t>(stream.Read(out.data(), count)));
    return out;
}

} // namespace kelvora
