#pragma once
// An INI file with the private-profile conventions: section and key names
// are looked up without regard to case, values are text, and writing a key
// keeps every other section, key and line of the file as it was.
//
// On disk the text is 8-bit: values are Windows-1252, converted from and to
// UTF-8 here. A value that Windows-1252 cannot hold is stored as UTF-8, and a
// stored value that is valid UTF-8 is read as such, so no text is lost.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

class IniFile {
public:
    IniFile() = default;
    // A missing or unreadable file gives an empty one.
    static IniFile Load(const std::filesystem::path& file);
    static IniFile Parse(std::string_view bytes);

    // The value (UTF-8) of the first matching key of the first matching
    // section, blanks around it removed, as are the quotes of a quoted value.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    std::string GetString(std::string_view section, std::string_view key, const std::string& fallback) const;
    // Decimal (or 0x hexadecimal) whole numbers; any other text gives fallback.
    int GetInt(std::string_view section, std::string_view key, int fallback) const;
    // A whole number, non-zero for true; any other text gives fallback.
    bool GetBool(std::string_view section, std::string_view key, bool fallback) const;

    // Replaces the key's value where it is, else adds the key at the end of its
    // section, else adds the section at the end of the file. Line breaks in
    // the value are dropped: they would start new keys.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    void SetInt(std::string_view section, std::string_view key, int value);
    void SetBool(std::string_view section, std::string_view key, bool value);

    // The file's bytes.
    std::string Render() const;
    // Writes the whole file in one step: a temporary file beside it, flushed,
    // then renamed over it, so a failed write leaves the old file whole.
    [[nodiscard]] bool Save(const std::filesystem::path& file) const;

private:
    std::vector<std::string> lines_; // raw bytes, without line endings
    std::string eol_ = "\n";
    bool bom_ = false;
};

} // namespace kelvora
