// What one archive has inflated, against the limits it is read within; and
// the texts that name a limit when something is passed over.
#pragma once

#include <cstdint>
#include <string>

#include "collections/archive_reader.h"

namespace tavrel {

// The reason a member over the member limit is passed over:
// "larger than 64 MiB, passed over".
std::string TooLargeText(const ArchiveLimits& limits);

class InflateBudget {
public:
    explicit InflateBudget(const ArchiveLimits& limits) : limits_(limits) {}

    // Counts `bytes` more inflated, `consumed` compressed bytes having been
    // read in all. Empty while the archive keeps within its budget; once it
    // is spent, why the archive is passed over.
    std::string Count(std::uint64_t bytes, std::uint64_t consumed);
    // Counts `bytes` more inflated by an archive inside this one: a nest of
    // archives is one budget, the compressed bytes of the outermost the
    // measure of all it may inflate.
    std::string CountInside(std::uint64_t bytes) { return Count(bytes, consumed_); }
    // A member of `bytes` turned out to be what the reading is for (a
    // cartridge image): its bytes count towards the cap from then on, no
    // longer towards the ratio. A bomb is bytes that give nothing; a merged
    // set of near-identical images compresses far beyond any bomb's ratio,
    // and every member of it gives a row.
    void Wanted(std::uint64_t bytes);

private:
    const ArchiveLimits& limits_;
    std::uint64_t inflated_ = 0;  // all, against the cap
    std::uint64_t idle_ = 0;      // what gave nothing wanted so far, against the ratio
    std::uint64_t consumed_ = 0;  // compressed bytes read so far
};

// Counts `bytes` inflated by the archive `callbacks` read, `consumed`
// compressed bytes of it read so far, against its budget and the budget of
// the archive it lies in: why it is passed over once either is spent.
std::string CountInflated(const ArchiveCallbacks& callbacks, InflateBudget& budget, std::uint64_t bytes,
                          std::uint64_t consumed);
// A member of `bytes` that is what the reading is for, in both budgets.
void Wanted(const ArchiveCallbacks& callbacks, InflateBudget& budget, std::uint64_t bytes);

}  // namespace tavrel
