#include "listing/scan_worker.h"

#include <cerrno>
#include <cstring>
#include <deque>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
#include "collections/archive_reader.h"
#include "collections/plain_image.h"
#include "listing/analysis_pool.h"
#include "listing/archive_rows.h"
#include "analysis/rom_layout.h"

namespace tavrel {

namespace {
// Images up to this size are read into memory once for their analysis; no
// cartridge comes near it.
constexpr std::uint64_t kPreloadLimit = 64ull << 20;
}  // namespace

bool Cancelled(const CancelFlag& cancel) { return cancel.load(std::memory_order_relaxed) == 1; }

namespace {

// Runs one pass over the folder; `examine` is called for each delivered entry
// until the enumeration ends or a stop is asked for. An entry being examined
// is always finished.
template <typename Examine>
void RunPass(DirectoryEnumerator& directories, const std::string& folder, const CancelFlag& cancel,
             Examine examine) {
    std::unique_ptr<DirectoryPass> pass = directories.Open(folder);
    if (!pass) return;
    DirectoryEntry entry;
    while (pass->Next(&entry)) {
        if (Cancelled(cancel)) return;
        examine(entry);
    }
}

}  // namespace

std::string JoinFolderPath(const std::string& folder, const std::string& name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

bool AnalyseFile(FolderState& state, const char* path, int* openError) {
    // One open serves the whole analysis, so every column describes the
    // same file.
    ReadOnlyFile file(path);
    if (openError != nullptr) *openError = file.OpenError();
    std::memset(&state.WorkHeader, 0, sizeof state.WorkHeader);
    const int layout = LocateRomHeader(file, &state.WorkHeader);
    if (layout == kLayoutNone) return false;
    ReadImage(file, path, layout, state.WorkHeader, &state.WorkRow, state.Dats, &state.WorkDat);
    return true;
}

void ReadImage(ReadOnlyFile& file, const char* path, int layout, const RomHeader& header, InfoRow* row,
               const DatIndex* dats, std::string* dat) {
    // A cartridge image is read once; the checksum, the digests and the DAT
    // check then work from memory.
    file.Preload(kPreloadLimit);
    std::memset(row, 0, sizeof *row);
    BuildInfoRow(file, path, layout, header, row);
    dat->clear();
    if (dats != nullptr) *dat = VerifyAgainstDats(file, layout, *dats);
}

void ScanWorker(FolderState& state, DirectoryEnumerator& directories, RowSink& sink, const CancelFlag& cancel,
                ScanProgress* progress, const ProblemReporter& cannotExamine, unsigned jobs) {
    state.ListedFolder = state.CurrentFolder;
    const std::string folder = state.CurrentFolder;
    sink.DeleteAllRows();
    if (folder.find('/') != std::string::npos) sink.AppendRow(MakeParentRow());

    RunPass(directories, folder, cancel, [&](const DirectoryEntry& entry) {
        if (entry.name == "." || entry.name == "..") return;
        if (entry.attributes == kAttrDirectory || entry.attributes == (kAttrDirectory | kAttrReadOnly)) {
            sink.AppendRow(MakeFolderRow(entry.name));
            if (progress != nullptr) progress->EntryDone();
        }
    });

    if (!Cancelled(cancel)) {
        const auto analysed = [&](const DirectoryEntry& entry) {
            return entry.attributes == kAttrArchive || entry.attributes == (kAttrArchive | kAttrReadOnly);
        };
        const auto unexamined = [&](const DirectoryEntry& entry) {
            if (entry.error != 0 && cannotExamine && entry.name != "." && entry.name != "..") {
                cannotExamine(JoinFolderPath(folder, entry.name), std::strerror(entry.error));
            }
        };
        const auto unopened = [&](const std::string& path, int openError) {
            if (openError != 0 && openError != ENODEV && openError != EISDIR && cannotExamine) {
                cannotExamine(path, std::strerror(openError));
            }
        };
        // An archive's members are read and analysed on this thread, in order.
        const auto examineArchive = [&](const DirectoryEntry& entry) {
            const std::string path = JoinFolderPath(folder, entry.name);
            if (progress != nullptr) progress->Reading(entry.name);
            const ReadOnlyFile archive(path.c_str());
            if (archive.IsOpen()) AppendArchiveRows(state, archive, entry.name, path, sink, cannotExamine);
            if (progress != nullptr) progress->EntryDone();
            unopened(path, archive.OpenError());
        };
        if (jobs <= 1) {
            RunPass(directories, folder, cancel, [&](const DirectoryEntry& entry) {
                unexamined(entry);
                if (!analysed(entry)) return;
                if (IsArchiveName(entry.name)) {
                    examineArchive(entry);
                    return;
                }
                const std::string path = JoinFolderPath(folder, entry.name);
                if (progress != nullptr) progress->Reading(entry.name);
                int openError = 0;
                const bool recognised = AnalyseFile(state, path.c_str(), &openError);
                if (progress != nullptr) progress->EntryDone();
                unopened(path, openError);
                if (recognised) sink.AppendRow(MakeFileRow(entry.name, state.WorkRow, state.WorkDat));
            });
        } else if (std::unique_ptr<DirectoryPass> pass = directories.Open(folder)) {
            // Entries are delivered a window ahead and their files analysed by
            // the pool; each is then examined in order exactly as above, the
            // stop looked at before each.
            AnalysisPool pool(jobs);
            struct Ahead {
                DirectoryEntry entry;
                bool archive = false;
                bool analysed = false;
                int openError = 0;
                std::shared_ptr<AnalysisPool::Job> job;  // a recognised image's reading
            };
            std::deque<Ahead> ahead;
            const std::size_t window = std::size_t{jobs} * 4;
            bool more = true;
            for (;;) {
                while (more && ahead.size() < window) {
                    Ahead next;
                    if (!pass->Next(&next.entry)) {
                        more = false;
                        break;
                    }
                    if (analysed(next.entry) && IsArchiveName(next.entry.name)) {
                        next.archive = true;
                    } else if (analysed(next.entry)) {
                        next.analysed = true;
                        std::string path = JoinFolderPath(folder, next.entry.name);
                        auto file = std::make_unique<ReadOnlyFile>(path.c_str());
                        next.openError = file->OpenError();
                        RomHeader header{};
                        const int layout = LocateRomHeader(*file, &header);
                        if (layout != kLayoutNone) {
                            next.job = pool.Submit(std::move(path), std::move(file), layout, header, state.Dats);
                        }
                    }
                    ahead.push_back(std::move(next));
                }
                if (ahead.empty() || Cancelled(cancel)) break;
                const Ahead& front = ahead.front();
                unexamined(front.entry);
                if (front.archive) examineArchive(front.entry);
                if (front.analysed) {
                    if (progress != nullptr) progress->Reading(front.entry.name);
                    if (front.job) pool.Wait(front.job);
                    if (progress != nullptr) progress->EntryDone();
                    unopened(JoinFolderPath(folder, front.entry.name), front.openError);
                    if (front.job) {
                        WriteDiagnosticText(front.job->diagnostics);
                        state.WorkHeader = front.job->header;
                        state.WorkRow = front.job->row;
                        state.WorkDat = front.job->dat;
                        sink.AppendRow(MakeFileRow(front.entry.name, state.WorkRow, state.WorkDat));
                    }
                }
                ahead.pop_front();
            }
        }
    }

    state.PathBoxText = state.ListedFolder;
}

}  // namespace tavrel
