#include "listing/analysis_pool.h"

#include <algorithm>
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

std::shared_ptr<AnalysisPool::Job> AnalysisPool::Submit(std::string path, std::unique_ptr<ReadOnlyFile> file,
                                                        int layout, const RomHeader& header, const DatIndex* dats) {
    auto job = std::make_shared<Job>();
    job->path = std::move(path);
    job->file = std::move(file);
    job->layout = layout;
    job->header = header;
    job->dats = dats;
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
        queue_.erase(std::find(queue_.begin(), queue_.end(), job));
        lock.unlock();
        Run(*job);
        lock.lock();
        job->done = true;
        return;
    }
    finished_.wait(lock, [&] { return job->done; });
}

void AnalysisPool::Run(Job& job) {
    DiagnosticCapture capture;
    ReadImage(*job.file, job.path.c_str(), job.layout, job.header, &job.row, job.dats, &job.dat);
    job.file.reset();
    job.diagnostics = capture.Take();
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
            job->started = true;
        }
        Run(*job);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job->done = true;
        }
        finished_.notify_all();
    }
}

}  // namespace tavrel
