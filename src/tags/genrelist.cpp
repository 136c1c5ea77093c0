#include "tags/genrelist.h"

#include "tags/tid3v1.h"

namespace kelvora {

GenreList::GenreList() {
    items_.reserve(TID3v1::kGenreCount + 1);
    items_.emplace_back();
    for (auto name : TID3v1::Genres()) items_.emplace_back(name);
}

int GenreList::IndexOf(std::string_view text) {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == text) return static_cast<int>(i);
    items_.emplace_back(text);
    return static_cast<int>(items_.size() - 1);
}

const std::string& GenreList::Item(int index) const {
    static const std::string empty;
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : empty;
}

} // namespace kelvora
