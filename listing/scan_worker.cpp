/*
 * Lists one folder into a row sink in two passes over its entries. The first pass appends a row
 * for each folder and counts the plain files; the second examines those files in directory order.
 * ExamineFile sends archives to AppendArchiveRows; otherwise it locates a header and reads the
 * image into the shared FolderState buffers, then makes a file row from them. With more than one
 * job the second pass reads ahead on an analysis pool but appends rows in the same order, and a
 * stop is read between entries, never inside one.
 */
#include "listing/scan_worker.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>

#include "analysis/diagnostics.h"
#include "analysis/image_pass.h"
#include "analysis/read_only_file.h"
#include "collections/archive_reader.h"
#include "collections/dat_verdict.h"
#include "listing/analysis_pool.h"
#include "listing/archive_rows.h"
#include "listing/row_recorder.h"
#include "analysis/rom_layout.h"

namespace tavrel {

// Only the value 1 is a stop; any other value lets the work go on.
bool Cancelled(const CancelFlag& cancel) { return cancel.load(std::memory_order_relaxed) == 1; }

namespace {

// Runs one pass over the folder; `examine` is called for each delivered entry
// until the enumeration ends or a stop is asked for. An entry being examined
// is always finished.
template <typename Examine>
void RunPass(DirectoryEnumerator& directories, const std::string& folder, const CancelFlag& cancel,
             Examine examine) {
    // A folder that cannot be opened delivers no entries and calls nothing.
    std::unique_ptr<DirectoryPass> pass = directories.Open(folder);
    if (!pass) return;
    DirectoryEntry entry;
    while (pass->Next(&entry)) {
        // The stop is read after an entry has been fetched, so that entry is dropped unexamined;
        // an entry already passed to `examine` runs to its end.
        if (Cancelled(cancel)) return;
        examine(entry, *pass);
    }
}

}  // namespace

std::string JoinFolderPath(const std::string& folder, const std::string& name) {
    std::string path = folder;
    // A slash is added only when missing: "roms" and "roms/" both give "roms/a.bin", and the empty
    // text, the root, gives "/a.bin".
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

bool AnalyseFile(FolderState& state, const char* path, int* openError) {
    // One open serves the whole analysis, so every column describes the
    // same file.
    ReadOnlyFile file(path);
    // The open's error is passed out whether or not a header is then found.
    if (openError != nullptr) *openError = file.OpenError();
    return AnalyseOpenFile(state, file, path);
}

bool AnalyseOpenFile(FolderState& state, const ReadOnlyFile& file, const char* path) {
    // Cleared first so that no field of the previous file's header survives, since every analysed
    // file shares this buffer.
    std::memset(&state.WorkHeader, 0, sizeof state.WorkHeader);
    const int layout = LocateRomHeader(file, &state.WorkHeader);
    // No header: WorkRow and WorkDat keep what the previous file left, and the caller makes no
    // row.
    if (layout == kLayoutNone) return false;
    ReadImage(file, path, layout, state.WorkHeader, &state.WorkRow, state.Dats, &state.WorkDat, state.KeepDigests);
    return true;
}

std::unique_ptr<ReadOnlyFile> OpenEntry(int folder, const std::string& path, const std::string& name) {
    // With an open folder descriptor the entry is opened by its bare name relative to it;
    // otherwise by the joined path.
    return folder >= 0 ? std::make_unique<ReadOnlyFile>(folder, name.c_str())
                       : std::make_unique<ReadOnlyFile>(path.c_str());
}

int ExamineFile(FolderState& state, const std::string& path, const std::string& rowName, RowSink& sink,
                const ProblemReporter& cannotExamine, const CancelFlag* cancel, int* openError, int folder) {
    const std::unique_ptr<ReadOnlyFile> opened = OpenEntry(folder, path, rowName);
    ReadOnlyFile& file = *opened;
    if (openError != nullptr) *openError = file.OpenError();
    // The bytes decide, whatever the name: a zip named .bin, a gzip without
    // an extension are archives.
    if (file.IsOpen() && (LooksLikeArchive(file) || IsSplitZipPart(path))) {
        // IsSplitZipPart goes by the path alone, so such a part is tried as an archive whatever
        // its bytes.
        const int rows = AppendArchiveRows(state, file, rowName, path, sink, cannotExamine, cancel);
        // A negative count sends the file on to plain image analysis; zero or more is the
        // archive's answer, even zero rows.
        if (rows >= 0) return rows;
    }
    // A file without a header gives no row and 0.
    if (!AnalyseOpenFile(state, file, path.c_str())) return 0;
    sink.AppendRow(MakeFileRow(rowName, state.WorkRow, &state.WorkDat));
    return 1;
}

void ReadImage(const ReadOnlyFile& file, const char* path, int layout, const RomHeader& header, InfoRow* row,
               const DatIndex* dats, DatVerdict* dat, DigestKeeping keep) {
    // One pass over the image gives the row's sums and, for the DAT check,
    // the CRC-32 of the image as it runs where the layout allows.
    const DiagnosticSubject subject(path);
    // Zeroed first, so any slot that BuildInfoRow leaves alone reads as empty.
    std::memset(row, 0, sizeof *row);
    ImageSums sums;
    // The DATs' distinct image sizes let the same pass also take the CRC-32 of the image's prefix
    // of each such length.
    if (dats != nullptr) sums.prefixSizes = &dats->DistinctSizes();
    std::optional<ImageDigestsBuilder> digests;
    if (keep != DigestKeeping::kNone) {
        // SHA-1 is asked for besides the other digests only under kWithSha1.
        digests.emplace(keep == DigestKeeping::kWithSha1);
        digests->Ask(&sums);
    }
    // Sums are gathered only when a DAT check or kept digests will use them; otherwise
    // BuildInfoRow gets null.
    const bool wantSums = dats != nullptr || digests.has_value();
    BuildInfoRow(file, path, layout, header, row, wantSums ? &sums : nullptr);
    // Cleared even without DATs, so the previous file's verdict never stays with this one.
    dat->Clear();
    if (dats != nullptr) {
        // The single-pass sums are offered only when plainKnown says the pass computed them;
        // otherwise VerifyAgainstDats gets null.
        const PlainDigests known{sums.plainSize, sums.plainCrc32, sums.prefixCrc32s};
        *dat = VerifyAgainstDats(file, layout, *dats, sums.plainKnown ? &known : nullptr, row->CartCode);
    }
    // Set after the verdict, because the assignment above replaces the whole DatVerdict and would
    // drop digests set earlier.
    if (digests) dat->digests = digests->Finish(sums, file, layout);
}

namespace {

// The file pass with a pool: entries are delivered a window ahead, their
// files opened and looked at here, images read and archives inflated by the
// workers; each entry is then examined in order exactly as one by one, the
// stop looked at before each. The window never holds more files open than
// the process may; a file that cannot be opened for want of descriptors is
// opened again when its turn comes.
template <typename Unexamined, typename Unopened>
void PooledFilePass(FolderState& state, DirectoryPass& pass, const std::string& folder, RowSink& sink,
                    const CancelFlag& cancel, ScanProgress* progress, const ProblemReporter& cannotExamine,
                    AnalysisPool& pool, unsigned jobs, const Unexamined& unexamined, const Unopened& unopened) {
    // Shared by the window entry and its job, so the job's output stays alive whichever side
    // finishes first.
    struct ImageResult {
        std::string path;
        std::unique_ptr<ReadOnlyFile> file;
        int layout = 0;
        RomHeader header{};
        InfoRow row{};
        DatVerdict dat;
        std::string diagnostics;
    };
    struct ArchiveResult {
        std::unique_ptr<ReadOnlyFile> file;
        RowRecorder rows;
    };
    // One delivered entry in the read-ahead window, with whatever was submitted for it: an image
    // job, an archive job, or neither.
    struct Ahead {
        DirectoryEntry entry;
        bool analysed = false;
        bool deferred = false;  // not opened for want of descriptors
        int openError = 0;
        std::shared_ptr<ImageResult> image;
        std::shared_ptr<ArchiveResult> archive;
        std::shared_ptr<AnalysisPool::Job> job;
    };
    const DatIndex* dats = state.Dats;
    const DigestKeeping keep = state.KeepDigests;
    // Four entries per job, bounded by the descriptors still free and never below one: 4 jobs with
    // room for 100 give 16, and no room gives 1.
    const std::size_t window = std::max<std::size_t>(
        1, std::min<std::size_t>(std::size_t{jobs} * 4, AnalysisPool::DescriptorRoom()));
    std::deque<Ahead> ahead;
    bool more = true;
    for (;;) {
        // Read-ahead pauses when the window is full, the pass has ended, or the newest entry was
        // deferred, so no further open is tried while descriptors are short.
        while (more && ahead.size() < window && (ahead.empty() || !ahead.back().deferred)) {
            Ahead next;
            if (!pass.Next(&next.entry)) {
                more = false;
                break;
            }
            const std::uint32_t attributes = next.entry.attributes;
            // The same test as ScanWorker's: only a word of exactly 32 or 33, so hidden, system,
            // folder and unexaminable entries are never opened.
            next.analysed = attributes == kAttrArchive || attributes == (kAttrArchive | kAttrReadOnly);
            if (next.analysed) {
                std::string path = JoinFolderPath(folder, next.entry.name);
                std::unique_ptr<ReadOnlyFile> file = OpenEntry(pass.Descriptor(), path, next.entry.name);
                next.openError = file->OpenError();
                // Out of descriptors: this open is dropped and ExamineFile opens the file again
                // when it reaches the front.
                if (next.openError == EMFILE || next.openError == ENFILE) {
                    next.deferred = true;
                } else if (LooksLikeArchive(*file) || IsSplitZipPart(path)) {
                    auto result = std::make_shared<ArchiveResult>();
                    result->file = std::move(file);
                    next.archive = result;
                    // The job holds `cancel` and `cannotExamine` by reference, so it must finish
                    // or be dropped before this function returns. It fills its own FolderState,
                    // leaving the caller's buffers to this loop.
                    next.job = pool.Submit([result, dats, keep, path, name = next.entry.name, &cancel, &cannotExamine] {
                        FolderState archiveState;
                        archiveState.Dats = dats;
                        archiveState.KeepDigests = keep;
                        DiagnosticCapture capture;
                        // Problems are recorded only when the caller gave a reporter.
                        const ProblemReporter problems = cannotExamine ? result->rows.Problems() : ProblemReporter{};
                        AppendArchiveRows(archiveState, *result->file, name, path, result->rows, problems,
                                          &cancel);
                        // Closing in the worker frees the descriptor as soon as the job ends.
                        result->file.reset();
                        // Lines written after the last row or problem are recorded last, so they
                        // replay after it.
                        result->rows.Diagnostics(capture.Take());
                    });
                } else {
                    // The header is located on this thread; only the image read goes to the pool.
                    // A file without a header gets no job and later no row.
                    RomHeader header{};
                    const int layout = LocateRomHeader(*file, &header);
                    if (layout != kLayoutNone) {
                        auto result = std::make_shared<ImageResult>();
                        result->path = std::move(path);
                        result->file = std::move(file);
                        result->layout = layout;
                        result->header = header;
                        next.image = result;
                        next.job = pool.Submit([result, dats, keep] {
                            DiagnosticCapture capture;
                            ReadImage(*result->file, result->path.c_str(), result->layout, result->header,
                                      &result->row, dats, &result->dat, keep);
                            result->file.reset();
                            result->diagnostics = capture.Take();
                        });
                    }
                }
            }
            ahead.push_back(std::move(next));
        }
        // The stop is read before each entry is examined; entries still in the window are handled
        // after the loop.
        if (ahead.empty() || Cancelled(cancel)) break;
        const Ahead& front = ahead.front();
        // An entry that could not be examined is reported whether or not it is a file to analyse.
        unexamined(front.entry);
        if (front.analysed) {
            const std::string path = JoinFolderPath(folder, front.entry.name);
            if (progress != nullptr) progress->Reading(front.entry.name);
            int openError = front.openError;
            // A deferred entry is examined here in full, as in the one-by-one pass, and its open
            // error comes from this second open.
            if (front.deferred) {
                ExamineFile(state, path, front.entry.name, sink, cannotExamine, &cancel, &openError,
                            pass.Descriptor());
            } else if (front.job) {
                // The job must end before its result is read.
                pool.Wait(front.job);
            }
            if (progress != nullptr) progress->EntryDone();
            unopened(path, openError);
            if (front.image) {
                WriteDiagnosticText(front.image->diagnostics);
                // Copied into the shared buffers, so that after each row the state is what the
                // one-by-one pass leaves.
                state.WorkHeader = front.image->header;
                state.WorkRow = front.image->row;
                state.WorkDat = front.image->dat;
                sink.AppendRow(MakeFileRow(front.entry.name, state.WorkRow, &state.WorkDat));
            }
            // The archive job's recorded rows are passed on now, in order, up to a stop.
            if (front.archive) front.archive->rows.Replay(sink, cannotExamine, cancel);
        }
        // Popped only after the front's rows are out, so the window always starts at the next
        // entry to append.
        ahead.pop_front();
    }
    // After a stop: what the pool still holds of this folder ends here, as
    // its jobs refer to this pass.
    for (const Ahead& left : ahead) {
        if (left.job) pool.Drop(left.job);
    }
}

}  // namespace

void ScanWorker(FolderState& state, DirectoryEnumerator& directories, RowSink& sink, const CancelFlag& cancel,
                ScanProgress* progress, const ProblemReporter& cannotExamine, unsigned jobs, AnalysisPool* pool) {
    // Set before anything is listed, so ListedFolder names this folder even after a stop.
    state.ListedFolder = state.CurrentFolder;
    const std::string folder = state.CurrentFolder;
    // A ".." row is added only when the folder text holds a '/': "roms/md" gets one, while "roms"
    // and the root do not.
    sink.DeleteAllRows();
    if (folder.find('/') != std::string::npos) sink.AppendRow(MakeParentRow());

    // Only a word of exactly 32 or 33 is a file to analyse: a hidden name (2), an entry that could
    // not be examined (4 alone) or any extra bit keeps it out.
    const auto analysed = [&](const DirectoryEntry& entry) {
        return entry.attributes == kAttrArchive || entry.attributes == (kAttrArchive | kAttrReadOnly);
    };
    // The first pass makes the folder rows and counts what the second has
    // to examine.
    std::uint64_t files = 0;
    RunPass(directories, folder, cancel, [&](const DirectoryEntry& entry, const DirectoryPass&) {
        // The self and parent entries give no folder row; the ".." row comes from the slash test
        // above.
        if (entry.name == "." || entry.name == "..") return;
        // Folders need exactly 16 or 17, so a hidden folder gets no row.
        if (entry.attributes == kAttrDirectory || entry.attributes == (kAttrDirectory | kAttrReadOnly)) {
            sink.AppendRow(MakeFolderRow(entry.name));
            if (progress != nullptr) {
                // A folder row is counted and marked done at once.
                progress->AddToTotal(1);
                progress->EntryDone();
            }
        } else if (analysed(entry)) {
            ++files;
        }
    });
    if (progress != nullptr) progress->AddToTotal(files);

    // After a stop in the first pass, no file is opened.
    if (!Cancelled(cancel)) {
        const auto unexamined = [&](const DirectoryEntry& entry) {
            if (entry.error != 0 && cannotExamine && entry.name != "." && entry.name != "..") {
                cannotExamine(JoinFolderPath(folder, entry.name), std::strerror(entry.error));
            }
        };
        const auto unopened = [&](const std::string& path, int openError) {
            // ENODEV and EISDIR are not reported as problems.
            if (openError != 0 && openError != ENODEV && openError != EISDIR && cannotExamine) {
                cannotExamine(path, std::strerror(openError));
            }
        };
        // A `jobs` value of 0 or 1 takes the one-by-one pass on this thread.
        if (jobs <= 1) {
            RunPass(directories, folder, cancel, [&](const DirectoryEntry& entry, const DirectoryPass& pass) {
                unexamined(entry);
                if (!analysed(entry)) return;
                const std::string path = JoinFolderPath(folder, entry.name);
                if (progress != nullptr) progress->Reading(entry.name);
                int openError = 0;
                ExamineFile(state, path, entry.name, sink, cannotExamine, &cancel, &openError, pass.Descriptor());
                if (progress != nullptr) progress->EntryDone();
                unopened(path, openError);
            });
        } else if (std::unique_ptr<DirectoryPass> pass = directories.Open(folder)) {
            std::unique_ptr<AnalysisPool> own;
            // Without a shared pool, one is made for this listing and destroyed when this block
            // ends.
            if (pool == nullptr) own = std::make_unique<AnalysisPool>(jobs);
            PooledFilePass(state, *pass, folder, sink, cancel, progress, cannotExamine, pool != nullptr ? *pool : *own,
                           jobs, unexamined, unopened);
        }
    }

    // The path box shows the listed folder, even after a stop.
    state.PathBoxText = state.ListedFolder;
}

}  // namespace tavrel
