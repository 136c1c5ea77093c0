#include "app/commandlinefiles.h"

#include "catalogue/fileprobe.h"

#include <cstdio>

namespace kelvora {

bool AddCommandLineFiles(ConverterSession& session, const std::vector<std::string>& files) {
    bool added = true;
    session.AddCommandLine(files, [&added](const std::string& file, AddOutcome outcome) {
        added = false;
        if (outcome == AddOutcome::Missing) return (void)std::fprintf(stderr, "%s: not found\n", file.c_str());
        // A file it cannot read is not refused for its kind: the system says why.
        if (const std::string unreadable = UnreadableReason(file); !unreadable.empty())
            std::fprintf(stderr, "%s\n", unreadable.c_str());
        else
            std::fprintf(stderr, "%s: not supported\n", file.c_str());
    });
    session.FinishAdds();
    return added;
}

} // namespace kelvora
