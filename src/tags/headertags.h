#pragma once
// The first step of the header readers that own all three tag objects: the
// tags read the file (a tag that fails to read stays empty; its result is
// not used), then the file is opened for the header bytes.
#include <filesystem>
#include <string>

#include "tags/tapetag.h"
#include "tags/tid3v1.h"
#include "tags/tid3v2.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

inline bool ReadTagsAndOpen(const std::filesystem::path& path, TID3v1& id3v1, TID3v2& id3v2, TAPETag& ape,
                            TTntFileStream& stream, std::string& error) {
    (void)id3v1.ReadFromFile(path);
    (void)id3v2.ReadFromFile(path);
    (void)ape.ReadFromFile(path);
    if (stream.Open(path, TTntFileStream::Mode::Read)) return true;
    error = stream.Error();
    return false;
}

} // namespace kelvora
