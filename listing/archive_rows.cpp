#include "listing/archive_rows.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"
#include "collections/archive_budget.h"
#include "collections/archive_reader.h"
#include "listing/result_row.h"

namespace tavrel {

namespace {

// One member's analysis, done on whichever thread takes it.
struct MemberResult {
    std::string name;   // as its row names it
    std::string where;  // as messages name it: the archive's path, then "#member"
    std::unique_ptr<ReadOnlyFile> file;
    bool done = false;
    bool recognised = false;
    RomHeader header{};
    InfoRow row{};
    DatVerdict dat;
    std::string diagnostics;  // its diagnostic lines, written in order by the caller
    // Not a member read but a fault found at this point of the archive: what
    // is wrong, where ("archive#member", or the archive).
    std::string problem;

    void Analyse(const DatIndex* dats, DigestKeeping keep) {
        DiagnosticCapture capture;
        const int layout = LocateRomHeader(*file, &header);
        recognised = layout != kLayoutNone;
        if (recognised) ReadImage(*file, where.c_str(), layout, header, &row, dats, &dat, keep);
        file.reset();
        diagnostics = capture.Take();
    }
};

// Members analysed in archive order, from the second member on by a helper
// thread while the reading thread inflates the next: a solid archive costs
// little more than its inflating. At most a few members wait, so memory
// stays bounded; without a thread to be had, members are analysed in turn.
class MemberPipeline {
public:
    MemberPipeline(const DatIndex* dats, DigestKeeping keep) : dats_(dats), keep_(keep) {}
    ~MemberPipeline() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (helper_.joinable()) helper_.join();
    }

    void Add(std::string name, std::string where, std::unique_ptr<ReadOnlyFile> file) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Done members wait only for their rows to be taken; the others
        // hold their bytes.
        changed_.wait(lock, [&] { return pending_ < kWaiting; });
        MemberResult& result = results_.emplace_back();
        ++pending_;
        result.name = std::move(name);
        result.where = std::move(where);
        result.file = std::move(file);
        if (!helper_.joinable() && !alone_ && ++added_ > 1) {
            try {
                helper_ = std::thread([this] { Work(); });
            } catch (const std::system_error&) {
                alone_ = true;
            }
        }
        if (!helper_.joinable()) {
            lock.unlock();
            result.Analyse(dats_, keep_);  // only this thread touches the deque's last element meanwhile
            lock.lock();
            result.done = true;
            --pending_;
            return;
        }
        changed_.notify_all();
    }

    // A fault met at this point of the archive: passed on in its place
    // among the members, so that every listing names it at the same point.
    void AddProblem(std::string where, std::string reason) {
        std::lock_guard<std::mutex> lock(mutex_);
        MemberResult& result = results_.emplace_back();
        result.where = std::move(where);
        result.problem = std::move(reason);
        result.done = true;
    }

    // Passes on the members analysed so far, in order; with `all` waits for
    // every one.
    template <typename Take>
    void TakeDone(bool all, Take take) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (all) changed_.wait(lock, [&] { return results_.empty() || results_.front().done; });
            if (results_.empty() || !results_.front().done) return;
            MemberResult result = std::move(results_.front());
            results_.pop_front();
            lock.unlock();
            changed_.notify_all();
            take(result);
            lock.lock();
        }
    }

private:
    static constexpr std::size_t kWaiting = 3;

    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            MemberResult* next = nullptr;
            changed_.wait(lock, [&] {
                for (MemberResult& result : results_) {
                    if (!result.done && result.file) {
                        next = &result;
                        return true;
                    }
                }
                return stopping_;
            });
            if (next == nullptr) return;
            std::unique_ptr<ReadOnlyFile> file = std::move(next->file);
            MemberResult work;
            work.name = next->name;
            work.where = next->where;
            work.file = std::move(file);
            lock.unlock();
            work.Analyse(dats_, keep_);
            lock.lock();
            // The deque only grows at its back and shrinks at its front
            // past done members, so this one is still in place.
            next->recognised = work.recognised;
            next->header = work.header;
            next->row = work.row;
            next->dat = std::move(work.dat);
            next->diagnostics = std::move(work.diagnostics);
            next->done = true;
            --pending_;
            changed_.notify_all();
        }
    }

    const DatIndex* dats_;
    DigestKeeping keep_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<MemberResult> results_;
    std::thread helper_;
    std::size_t pending_ = 0;  // members added and not yet analysed
    int added_ = 0;
    bool alone_ = false;
    bool stopping_ = false;
};

}  // namespace

