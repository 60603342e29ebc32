// Zips read from their central directory and inflated whole: the zips taken
// give what libarchive gives, the others are left to it untouched, and
// damaged members, limits and a stop are handled as for any archive.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "analysis/read_only_file.h"
#include "collections/archive_budget.h"
#include "collections/archive_reader.h"
#include "collections/zip_members.h"
#include "tests/archive_fixture.h"
#include "tests/rom_fixture.h"

namespace tavrel {
namespace {

using testing::ArchiveMember;
using testing::Bytes;
using testing::DeflatedMember;
using testing::TempDir;
using Members = std::vector<std::pair<std::string, Bytes>>;
using Problems = std::vector<std::pair<std::string, std::string>>;

constexpr unsigned kUnix = 0x031E;
constexpr std::uint32_t kRegular = 0100644u << 16;

Bytes Pattern(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 7 + seed) % 251 ^ (i >> 9));
    return bytes;
}

Bytes FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Where the `n`th local header (from 0) of a hand-made zip starts.
std::size_t LocalHeader(const Bytes& zip, int n) {
    const unsigned char signature[] = {'P', 'K', 3, 4};
    auto at = zip.begin();
    for (int i = 0; i <= n; ++i) {
        if (i > 0) ++at;
        at = std::search(at, zip.end(), std::begin(signature), std::end(signature));
    }
    return static_cast<std::size_t>(at - zip.begin());
}

struct ZipResult {
    ZipRead read = ZipRead::kDeclined;
    Members members;
    Problems problems;
};

ZipResult ReadDirectly(const ReadOnlyFile& file, const ArchiveLimits& limits = {}, int stopAfter = -1) {
    ZipResult result;
    ArchiveCallbacks callbacks;
    callbacks.limits = limits;
    callbacks.member = [&](const std::string& name, std::unique_ptr<unsigned char[]> bytes, std::uint64_t size) {
        result.members.emplace_back(name, Bytes(bytes.get(), bytes.get() + size));
    };
    callbacks.problem = [&](const std::string& name, bool archiveItself, const std::string& reason) {
        result.problems.emplace_back(archiveItself ? "(archive)" : name, reason);
    };
    if (stopAfter >= 0) {
        callbacks.stopped = [&] { return static_cast<int>(result.members.size()) >= stopAfter; };
    }
    result.read = ReadZipMembers(file, callbacks);
    return result;
}

// What libarchive's own zip reader makes of the file, read in a UTF-8 locale.
Members ThroughLibarchive(const std::string& path) {
    Members members;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    EXPECT_EQ(archive_read_open_filename(a, path.c_str(), 1 << 16), ARCHIVE_OK) << archive_error_string(a);
    archive_entry* entry = nullptr;
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) != AE_IFREG) continue;
        Bytes bytes(static_cast<std::size_t>(archive_entry_size(entry)));
        EXPECT_EQ(archive_read_data(a, bytes.data(), bytes.size()), static_cast<la_ssize_t>(bytes.size()));
        members.emplace_back(archive_entry_pathname_utf8(entry), std::move(bytes));
    }
    archive_read_free(a);
    return members;
}

class ZipMembers : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    // A member of `data`, deflated (or stored with method 0), its fields as
    // given; the compressed bytes are kept for the test's length.
    DeflatedMember Member(const std::string& name, const Bytes& data, unsigned method = 8) {
        kept_.push_back(method == 8 ? testing::Deflate(data) : data);
        return {.name = name, .deflated = &kept_.back(), .crc = testing::Crc32Of(data), .size = data.size(), .method = method};
    }

    TempDir dir_;
    std::deque<Bytes> kept_;
};

const std::string kJapanese = "\xe3\x81\xb7\xe3\x82\x88 (Japan).md";  // ぷよ

