// Listing one folder into the result list.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "listing/directory_enumeration.h"
#include "listing/folder_state.h"
#include "listing/row_sink.h"
#include "listing/scan_progress.h"

namespace tavrel {

// 0 = go on, 1 = stop. Written by the window's thread, polled by the worker.
using CancelFlag = std::atomic<std::int32_t>;

// Lists state.CurrentFolder into the sink: the parent row when the folder text
// holds a '/', the folders whose attribute word is 16 or 17, then every file
// whose word is 32 or 33 and in which a cartridge header is found. Sets
// ListedFolder at the start and PathBoxText at the end, also after a stop.
// `progress`, when given, counts the folder rows made and the files analysed,
// and names each file as it is read.
// `cannotExamine`, when given, hears of every entry of the file pass that
// could not be examined, every file that could not be opened (not for being
// of another type) and every archive member that could not be read, with its
// full path and the reason. The rows are the same either way.
// A file whose bytes are an archive (zip, 7z, gzip, bzip2, xz, tar, whatever
// its name) gives a row for each member that holds a cartridge header, named
// "archive#member"; the stop is looked at inside it too.
// With `jobs` above 1 the files are analysed and archives inflated by that
// many workers, a window of files ahead of the rows (no more than the
// process may hold open); the rows come out in exactly the listed order,
// and a stop leaves the rows made so far and nothing after them. `pool`,
// when given, holds the workers (a walk through many folders keeps one);
// otherwise the listing starts its own.
class AnalysisPool;
using ProblemReporter = std::function<void(const std::string& path, const std::string& reason)>;
void ScanWorker(FolderState& state, DirectoryEnumerator& directories, RowSink& sink, const CancelFlag& cancel,
                ScanProgress* progress = nullptr, const ProblemReporter& cannotExamine = {}, unsigned jobs = 1,
                AnalysisPool* pool = nullptr);

bool Cancelled(const CancelFlag& cancel);

// The full path of an entry of `folder`.
std::string JoinFolderPath(const std::string& folder, const std::string& name);

// Analyses one file into state.WorkHeader and state.WorkRow. Returns false
// when no cartridge header is found; `openError`, when given, gets the errno
// of a failed open (0 when the file opened).
// With state.Dats set, state.WorkDat gets what the DATs say of it.
bool AnalyseFile(FolderState& state, const char* path, int* openError = nullptr);
class ReadOnlyFile;
bool AnalyseOpenFile(FolderState& state, const ReadOnlyFile& file, const char* path);

// One file of a listing or a drop, whatever it holds: an archive by its bytes
// made as one gives the rows of its members, any other file its own row when
// a cartridge header is found in it. `rowName` names it in its rows, `path`
// opens it and names it in messages; with an open `folder` it is opened as
// `rowName` relative to that folder instead. Returns the number of rows
// appended; `openError` as for AnalyseFile.
int ExamineFile(FolderState& state, const std::string& path, const std::string& rowName, RowSink& sink,
                const ProblemReporter& cannotExamine, const CancelFlag* cancel, int* openError = nullptr,
                int folder = -1);

// The rest of an analysis once the header of the open file is found: the
// row, with its checksum and digests from one pass over the file, and
// with `dats` what they say of the image in `dat`, and there the digests
// `keep` asks for.
void ReadImage(const ReadOnlyFile& file, const char* path, int layout, const RomHeader& header, InfoRow* row,
               const DatIndex* dats, DatVerdict* dat, DigestKeeping keep = DigestKeeping::kNone);

}  // namespace tavrel
