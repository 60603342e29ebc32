#include "ui/dat_loader.h"

#include <QMetaObject>

#include "analysis/diagnostics.h"

namespace tavrel {

DatLoad LoadDatFiles(const std::vector<std::string>& paths, std::atomic<int>* done) {
    auto index = std::make_shared<DatIndex>();
    DatLoad load;
    load.asked = paths;
    for (const std::string& path : paths) {
        std::string error;
        DatNotes notes;
        std::vector<std::string>& warnings = notes.faults;
        if (LoadDat(path, *index, &error, &notes)) {
            load.loaded.push_back(path);
        } else {
            load.refused << QString::fromStdString(QuoteName(error));
            load.notRead.emplace_back(path, load.refused.back());
            warnings.insert(warnings.begin(), error);
        }
        for (const std::string& warning : warnings) load.problems << QString::fromStdString(QuoteName(warning));
        for (const std::string& note : notes.unmatchable) load.notes << QString::fromStdString(QuoteName(note));
        if (done != nullptr) ++*done;
    }
    load.index = std::move(index);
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
    auto run = [this, shared] {
        DatLoad load = LoadDatFiles(*shared, &done_);
        QMetaObject::invokeMethod(this, [this, load = std::move(load)]() mutable { Finish(std::move(load)); },
                                  Qt::QueuedConnection);
    };
    try {
        worker_ = std::thread(run);
    } catch (const std::system_error&) {
        // No thread to be had: the files are read here.
        run();
    }
}

void DatLoader::Finish(DatLoad load) {
    if (worker_.joinable()) worker_.join();
    if (next_) {
        std::vector<std::string> paths = std::move(*next_);
        next_.reset();
        Start(std::move(paths));
        return;
    }
    emit Loaded(load);
}

}  // namespace tavrel
