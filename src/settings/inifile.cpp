#include "settings/inifile.h"

#include "encoding/textcodec.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

bool HasHighBytes(std::string_view s) {
    for (unsigned char b : s)
        if (b >= 0x80) return true;
    return false;
}

std::string DecodeValue(std::string_view raw) {
    if (HasHighBytes(raw) && IsValidUtf8(raw)) return std::string(raw);
    return Cp1252ToUtf8(raw);
}

std::string EncodeValue(std::string_view utf8) {
    if (!IsValidUtf8(utf8)) return std::string(utf8); // not UTF-8: already 8-bit text
    std::string narrow = Utf8ToCp1252(utf8);
    // Kept as UTF-8 when Windows-1252 cannot hold it, or when its
    // Windows-1252 bytes would read back as different UTF-8 text.
    if (Cp1252ToUtf8(narrow) != utf8 || (HasHighBytes(narrow) && IsValidUtf8(narrow))) return std::string(utf8);
    return narrow;
}

std::string_view Trim(std::string_view s) {
    size_t start = s.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    size_t end = s.find_last_not_of(" \t");
    return s.substr(start, end - start + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

// The section name of a header line, or nothing.
std::optional<std::string_view> SectionOf(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// The key of a key line, or nothing; value receives the raw text after '='.
std::optional<std::string_view> KeyOf(std::string_view line, std::string_view* value = nullptr) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    if (value) *value = t.substr(eq + 1);
    return Trim(t.substr(0, eq));
}

// Strict whole number: optional sign, then decimal digits or 0x and hex digits.
std::optional<int> ParseInt(std::string_view s) {
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return std::nullopt;
    long long value = 0;
    for (char c : s) {
        int digit = c >= '0' && c <= '9' ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                          : -1;
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        if (value > 0x80000000LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 0x7FFFFFFF || value < -0x80000000LL) return std::nullopt;
    return int(value);
}

} // namespace

IniFile IniFile::Parse(std::string_view bytes) {
    IniFile ini;
    // A byte-order mark left by a text editor is kept, but is not part of the first line.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        ini.bom_ = true;
        bytes.remove_prefix(3);
    }
    size_t firstBreak = bytes.find('\n');
    if (firstBreak != std::string_view::npos && firstBreak > 0 && bytes[firstBreak - 1] == '\r') ini.eol_ = "\r\n";
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ini.lines_.emplace_back(line);
        bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
    }
    return ini;
}

IniFile IniFile::Load(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return Parse(bytes.str());
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    bool inSection = false;
    bool seenSection = false;
    for (const std::string& line : lines_) {
        if (auto name = SectionOf(line)) {
            if (inSection) return std::nullopt; // only the first section of that name counts
            inSection = !seenSection && SameName(*name, section);
            seenSection = seenSection || inSection;
            continue;
        }
        std::string_view raw;
        if (inSection) {
            if (auto name = KeyOf(line, &raw); name && SameName(*name, key)) {
                raw = Trim(raw);
                if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front())
                    raw = raw.substr(1, raw.size() - 2);
                return DecodeValue(raw);
            }
        }
    }
    return std::nullopt;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, const std::string& fallback) const {
    return Get(section, key).value_or(fallback);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int fallback) const {
    auto text = Get(section, key);
    if (!text) return fallback;
    return ParseInt(*text).value_or(fallback);
}

bool IniFile::GetBool(std::string_view section, std::string_view key, bool fallback) const {
    return GetInt(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string text;
    for (char c : value)
        if (c != '\r' && c != '\n') text += c;
    text = EncodeValue(text);
    // Blanks at either end, or quotes around the whole, would be taken off
    // on reading: quote such a value so that it reads back as written.
    bool quote = !text.empty() && (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' ||
                                   text.back() == '\t' ||
                                   (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
                                    text.back() == text.front()));
    if (quote) text = "\"" + text + "\"";
    std::string line = std::string(key) + "=" + text;

    std::optional<size_t> sectionLine;
    size_t insertAt = lines_.size();
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (auto name = SectionOf(lines_[i])) {
            if (sectionLine) break;
            if (SameName(*name, section)) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (!sectionLine) continue;
        if (auto name = KeyOf(lines_[i]); name && SameName(*name, key)) {
            lines_[i] = line;
            return;
        }
        if (!Trim(lines_[i]).empty()) insertAt = i + 1;
    }
    if (!sectionLine) {
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(line);
        return;
    }
    lines_.insert(lines_.begin() + insertAt, line);
}

void IniFile::SetInt(std::string_view section, std::string_view key, int value) {
    Set(section, key, std::to_string(value));
}

void IniFile::SetBool(std::string_view section, std::string_view key, bool value) {
    Set(section, key, value ? "1" : "0");
}

std::string IniFile::Render() const {
    std::string out = bom_ ? "\xEF\xBB\xBF" : "";
    for (const std::string& line : lines_) out += line + eol_;
    return out;
}

bool IniFile::Save(const fs::path& file) const {
    std::string bytes = Render();
    std::string temp = file.string() + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat old {};
    mode_t mode = 0644;
    if (stat(file.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += size_t(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

} // namespace kelvora
