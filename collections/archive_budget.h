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

private:
    const ArchiveLimits& limits_;
    std::uint64_t inflated_ = 0;
};

}  // namespace tavrel
