#include "conversion/doneoutput.h"

#include "audio_backend/outputprobe.h"
#include "conversion/batchdriver.h"

#include <cmath>
#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

bool OutputIsDone(const TAudioItem& entry, const fs::path& output) {
    std::error_code ec;
    if (!fs::is_regular_file(output, ec)) return false;
    const auto made = fs::last_write_time(output, ec);
    if (ec) return false;
    const auto changed = fs::last_write_time(fs::path(entry.FileName), ec);
    if (ec || made <= changed) return false;
    const int rate = entry.SampleRate > 0 ? entry.SampleRate : 44100;
    const OutputLength length = ProbeOutputLength(output, rate);
    if (!length.ok()) return false;
    const double want = EntryAudioSeconds(entry) * rate;
    // A lossy encoder's delay and padding that its container does not
    // declare, and a container that knows its end only to a packet.
    const double slack = 4096 + rate / 10.0 + static_cast<double>(length.packetFrames);
    return std::fabs(static_cast<double>(length.frames) - want) <= slack;
}

} // namespace kelvora
