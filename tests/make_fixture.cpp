// Writes benchmark folders of synthetic cartridge images.
//
//   tavrel-make-fixture images FOLDER [COUNT]
//       COUNT images (default 200) in all six layouts, 128 KiB to 4 MiB, and
//       about a tenth as many files that are not images.
//   tavrel-make-fixture seeds FOLDER
//       small images in all six layouts, with and without the mark, for a
//       fuzzer's seed corpus.
//   tavrel-make-fixture archives FOLDER [COUNT]
//       COUNT images (default 200) as above, each zipped alone
//       ("imageN.zip" holding "imageN.bin"), plus one .tar.gz of ten of them.
//   tavrel-make-fixture archive-seeds FOLDER
//       one small image in each kind of archive, for a fuzzer's seed corpus.
//   tavrel-make-fixture entries FOLDER ENTRIES IMAGES
//       ENTRIES entries in one folder: IMAGES small images, a tenth of the
//       rest folders and the others small files that are not images.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/archive_fixture.h"
#include "tests/rom_fixture.h"

namespace {

using namespace tavrel::testing;

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fclose(out);
}

int Images(const std::filesystem::path& folder, int count) {
    const std::size_t sizes[] = {0x20000, 0x40000, 0x80000, 0x100000, 0x200000, 0x400000};
    for (int i = 0; i < count; ++i) {
        const int layout = 1 + i % 6;
        const std::size_t size = sizes[(i / 6) % 6];
        HeaderFields fields;
        fields.domesticTitle = "BENCH " + std::to_string(i);
        const Bytes rom = MakeRom(size, fields, static_cast<std::uint32_t>(i + 1));
        WriteFile(folder / ("image" + std::to_string(i) + ".bin"), EncodeLayout(rom, layout));
        if (i % 10 == 0) WriteFile(folder / ("notes" + std::to_string(i) + ".txt"), Bytes(5000 + i, 'n'));
    }
    return 0;
}

int Archives(const std::filesystem::path& folder, int count) {
    const std::size_t sizes[] = {0x20000, 0x40000, 0x80000, 0x100000, 0x200000, 0x400000};
    std::vector<ArchiveMember> some;
    for (int i = 0; i < count; ++i) {
        HeaderFields fields;
        fields.domesticTitle = "BENCH " + std::to_string(i);
        const Bytes rom = MakeRom(sizes[(i / 6) % 6], fields, static_cast<std::uint32_t>(i + 1));
        const std::string name = "image" + std::to_string(i);
        ArchiveMember member{name + ".bin", EncodeLayout(rom, 1 + i % 6)};
        if (!WriteArchive((folder / (name + ".zip")).string(), "zip", {member})) {
            std::fprintf(stderr, "tavrel-make-fixture: cannot write %s.zip\n", name.c_str());
            return 1;
        }
        if (some.size() < 10) some.push_back(std::move(member));
    }
    return WriteArchive((folder / "some.tar.gz").string(), "tar.gz", some) ? 0 : 1;
}

// One solid 7z of `count` revisions of one image of `size` bytes, each a
// few bytes apart, as merged sets of revisions and hacks are kept.
int MergedSet(const std::filesystem::path& folder, int count, std::size_t size) {
    HeaderFields fields;
    fields.domesticTitle = "MERGED SET";
    Bytes rom = MakeRom(size, fields, 77);
    std::vector<ArchiveMember> members;
    for (int i = 0; i < count; ++i) {
        rom[0x1000 + static_cast<std::size_t>(i) % 0x100] ^= static_cast<std::uint8_t>(1 + i / 0x100);
        members.push_back({"Merged (Rev " + std::to_string(i) + ").bin", rom});
    }
    return WriteArchive((folder / "set.7z").string(), "7z", members) ? 0 : 1;
}

