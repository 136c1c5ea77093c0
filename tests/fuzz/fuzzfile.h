#pragma once
// The fuzz input as a file, for the readers whose only entry is a path.
// One file per process in /dev/shm (or the temp folder), rewritten each run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

inline const std::filesystem::path& FuzzPath(const char* extension) {
    static const std::filesystem::path path = [&] {
        std::filesystem::path dir = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        return dir / ("kelvora-fuzz-" + std::to_string(getpid()) + extension);
    }();
    return path;
}

inline const std::filesystem::path& WriteFuzzFile(const uint8_t* data, size_t size, const char* extension) {
    const auto& path = FuzzPath(extension);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}
