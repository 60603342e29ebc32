// Loads DAT files off the window's thread: a DAT of a million roms takes
// seconds to read, and the window lists and answers meanwhile. Each load
// makes a new index of all the files asked for, starting from the load
// before it (a file read then and unchanged since is not read again); the
// window takes it when it is done, between listings.
#pragma once

#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "collections/dat_files.h"
#include "collections/dat_index.h"

namespace tavrel {

struct DatLoad {
    std::shared_ptr<const DatIndex> index;
    std::vector<std::string> asked;   // the files asked for, in order
    std::vector<std::string> loaded;  // the files that could be read
    std::vector<std::pair<std::string, QString>> notRead;  // the others, with why
    // Files that could not be read ("FILE:LINE: reason") and games left out
    // of the others, in load order.
    QStringList problems;
    QStringList refused;  // only the files that could not be read
    // Games of software lists that cannot be matched, once for each reason:
    // no fault of their DAT.
    QStringList notes;
    // The problems, then the notes, of the files read by this load (the
    // others' were told when they were read).
    QStringList saidNow;
    // The load as read, for the next load to start from.
    std::shared_ptr<const DatFilesLoad> files;
};

// The window's account of a load.
DatLoad SayDatLoad(std::shared_ptr<const DatFilesLoad> files);

class DatLoader : public QObject {
    Q_OBJECT
public:
    explicit DatLoader(QObject* parent = nullptr);
    // Waits for a load under way: the index it makes is not taken.
    ~DatLoader() override;

    // Starts loading `paths`; a load asked for while one runs starts when it
    // ends, and only the last one asked for is told.
    void Load(std::vector<std::string> paths);
    bool Loading() const { return worker_.joinable(); }
    // The file being read, as "(n of m)" progress.
    int FilesDone() const { return done_.load(); }
    int FilesAsked() const { return asked_; }

signals:
    void Loaded(const tavrel::DatLoad& load);

private:
    void Start(std::vector<std::string> paths);
    void Finish(std::shared_ptr<const DatFilesLoad> files);

    std::thread worker_;
    std::atomic<int> done_{0};
    int asked_ = 0;
    std::optional<std::vector<std::string>> next_;
    std::shared_ptr<const DatFilesLoad> last_;  // the last load made: the next starts from it
};

}  // namespace tavrel
