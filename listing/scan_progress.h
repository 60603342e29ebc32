// What a listing or a drop under way has done so far, for a progress display
// on another thread: the entries examined, of how many where that is known,
// and the file being read.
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
    // Entries found that are to be done (a listing knows them once its
    // folder is read); none counted in work whose end is not known ahead
    // (a whole tree).
    void AddToTotal(std::uint64_t entries) {
        if (!openEnded_.load(std::memory_order_relaxed)) total_.fetch_add(entries, std::memory_order_relaxed);
    }
    void OpenEnded() {
        openEnded_.store(true, std::memory_order_relaxed);
        total_.store(0, std::memory_order_relaxed);
    }

    // Any thread.
    std::uint64_t EntriesDone() const { return entriesDone_.load(std::memory_order_relaxed); }
    // 0 while not known.
    std::uint64_t Total() const { return total_.load(std::memory_order_relaxed); }
    std::string CurrentFile() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return current_;
    }

private:
    std::atomic<std::uint64_t> entriesDone_{0};
    std::atomic<std::uint64_t> total_{0};
    std::atomic<bool> openEnded_{false};
    mutable std::mutex mutex_;
    std::string current_;
};

}  // namespace tavrel
