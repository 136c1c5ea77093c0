#pragma once
// The seek table of a FLAC file that flac has just written, brought to the
// stream's real length.
#include <filesystem>
#include <string>

namespace kelvora {

// flac fills a seek point only when the stream reaches it; one set for a
// longer stream than it got (an announced upper bound, or the points asked
// for a stream of unknown length) stays behind with an offset of 0. These
// points go, and the bytes they took become padding, so the audio stays
// where it is and the file keeps its size; a table left with no point goes
// whole. Nothing changes in a file whose length STREAMINFO does not give,
// or that has no such point. False, with the reason, when the file cannot
// be read as FLAC or written.
bool TrimFlacSeekTable(const std::filesystem::path& path, std::string* error);

} // namespace kelvora
