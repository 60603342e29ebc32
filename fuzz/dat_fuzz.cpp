// Any bytes as a DAT file: text in either format (text starting with '<' is
// read as XML, in any encoding), or half the time as a file that may be an
// archive of DATs. A fault is named with its line and adds nothing; a DAT
// read gives a fixdat of all its roms that reads back to as many roms.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "analysis/read_only_file.h"
#include "collections/dat_index.h"
#include "collections/dat_tally.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrel;
    DatIndex index;
    std::string error;
    DatNotes notes;
    const std::vector<std::string>& warnings = notes.faults;
    const std::vector<std::string>& everyFault = notes.everyFault;
    if (size > 0 && data[0] % 2 == 1) {
        // As a file: an archive gives the DATs inside it.
        auto bytes = std::make_unique<unsigned char[]>(size);
        std::memcpy(bytes.get(), data, size);
        const ReadOnlyFile file(std::move(bytes), size);
        if (!LoadDat(file, "fuzz", index, &error, &notes)) {
            if (error.rfind("fuzz", 0) != 0 || !index.Empty()) std::abort();
        }
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!ParseDat(text, "fuzz", index, &error, &notes)) {
        if (error.rfind("fuzz:", 0) != 0 || !index.Empty() || !warnings.empty()) std::abort();
        return 0;
    }
    // Every game left out is named with its line, and counted; each reason
    // is told once.
    const DatInfo& info = index.Dats().back();
    if (everyFault.size() != info.faultyGames || warnings.size() > everyFault.size() || info.roms != index.Size() ||
        info.roms == 0) {
        std::abort();
    }
    for (const std::string& warning : everyFault) {
        if (warning.rfind("fuzz:", 0) != 0) std::abort();
    }
    // A fixdat of everything (no row found anything) is XML that reads back
    // to every rom.
    if (index.Empty()) return 0;
    char* written = nullptr;
    std::size_t length = 0;
    std::FILE* out = ::open_memstream(&written, &length);
    if (out == nullptr) return 0;
    const DatTally tally(index);
    WriteFixdat(out, index, 0, tally.Games());
    std::fclose(out);
    const std::string fixdat(written, length);
    std::free(written);
    DatIndex back;
    if (!ParseDat(fixdat, "fixdat", back, &error) || back.Size() != index.Size()) std::abort();
    return 0;
}
