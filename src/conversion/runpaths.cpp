#include "conversion/runpaths.h"

#include <sys/stat.h>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

std::string AbsoluteName(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

} // namespace

void RunPaths::AddSource(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) sources_.emplace(st.st_dev, st.st_ino);
    sourceNames_.insert(AbsoluteName(file.string()));
}

void RunPaths::AddOutput(const std::string& path) { outputs_.insert(AbsoluteName(path)); }

bool RunPaths::Taken(const std::string& path) const {
    const std::string name = AbsoluteName(path);
    if (outputs_.count(name) || sourceNames_.count(name)) return true;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && sources_.count({st.st_dev, st.st_ino}) > 0;
}

} // namespace kelvora
