#pragma once
// Saving the six tag values of the properties dialog into a file through the
// tag that a TagKind names, and the tag transfer that runs after every
// conversion. Owns the format objects, the genre list and the dialog's
// fields for the whole run, as the main window does.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "catalogue/cuesheettable.h"
#include "catalogue/taudioitem.h"
#include "entrytags/fileinfo.h"
#include "tags/formatobjects.h"
#include "tags/genrelist.h"

namespace kelvora {

struct TagSaveResult {
    bool Ok = true;
    std::string Message; // the kind's message followed by the path, when not Ok
    std::string Reason;  // why, as the file layer told it (may be empty)
    bool Cancelled = false; // not Ok: cancelled before it changed the file
};

class TagSaver {
public:
    // What the WMA and MP4 saves write as the encoder text.
    static constexpr std::string_view kEncoderText = "Made by Kelvora (https://kelvora.org)";

    // sheets: the CUE sheet table of the file list (may be null).
    explicit TagSaver(const CueSheetTable* sheets = nullptr);
    TagSaver(const TagSaver&) = delete;
    TagSaver& operator=(const TagSaver&) = delete;

    // Fills Fields() from the entry (see FileInfoReader).
    std::string ReadFileInfo(const TAudioItem& entry, std::string_view typeText, std::string_view caption = {});
    GeneralPageFields GeneralPage(const TAudioItem& entry, const RowTexts& row);

    // Writes the six values of Fields() into the file through the tag the
    // kind names. -2, -1 and unknown kinds write nothing and succeed. An
    // artist or genre changed since the read replaces all the values the
    // file held (the further ones are dropped).
    [[nodiscard]] TagSaveResult SaveTags(int32_t kind, const std::filesystem::path& path);

    // After a conversion: reads the source entry, and when it gives tags and
    // writeTag is on, saves them into the output in its format's tag.
    [[nodiscard]] TagSaveResult TransferTags(bool writeTag, int targetFormat, const TAudioItem& entry,
                                             const std::filesystem::path& output);
    // The same into an output not yet in place: `work`, the hidden file it
    // is written under, changed directly (one copy of the file fewer, no
    // flush of its own); messages name `final`. After a failure the work
    // file may be damaged and must not get its name.
    [[nodiscard]] TagSaveResult TransferTagsStaged(bool writeTag, int targetFormat, const TAudioItem& entry,
                                                   const std::filesystem::path& work,
                                                   const std::filesystem::path& final);

    // The kind a transfer writes for a target format; -1 for none. For
    // AAC/MP4 the output's extension decides (".aac" in any case: APE tag).
    static int32_t TransferKind(int targetFormat, const std::filesystem::path& output);
    // The message a failed save of the kind shows before the path.
    static std::string_view FailureMessage(int32_t kind);

    // The row caption of a CUE-track entry (its track title). When unset,
    // the title of the entry's sheet track whose INDEX 01 is the entry's
    // start (else the one that starts and lasts as the entry does).
    std::function<std::string(const TAudioItem&)> CaptionOf;

    PropertyFields& Fields() { return fields_; }
    const PropertyFields& Fields() const { return fields_; }
    GenreList& Genres() { return genres_; }
    const GenreList& Genres() const { return genres_; }
    FormatObjects& Objects() { return objects_; }

private:
    std::string CueCaption(const TAudioItem& entry) const;
    // Before a transfer into a format other than the source's, the target's
    // tag object takes the output file's own tag, so that nothing another
    // file left in it reaches the output.
    void LoadTargetTag(int32_t kind, const std::filesystem::path& output);
    // SaveTags and TransferTags into `path`, their messages naming `shownAs`.
    TagSaveResult SaveTagsAs(int32_t kind, const std::filesystem::path& path, const std::filesystem::path& shownAs);
    TagSaveResult Transfer(bool writeTag, int targetFormat, const TAudioItem& entry,
                           const std::filesystem::path& output, const std::filesystem::path& shownAs);

    const CueSheetTable* sheets_;
    FormatObjects objects_;
    GenreList genres_;
    PropertyFields fields_;
    FileInfoReader reader_;
    // The first artist and the genre as the last read gave them.
    std::string readArtist_;
    int readGenreItem_ = 0;
};

} // namespace kelvora
