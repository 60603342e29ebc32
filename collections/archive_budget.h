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
};

}  // namespace tavrel