// The zips it takes give the members libarchive gives: same names, same
// bytes, same order, from a file and from memory alike.
TEST_F(ZipMembers, TakesZipsAndGivesWhatLibarchiveGives) {
    const Bytes image = Pattern(0x20000, 1);
    const Bytes small = Pattern(3000, 2);
    const Bytes empty;
    std::vector<std::pair<std::string, std::string>> cases;  // name, path

    // libarchive's writer: sizes after the data, timestamp and owner extras,
    // a UTF-8 name.
    for (const char* kind : {"zip", "zip-store"}) {
        const std::string path = (dir_.path() / (std::string(kind) + ".zip")).string();
        ASSERT_TRUE(testing::WriteArchive(path, kind, {{"a.bin", image}, {kJapanese, small}, {"empty.bin", empty}}));
        cases.emplace_back(kind, path);
    }
    // Written as Python's zipfile and Info-ZIP write them on Unix: modes, a
    // folder, a flagged UTF-8 name, members in the directory out of file order.
    {
        DeflatedMember folder = Member("d/", empty, 0);
        folder.madeBy = kUnix;
        folder.attributes = 040755u << 16;
        DeflatedMember first = Member("d/first.bin", image);
        DeflatedMember second = Member("d/" + kJapanese, small);
        for (DeflatedMember* m : {&first, &second}) {
            m->madeBy = kUnix;
            m->attributes = kRegular;
        }
        second.flags = 0x0800;
        second.extra = {0x55, 0x54, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};  // a modification time
        // A name ending in "/" is a folder whatever its mode says; no mode
        // at all is a file.
        DeflatedMember slash = Member("e/", small);
        slash.madeBy = kUnix;
        slash.attributes = kRegular;
        DeflatedMember modeless = Member("modeless.bin", small);
        modeless.madeBy = kUnix;
        Bytes zip = testing::MakeDeflatedZip({folder, first, second, slash, modeless}, {}, true);
        cases.emplace_back("unix", dir_.Write("unix.zip", zip));
    }
    // MS-DOS attributes: the folder bit, an empty deflated member.
    {
        DeflatedMember folder = Member("old", empty, 0);
        folder.attributes = 0x10;
        cases.emplace_back("dos", dir_.Write("dos.zip", testing::MakeDeflatedZip({Member("GAME.BIN", image), folder,
                                                                                   Member("EMPTY.BIN", empty)})));
    }
    // Zeros for the CRC and sizes in a local header, as writers streaming
    // their output leave them.
    {
        Bytes zip = testing::MakeDeflatedZip({Member("zeros.bin", image), Member("after.bin", small)});
        std::fill_n(zip.begin() + static_cast<std::ptrdiff_t>(LocalHeader(zip, 1)) + 14, 12, 0);
        cases.emplace_back("zeros in a local header", dir_.Write("zeros.zip", zip));
    }
    cases.emplace_back("no members", dir_.Write("none.zip", testing::MakeDeflatedZip({})));

    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        const Members expected = ThroughLibarchive(path);
        const ZipResult fromFile = ReadDirectly(ReadOnlyFile(path.c_str()));
        EXPECT_EQ(fromFile.read, ZipRead::kRead);
        EXPECT_EQ(fromFile.problems, Problems{});
        EXPECT_EQ(fromFile.members, expected);
        const Bytes bytes = FileBytes(path);
        auto memory = std::make_unique<unsigned char[]>(bytes.size() + 1);
        std::copy(bytes.begin(), bytes.end(), memory.get());
        const ZipResult fromMemory = ReadDirectly(ReadOnlyFile(std::move(memory), bytes.size()));
        EXPECT_EQ(fromMemory.members, expected);
    }
    const Members unix = ThroughLibarchive(cases[2].second);
    ASSERT_EQ(unix.size(), 3u) << "the folders are no members";
    EXPECT_EQ(unix[0].first, "d/first.bin") << "members come in file order";
}

