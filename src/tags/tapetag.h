#pragma once
// APE tag (versions 1000 and 2000) at the end of a file, in front of an
// ID3v1 tag when there is one. Items keep their file order, key spelling
// and flags; text values are UTF-8, binary values (cover art) raw bytes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tags/frontcover.h"

namespace kelvora {

class TAPETag {
public:
    static constexpr int kFooterSize = 32;
    static constexpr uint32_t kFlagHasHeader = 0x80000000u;
    static constexpr uint32_t kFlagIsHeader = 0x20000000u;
    static constexpr uint32_t kItemBinary = 0x2u; // item flag bit 1: binary data
    // Values and tags beyond these sizes are not loaded.
    static constexpr int64_t kMaxValueSize = 16 << 20;
    static constexpr int64_t kMaxTagSize = 64 << 20;

    struct Item {
        std::string Name;
        std::string Value;  // UTF-8 text, or the raw bytes of a binary item
        uint32_t Flags = 0; // as read; 0 for items added here
        bool IsBinary() const { return (Flags & kItemBinary) != 0; }
    };

    // The footer facts (the 32 bytes at file size - ID3v1 shift - 32).
    struct Footer {
        bool Valid = false;     // "APETAGEX"
        int32_t Version = 0;
        int64_t Size = 0;       // items plus footer, without the header
        uint32_t ItemCount = 0;
        uint32_t Flags = 0;
    };

    TAPETag();

    void ResetData();
    // False only when the footer cannot be read (file missing or too short).
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    // Replaces the file's APE tag with one built from the items. The result
    // is false when the file held no readable footer position (32 bytes or
    // less) even though the tag is written, and when writing fails.
    [[nodiscard]] bool SaveToFile(const std::filesystem::path& path);

    static Footer ParseFooter(std::string_view bytes32);
    // Reads the items from the item bytes that precede the footer.
    void ParseItems(std::string_view items, uint32_t count);
    // Parses a tag that ends the given bytes (footer last), as the fuzz
    // target and the tests feed it. False when no footer is there.
    bool Parse(std::string_view bytes);
    std::string Render() const; // header, items, footer

    // Case-insensitive look-up, first match; empty when there is none.
    std::string GetValue(std::string_view name) const;
    // Replaces the value of the item so named (keeping its spelling) or
    // appends a new text item.
    void SetValue(std::string_view name, std::string_view value);
    // Generic item access (text or binary).
    const Item* FindItem(std::string_view name) const;
    void SetItem(std::string_view name, std::string_view value, uint32_t flags);
    bool RemoveItem(std::string_view name); // every item so named; false when none
    // The binary item "Cover Art (Front)": a file name, a zero byte, the
    // image. Setting an empty cover removes the item.
    static constexpr std::string_view kCoverItem = "Cover Art (Front)";
    FrontCover Cover() const;
    void SetCover(const FrontCover& cover);

    std::vector<Item> Fields;
    bool Exists() const { return Exists_; }
    int32_t Version() const { return Version_; }
    int32_t Size() const { return Size_; }

    const std::string& Error() const { return Error_; }
    // The last read met a value or tag beyond the limits and kept only part
    // of it; such a list is not saved, so that nothing is cut short.
    bool Incomplete() const { return Incomplete_; }

private:
    bool Exists_ = false;
    bool Incomplete_ = false;
    int32_t Version_ = 0;
    int32_t Size_ = 0;
    std::string Error_;
};

} // namespace kelvora
