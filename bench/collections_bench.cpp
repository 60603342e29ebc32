// DAT files and the DAT check: loading a 3,000-game DAT in both formats, and
// the plain image's CRC-32 and SHA-1 of a 4 MiB image in each layout.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "analysis/read_only_file.h"
#include "collections/dat_index.h"
#include "collections/plain_image.h"
#include "tests/rom_fixture.h"

namespace {

using namespace tavrel;

// Builds a DAT text of `games` games, each with one rom, in Logiqx XML or clrmamepro form.
std::string MakeDat(int games, bool xml) {
    std::string text = xml ? "<?xml version=\"1.0\"?>\n<datafile>\n<header><name>bench</name></header>\n"
                           : "clrmamepro (\n\tname \"bench\"\n)\n\n";
    // One game's text must fit in 512 bytes; snprintf truncates a longer one.
    char line[512];
    for (int i = 0; i < games; ++i) {
        // A different CRC for each game from unsigned multiplication, which wraps rather than
        // overflowing.
        const unsigned crc = 0x9E3779B9u * static_cast<unsigned>(i + 1);
        if (xml) {
            // Sizes cycle through 0x80000, 0x100000 and 0x200000 with i % 3; md5 and sha1 are i
            // padded with zeros to 32 and 40 digits.
            std::snprintf(line, sizeof line,
                          "\t<game name=\"Game %d (World) (Rev %d)\">\n\t\t<description>Game %d</description>\n"
                          "\t\t<rom name=\"Game %d (World).md\" size=\"%d\" crc=\"%08x\" md5=\"%032d\" "
                          "sha1=\"%040d\"/>\n\t</game>\n",
                          i, i % 3, i, i, 0x80000 << (i % 3), crc, i, i);
        } else {
            std::snprintf(line, sizeof line,
                          "game (\n\tname \"Game %d (World) (Rev %d)\"\n\tdescription \"Game %d\"\n"
                          "\trom ( name \"Game %d (World).md\" size %d crc %08X md5 %032d sha1 %040d )\n)\n\n",
                          i, i % 3, i, i, 0x80000 << (i % 3), crc, i, i);
        }
        text += line;
    }
    if (xml) text += "</datafile>\n";
    return text;
}

void BM_LoadDat(benchmark::State& state) {
    const bool xml = state.range(0) != 0;
    const std::string text = MakeDat(3000, xml);
    for (auto _ : state) {
        DatIndex index;
        std::string error;
        // A parse failure marks the benchmark as skipped, with the error text.
        if (!ParseDat(text, "bench", index, &error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(index.Size());
    }
    state.SetLabel(xml ? "3,000 games, Logiqx XML" : "3,000 games, clrmamepro");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
// Arg(1) loads the XML text, Arg(0) the clrmamepro text.
BENCHMARK(BM_LoadDat)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_PlainImage(benchmark::State& state) {
    const int layout = static_cast<int>(state.range(0));
    const bool sha1 = state.range(1) != 0;
    const testing::Bytes image = testing::EncodeLayout(testing::MakeRom(0x400000), layout);
    for (auto _ : state) {
        // Each pass copies the image into fresh memory, because the ReadOnlyFile takes the buffer
        // by move; the copy is part of the timed cost.
        auto bytes = std::make_unique<unsigned char[]>(image.size());
        std::memcpy(bytes.get(), image.data(), image.size());
        const ReadOnlyFile file(std::move(bytes), image.size());
        if (sha1) {
            benchmark::DoNotOptimize(PlainImageSha1(file, layout));
        } else {
            benchmark::DoNotOptimize(PlainImageDigests(file, layout));
        }
    }
    state.SetLabel(sha1 ? "SHA-1" : "size and CRC-32");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}
// Runs layouts 1, 2 and 3, each once for size and CRC-32 and once for SHA-1.
BENCHMARK(BM_PlainImage)->ArgsProduct({{1, 2, 3}, {0, 1}});

}  // namespace

BENCHMARK_MAIN();
