/*
 * Builds the result list's rows as views over the caller's text: a ".." row, a folder row, and a
 * file row filled from an analysed header's slots.
 */
#include "listing/result_row.h"

namespace tavrel {

const char* const kColumnTitles[kColumnCount] = {
    "FileName", "Type",     "FileSize", "Format",  "SEGA_ID",  "CartnameJ", "CartnameE",
    "Copyright", "Product", "CartCode", "SupDevice", "ROMSize", "RAMSize",  "SRAMInfo",
    "SRAMSize", "MODEMInfo", "MEMO",    "Country", "CheckSum", "CRC16",     "CRC32",     "DAT",
};

RowView MakeParentRow() {
    RowView row;
    row.cells[0] = "..";
    row.cells[1] = "Folder";
    row.image = kImageParent;
    return row;
}

RowView MakeFolderRow(std::string_view name) {
    RowView row;
    row.cells[0] = name;
    row.cells[1] = "Folder";
    row.image = kImageFolder;
    return row;
}

RowView MakeFileRow(std::string_view name, const InfoRow& info, const DatVerdict* dat) {
    RowView row;
    row.cells[0] = name;
    row.cells[1] = "File";
    // Slot k lands in column 2 + k, straight after the name and "File" columns; these views point
    // into `info`, which must outlive the append.
    for (std::size_t k = 0; k < kInfoSlotCount; ++k) row.cells[2 + k] = info.Slot(k);
    if (dat != nullptr) {
        // Without a verdict the DAT column stays empty and no roms or digests are attached.
        row.cells[kDatColumn] = dat->text;
        row.datRoms = dat->roms;
        row.digests = dat->digests;
    }
    const bool is32X = std::string_view(info.SEGA_ID).find("32X") != std::string_view::npos;
    row.image = is32X ? kImageCartridge32X : kImageCartridge;
    return row;
}

}  // namespace tavrel
