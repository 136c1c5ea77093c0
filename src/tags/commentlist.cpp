#include "tags/commentlist.h"

#include <algorithm>

#include "encoding/textcodec.h"

namespace kelvora {

CommentList CommentList::FromRaw(const std::vector<std::string>& raw) {
    CommentList list;
    for (const std::string& comment : raw) {
        const size_t eq = comment.find('=');
        Entry entry;
        entry.Raw = comment;
        if (eq != std::string::npos) {
            entry.Name = comment.substr(0, eq);
            const std::string value = comment.substr(eq + 1);
            entry.Value = IsValidUtf8(value) ? value : Cp1252ToUtf8(value);
        }
        list.Entries.push_back(std::move(entry));
    }
    return list;
}

std::vector<std::string> CommentList::Raw() const {
    std::vector<std::string> out;
    out.reserve(Entries.size());
    for (const Entry& e : Entries) out.push_back(e.Raw.empty() ? e.Name + "=" + e.Value : e.Raw);
    return out;
}

std::string CommentList::First(std::string_view name) const {
    for (const Entry& e : Entries)
        if (!e.Name.empty() && EqualsIgnoringCase(e.Name, name)) return e.Value;
    return {};
}

std::vector<std::string> CommentList::All(std::string_view name) const {
    std::vector<std::string> out;
    for (const Entry& e : Entries)
        if (!e.Name.empty() && EqualsIgnoringCase(e.Name, name)) out.push_back(e.Value);
    return out;
}

void CommentList::Set(std::string_view name, std::string_view value) {
    if (value.empty()) {
        std::erase_if(Entries, [&](const Entry& e) { return !e.Name.empty() && EqualsIgnoringCase(e.Name, name); });
        return;
    }
    for (Entry& e : Entries)
        if (!e.Name.empty() && EqualsIgnoringCase(e.Name, name)) {
            if (e.Value != value) e = {e.Name, std::string(value), {}};
            return;
        }
    Entries.push_back({std::string(name), std::string(value), {}});
}

void CommentList::SetAll(std::string_view name, const std::vector<std::string>& values) {
    auto same = [&](const Entry& e) { return !e.Name.empty() && EqualsIgnoringCase(e.Name, name); };
    auto at = std::find_if(Entries.begin(), Entries.end(), same);
    const std::string spelling = at == Entries.end() ? std::string(name) : at->Name;
    size_t position = static_cast<size_t>(at - Entries.begin());
    std::erase_if(Entries, same);
    position = std::min(position, Entries.size());
    std::vector<Entry> added;
    for (const auto& value : values)
        if (!value.empty()) added.push_back({spelling, value, {}});
    Entries.insert(Entries.begin() + static_cast<std::ptrdiff_t>(position), added.begin(), added.end());
}

void CommentList::Apply(const CommentList& wanted) {
    std::vector<std::string> done;
    for (const Entry& w : wanted.Entries) {
        if (w.Name.empty()) continue;
        const std::string upper = [&] {
            std::string u = w.Name;
            for (char& c : u)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            return u;
        }();
        if (std::find(done.begin(), done.end(), upper) != done.end()) continue;
        done.push_back(upper);
        if (All(upper) == wanted.All(upper)) continue;
        // The new values take the place of the first old one.
        auto same = [&](const Entry& e) { return !e.Name.empty() && EqualsIgnoringCase(e.Name, upper); };
        auto at = std::find_if(Entries.begin(), Entries.end(), same);
        size_t position = static_cast<size_t>(at - Entries.begin());
        std::erase_if(Entries, same);
        position = std::min(position, Entries.size());
        std::vector<Entry> added;
        for (const Entry& e : wanted.Entries)
            if (same(e)) added.push_back({e.Name, e.Value, e.Raw});
        Entries.insert(Entries.begin() + static_cast<std::ptrdiff_t>(position), added.begin(), added.end());
    }
}

FrontCover CommentList::Cover() const {
    FrontCover first;
    bool haveFirst = false;
    for (const std::string& text : All(kPictureName)) {
        std::string bytes;
        FrontCover cover;
        uint32_t type = 0;
        if (!Base64Decode(text, bytes) || !ParseFlacPicture(bytes, cover, type)) continue;
        if (type == kPictureFrontCover) return cover;
        if (!haveFirst) first = std::move(cover), haveFirst = true;
    }
    return first;
}

void CommentList::SetCover(const FrontCover& cover) {
    if (Cover() == cover) return;
    Set(kPictureName, cover.Empty() ? std::string() : Base64Encode(RenderFlacPicture(cover)));
}

} // namespace kelvora
