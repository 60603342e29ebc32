// Work of a listing (reading images, inflating archives) on worker threads,
// each result taken by the caller in the order it asked for them. The caller
// opens each file and looks at it itself: most files of a folder are not
// images, and their probe is too small to hand over.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrel {

class AnalysisPool {
public:
    struct Job {
        std::function<void()> work;
        bool started = false;
        bool done = false;
    };

    // Starts up to `workers` threads; when the system refuses one, the pool
    // goes on with those it has, and with none every job runs on the thread
    // that waits for it.
    explicit AnalysisPool(unsigned workers);
    // Jobs not yet started are dropped; the ones under way are finished.
    ~AnalysisPool();
    AnalysisPool(const AnalysisPool&) = delete;
    AnalysisPool& operator=(const AnalysisPool&) = delete;

    std::shared_ptr<Job> Submit(std::function<void()> work);
    // Returns once the job is done; a job no worker has started yet is run
    // on the calling thread, so small files cost no hand-over. What the job
    // wrote is then visible to the caller.
    void Wait(const std::shared_ptr<Job>& job);
    // The job is not wanted any more: dropped when no worker has started it,
    // else waited for. Either way it has ended on return.
    void Drop(const std::shared_ptr<Job>& job);

    // The number of workers for this machine: one per core.
    static unsigned MachineSize();
    // How many more files this process may hold open, keeping a reserve for
    // everything else (at least 1).
    static std::size_t DescriptorRoom();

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
