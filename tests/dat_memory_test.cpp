// DAT reading out of memory: any allocation on the way may fail, and each
// failure refuses that DAT with a reason (or is absorbed) and leaves the
// index as it was, the DATs read before it still answering. The program
// replaces the allocator with one that fails on request, so it is a test
// program of its own.
// The replaced operator new hands out malloc's blocks and operator delete
// frees them: GCC, seeing both inlined, takes the pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "collections/dat_index.h"

namespace {

// The allocations left before one fails; negative while none is to fail.
long gAllocationsLeft = -1;
bool gFailed = false;

}  // namespace

void* operator new(std::size_t size) {
    if (gAllocationsLeft >= 0 && gAllocationsLeft-- == 0) {
        gFailed = true;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return ::operator new(size, std::nothrow); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace tavrel {
namespace {

const std::string kFirst = "clrmamepro ( name \"First\" version 1 )\n"
                           "game ( name \"One\" serial \"T-1\" rom ( name one.md size 4 crc 00000001 ) )\n";

// One DAT in each format, each with what its reading keeps: serials, set
// names, boards of chips, games left out.
const struct {
    const char* name;
    std::string text;
} kDats[] = {
    {"logiqx.xml",
     "<?xml version=\"1.0\"?>\n<datafile><header><name>X</name><version>2</version></header>\n"
     "<game name=\"A\"><serial>T-2, T-3</serial><rom name=\"a\" size=\"4\" crc=\"00000002\" "
     "sha1=\"0123456789012345678901234567890123456789\"/></game>\n"
     "<game name=\"B\"><rom name=\"b\" size=\"x\" crc=\"00000003\"/></game>\n"
     "<game name=\"C\"><rom name=\"c\" size=\"8\" crc=\"00000004\" md5=\"0123456789abcdef0123456789abcdef\"/></game>\n"
     "</datafile>\n"},
    {"lists.xml",
     "<softwarelists><softwarelist name=\"md\" description=\"MD\">\n<software name=\"s\"><description>S</description>"
     "<info name=\"serial\" value=\"T-5\"/><part name=\"c\" interface=\"x\"><dataarea name=\"rom\" size=\"8\">"
     "<rom name=\"s1\" size=\"4\" crc=\"00000005\" sha1=\"0123456789012345678901234567890123456789\"/>"
     "<rom name=\"s2\" size=\"4\" crc=\"00000006\" sha1=\"0123456789012345678901234567890123456780\" offset=\"4\"/>"
     "</dataarea></part></software>\n<software name=\"c\"><description>C</description><part name=\"c\" interface=\"x\">"
     "<dataarea name=\"rom\" size=\"8\"><rom name=\"c\" size=\"8\" crc=\"00000007\" loadflag=\"continue\"/></dataarea>"
     "</part></software>\n</softwarelist><softwarelist name=\"x\" description=\"X\"><software name=\"t\">"
     "<description>T</description><part name=\"c\" interface=\"x\"><dataarea name=\"rom\" size=\"4\">"
     "<rom name=\"t\" size=\"4\" crc=\"00000008\"/></dataarea></part></software></softwarelist></softwarelists>\n"},
    {"text.dat",
     "clrmamepro ( name \"Text\" )\ngame ( name \"D\" serial \"T-9\" rom ( name d size 4 crc 00000009 ) )\n"
     "game ( name \"E\" rom ( name e size 4 crc zz ) )\n"},
    {"hashes.txt",
     std::string(64, 'a') + "\tx/f.bin\t" + std::string(40, '1') + "\t" + std::string(32, '2') + "\t0000000A\t4\n" +
         "not a line\n"},
};

TEST(DatMemory, EveryAllocationMayFail) {
    for (const auto& dat : kDats) {
        SCOPED_TRACE(dat.name);
        bool done = false;
        long allocations = 0;
        for (; !done; ++allocations) {
            DatIndex index;
            std::string error;
            DatNotes notes;
            ASSERT_TRUE(ParseDat(kFirst, "first.dat", index, &error, &notes)) << error;
            const std::size_t roms = index.Size();
            gFailed = false;
            gAllocationsLeft = allocations;
            const bool loaded = ParseDat(dat.text, dat.name, index, &error, &notes);
            gAllocationsLeft = -1;
            done = !gFailed;
            if (done) {
                EXPECT_TRUE(loaded) << error;
                EXPECT_GT(index.Size(), roms);
            } else if (!loaded) {
                EXPECT_EQ(error, std::string(dat.name) + ": not read: out of memory") << allocations;
                EXPECT_EQ(index.Dats().size(), 1u) << allocations;
                EXPECT_EQ(index.Size(), roms) << allocations;
            }
            // Whatever happened, the index answers as before.
            ASSERT_EQ(index.Candidates(4, 1).size(), 1u) << allocations;
            EXPECT_EQ(index.Candidates(4, 1)[0]->game, "One");
            EXPECT_EQ(index.WithSerial("T-1").size(), 1u) << allocations;
            EXPECT_EQ(index.DisplayName(0), "First (1)");
            ASSERT_TRUE(ParseDat("clrmamepro ( name \"After\" )\ngame ( name \"Z\" rom ( name z size 4 crc 0000000F ) )\n",
                                 "after.dat", index, &error))
                << error;
            EXPECT_EQ(index.Candidates(4, 0xF).size(), 1u);
        }
        // Reading it took many allocations, each of which failed once.
        EXPECT_GT(allocations, 20);
    }
}

}  // namespace
}  // namespace tavrel
