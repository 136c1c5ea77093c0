#pragma once
// Small file steps shared by the tag classes.
#include <cstdint>
#include <filesystem>
#include <string>

#include "tags/ttntfilestream.h"

namespace kelvora {

// Clears a read-only mark (gives the owner write permission); the outcome
// is not checked, a later open for writing reports the real failure.
void MakeWritable(const std::filesystem::path& path);

// Reads count bytes at position (fewer at the end of the file, none past it).
std::string ReadAt(TTntFileStream& stream, int64_t position, int64_t count);

} // namespace kelvora
