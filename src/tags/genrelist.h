#pragma once
// The genre choices of the properties dialog: an empty first item, then the
// 148 ID3v1 genre names in table order (item i + 1 is genre i), then every
// other genre text met while the program runs, in the order it was met.
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

class GenreList {
public:
    GenreList();

    // The first item equal to the text (exact, letter case included); a text
    // that is not there yet is appended and its new index returned.
    int IndexOf(std::string_view text);
    // The item's text; empty for an index outside the list.
    const std::string& Item(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }

private:
    std::vector<std::string> items_;
};

} // namespace kelvora
