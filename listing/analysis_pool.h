// The reading part of files' analyses (checksum and digests, which read the
// whole file) on worker threads, each result taken by the caller in the
// order it asked for them. The caller opens each file and finds its header
// itself: most files of a folder are not images, and their probe is too
// small to hand over.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/read_only_file.h"
#include "analysis/rom_header.h"

namespace tavrel {

class DatIndex;

class AnalysisPool {
public:
    struct Job {
        std::string path;
        std::unique_ptr<ReadOnlyFile> file;  // open, its header found
        int layout = 0;
        const DatIndex* dats = nullptr;
        bool started = false;
        bool done = false;
        RomHeader header{};
        // The analysis' result.
        InfoRow row{};
        std::string dat;
        std::string diagnostics;  // its diagnostic lines, to be written in order
    };

    explicit AnalysisPool(unsigned workers);
    // Jobs not yet started are dropped; the ones under way are finished.
    ~AnalysisPool();
    AnalysisPool(const AnalysisPool&) = delete;
    AnalysisPool& operator=(const AnalysisPool&) = delete;

    std::shared_ptr<Job> Submit(std::string path, std::unique_ptr<ReadOnlyFile> file, int layout,
                                const RomHeader& header, const DatIndex* dats);
    // Returns once the job is done; a job no worker has started yet is run
    // on the calling thread, so small files cost no hand-over.
    void Wait(const std::shared_ptr<Job>& job);

    // The number of workers for this machine: one per core.
    static unsigned MachineSize();

private:
    void Work();
    static void Run(Job& job);

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace tavrel
