#pragma once
// Whether the tag a TagKind names keeps a text as it was typed. An ID3v1
// tag holds single-byte Windows-1252 text: characters of other scripts
// become '?'. Every other tag kind keeps any UTF-8 text. (ID3v1's field
// lengths are its nature and are not checked here.)
#include <cstdint>
#include <string_view>

namespace kelvora {

bool KindKeepsText(int32_t kind, std::string_view utf8);

} // namespace kelvora
