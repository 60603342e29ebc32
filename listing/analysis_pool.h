// Files analysed on worker threads, each result taken by the caller in the
// order it asked for them.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/rom_header.h"

namespace tavrel {

class AnalysisPool {
public:
    struct Job {
        std::string path;
        bool done = false;
        // The analysis' result.
        bool recognised = false;
        int openError = 0;
        RomHeader header{};
        InfoRow row{};
        std::string diagnostics;  // its diagnostic lines, to be written in order
    };

    explicit AnalysisPool(unsigned workers);
    // Jobs not yet started are dropped; the ones under way are finished.
    ~AnalysisPool();
    AnalysisPool(const AnalysisPool&) = delete;
    AnalysisPool& operator=(const AnalysisPool&) = delete;

    std::shared_ptr<Job> Submit(std::string path);
    // Waits until the job is done.
    void Wait(const Job& job);

    // The number of workers for this machine: one per core.
    static unsigned MachineSize();

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace tavrel
