// A DAT that arrives after a listing: its column for 5,000 listed rows told
// from the digests each row kept, against reading the images again (what a
// second listing costs at least, with every file in the page cache); and
// what keeping the digests costs the listing itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <openssl/sha.h>
#include <string>

#include "analysis/diagnostics.h"
#include "analysis/digests.h"
#include "collections/dat_files.h"
#include "collections/dat_index.h"
#include "listing/dat_refill.h"
#include "listing/directory_enumeration.h"
#include "tests/rom_fixture.h"

namespace {

using namespace tavrel;

constexpr int kImages = 5000;
constexpr std::size_t kImageSize = 0x20000;  // 128 KiB: 640 MB in all

class Rows : public RowSink {
public:
    void DeleteAllRows() override { images.clear(); }
    void AppendRow(const RowView& row) override {
        if (row.cells[1] != "File") return;
        images.push_back({static_cast<int>(images.size()), std::string(row.cells[0]), std::string(row.cells[kCartCodeColumn]),
                          row.digests});
    }
    std::string CellText(int, int) const override { return {}; }
    int FirstSelectedRow() const override { return -1; }
    std::vector<ListedImage> images;
};

struct Collection {
    testing::TempDir dir;
    DatIndex dats;
    Collection() {
        SetDiagnosticStream(nullptr);
        std::string text = "clrmamepro ( name \"Bench\" )\n";
        char line[256];
        for (int i = 0; i < kImages; ++i) {
            testing::HeaderFields fields;
            fields.overseasTitle = "BENCH " + std::to_string(i);
            const testing::Bytes rom = testing::MakeRom(kImageSize, fields, static_cast<std::uint32_t>(i + 1));
            char name[32];
            std::snprintf(name, sizeof name, "%05d.bin", i);
            dir.Write(name, rom);
            unsigned char sha1[SHA_DIGEST_LENGTH];
            SHA1(rom.data(), rom.size(), sha1);
            std::string hex;
            for (unsigned char byte : sha1) {
                char two[3];
                std::snprintf(two, sizeof two, "%02x", byte);
                hex += two;
            }
            std::snprintf(line, sizeof line, "game ( name \"Game %d\" rom ( name %s size %zu crc %08X sha1 %s ) )\n", i,
                          name, rom.size(), static_cast<unsigned>(~Crc32Update(rom.data(), static_cast<std::int64_t>(rom.size()), 0xFFFFFFFFu)), hex.c_str());
            text += line;
        }
        std::string error;
        if (!ParseDat(text, "bench.dat", dats, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    }
    Rows List(DigestKeeping keep, const DatIndex* with = nullptr) const {
        FolderState state;
        state.CurrentFolder = dir.path().string();
        state.KeepDigests = keep;
        state.Dats = with;
        PosixDirectoryEnumerator directories;
        const CancelFlag go{0};
        Rows rows;
        ScanWorker(state, directories, rows, go, nullptr, {}, 2);
        return rows;
    }
};

const Collection& TheCollection() {
    static const Collection collection;
    return collection;
}

void BM_DatColumnFromDigests(benchmark::State& state) {
    const Collection& collection = TheCollection();
    const Rows listed = collection.List(DigestKeeping::kWithSha1);
    for (auto _ : state) {
        std::vector<ListedImage> unread;
        std::vector<JudgedRow> judged = JudgeFromDigests(listed.images, collection.dats, &unread);
        if (!unread.empty() || judged.size() != static_cast<std::size_t>(kImages)) state.SkipWithError("not all told");
        benchmark::DoNotOptimize(judged);
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_DatColumnFromDigests)->Unit(benchmark::kMillisecond);

void BM_DatColumnByReading(benchmark::State& state) {
    const Collection& collection = TheCollection();
    const Rows listed = collection.List(DigestKeeping::kWithSha1);
    for (auto _ : state) {
        const CancelFlag go{0};
        std::vector<JudgedRow> judged =
            JudgeByReading(collection.dir.path().string(), listed.images, collection.dats, DigestKeeping::kWithSha1, go);
        benchmark::DoNotOptimize(judged);
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_DatColumnByReading)->Unit(benchmark::kMillisecond);

// A DAT added (or one removed) after the listing, with the rom sizes of a
// real cartridge DAT: of 2,000 roms, 241 of sizes that are multiples of 8 KiB
// but not of 64 KiB (from 72 KiB to 3 MiB), 12 small ones of odd sizes (under
// 8 KiB), the rest multiples of 64 KiB; none is one of the listed images.
// Counts the images that must be read again for the DAT column.
const DatIndex& RealSizeMix() {
    static const DatIndex dats = [] {
        DatIndex index;
        std::string text = "clrmamepro ( name \"Real sizes\" )\n";
        char line[256];
        for (int i = 0; i < 2000; ++i) {
            std::uint64_t size = 0;
            if (i < 241) {
                size = (9 + static_cast<std::uint64_t>(i) * 13 % 380) * 8192;  // 72 KiB up
                if (size % 65536 == 0) size += 8192;
            } else if (i < 253) {
                size = 1000 + static_cast<std::uint64_t>(i) * 37 % 7000;
            } else {
                size = (2 + static_cast<std::uint64_t>(i) % 63) * 65536;
            }
            std::snprintf(line, sizeof line, "game ( name \"Real %d\" rom ( name r%d.md size %llu crc %08X ) )\n", i, i,
                          static_cast<unsigned long long>(size), static_cast<unsigned>(i * 2654435761u));
            text += line;
        }
        std::string error;
        if (!ParseDat(text, "real.dat", index, &error)) std::fprintf(stderr, "%s\n", error.c_str());
        return index;
    }();
    return dats;
}

void BM_RealSizeDatAdded(benchmark::State& state) {
    const Collection& collection = TheCollection();
    const Rows listed = collection.List(DigestKeeping::kWithSha1);
    const DatIndex& dats = RealSizeMix();
    std::size_t unreadCount = 0;
    for (auto _ : state) {
        std::vector<ListedImage> unread;
        std::vector<JudgedRow> judged = JudgeFromDigests(listed.images, dats, &unread);
        unreadCount = unread.size();
        benchmark::DoNotOptimize(judged);
    }
    state.counters["images"] = kImages;
    state.counters["read_again"] = static_cast<double>(unreadCount);
}
BENCHMARK(BM_RealSizeDatAdded)->Unit(benchmark::kMillisecond);

// A DAT added to a session that has a large DAT loaded (the 32X DAT's 207
// games beside 300,000 roms of the real DAT's size mix, a 40 MB XML file),
// and the same DAT removed: the DAT files read whole again (/0, what every
// change cost before) against a load that starts from the one before it (/1).
struct SessionDats {
    testing::TempDir dir;
    std::string large;
    std::string added;
    DatFilesLoad largeOnly;
    DatFilesLoad both;
    SessionDats() {
        SetDiagnosticStream(nullptr);
        const auto write = [&](const std::string& name, const std::string& title, int games) {
            std::string text = "<?xml version=\"1.0\"?>\n<datafile>\n<header><name>" + title +
                               "</name><version>1</version></header>\n";
            char game[320];
            for (int i = 0; i < games; ++i) {
                const std::uint64_t size = i % 8 == 0 ? (9 + static_cast<std::uint64_t>(i) * 13 % 380) * 8192
                                                      : (2 + static_cast<std::uint64_t>(i) % 63) * 65536;
                std::snprintf(game, sizeof game,
                              "<game name=\"%s %d (World)\"><description>%s %d (World)</description><rom name=\"%s %d "
                              "(World).md\" size=\"%llu\" crc=\"%08x\" sha1=\"%040x\"/></game>\n",
                              title.c_str(), i, title.c_str(), i, title.c_str(), i, static_cast<unsigned long long>(size),
                              static_cast<unsigned>((i + games) * 2654435761u), static_cast<unsigned>(i));
                text += game;
            }
            text += "</datafile>\n";
            std::vector<std::uint8_t> bytes(text.begin(), text.end());
            return dir.Write(name, bytes);
        };
        large = write("large.dat", "Large", 300000);
        added = write("32x.dat", "Added", 207);
        largeOnly = LoadDatFiles({large}, nullptr);
        both = LoadDatFiles({large, added}, nullptr);
    }
};

const SessionDats& TheSessionDats() {
    static const SessionDats dats;
    return dats;
}

void BM_DatAddedToASession(benchmark::State& state) {
    const SessionDats& dats = TheSessionDats();
    const bool fromLast = state.range(0) != 0;
    std::size_t read = 0;
    for (auto _ : state) {
        const DatFilesLoad load = LoadDatFiles({dats.large, dats.added}, fromLast ? &dats.largeOnly : nullptr);
        read = 0;
        for (const DatFileRead& file : load.files) read += file.readNow;
        benchmark::DoNotOptimize(load.index->Size());
    }
    state.counters["files_read"] = static_cast<double>(read);
}
BENCHMARK(BM_DatAddedToASession)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DatRemovedFromASession(benchmark::State& state) {
    const SessionDats& dats = TheSessionDats();
    const bool fromLast = state.range(0) != 0;
    std::size_t read = 0;
    for (auto _ : state) {
        const DatFilesLoad load = LoadDatFiles({dats.large}, fromLast ? &dats.both : nullptr);
        read = 0;
        for (const DatFileRead& file : load.files) read += file.readNow;
        benchmark::DoNotOptimize(load.index->Size());
    }
    state.counters["files_read"] = static_cast<double>(read);
}
BENCHMARK(BM_DatRemovedFromASession)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The listing itself (two workers) keeping nothing, the digests, the digests
// with SHA-1.
void BM_ListingKeeping(benchmark::State& state) {
    const Collection& collection = TheCollection();
    const auto keep = static_cast<DigestKeeping>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(collection.List(keep));
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_ListingKeeping)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// With the DAT loaded before it: the report tool (keeping nothing) and the
// window (keeping the digests for DATs read later).
void BM_ListingWithTheDat(benchmark::State& state) {
    const Collection& collection = TheCollection();
    const auto keep = static_cast<DigestKeeping>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(collection.List(keep, &collection.dats));
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_ListingWithTheDat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
