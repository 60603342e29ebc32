/*
 * Gives DAT verdicts to listed images in two passes. JudgeFromDigests looks up the digests each
 * image kept, and images without a verdict go to a second list. JudgeByReading examines the files
 * of those images again. It groups images by the file they came from (the row name without its
 * member part), examines each file once into a VerdictCollector, and matches the file rows it
 * produces back to images by exact row name. Each result carries its original row index, so the
 * caller can write the verdict into that row.
 */
#include "listing/dat_refill.h"

#include <map>
#include <utility>

#include "analysis/diagnostics.h"
#include "listing/row_sink.h"

namespace tavrel {

namespace {

// The file rows an examination makes, with what the DATs say of each.
class VerdictCollector : public RowSink {
public:
    void DeleteAllRows() override {}
    // Only rows marked "File" in their second cell are kept; the first cell's name and the DAT
    // text, roms and digests become one verdict.
    void AppendRow(const RowView& row) override {
        if (row.cells[1] != "File") return;
        DatVerdict verdict;
        verdict.text = row.cells[kDatColumn];
        verdict.roms.assign(row.datRoms.begin(), row.datRoms.end());
        verdict.digests = row.digests;
        rows.emplace_back(std::string(row.cells[0]), std::move(verdict));
    }
    // The collector has no table to read back, so these report no text and no selection.
    std::string CellText(int, int) const override { return {}; }
    int FirstSelectedRow() const override { return -1; }

    std::vector<std::pair<std::string, DatVerdict>> rows;
};

// The digests keep the length of the member part: "games.zip#a.md" with a length of 5 ("#a.md")
// gives "games.zip". Without digests, the whole name is the file.
std::string EntryName(const ListedImage& image) {
    const std::size_t member = image.digests ? image.digests->memberNameLength : 0;
    // A member length longer than the name gives an empty entry, which JudgeByReading skips.
    return image.name.substr(0, member <= image.name.size() ? image.name.size() - member : 0);
}

}  // namespace

std::vector<JudgedRow> JudgeFromDigests(const std::vector<ListedImage>& images, const DatIndex& dats,
                                        std::vector<ListedImage>* unread) {
    std::vector<JudgedRow> judged;
    judged.reserve(images.size());
    for (const ListedImage& image : images) {
        std::optional<DatVerdict> verdict;
        // Images without digests, or whose digests give no verdict, are appended to unread, which
        // must not be null.
        if (image.digests) verdict = VerdictFromDigests(*image.digests, dats, image.productCode);
        if (verdict) {
            judged.push_back({image.row, std::move(*verdict)});
        } else {
            unread->push_back(image);
        }
    }
    return judged;
}

std::vector<JudgedRow> JudgeByReading(const std::string& listedFolder, const std::vector<ListedImage>& images,
                                      const DatIndex& dats, DigestKeeping keep, const CancelFlag& cancel,
                                      ScanProgress* progress) {
    // The rows of each file, in the order the file was first met.
    std::vector<std::string> entries;
    // The map groups images by file but sorts its keys, so entries keeps the order in which files
    // were first met.
    std::map<std::string, std::vector<const ListedImage*>> rowsOf;
    for (const ListedImage& image : images) {
        std::string entry = EntryName(image);
        auto [at, added] = rowsOf.try_emplace(entry);
        if (added) entries.push_back(entry);
        at->second.push_back(&image);
    }
    // The progress total counts files, not images.
    if (progress != nullptr) progress->AddToTotal(entries.size());
    std::vector<JudgedRow> judged;
    FolderState state;
    state.Dats = &dats;
    state.KeepDigests = keep;
    for (const std::string& entry : entries) {
        // Cancellation is checked between files; the verdicts gathered so far are still returned.
        if (Cancelled(cancel)) break;
        if (entry.empty()) continue;  // no file to read again
        // An absolute entry, or an empty listed folder, is used as the path as it stands.
        const std::string path = listedFolder.empty() || (!entry.empty() && entry.front() == '/')
                                     ? entry
                                     : JoinFolderPath(listedFolder, entry);
        if (progress != nullptr) progress->Reading(entry);
        VerdictCollector found;
        {
            // The listing wrote this file's lines and problems already.
            const DiagnosticCapture quiet;
            // The file, or each member of an archive, is read in full, and its file rows reach
            // found in the order they are appended.
            ExamineFile(state, path, entry, found, [](const std::string&, const std::string&) {}, &cancel);
        }
        if (progress != nullptr) progress->EntryDone();
        // Each row takes the next image found under its name.
        std::vector<bool> taken(found.rows.size(), false);
        // Images with the same name are paired in order: the second image named "x" takes the
        // second found row named "x". An image with no row left under its name gets no verdict.
        for (const ListedImage* image : rowsOf[entry]) {
            for (std::size_t k = 0; k < found.rows.size(); ++k) {
                if (taken[k] || found.rows[k].first != image->name) continue;
                taken[k] = true;
                judged.push_back({image->row, std::move(found.rows[k].second)});
                break;
            }
        }
    }
    return judged;
}

}  // namespace tavrel
