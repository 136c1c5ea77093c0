#pragma once
// The waveform scan: decodes cut mode's entry once from start to end on a
// thread of its own and stores the left and right peak of every column of
// the waveform bar, reporting progress through the hand-over, which also
// gets the final Play command.
#include "conversion/scanhandover.h"
#include "conversion/waveview.h"

#include <atomic>
#include <thread>

namespace kelvora {

// Fills view.Levels column by column (element 0 stays 0) until the stream
// ends, the last column is reached, view.ScanStop is raised by the
// end-of-track sync, or abandon is set. Columns are filled by successive
// index: a reading that jumps several columns fills only the next one. Ends
// with "Welcome to use Brimtone" and ScanFinished unless abandoned.
void ScanLevels(WaveView& view, ScanHandOver& handOver, const std::atomic<bool>& abandon);

class TScanThread {
public:
    // Starts the scan at once. view and handOver must outlive the thread
    // object; destroying it abandons a running scan and waits for it.
    TScanThread(WaveView& view, ScanHandOver& handOver);
    ~TScanThread();
    TScanThread(const TScanThread&) = delete;
    TScanThread& operator=(const TScanThread&) = delete;

    // Waits until the scan has ended by itself.
    void Wait();
    bool Finished() const { return finished_; }

private:
    std::atomic<bool> abandon_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

} // namespace kelvora
