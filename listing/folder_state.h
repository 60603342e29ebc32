// The folder state that listing, navigation and drops share, and the one
// header and row buffer that every analysed file reuses.
#pragma once

#include <cstddef>
#include <string>

#include "analysis/rom_header.h"
#include "collections/dat_verdict.h"
#include "collections/image_digests.h"

namespace tavrel {

// Folder texts longer than this are refused, never cut.
inline constexpr std::size_t kFolderTextLimit = 1023;

struct FolderState {
    std::string CurrentFolder;  // what the next listing lists
    std::string ListedFolder;   // what the latest listing listed; "" after a drop
    std::string PathBoxText;    // the path box's text
    RomHeader WorkHeader{};
    InfoRow WorkRow{};
    // Known good dumps to verify images against; none when null. WorkDat is
    // what they say of the last analysed file.
    const DatIndex* Dats = nullptr;
    DatVerdict WorkDat;
    // What each file row keeps for DATs read after it (WorkDat.digests).
    DigestKeeping KeepDigests = DigestKeeping::kNone;
};

}  // namespace tavrel
