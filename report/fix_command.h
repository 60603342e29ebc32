// tavrel-report --fix-to: a corrected copy of one image, in its own layout,
// with every fix of its header page that writes bytes applied.
#pragma once

#include <string>

namespace tavrel {

// Writes the copy of `image` (a file, or "ARCHIVE#MEMBER") to `target`,
// never over a file already there; says on standard output what it fixed,
// what it left for the developer to choose, and what it wrote, or that
// there was nothing to fix (and writes nothing). Returns the exit status:
// 0 when written or nothing to fix, 1 when the image cannot be read, holds
// no cartridge header, or the copy cannot be written.
int FixToFile(const std::string& image, const std::string& target);

}  // namespace tavrel