int ArchiveSeeds(const std::filesystem::path& folder) {
    const std::vector<ArchiveMember> members = {{"seed.bin", MakeRom(0x4000)}, {"seed.smd", EncodeLayout(MakeRom(0x4000), 2)}};
    const std::pair<const char*, const char*> kinds[] = {{"zip", "seed.zip"}, {"zip-store", "stored.zip"},
                                                         {"7z", "seed.7z"},   {"tar", "seed.tar"},
                                                         {"tar.gz", "seed.tgz"}, {"tar.bz2", "seed.tar.bz2"},
                                                         {"tar.xz", "seed.tar.xz"}};
    for (const auto& [kind, name] : kinds) {
        if (!WriteArchive((folder / name).string(), kind, members)) return 1;
    }
    // A zip as Unix tools write it: modes, a folder, a flagged UTF-8 name.
    const Bytes deflated = Deflate(members[0].bytes);
    const Bytes none;
    DeflatedMember folderEntry{.name = "d/", .deflated = &none, .crc = 0, .size = 0, .method = 0};
    DeflatedMember file{.name = "d/\xe3\x81\xb7.bin",
                        .deflated = &deflated,
                        .crc = Crc32Of(members[0].bytes),
                        .size = members[0].bytes.size(),
                        .flags = 0x0800};
    for (DeflatedMember* entry : {&folderEntry, &file}) entry->madeBy = 0x031E;
    folderEntry.attributes = 040755u << 16;
    file.attributes = 0100644u << 16;
    WriteFile(folder / "unix.zip", MakeDeflatedZip({folderEntry, file}));
    return WriteArchive((folder / "seed.gz").string(), "gz", {members[0]}) ? 0 : 1;
}

int Seeds(const std::filesystem::path& folder) {
    const std::size_t sizes[] = {0x4000, 0x8000, 0x10000 - 0x200};
    int n = 0;
    for (std::size_t size : sizes) {
        HeaderFields fields;
        fields.ioSupport = "J6KM";
        fields.copyright = "(C)T-81 1992.JUL";
        fields.sramTag = "RA";
        const Bytes rom = MakeRom(size, fields, static_cast<std::uint32_t>(size));
        for (int layout = 1; layout <= 6; ++layout) {
            if ((layout == 2 || layout == 6) && size % 0x4000 != 0) continue;
            WriteFile(folder / ("seed" + std::to_string(n++)), EncodeLayout(rom, layout));
        }
    }
    WriteFile(folder / "short", Bytes(0x1FF, 0));
    return 0;
}

int Entries(const std::filesystem::path& folder, int entries, int images) {
    const Bytes rom = MakeRom(0x1000);
    const Bytes other(600, 'o');
    const int rest = entries - images;
    const int folders = rest / 10;
    for (int i = 0; i < images; ++i) WriteFile(folder / ("rom" + std::to_string(i) + ".bin"), rom);
    for (int i = 0; i < folders; ++i) std::filesystem::create_directory(folder / ("dir" + std::to_string(i)));
    for (int i = 0; i < rest - folders; ++i) WriteFile(folder / ("file" + std::to_string(i) + ".dat"), other);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavrel-make-fixture images|archives FOLDER [COUNT] | seeds FOLDER | entries FOLDER ENTRIES IMAGES"
                             " | merged-set FOLDER COUNT SIZE\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::filesystem::path folder = argv[2];
    std::filesystem::create_directories(folder);
    if (mode == "images") return Images(folder, argc > 3 ? std::atoi(argv[3]) : 200);
    if (mode == "seeds") return Seeds(folder);
    if (mode == "archive-seeds") return ArchiveSeeds(folder);
    if (mode == "archives") return Archives(folder, argc > 3 ? std::atoi(argv[3]) : 200);
    if (mode == "merged-set" && argc > 4) {
        return MergedSet(folder, std::atoi(argv[3]), static_cast<std::size_t>(std::atoll(argv[4])));
    }
    if (mode == "entries" && argc > 4) return Entries(folder, std::atoi(argv[3]), std::atoi(argv[4]));
    std::fprintf(stderr, "tavrel-make-fixture: unknown mode\n");
    return 2;
}
