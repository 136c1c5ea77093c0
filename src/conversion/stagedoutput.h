#pragma once
// An output written under a temporary name beside its final one and given
// the final name only once it is complete, so that a failed, cancelled or
// killed conversion never leaves a file that passes for a finished one, and
// two processes writing into one folder never write into each other's file.
#include <filesystem>
#include <string>

namespace kelvora {

class StagedOutput {
public:
    StagedOutput() = default;
    ~StagedOutput() { Discard(); }
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Reserves ".NAME.kelvora-XXXXXX" in the final name's folder, created
    // exclusively, and makes the work file that name with the final
    // extension (encoders choose their format by it). The work file itself
    // does not exist yet: the encoder creates it. False with the reason.
    bool Begin(const std::filesystem::path& final, std::string* error);
    bool Active() const { return !reservation_.empty(); }
    const std::filesystem::path& Work() const { return work_; }
    // The final name; after Place, the name the file was given.
    const std::filesystem::path& Final() const { return final_; }

    // Starts writing the work file to disk without waiting, so that the
    // flush of Place has less left to wait for.
    void StartFlush();
    // Flushes the work file to disk and renames it into place. With
    // overwrite an older file of that name is replaced; without, a name
    // taken meanwhile (by another process) is never replaced: the file gets
    // the next free number. False with the reason; the work file stays
    // until Discard.
    bool Place(bool overwrite, std::string* error);
    // Removes the work file and the reservation (nothing after Place).
    void Discard();

private:
    std::filesystem::path final_, work_, reservation_;
};

} // namespace kelvora
