// What a listing or a drop under way has done so far, for a progress display
// on another thread: the entries examined and the file being read.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace tavrel {

class ScanProgress {
public:
    // Worker side.
    void Reading(std::string_view name) {
        std::lock_guard<std::mutex> lock(mutex_);
        current_.assign(name);
    }
    void EntryDone() { entriesDone_.fetch_add(1, std::memory_order_relaxed); }

    // Any thread.
    std::uint64_t EntriesDone() const { return entriesDone_.load(std::memory_order_relaxed); }
    std::string CurrentFile() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return current_;
    }

private:
    std::atomic<std::uint64_t> entriesDone_{0};
    mutable std::mutex mutex_;
    std::string current_;
};

}  // namespace tavrel