int AppendArchiveRows(FolderState& state, const ReadOnlyFile& archive, const std::string& rowName,
                      const std::string& path, RowSink& sink, const ProblemReporter& cannotExamine,
                      const CancelFlag* cancel) {
    // A split zip's middle part: nothing in it can be read alone.
    if (IsSplitZipPart(path)) {
        if (cannotExamine) {
            cannotExamine(path, "split zip: not read");
        } else {
            WriteDiagnostic("Archive Error(%s: %s)\n", QuoteName(path).c_str(), "split zip: not read");
        }
        return 0;
    }
    int rows = 0;
    MemberPipeline pipeline(state.Dats, state.KeepDigests);
    // After a stop nothing more is appended, whatever was analysed meanwhile.
    const auto append = [&](MemberResult& result) {
        if (cancel != nullptr && Cancelled(*cancel)) return;
        if (!result.problem.empty()) {
            if (cannotExamine) {
                cannotExamine(result.where, result.problem);
            } else {
                WriteDiagnostic("Archive Error(%s: %s)\n", QuoteName(result.where).c_str(), result.problem.c_str());
            }
            return;
        }
        WriteDiagnosticText(result.diagnostics);
        if (!result.recognised) return;
        state.WorkHeader = result.header;
        state.WorkRow = result.row;
        state.WorkDat = std::move(result.dat);
        // The member's row is named after the archive's: that is the file to
        // read again.
        if (state.WorkDat.digests) {
            const bool named = result.name.compare(0, rowName.size(), rowName) == 0;
            state.WorkDat.digests->memberNameLength = named ? result.name.size() - rowName.size() : result.name.size();
        }
        sink.AppendRow(MakeFileRow(result.name, state.WorkRow, &state.WorkDat));
        ++rows;
    };
    // A file with a cartridge header whose bytes only look like an archive's
    // (a copier header starting "PK", an image ending in what looks like a
    // zip's end record): while no member with a cartridge header is read,
    // the faults of reading it as an archive are held; if none ever is, it
    // is the image it is.
    const auto holdsImage = [](const ReadOnlyFile& file) {
        RomHeader found{};
        return LocateRomHeader(file, &found) != kLayoutNone;
    };
    const bool image = holdsImage(archive);
    bool anyMember = false;
    std::vector<std::pair<std::string, std::string>> held;  // (where, reason)
    const auto problem = [&](std::string where, const std::string& reason) {
        if (image && !anyMember) {
            held.emplace_back(std::move(where), reason);
            return;
        }
        pipeline.AddProblem(std::move(where), reason);
        pipeline.TakeDone(false, append);
    };
    const auto add = [&](std::string name, std::string where, std::unique_ptr<ReadOnlyFile> file) {
        if (!anyMember && holdsImage(*file)) {
            anyMember = true;
            for (auto& [at, reason] : held) pipeline.AddProblem(std::move(at), reason);
            held.clear();
        }
        pipeline.Add(std::move(name), std::move(where), std::move(file));
        pipeline.TakeDone(false, append);
    };
    // A member with a cartridge header is what the listing is for: its bytes
    // are no bomb's, however well they compress.
    const auto wanted = [&](const unsigned char* bytes, std::uint64_t size) { return holdsImage(ReadOnlyFile(bytes, size)); };
    // One budget for the archive and every archive inside it.
    ArchiveCallbacks callbacks;
    InflateBudget budget(callbacks.limits);
    callbacks.budget = &budget;
    callbacks.wanted = wanted;
    if (cancel != nullptr) callbacks.stopped = [cancel] { return Cancelled(*cancel); };
    callbacks.problem = [&](const std::string& memberName, bool archiveItself, const std::string& reason) {
        problem(archiveItself ? path : MemberRowName(path, memberName), reason);
    };
    callbacks.member = [&](const std::string& memberName, std::unique_ptr<unsigned char[]> bytes, std::uint64_t size) {
        const std::string innerRow = MemberRowName(rowName, memberName);
        const std::string innerPath = MemberRowName(path, memberName);
        auto file = std::make_unique<ReadOnlyFile>(std::move(bytes), size);
        if (!LooksLikeArchive(*file)) return add(innerRow, innerPath, std::move(file));
        // An archive inside the archive is read one level down
        // ("outer.zip#inner.zip#game.md"); one inside that is named, not
        // read.
        const bool innerImage = holdsImage(*file);
        bool innerMember = false;
        std::vector<std::pair<std::string, std::string>> innerHeld;
        ArchiveCallbacks inner;
        inner.wanted = wanted;
        inner.stopped = callbacks.stopped;
        inner.limits.inflateFloor = kArchiveInflateFloor / 4;
        inner.enclosing = &budget;
        inner.problem = [&](const std::string& name, bool itself, const std::string& reason) {
            std::string where = itself ? innerPath : MemberRowName(innerPath, name);
            if (innerImage && !innerMember) {
                innerHeld.emplace_back(std::move(where), reason);
            } else {
                problem(std::move(where), reason);
            }
        };
        inner.member = [&](const std::string& name, std::unique_ptr<unsigned char[]> innerBytes, std::uint64_t innerSize) {
            auto innerFile = std::make_unique<ReadOnlyFile>(std::move(innerBytes), innerSize);
            if (!innerMember && holdsImage(*innerFile)) {
                innerMember = true;
                for (auto& [at, reason] : innerHeld) problem(std::move(at), reason);
                innerHeld.clear();
            }
            if (LooksLikeArchive(*innerFile) && !holdsImage(*innerFile)) {
                return problem(MemberRowName(innerPath, name), "not read: an archive inside an archive inside an archive");
            }
            add(MemberRowName(innerRow, name), MemberRowName(innerPath, name), std::move(innerFile));
        };
        const ReadOnlyFile& bytesOf = *file;
        if ((ReadArchive(bytesOf, memberName, inner) && innerMember) || !innerImage) return;
        // Not an archive after all, and a cartridge image: listed as itself.
        add(innerRow, innerPath, std::move(file));
    };
    const bool read = ReadArchive(archive, rowName, callbacks);
    pipeline.TakeDone(true, append);
    if (image && !anyMember) {
        // Never an archive: the image the file is.
        if (!AnalyseOpenFile(state, archive, path.c_str())) return 0;
        sink.AppendRow(MakeFileRow(rowName, state.WorkRow, &state.WorkDat));
        return rows + 1;
    }
    return read ? rows : -1;
}

}  // namespace tavrel
