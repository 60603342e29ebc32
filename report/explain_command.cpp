#include "report/explain_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"
#include "collections/archive_reader.h"
#include "common/header_explanation.h"
#include "common/report_writer.h"

namespace tavrel {

namespace {

class Explainer {
public:
    explicit Explainer(ExplainMode mode) : mode_(mode) {}

    // `given`: named on the command line, not found in a folder. With
    // --check such a file that holds no cartridge header (an empty or cut
    // build output, a text file, a member of an archive that is none)
    // fails; in a folder only images are checked.
    void Path(const std::string& path, bool recursive, bool given = true) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return Problem(path, std::strerror(errno));
        if (S_ISDIR(st.st_mode)) return Folder(path, recursive);
        if (!S_ISREG(st.st_mode)) return Problem(path, NotAFileKind(path.c_str()) + ", not an image file");
        const ReadOnlyFile file(path.c_str());
        if (!file.IsOpen()) return Problem(path, std::string("cannot read: ") + std::strerror(file.OpenError()));
        File(file, path, given);
    }

    void Finish() {
        if (mode_ == ExplainMode::kJson) std::printf("%s]\n", any_ ? "\n" : "");  // after "[" and the objects
    }
    int Status() const { return status_; }

private:
    void Problem(const std::string& where, const std::string& reason) {
        std::fflush(stdout);
        std::fprintf(stderr, "tavrel-report: %s: %s\n", QuoteName(where).c_str(), reason.c_str());
        status_ = 1;
    }

    // The regular files of a folder in byte order of their names, and with
    // `recursive` those of the folders below, depth first.
    void Folder(const std::string& folder, bool recursive) {
        std::error_code error;
        std::vector<std::filesystem::directory_entry> entries;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) entries.push_back(entry);
        if (error) return Problem(folder, "cannot read folder: " + error.message());
        std::sort(entries.begin(), entries.end());
        for (const auto& entry : entries) {
            if (entry.is_regular_file(error)) {
                Path(entry.path().string(), false, false);
            } else if (recursive && entry.is_directory(error) && !entry.is_symlink(error)) {
                Folder(entry.path().string(), true);
            }
        }
    }

    void File(const ReadOnlyFile& file, const std::string& name, bool given) {
        ArchiveCallbacks callbacks;
        callbacks.member = [&](const std::string& member, std::unique_ptr<unsigned char[]> bytes, std::uint64_t size) {
            const ReadOnlyFile inside(std::move(bytes), size);
            Image(inside, MemberRowName(name, member), given);
        };
        callbacks.problem = [&](const std::string& member, bool archiveItself, const std::string& reason) {
            Problem(archiveItself ? name : MemberRowName(name, member), reason);
        };
        if (LooksLikeArchive(file) && (!HoldsHeader(file) || AnyMemberHoldsHeader(file, name)) &&
            ReadArchive(file, name, callbacks)) {
            return;
        }
        Image(file, name, given);
    }

    static bool HoldsHeader(const ReadOnlyFile& file) {
        RomHeader header{};
        return LocateRomHeader(file, &header) != kLayoutNone;
    }

    // An image whose bytes only look like an archive's (a copier header that
    // starts as one) is the image it is, as the listing has it: an archive
    // is read only when a member holds a cartridge header.
    static bool AnyMemberHoldsHeader(const ReadOnlyFile& file, const std::string& name) {
        bool found = false;
        ArchiveCallbacks callbacks;
        callbacks.member = [&](const std::string&, std::unique_ptr<unsigned char[]> bytes, std::uint64_t size) {
            found = found || HoldsHeader(ReadOnlyFile(std::move(bytes), size));
        };
        callbacks.problem = [](const std::string&, bool, const std::string&) {};
        callbacks.stopped = [&] { return found; };
        return ReadArchive(file, name, callbacks) && found;
    }

    void Image(const ReadOnlyFile& file, const std::string& name, bool given) {
        HeaderExplanation explanation;
        if (!ExplainImage(file, name, &explanation)) {
            if (given && mode_ == ExplainMode::kCheck) status_ = 1;
            std::fflush(stdout);
            std::fprintf(stderr,
                         "tavrel-report: %s: no cartridge header: \"SEGA\" not found at 0x100 in any of the six layouts\n",
                         QuoteName(name).c_str());
            if (mode_ == ExplainMode::kText) {
                std::printf("%s%s\n  No cartridge header: ", any_ ? "\n" : "", name.c_str());
                const std::vector<std::string> lines = DescribeMissingHeader(file);
                for (std::size_t i = 0; i < lines.size(); ++i) std::printf("%s%s\n", i == 0 ? "" : "    ", lines[i].c_str());
                any_ = true;
            }
            return;
        }
        switch (mode_) {
            case ExplainMode::kText:
                // Written whole, whatever bytes it holds.
                if (any_) std::fputc('\n', stdout);
                {
                    const std::string page = ExplanationText(explanation);
                    std::fwrite(page.data(), 1, page.size(), stdout);
                }
                break;
            case ExplainMode::kJson:
                std::printf("%s%s", any_ ? ",\n" : "\n", ExplanationJson(explanation).c_str());
                break;
            case ExplainMode::kCheck:
                for (const auto& [field, fault] : explanation.Faults()) {
                    if (!fault->blocking) continue;
                    std::fprintf(stderr, "%s: %s: %s; fix: %s\n", QuoteName(name).c_str(), field->name.c_str(),
                                 EscapeTsv(fault->problem.English()).c_str(), EscapeTsv(fault->fix.English()).c_str());
                    status_ = 1;
                }
                break;
        }
        any_ = true;
    }

    ExplainMode mode_;
    bool any_ = false;
    int status_ = 0;
};

}  // namespace

int ExplainPaths(const std::vector<std::string>& paths, ExplainMode mode, bool recursive) {
    Explainer explainer(mode);
    if (mode == ExplainMode::kJson) std::printf("[");
    for (const std::string& path : paths) explainer.Path(path, recursive);
    explainer.Finish();
    return explainer.Status();
}

}  // namespace tavrel