// Zips it cannot vouch for are left whole to libarchive, having reported
// nothing; the archive reader then still gives their rows.
TEST_F(ZipMembers, LeavesOtherZipsToLibarchive) {
    const Bytes image = Pattern(0x8000, 3);
    std::vector<std::pair<std::string, Bytes>> cases;
    const auto one = [&](const std::string& what, DeflatedMember member) {
        cases.emplace_back(what, testing::MakeDeflatedZip({Member("plain.bin", image), std::move(member)}));
    };
    one("name in no said encoding", Member("\x82\xd5\x82\xe6.bin", image));  // Shift JIS, unflagged
    one("backslash, which libarchive makes a slash", Member("dir\\game.bin", image));
    DeflatedMember invalid = Member("bad\xff.bin", image);
    invalid.flags = 0x0800;
    one("flagged UTF-8 that is not", invalid);
    DeflatedMember link = Member("link.bin", Bytes{'p', 'l', 'a', 'i', 'n'}, 0);
    link.madeBy = kUnix;
    link.attributes = 0120777u << 16;
    one("symbolic link", link);
    DeflatedMember zip64 = Member("big.bin", image);
    zip64.extra = {0x01, 0x00, 0x00, 0x00};
    one("zip64 extra", zip64);
    DeflatedMember unicodePath = Member("name.bin", image);
    unicodePath.extra = {0x75, 0x70, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    one("Info-ZIP Unicode path", unicodePath);
    DeflatedMember typed = Member("typed.bin", image);
    typed.extra = {0x78, 0x6c, 0x01, 0x00, 0x00};  // "xl", which may carry a file type
    one("experimental xl field", typed);
    DeflatedMember bzip2 = Member("bz.bin", image);
    bzip2.method = 12;
    one("bzip2 method", bzip2);
    DeflatedMember encrypted = Member("secret.bin", image);
    encrypted.flags = 0x0001;
    one("encrypted", encrypted);
    DeflatedMember renamed = Member("central.bin", image);
    renamed.localName = "CENTRAL.BIN";  // the same length
    one("local name differs", renamed);
    DeflatedMember localExtra = Member("extra.bin", image);
    localExtra.localExtra = {0x75, 0x78, 0x00, 0x00, 0x0B, 0x04, 0x00, 0x01};  // the second field runs past the end
    one("local extra fields that do not parse", localExtra);
    DeflatedMember readOnlyFolder = Member("old", image);
    readOnlyFolder.attributes = 0x11;  // MS-DOS folder and read-only bits
    one("MS-DOS read-only folder", readOnlyFolder);
    DeflatedMember system = Member("mac.bin", image);
    system.madeBy = 0x1314;  // OS X
    one("other system", system);
    {
        const Bytes zip = testing::MakeDeflatedZip({Member("a.bin", image), Member("b.bin", image)}, {0, 0});
        cases.emplace_back("two entries, one local header", zip);
    }
    {
        Bytes zip = testing::MakeDeflatedZip({Member("a.bin", image)});
        cases.emplace_back("cut off", Bytes(zip.begin(), zip.end() - 10));
        Bytes prefixed = zip;
        prefixed.insert(prefixed.begin(), 2, 'M');
        cases.emplace_back("offsets off by what is in front", prefixed);
        zip.resize(zip.size() + 4, 'j');
        cases.emplace_back("bytes past the end record", zip);
    }
    for (const int field : {14, 18, 22}) {  // CRC, compressed size, size
        // Said to follow the data, and still not zero in the local header.
        DeflatedMember described = Member("b.bin", image);
        described.flags = 0x0008;
        Bytes zip = testing::MakeDeflatedZip({Member("a.bin", image), described});
        zip[LocalHeader(zip, 1) + static_cast<std::size_t>(field)] ^= 1;
        cases.emplace_back("a local header's CRC or size differs, at " + std::to_string(field), zip);
    }
    cases.emplace_back("not a zip", Bytes(5000, 'z'));

    for (const auto& [what, zip] : cases) {
        SCOPED_TRACE(what);
        const std::string path = dir_.Write("odd.zip", zip);
        const ZipResult result = ReadDirectly(ReadOnlyFile(path.c_str()));
        EXPECT_EQ(result.read, ZipRead::kDeclined);
        EXPECT_TRUE(result.members.empty());
        EXPECT_TRUE(result.problems.empty());
    }
    // One of them read through the archive reader: libarchive names both.
    const std::string path = dir_.Write("sjis.zip", cases[0].second);
    std::vector<std::string> names;
    ArchiveCallbacks callbacks;
    callbacks.member = [&](const std::string& name, std::unique_ptr<unsigned char[]>, std::uint64_t) {
        names.push_back(name);
    };
    callbacks.problem = [](const std::string&, bool, const std::string&) {};
    EXPECT_TRUE(ReadArchive(ReadOnlyFile(path.c_str()), "sjis.zip", callbacks));
    EXPECT_EQ(names, (std::vector<std::string>{"plain.bin", "\x82\xd5\x82\xe6.bin"}));
}

// A damaged member is named with what is wrong and passed over; the members
// after it are read.
TEST_F(ZipMembers, DamagedMembersAreNamedAndTheRestRead) {
    const Bytes image = Pattern(0x8000, 4);
    DeflatedMember badCrc = Member("crc.bin", image);
    badCrc.crc ^= 1;
    DeflatedMember garbage = Member("garbage.bin", image);
    kept_.push_back(Bytes(garbage.deflated->size(), 0xFF));  // not deflate data (a reserved block type)
    garbage.deflated = &kept_.back();
    DeflatedMember longer = Member("longer.bin", image);
    longer.size -= 1;
    DeflatedMember shorter = Member("shorter.bin", image);
    shorter.size += 1;
    // Its deflate data ends before the compressed size the zip gives.
    DeflatedMember padded = Member("padded.bin", image);
    kept_.push_back(*padded.deflated);
    kept_.back().resize(kept_.back().size() + 16, 0);
    const std::size_t deflatedSize = padded.deflated->size();
    padded.deflated = &kept_.back();
    const std::string path = dir_.Write(
        "damaged.zip", testing::MakeDeflatedZip({Member("first.bin", image), badCrc, garbage, longer, shorter,
                                                 padded, Member("last.bin", image)}));
    const ZipResult result = ReadDirectly(ReadOnlyFile(path.c_str()));
    EXPECT_EQ(result.read, ZipRead::kRead);
    EXPECT_EQ(result.members, (Members{{"first.bin", image}, {"last.bin", image}}));
    char crcText[64];
    std::snprintf(crcText, sizeof crcText, "damaged: ZIP bad CRC: 0x%x should be 0x%x", testing::Crc32Of(image),
                  testing::Crc32Of(image) ^ 1);
    EXPECT_EQ(result.problems, (Problems{{"crc.bin", crcText},
                                         {"garbage.bin", "damaged: ZIP decompression failed"},
                                         {"longer.bin", "damaged: ZIP member larger than it says"},
                                         {"shorter.bin", "damaged: ZIP member smaller than it says"},
                                         {"padded.bin", "damaged: ZIP compressed data is wrong size (read " +
                                                            std::to_string(deflatedSize) + ", expected " +
                                                            std::to_string(deflatedSize + 16) + ")"}}));
}

// Members over the member limit are passed over without being inflated, the
// budget gives up a bomb, and a stop ends the reading between members.
TEST_F(ZipMembers, LimitsAndStopHold) {
    const Bytes zeros(1 << 20, 0);
    const Bytes image = Pattern(0x8000, 5);
    ArchiveLimits limits;
    limits.member = 1 << 19;
    limits.inflateFloor = 1 << 20;
    limits.inflateRatio = 10;
    // Over the limit, and not deflate data: passing it over reads none of it.
    DeflatedMember huge = Member("huge.bin", zeros);
    kept_.push_back(Bytes(huge.deflated->size(), 0xFF));
    huge.deflated = &kept_.back();
    const std::string path = dir_.Write("limits.zip", testing::MakeDeflatedZip({huge, Member("image.bin", image)}));
    const ZipResult passed = ReadDirectly(ReadOnlyFile(path.c_str()), limits);
    EXPECT_EQ(passed.members, (Members{{"image.bin", image}}));
    EXPECT_EQ(passed.problems, (Problems{{"huge.bin", TooLargeText(limits)}}));

    // 1 MiB of zeros deflates to about 1 KiB: the second is past the budget.
    limits.member = 2 << 20;
    const std::string bomb = dir_.Write(
        "bomb.zip", testing::MakeDeflatedZip({Member("image.bin", image), Member("z1", zeros), Member("z2", zeros),
                                              Member("z3", zeros)}));
    const ZipResult spent = ReadDirectly(ReadOnlyFile(bomb.c_str()), limits);
    EXPECT_EQ(spent.read, ZipRead::kRead);
    ASSERT_EQ(spent.members.size(), 2u);
    EXPECT_EQ(spent.members[1].first, "z1");
    EXPECT_EQ(spent.problems, (Problems{{"(archive)", "passed over: it inflates to more than 10 times its size"}}));

    const ZipResult stopped = ReadDirectly(ReadOnlyFile(bomb.c_str()), {}, 1);
    EXPECT_EQ(stopped.members.size(), 1u);
    EXPECT_TRUE(stopped.problems.empty());
}

}  // namespace
}  // namespace tavrel
