/*
 * Keeps the list of DAT files a session asks for and turns loads into the rows of the DATs dialog.
 * Start, Add and Remove change files_, notRead_, gone_ and remember_, and LoadAll hands all of
 * files_ to the loader. The loader's Loaded goes out as Arrived, and the load comes back through
 * Take. Take makes files_ the files read, records failures and saves the paths waiting in
 * remember_. Lines builds the dialog's rows from the index and these lists.
 */
#include "ui/dat_session.h"

#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "analysis/diagnostics.h"
#include "ui/list_status_bar.h"
#include "ui/path_text.h"
#include "ui/window_settings.h"

namespace tavrel {

DatSession::DatSession(WindowSettings* settings, QObject* parent)
    : QObject(parent), settings_(settings), loader_(new DatLoader(this)), progress_(new QTimer(this)) {
    // The timer ticks every kLoadingDelayMs, but Progress goes out only while the loader still
    // reads; Take stops it.
    progress_->setInterval(ListStatusBar::kLoadingDelayMs);
    connect(progress_, &QTimer::timeout, this, [this] {
        if (loader_->Loading()) emit Progress(loader_->FilesDone(), loader_->FilesAsked());
    });
    connect(loader_, &DatLoader::Loaded, this, &DatSession::Arrived);
}

void DatSession::Start(const std::vector<std::string>& given, const std::vector<std::string>& dropped) {
    // A remembered DAT whose file is gone is said so in the DATs dialog, not
    // as an error at every start.
    std::vector<std::string> paths;
    for (const std::string& remembered : settings_->RememberedDats()) {
        struct stat st {};
        // Only a missing file counts as gone; a file that fails stat for another reason is still
        // loaded, so its reading can say why.
        if (::stat(remembered.c_str(), &st) != 0 && errno == ENOENT) {
            gone_.push_back(remembered);
        } else {
            paths.push_back(remembered);
        }
    }
    paths.insert(paths.end(), given.begin(), given.end());
    paths.insert(paths.end(), dropped.begin(), dropped.end());
    remember_ = dropped;
    // Paths repeated across remembered, given and dropped, or already in files_, are kept once, in
    // their first order.
    for (const std::string& path : paths) {
        if (std::find(files_.begin(), files_.end(), path) == files_.end()) files_.push_back(path);
    }
    if (!files_.empty()) LoadAll();
}

std::vector<std::string> DatSession::Add(const std::vector<std::string>& paths, bool remember) {
    bool added = false;
    std::vector<std::string> already;
    for (const std::string& path : paths) {
        // An earlier failure or absence of this path is dropped, so the coming load's answer is
        // the only one listed.
        std::erase_if(notRead_, [&](const auto& kept) { return kept.first == path; });
        std::erase(gone_, path);
        // A path already loaded still joins remember_; it is saved by the next Take that finds it
        // among the files read.
        if (remember) remember_.push_back(path);
        if (std::find(files_.begin(), files_.end(), path) != files_.end()) {
            already.push_back(path);
            continue;
        }
        files_.push_back(path);
        added = true;
    }
    if (added) LoadAll();
    return already;
}

void DatSession::Remove(const std::vector<std::string>& sources) {
    bool loaded = false;
    for (const std::string& source : sources) {
        settings_->ForgetDat(source);
        std::erase(gone_, source);
        std::erase(remember_, source);
        std::erase_if(notRead_, [&](const auto& kept) { return kept.first == source; });
        const auto at = std::find(files_.begin(), files_.end(), source);
        // Only a path that was in files_ needs a new load; forgetting one listed only as not read
        // or gone emits Changed instead, as no load will arrive.
        if (at != files_.end()) {
            files_.erase(at);
            loaded = true;
        }
    }
    // The DATs left make a new index, taken as they were read; the DAT
    // column follows.
    if (loaded) {
        LoadAll();
    } else {
        emit Changed();
    }
}

void DatSession::LoadAll() {
    // Load takes a copy of files_; while a load runs, the loader keeps only the latest copy and
    // reads it next.
    loader_->Load(files_);
    progress_->start();
}

std::shared_ptr<const DatIndex> DatSession::Take(const DatLoad& load) {
    progress_->stop();
    // What a DAT's reading says is said once, when it is read.
    for (const QString& said : load.saidNow) std::fprintf(stderr, "tavrel: %s\n", said.toStdString().c_str());
    // A file that could not be read is not tried again in this session; the
    // DATs dialog says why.
    files_ = load.loaded;
    // A file that fails again replaces its earlier entry, so each path appears once in notRead_,
    // with the latest reason.
    for (const auto& [file, why] : load.notRead) {
        std::erase_if(notRead_, [&](const auto& kept) { return kept.first == file; });
        notRead_.emplace_back(file, why);
    }
    problems_ = load.problems;
    // Only dropped or added paths that this load read are saved; remember_ is then cleared, so a
    // path that failed is never remembered.
    for (const std::string& path : remember_) {
        if (std::find(load.loaded.begin(), load.loaded.end(), path) != load.loaded.end()) settings_->RememberDat(path);
    }
    remember_.clear();
    return load.index->Dats().empty() ? nullptr : load.index;
}

std::vector<DatLine> DatSession::Lines(const DatIndex* dats, const std::vector<std::size_t>& gamesFound,
                                       const std::vector<std::size_t>& romsFound) const {
    const QLocale locale;
    // Counts follow the user's locale, so 3365 shows as "3,365" in an English one.
    const auto n = [&](std::uint64_t count) { return locale.toString(static_cast<qulonglong>(count)); };
    const auto text = [](const std::string& bytes) { return QString::fromStdString(bytes); };
    // The file asked for that a DAT came from: itself, or the archive it is in.
    const auto sourceOf = [&](const std::string& file) {
        for (const std::string& source : files_) {
            // A DAT inside an archive is named with '#' after the archive's path. "a.zip#b.dat"
            // maps to source "a.zip", while "a.zip2" does not, because the byte after the prefix
            // must be '#'.
            if (file == source || (file.size() > source.size() && file.compare(0, source.size(), source) == 0 &&
                                   file[source.size()] == '#')) {
                return source;
            }
        }
        return file;
    };
    const auto problemsOf = [&](const std::string& file) {
        QStringList found;
        const QString quoted = QString::fromStdString(QuoteName(file));
        for (const QString& problem : problems_) {
            if (problem.startsWith(quoted + QLatin1Char(':'))) found << problem;
        }
        return found;
    };
    std::vector<DatLine> lines;
    // Every source given a line is noted here, so the last loop lists as being read only those
    // files_ that no other line covers.
    std::vector<std::string> shown;
    const auto file = [&](const std::string& source, const std::string& path) {
        DatLine line;
        line.source = source;
        line.file = PathToText(path);
        shown.push_back(source);
        return line;
    };
    if (dats != nullptr) {
        for (std::size_t i = 0; i < dats->Dats().size(); ++i) {
            const DatInfo& info = dats->Dats()[i];
            DatLine line = file(sourceOf(info.file), info.file);
            line.name = text(info.name.empty() ? dats->DisplayName(i) : info.name);
            line.version = text(info.version);
            // A tally shorter than the DAT list counts 0 for each DAT it lacks.
            line.gamesFound = tr("%1 of %2").arg(n(i < gamesFound.size() ? gamesFound[i] : 0), n(info.games));
            line.romsFound = tr("%1 of %2").arg(n(i < romsFound.size() ? romsFound[i] : 0), n(info.roms));
            const QStringList problems = problemsOf(info.file);
            if (problems.isEmpty()) {
                line.state = tr("Read");
            } else {
                // %Ln puts faultyGames in the plural form the translation needs; the first problem
                // shows in the cell and all of them in the tooltip.
                line.state = tr("Read; %Ln games left out: %1", nullptr, static_cast<int>(info.faultyGames)).arg(problems.first());
                line.stateDetails = problems.join(QLatin1Char('\n'));
            }
            lines.push_back(line);
        }
        for (const DatIndex::LeftOut& same : dats->LeftOutDats()) {
            DatLine line = file(sourceOf(same.file), same.file);
            line.state = tr("Left out: the same DAT as %1").arg(text(dats->DisplayName(same.sameAs)));
            lines.push_back(line);
        }
    }
    for (const auto& [path, why] : notRead_) {
        DatLine line = file(path, path);
        line.state = tr("Not read: %1").arg(why);
        lines.push_back(line);
    }
    for (const std::string& path : gone_) {
        DatLine line = file(path, path);
        line.state = tr("File gone");
        lines.push_back(line);
    }
    // Asked for and not read yet.
    for (const std::string& path : files_) {
        if (std::find(shown.begin(), shown.end(), path) != shown.end()) continue;
        DatLine line = file(path, path);
        line.state = tr("Reading…");
        lines.push_back(line);
    }
    return lines;
}

}  // namespace tavrel
