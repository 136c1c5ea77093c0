#pragma once
// An output written in a private work folder beside its final name and
// renamed into place only once it is complete, so that a failed, cancelled
// or killed conversion never leaves a file that passes for a finished one,
// two processes writing into one folder never write into each other's file,
// and nobody else who can write to the folder can plant a link where the
// encoder creates its file (the folder is 0700 and ours alone).
#include <filesystem>
#include <set>
#include <string>

namespace kelvora {

class StagedOutput {
public:
    StagedOutput() = default;
    ~StagedOutput() { Discard(); }
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Makes the work folder ".kelvora-XXXXXX" (0700) in the final name's
    // folder, holding the lock that tells later runs it is in use, and makes
    // the work file that folder's FINAL-NAME, shortened so that encoders can
    // still add their own temporary suffixes to it, with the final extension
    // (encoders choose their format by it). The work file itself does not
    // exist yet: the encoder creates it. The first Begin into a folder also
    // removes the work folders that runs killed there left behind. False
    // with the reason.
    bool Begin(const std::filesystem::path& final, std::string* error);
    bool Active() const { return !folder_.empty(); }
    const std::filesystem::path& Work() const { return work_; }
    // The final name; after Place, the name the file was given.
    const std::filesystem::path& Final() const { return final_; }

    // Creates the work file exclusively, never through a link, and writes
    // `bytes` into it: for files Kelvora writes itself. False with the reason.
    bool WriteWork(const std::string& bytes, std::string* error);
    // Starts writing the work file to disk without waiting, so that the
    // flush of Place has less left to wait for.
    void StartFlush();
    // Flushes the work file to disk, renames it into place and flushes the
    // folder, so that the name lasts a power cut too. With overwrite an
    // older file of that name (or a link there, never what it points to) is
    // replaced; without, a name taken meanwhile (by another process) is never
    // replaced: the file gets the next free number. False with the reason;
    // the work file stays until Discard.
    bool Place(bool overwrite, std::string* error);
    // Removes the work folder with everything in it (nothing after Place).
    void Discard();
    // Hands the work file, its folder and their lock over to `other` (which
    // has none); this one then has none either, and keeps the folders it
    // swept. For placing the file on another thread while this one begins
    // the next.
    void HandOver(StagedOutput& other);

private:
    std::filesystem::path final_, work_, folder_;
    int lock_ = -1;
    std::set<std::string> swept_; // the folders whose leftovers were looked at
};

// The bytes of a work file's name left free for the suffixes encoders add
// to it for their own temporaries (".partial-XXXXXX", ".part-XXXXXX").
constexpr size_t kEncoderSuffixRoom = 32;

// Removes from `folder` the work folders of runs that are gone: a folder
// named like a work folder, ours, holding a lock file that nobody holds.
// Anything else there, and the work folders of live runs, stay. The number
// removed.
int RemoveStaleWorkFolders(const std::filesystem::path& folder);

} // namespace kelvora
