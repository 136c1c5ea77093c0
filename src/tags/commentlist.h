#pragma once
// A Vorbis comment list as a file holds it, for saves that change some
// fields and keep everything else byte for byte: repeated names, names this
// program does not know, and values of any length.
#include <string>
#include <string_view>
#include <vector>

#include "tags/frontcover.h"

namespace kelvora {

class CommentList {
public:
    struct Entry {
        std::string Name;  // as written
        std::string Value; // UTF-8
        std::string Raw;   // the comment's bytes as read; empty for a changed or new one
    };

    // Comments without "=" are kept as they are (with an empty name).
    static CommentList FromRaw(const std::vector<std::string>& raw);
    std::vector<std::string> Raw() const;

    // The first value of a name (letter case aside); empty when none.
    std::string First(std::string_view name) const;
    std::vector<std::string> All(std::string_view name) const;
    // Replaces the first value of the name (adding the name at the end when
    // it is missing); an empty value removes every comment of the name.
    void Set(std::string_view name, std::string_view value);
    // The name's comments become the values given, in the place of the first.
    void SetAll(std::string_view name, const std::vector<std::string>& values);
    // For every name of `wanted` whose values (in order) differ from this
    // list's, this list takes wanted's values in place of its own; names
    // wanted does not hold stay as they are.
    void Apply(const CommentList& wanted);

    // METADATA_BLOCK_PICTURE: the front cover, else the first picture.
    FrontCover Cover() const;
    void SetCover(const FrontCover& cover); // an empty cover removes the pictures
    static constexpr std::string_view kPictureName = "METADATA_BLOCK_PICTURE";

    std::vector<Entry> Entries;
};

} // namespace kelvora
