#include "conversion/damagereport.h"

#include "audio_backend/channel.h"
#include "encoding/uitext.h"

#include <cstdio>
#include <filesystem>

namespace kelvora {

DamageVerdict JudgeDamage(const std::string& file, int64_t lostFrames, int rate, bool allowDamaged) {
    DamageVerdict verdict;
    if (lostFrames <= 0 || rate <= 0) return verdict;
    const double seconds = static_cast<double>(lostFrames) / rate;
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", seconds);
    verdict.message = Fill(UiText("Engine", "\"%1\": %2 s of damaged audio were skipped"),
                           {std::filesystem::path(file).filename().string(), amount});
    verdict.fails = seconds > kDamageLimitSeconds && !allowDamaged;
    if (verdict.fails) verdict.message += UiText("Engine", "; the output was not kept (Allow damaged input keeps it)");
    return verdict;
}

DamageVerdict JudgeDamage(const std::string& file, Channel& source, bool allowDamaged) {
    return JudgeDamage(file, source.GetDecoder().LostFrames(), source.GetInfo().freq, allowDamaged);
}

} // namespace kelvora
