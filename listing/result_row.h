// The rows of the result list: their 21 columns (22 with the DAT column, shown
// only when a DAT is loaded) and their images.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "analysis/rom_header.h"
#include "collections/dat_verdict.h"

namespace tavrel {

inline constexpr std::size_t kColumnCount = 22;
// The columns without the DAT column.
inline constexpr std::size_t kListColumnCount = 21;
// "Ok(<game name>)" or "Unknown", UTF-8 as the DAT gives the names.
inline constexpr std::size_t kDatColumn = 21;
// The header's product code, which DATs also know games by.
inline constexpr int kCartCodeColumn = 9;
extern const char* const kColumnTitles[kColumnCount];

// Indexes into the list's row images, in their fixed order.
enum RowImage : int {
    kImageUpArrowShadow = 0,
    kImageFolder = 1,
    kImageCartridge = 2,
    kImageCartridge32X = 3,
    kImageCartridgeMd = 4,
    kImageParent = 5,
    kImageCartridge32XStriped = 6,
};

// One row as it is appended: the texts of all columns (column 0 is the item
// text) and the image. The views point into the caller's buffers and are only
// valid during the append.
struct RowView {
    std::array<std::string_view, kColumnCount> cells{};
    int image = kImageCartridge;
    // The roms of the DATs that a file row's image is (DatVerdict::roms).
    std::span<const std::uint32_t> datRoms;
    // A file row's image digests, where the listing keeps them.
    std::shared_ptr<ImageDigests> digests;
};

RowView MakeParentRow();
RowView MakeFolderRow(std::string_view name);
// A file row: column 0 `name`, "File", then the 19 slots of `info`; image 3
// when SEGA_ID contains "32X", else 2.
// `dat`, when given, fills the DAT column and the roms it found.
RowView MakeFileRow(std::string_view name, const InfoRow& info, const DatVerdict* dat = nullptr);

}  // namespace tavrel
