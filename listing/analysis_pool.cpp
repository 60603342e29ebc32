#include "listing/analysis_pool.h"

#include <cstring>

#include "analysis/diagnostics.h"
#include "listing/scan_worker.h"

namespace tavrel {

AnalysisPool::AnalysisPool(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

AnalysisPool::~AnalysisPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    queued_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

unsigned AnalysisPool::MachineSize() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

std::shared_ptr<AnalysisPool::Job> AnalysisPool::Submit(std::string path) {
    auto job = std::make_shared<Job>();
    job->path = std::move(path);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(job);
    }
    queued_.notify_one();
    return job;
}

void AnalysisPool::Wait(const Job& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return job.done; });
}

void AnalysisPool::Work() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        {
            DiagnosticCapture capture;
            job->recognised = AnalyseFile(job->path.c_str(), &job->header, &job->row, &job->openError);
            job->diagnostics = capture.Take();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job->done = true;
        }
        finished_.notify_all();
    }
}

}  // namespace tavrel
