#pragma once
// What a conversion says about audio its source lost to damage: a file whose
// decoder skipped damaged frames gets a warning with the time lost, and an
// output missing more than a second of it counts as failed unless the user
// allows damaged input.
#include <cstdint>
#include <string>

namespace kelvora {

class Channel;

struct DamageVerdict {
    std::string message; // empty: nothing was lost
    bool fails = false;  // the output is not to be kept
};

// More than this many seconds lost fails an entry whose damaged input is not allowed.
inline constexpr double kDamageLimitSeconds = 1.0;

// The verdict on `lostFrames` frames at `rate` lost from `file`.
DamageVerdict JudgeDamage(const std::string& file, int64_t lostFrames, int rate, bool allowDamaged);
// The verdict on what the source channel's decoder has lost so far.
DamageVerdict JudgeDamage(const std::string& file, Channel& source, bool allowDamaged);

} // namespace kelvora
