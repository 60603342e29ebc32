/*
 * Tracks one archive's inflated bytes against two limits: the running total against a hard cap,
 * and the idle total against a floor plus a ratio of compressed bytes read. Wanted takes bytes out
 * of the idle total. The free functions apply each step to the archive's own budget and then to
 * its enclosing archive's.
 */
#include "collections/archive_budget.h"

#include <algorithm>

namespace tavrel {

namespace {

std::string SizeText(std::uint64_t bytes) {
    // Whole gibibytes show as GiB, anything else as whole mebibytes rounded down: 1.5 GiB gives
    // "1536 MiB".
    return bytes >= (1ull << 30) && bytes % (1ull << 30) == 0 ? std::to_string(bytes >> 30) + " GiB"
                                                               : std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

std::string TooLargeText(const ArchiveLimits& limits) {
    return "larger than " + SizeText(limits.member) + ", passed over";
}

std::string InflateBudget::Count(std::uint64_t bytes, std::uint64_t consumed) {
    inflated_ += bytes;
    idle_ += bytes;
    consumed_ = consumed;
    if (inflated_ > limits_.inflateCap) return "passed over: it inflates to more than " + SizeText(limits_.inflateCap);
    if (idle_ > limits_.inflateFloor + limits_.inflateRatio * consumed) {
        return "passed over: it inflates to more than " + std::to_string(limits_.inflateRatio) + " times its size";
    }
    return {};
}

// Clamped, so idle_ never wraps below zero.
void InflateBudget::Wanted(std::uint64_t bytes) { idle_ -= std::min(bytes, idle_); }

std::string CountInflated(const ArchiveCallbacks& callbacks, InflateBudget& budget, std::uint64_t bytes,
                          std::uint64_t consumed) {
    std::string spent = budget.Count(bytes, consumed);
    // The enclosing budget is counted only while this one holds.
    if (spent.empty() && callbacks.enclosing != nullptr) spent = callbacks.enclosing->CountInside(bytes);
    return spent;
}

void Wanted(const ArchiveCallbacks& callbacks, InflateBudget& budget, std::uint64_t bytes) {
    budget.Wanted(bytes);
    if (callbacks.enclosing != nullptr) callbacks.enclosing->Wanted(bytes);
}

}  // namespace tavrel
