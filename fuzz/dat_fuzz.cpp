// Any bytes as a DAT file, in either format (text starting with '<' is read
// as XML): a fault is named with its line and adds nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "collections/dat_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrel;
    const std::string text(reinterpret_cast<const char*>(data), size);
    DatIndex index;
    std::string error;
    std::vector<std::string> warnings;
    if (!ParseDat(text, "fuzz", index, &error, &warnings)) {
        if (error.rfind("fuzz:", 0) != 0 || !index.Empty() || !warnings.empty()) std::abort();
        return 0;
    }
    // Every game left out is named with its line, and counted.
    const DatInfo& info = index.Dats().back();
    if (warnings.size() != info.faultyGames || info.roms != index.Size()) std::abort();
    for (const std::string& warning : warnings) {
        if (warning.rfind("fuzz:", 0) != 0) std::abort();
    }
    return 0;
}
