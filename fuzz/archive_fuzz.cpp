// Any bytes as an archive: the first byte chooses how it is named (an
// archive of many members, or a plain .gz); every member read is analysed
// from memory as a listing does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_header.h"
#include "analysis/rom_layout.h"
#include "collections/archive_reader.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrel;
    SetDiagnosticStream(nullptr);
    if (size == 0) return 0;
    const char* name = data[0] % 2 == 0 ? "fuzz.zip" : "fuzz.bin.gz";
    // Small limits, so that the budget and the member limit are reached by
    // inputs of a few KiB.
    const bool small = (data[0] & 2) != 0;
    auto bytes = std::make_unique<unsigned char[]>(size - 1 + 1);
    std::memcpy(bytes.get(), data + 1, size - 1);
    const ReadOnlyFile archive(std::move(bytes), size - 1);
    ArchiveCallbacks callbacks;
    if (small) {
        callbacks.limits.member = 1 << 20;
        callbacks.limits.inflateFloor = 2 << 20;
        callbacks.limits.inflateRatio = 20;
        callbacks.limits.inflateCap = 8 << 20;
    }
    std::uint64_t inflated = 0;
    callbacks.member = [&inflated, small](const std::string&, std::unique_ptr<unsigned char[]> member, std::uint64_t length) {
        Check(length <= (small ? std::uint64_t{1} << 20 : kArchiveMemberLimit));
        inflated += length;
        Check(!small || inflated <= (8u << 20));
        const ReadOnlyFile file(std::move(member), length);
        Check(file.Length() == length);
        RomHeader header;
        std::memset(&header, 0, sizeof header);
        const int layout = LocateRomHeader(file, &header);
        if (layout == kLayoutNone) return;
        InfoRow row;
        std::memset(&row, 0, sizeof row);
        BuildInfoRow(file, "fuzz.zip#member", layout, header, &row);
        Check(row.CRC32[0] != '\0');
        Check(std::strtoull(row.FileSize, nullptr, 10) == length);
    };
    callbacks.problem = [](const std::string&, bool, const std::string& reason) { Check(!reason.empty()); };
    ReadArchive(archive, name, callbacks);
    return 0;
}
