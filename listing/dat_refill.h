// The DAT column of rows listed before the DATs were read (or before the
// DATs changed): told from the digests each row keeps where they suffice,
// from the image read again only where they do not.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "collections/dat_verdict.h"
#include "collections/image_digests.h"
#include "listing/scan_progress.h"
#include "listing/scan_worker.h"

namespace tavrel {

struct ListedImage {
    int row = 0;
    std::string name;         // as the row names it
    std::string productCode;  // its CartCode column
    std::shared_ptr<const ImageDigests> digests;  // null where none were kept
};

struct JudgedRow {
    int row = 0;
    DatVerdict verdict;  // with fresh digests when the image was read again
};

// What the DATs say of each image that its digests tell; the others are
// added to `unread`.
std::vector<JudgedRow> JudgeFromDigests(const std::vector<ListedImage>& images, const DatIndex& dats,
                                        std::vector<ListedImage>* unread);

// Reads the files of `images` again, each file (an archive for its members)
// once, names relative to `listedFolder` ("" for full paths), and says what
// the DATs say of each image found again under its row's name. Diagnostic
// lines and problems are not written again. Looks at `cancel` between
// files; counts each file in `progress`.
std::vector<JudgedRow> JudgeByReading(const std::string& listedFolder, const std::vector<ListedImage>& images,
                                      const DatIndex& dats, DigestKeeping keep, const CancelFlag& cancel,
                                      ScanProgress* progress = nullptr);

}  // namespace tavrel
