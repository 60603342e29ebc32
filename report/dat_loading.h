// tavrel-report's --dat: the DATs given, read strictly before any row.
#pragma once

#include <string>
#include <vector>

namespace tavrel {

class DatIndex;

// Reads every DAT `given` names (a folder gives every DAT file in it, in
// name order) into `dats`. A DAT that cannot be read stops everything:
// rows without the verification asked for would be taken for it; returns
// false then, having named it. A game left out for a fault is named with
// its line (once per reason, or every one with `diagnostics`) and sets
// `*status` to 1; the rest still runs.
bool LoadGivenDats(const std::vector<std::string>& given, bool diagnostics, DatIndex* dats, int* status);

}  // namespace tavrel
