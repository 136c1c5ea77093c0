#include "conversion/batchmailbox.h"

namespace kelvora {

void BatchMailbox::Post(EntryFact fact) {
    {
        std::lock_guard guard(lock_);
        facts_.push_back(std::move(fact));
    }
    posted_.notify_one();
}

std::vector<EntryFact> BatchMailbox::Take(std::chrono::milliseconds wait) {
    std::unique_lock guard(lock_);
    if (facts_.empty()) posted_.wait_for(guard, wait, [this] { return !facts_.empty(); });
    std::vector<EntryFact> taken;
    taken.swap(facts_);
    return taken;
}

} // namespace kelvora
