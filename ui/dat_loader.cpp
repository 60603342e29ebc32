/*
 * Reads DAT files on one worker thread and turns the result into what the window shows. Load
 * starts a read, or while one runs it parks the latest paths in next_. The worker posts Finish
 * back to this object's thread. Finish joins the thread and keeps the result in last_ as the base
 * of the next read. It then either starts the parked paths or emits Loaded with SayDatLoad's
 * account.
 */
#include "ui/dat_loader.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "analysis/diagnostics.h"

namespace tavrel {

namespace {

// What DAT reading says, in the reader's language; names quoted as the
// report tool quotes them.
QString Said(const Phrase& phrase) {
    return QString::fromStdString(QuoteName(Say(phrase, [](const char* pattern) {
        return QCoreApplication::translate("DatReading", pattern).toStdString();
    })));
}

}  // namespace

DatLoad SayDatLoad(std::shared_ptr<const DatFilesLoad> files) {
    DatLoad load;
    load.index = files->index;
    QStringList newNotes;
    for (const DatFileRead& file : files->files) {
        load.asked.push_back(file.path);
        QStringList problems;
        if (file.loaded) {
            load.loaded.push_back(file.path);
        } else {
            load.refused << Said(file.error);
            load.notRead.emplace_back(file.path, load.refused.back());
            problems << load.refused.back();
        }
        for (const Phrase& warning : file.notes.faults) problems << Said(warning);
        QStringList notes;
        for (const Phrase& note : file.notes.unmatchable) notes << Said(note);
        load.problems += problems;
        load.notes += notes;
        // saidNow takes each newly read file's problems in file order, and all their notes only
        // after them: files A (fault F, note N) and B (fault G) give F, G, N.
        if (file.readNow) {
            load.saidNow += problems;
            newNotes += notes;
        }
    }
    load.saidNow += newNotes;
    load.files = std::move(files);
    return load;
}

DatLoader::DatLoader(QObject* parent) : QObject(parent) {}

DatLoader::~DatLoader() {
    if (worker_.joinable()) worker_.join();
}

void DatLoader::Load(std::vector<std::string> paths) {
    if (worker_.joinable()) {
        next_ = std::move(paths);
        return;
    }
    Start(std::move(paths));
}

void DatLoader::Start(std::vector<std::string> paths) {
    done_ = 0;
    asked_ = static_cast<int>(paths.size());
    auto shared = std::make_shared<const std::vector<std::string>>(std::move(paths));
    // last_ is copied into the lambda, so the worker holds its own reference while Finish replaces
    // last_ on the window's thread.
    auto run = [this, shared, last = last_] {
        auto files = std::make_shared<const DatFilesLoad>(LoadDatFiles(*shared, last.get(), &done_));
        QMetaObject::invokeMethod(this, [this, files = std::move(files)]() mutable { Finish(std::move(files)); },
                                  Qt::QueuedConnection);
    };
    // If no thread can be made, run() reads here and still only queues Finish, so Finish runs
    // later as it would with a thread, with nothing to join.
    try {
        worker_ = std::thread(run);
    } catch (const std::system_error&) {
        // No thread to be had: the files are read here.
        run();
    }
}

void DatLoader::Finish(std::shared_ptr<const DatFilesLoad> files) {
    if (worker_.joinable()) worker_.join();
    last_ = files;
    if (next_) {
        std::vector<std::string> paths = std::move(*next_);
        next_.reset();
        Start(std::move(paths));
        return;
    }
    // Said here, on the window's thread, in the window's language.
    emit Loaded(SayDatLoad(std::move(files)));
}

}  // namespace tavrel
