#pragma once
// What the workers of a parallel batch tell the thread that runs it: the
// progress, messages and outcome of each entry, posted from any thread and
// taken in the order they were posted by the one thread that shows them.
#include "conversion/pipeline.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace kelvora {

struct EntryFact {
    enum class Kind {
        Percent,     // value: the entry's own gauge, 0..100
        Lowered,     // value: the entry gave its share of the total gauge back
        Error,       // text: a message box
        Information, // text: a message box
        Status,      // text: the status bar
        Done,        // outcome: the entry is over, its worker is free; text: the output's name
    };
    int Slot = 0; // the entry, numbered by the batch
    Kind What = Kind::Percent;
    int Value = 0;
    std::string Text;
    EntryOutcome Outcome = EntryOutcome::Abandoned;
};

class BatchMailbox {
public:
    void Post(EntryFact fact);
    // Every fact posted so far, oldest first; waits at most `wait` for the
    // first one when there is none.
    std::vector<EntryFact> Take(std::chrono::milliseconds wait);

private:
    std::mutex lock_;
    std::condition_variable posted_;
    std::vector<EntryFact> facts_;
};

} // namespace kelvora
