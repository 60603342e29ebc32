// Throughput of the digests, the checksum and the whole analysis of one file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>
#include <zlib.h>

#include "analysis/checksum.h"
#include "analysis/diagnostics.h"
#include "analysis/digests.h"
#include "analysis/rom_header.h"
#include "analysis/rom_layout.h"
#include "tests/rom_fixture.h"

namespace {

using namespace tavrel;

std::vector<unsigned char> RandomBytes(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    // A fixed seed gives the same bytes on every run.
    std::mt19937 random(1);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

// 4 MiB buffer shared by the digest benchmarks.
constexpr std::size_t kBuffer = 4 << 20;

void BM_Crc32IsaL(benchmark::State& state) {
    const auto bytes = RandomBytes(kBuffer);
    std::uint32_t crc = 0xFFFFFFFFu;
    // Each pass's result is fed in as the running value of the next.
    for (auto _ : state) benchmark::DoNotOptimize(crc = Crc32Update(bytes.data(), kBuffer, crc));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBuffer));
}
BENCHMARK(BM_Crc32IsaL);

void BM_Crc32Zlib(benchmark::State& state) {
    const auto bytes = RandomBytes(kBuffer);
    // zlib's running CRC-32 starts at 0.
    uLong crc = 0;
    for (auto _ : state) benchmark::DoNotOptimize(crc = crc32_z(crc, bytes.data(), kBuffer));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBuffer));
}
BENCHMARK(BM_Crc32Zlib);

void BM_Crc16Update(benchmark::State& state) {
    const auto bytes = RandomBytes(kBuffer);
    std::uint16_t crc = 0xFFFF;
    for (auto _ : state) benchmark::DoNotOptimize(crc = Crc16Update(bytes.data(), kBuffer, crc));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBuffer));
}
BENCHMARK(BM_Crc16Update);

void BM_Crc16OneLookupPerByte(benchmark::State& state) {
    const auto bytes = RandomBytes(kBuffer);
    std::uint16_t crc = 0xFFFF;
    for (auto _ : state) {
        // Table-driven CRC-16, one lookup per byte using Crc16Table directly, timed beside
        // Crc16Update over the same bytes.
        for (unsigned char b : bytes) crc = static_cast<std::uint16_t>(Crc16Table[(crc ^ b) & 0xFF] ^ (crc >> 8));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBuffer));
}
BENCHMARK(BM_Crc16OneLookupPerByte);

// A 4 MiB image in the given layout, in the page cache.
class ImageFile {
public:
    explicit ImageFile(int layout) {
        // A 4 MiB ROM encoded in the given layout, written into a temporary directory that the
        // object owns.
        path_ = dir_.Write("image.bin", testing::EncodeLayout(testing::MakeRom(4 << 20), layout));
    }
    const char* path() const { return path_.c_str(); }
    // Read from disk on each call; it counts the encoded file, not the 4 MiB of ROM.
    std::size_t size() const { return static_cast<std::size_t>(GetFileLength(path_.c_str())); }

private:
    testing::TempDir dir_;
    std::string path_;
};

void BM_Checksum(benchmark::State& state) {
    const int layout = static_cast<int>(state.range(0));
    ImageFile image(layout);
    for (auto _ : state) {
        std::uint16_t sum = 0;
        // The return value is ignored; only the sum is kept live.
        ComputeRomChecksum(image.path(), layout, &sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
    state.SetLabel(RomLayoutText(layout));
}
// DenseRange(1, 6) runs one case per layout code, each labelled with the layout's text.
BENCHMARK(BM_Checksum)->DenseRange(1, 6);

// Locate the header and build the whole row, digests included.
void BM_WholeAnalysis(benchmark::State& state) {
    const int layout = static_cast<int>(state.range(0));
    ImageFile image(layout);
    SetDiagnosticStream(nullptr);
    for (auto _ : state) {
        RomHeader header;
        // Header and row are zeroed on each pass so every iteration starts from the same state.
        std::memset(&header, 0, sizeof header);
        const int found = LocateRomHeader(image.path(), &header);
        InfoRow row;
        std::memset(&row, 0, sizeof row);
        // found may be kLayoutNone; it is passed on as it is.
        BuildInfoRow(image.path(), found, header, &row);
        benchmark::DoNotOptimize(row);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
    state.SetLabel(RomLayoutText(layout));
}
BENCHMARK(BM_WholeAnalysis)->DenseRange(1, 6);

}  // namespace

BENCHMARK_MAIN();
