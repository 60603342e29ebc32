// Writing the fixdats of the Missing games dialog: one file per DAT, off
// the window's thread, each whole or not there (a file replaced is written
// beside it first and renamed over it).
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "collections/dat_tally.h"

namespace tavrel {

struct FixdatJob {
    std::shared_ptr<const DatIndex> dats;
    std::vector<DatTally::Game> games;  // the games shown, of every DAT
    std::vector<std::size_t> which;     // the DATs, one file each
    std::vector<std::string> paths;     // the file of each
    bool replace = false;               // files already there are replaced (asked for once)
};

struct FixdatResult {
    std::vector<std::string> written;
    std::vector<std::pair<std::string, int>> failed;  // path, errno
};

FixdatResult WriteFixdats(const FixdatJob& job);

// Runs WriteFixdats on a thread of its own; `done` runs on `receiver`'s
// thread with the result, unless `receiver` is gone by then.
void WriteFixdatsInBackground(FixdatJob job, QObject* receiver, std::function<void(const FixdatResult&)> done);

}  // namespace tavrel
