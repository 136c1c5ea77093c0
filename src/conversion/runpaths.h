#pragma once
// The files one run must not write over: every source it reads (all its
// checked entries, whatever entry is being named) and every output it has
// named so far. Output names step around them whatever the overwrite
// setting says; overwriting only ever replaces files older than the run.
#include <filesystem>
#include <set>
#include <string>
#include <utility>

namespace kelvora {

class RunPaths {
public:
    void AddSource(const std::filesystem::path& file);
    void AddOutput(const std::string& path);
    // The path is a source of the run (reached by any name) or one of its outputs.
    bool Taken(const std::string& path) const;

private:
    std::set<std::pair<unsigned long, unsigned long>> sources_; // device and inode
    std::set<std::string> sourceNames_;                         // sources as given, and absolute
    std::set<std::string> outputs_;
};

} // namespace kelvora
