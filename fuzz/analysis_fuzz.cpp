// Fuzz target: any bytes as a file. Locates the header and, where one is
// found, builds the whole row; the checksum of every layout is compared with
// the long-hand definition.
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "analysis/checksum.h"
#include "analysis/diagnostics.h"
#include "analysis/rom_header.h"
#include "analysis/rom_layout.h"
#include "tests/reference_checksum.h"

namespace {

// One memfd is reused across inputs. It is truncated to empty, then filled with positioned writes
// that loop over partial writes. Failure traps, because no input could be tested.
int FileFor(const std::uint8_t* data, std::size_t size) {
    static int fd = -1;
    if (fd < 0) fd = memfd_create("tavrel-fuzz", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0) __builtin_trap();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) __builtin_trap();
        done += static_cast<std::size_t>(n);
    }
    return fd;
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrel;
    SetDiagnosticStream(nullptr);
    // The fd's /proc path lets the path-based API read the input as a file.
    const std::string path = "/proc/self/fd/" + std::to_string(FileFor(data, size));

    RomHeader header;
    // Zeroing gives the byte comparisons below defined contents.
    std::memset(&header, 0, sizeof header);
    const int layout = LocateRomHeader(path.c_str(), &header);
    Check(layout >= 0 && layout <= 6);
    // The located header must be file bytes 0x100 to 0x1FF. This is required only when the file is
    // long enough to hold them.
    if (layout == kLayoutBinNoHeader) Check(std::memcmp(&header, data + 0x100, 256) == 0 || size < 0x200);
    // With the added header, the located header is file bytes 0x300 to 0x3FF.
    if (layout == kLayoutBinAddedHeader) Check(std::memcmp(&header, data + 0x300, 256) == 0 || size < 0x400);
    if (layout != 0) {
        InfoRow row;
        std::memset(&row, 0, sizeof row);
        BuildInfoRow(path.c_str(), layout, header, &row);
        // Every text field of the row must be NUL-terminated inside its buffer.
        Check(strnlen(row.FilePath, sizeof row.FilePath) < sizeof row.FilePath);
        for (std::size_t k = 0; k < kInfoSlotCount; ++k) Check(strnlen(row.Slot(k), kInfoSlotSize) < kInfoSlotSize);
        Check(std::strcmp(row.Format, RomLayoutText(layout)) == 0);
        Check(std::strlen(row.CRC16) == 4 && std::strlen(row.CRC32) == 8);
    }
    const std::vector<std::uint8_t> bytes(data, data + size);
    // Each layout number from 0 to 7 must give the reference checksum, whether or not the header
    // was found in it.
    for (int l = 0; l <= 7; ++l) {
        std::uint16_t sum = 0;
        Check(ComputeRomChecksum(path.c_str(), l, &sum));
        Check(sum == tavrel::testing::ReferenceChecksum(bytes, l));
    }
    return 0;
}
