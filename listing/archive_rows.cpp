#include "listing/archive_rows.h"

#include <cstring>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"
#include "collections/archive_reader.h"
#include "collections/plain_image.h"

namespace tavrel {

int AppendArchiveRows(FolderState& state, const ReadOnlyFile& archive, const std::string& rowName,
                      const std::string& path, RowSink& sink, const ProblemReporter& cannotExamine,
                      const CancelFlag* cancel) {
    int rows = 0;
    ArchiveCallbacks callbacks;
    callbacks.member = [&](const std::string& memberName, std::unique_ptr<unsigned char[]> bytes, std::uint64_t size) {
        const ReadOnlyFile member(std::move(bytes), size);
        const std::string name = MemberRowName(rowName, memberName);
        std::memset(&state.WorkHeader, 0, sizeof state.WorkHeader);
        const int layout = LocateRomHeader(member, &state.WorkHeader);
        if (layout == kLayoutNone) return;
        ReadImage(member, name.c_str(), layout, state.WorkHeader, &state.WorkRow, state.Dats, &state.WorkDat);
        sink.AppendRow(MakeFileRow(name, state.WorkRow, state.WorkDat));
        ++rows;
    };
    callbacks.problem = [&](const std::string& memberName, bool archiveItself, const std::string& reason) {
        const std::string where = archiveItself ? path : MemberRowName(path, memberName);
        if (cannotExamine) {
            cannotExamine(where, reason);
        } else {
            WriteDiagnostic("Archive Error(%s: %s)\n", QuoteName(where).c_str(), reason.c_str());
        }
    };
    if (cancel != nullptr) callbacks.stopped = [cancel] { return Cancelled(*cancel); };
    return ReadArchive(archive, rowName, callbacks) ? rows : -1;
}

}  // namespace tavrel
