/*
 * Runs submitted jobs on a set of threads that pull from one shared queue, with all state guarded
 * by a single mutex. Submit queues a job and wakes one worker. Wait either takes a job no one has
 * claimed off the queue and runs it on the caller's thread, or blocks on finished_ until a worker
 * marks it done. Drop marks an unclaimed job done without running it. Whoever sets started under
 * the mutex first owns the job, so a job never runs twice.
 */
#include "listing/analysis_pool.h"

#include <algorithm>
#include <dirent.h>
#include <sys/resource.h>
#include <system_error>

namespace tavrel {

AnalysisPool::AnalysisPool(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) {
        try {
            // Each thread captures this, so the destructor must join every thread before the
            // pool's members go away.
            workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;  // a process or thread limit: go on with the workers there are
        }
    }
}

AnalysisPool::~AnalysisPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // With the queue cleared, a woken worker finds it empty and returns, so queued jobs are
        // never run.
        queue_.clear();
    }
    queued_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

unsigned AnalysisPool::MachineSize() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the count is unknown; one worker is used then.
    return cores == 0 ? 1 : cores;
}

std::size_t AnalysisPool::DescriptorRoom() {
    constexpr std::size_t kReserve = 32;
    rlimit limit{};
    // When the limit cannot be read or is unlimited, a fixed 1024 is returned.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1024;
    std::size_t open = 0;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(fds)) open += entry->d_name[0] != '.';
        ::closedir(fds);
    }
    const std::size_t allowed = static_cast<std::size_t>(limit.rlim_cur);
    // For example, a limit of 1024 with 40 open descriptors and the reserve of 32 gives 952; once
    // open plus reserve reaches the limit, the result is 1.
    return allowed > open + kReserve ? allowed - open - kReserve : 1;
}

std::shared_ptr<AnalysisPool::Job> AnalysisPool::Submit(std::function<void()> work) {
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    // With no workers the job stays off the queue with started unset, so Wait runs it inline.
    if (workers_.empty()) return job;  // run by Wait
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(job);
    }
    queued_.notify_one();
    return job;
}

void AnalysisPool::Wait(const std::shared_ptr<Job>& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!job->started) {
        job->started = true;
        // A job claimed here may still sit in the queue; removing it keeps a worker from popping
        // it and running it a second time.
        const auto queued = std::find(queue_.begin(), queue_.end(), job);
        if (queued != queue_.end()) queue_.erase(queued);
        // The lock is released while the work runs, so workers and other callers are not held up.
        lock.unlock();
        job->work();
        lock.lock();
        job->done = true;
        return;
    }
    // A worker has claimed the job; this waits for that worker to set done and notify.
    finished_.wait(lock, [&] { return job->done; });
}

void AnalysisPool::Drop(const std::shared_ptr<Job>& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!job->started) {
        job->started = true;
        job->done = true;
        const auto queued = std::find(queue_.begin(), queue_.end(), job);
        if (queued != queue_.end()) queue_.erase(queued);
        return;
    }
    finished_.wait(lock, [&] { return job->done; });
}

void AnalysisPool::Work() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // The queue can be empty here only because stopping_ was set, so the worker exits.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            job->started = true;
        }
        job->work();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job->done = true;
        }
        // notify_all, because several threads may be waiting on different jobs.
        finished_.notify_all();
    }
}

}  // namespace tavrel
