// The DAT files of a window's session: those asked for (remembered, given,
// dropped, added), read on the loader's thread into one index; what was not
// read and why; remembered ones whose file is gone; what is remembered for
// the next sessions. The window takes each load when it is idle and shows
// the lines the DATs dialog lists.
#pragma once

#include <QObject>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "ui/dat_loader.h"
#include "ui/dats_dialog.h"

class QTimer;

namespace tavrel {

class WindowSettings;

class DatSession : public QObject {
    Q_OBJECT
public:
    DatSession(WindowSettings* settings, QObject* parent = nullptr);

    // The start: the remembered DATs (those whose file is gone only listed),
    // `given` for this session, `dropped` remembered once read.
    void Start(const std::vector<std::string>& given, const std::vector<std::string>& dropped);
    // Reads these too; `remember`: once read, for the next sessions.
    // Returns the files among `paths` already loaded (or being loaded),
    // which are not read again.
    std::vector<std::string> Add(const std::vector<std::string>& paths, bool remember);
    // Forgets these (remembered or not); the index is made again of the
    // others as they were read.
    void Remove(const std::vector<std::string>& sources);

    bool Loading() const { return loader_->Loading(); }

    // Takes a load told by Arrived: what was read, what not, and remembers
    // what was dropped or added. Returns its index, null when it holds no DAT.
    std::shared_ptr<const DatIndex> Take(const DatLoad& load);

    // One line per DAT for the DATs dialog; `gamesFound` and `romsFound` as
    // DatTally tells them for `dats`.
    std::vector<DatLine> Lines(const DatIndex* dats, const std::vector<std::size_t>& gamesFound,
                               const std::vector<std::size_t>& romsFound) const;

signals:
    void Arrived(const tavrel::DatLoad& load);
    // A load has lasted long enough to be shown: file `done` + 1 of `asked`.
    void Progress(int done, int asked);
    // The set changed without a load yet (a file forgotten that was not read).
    void Changed();

private:
    void LoadAll();

    WindowSettings* settings_;
    DatLoader* loader_;
    QTimer* progress_;
    std::vector<std::string> files_;  // asked for, in order: read or being read
    std::vector<std::pair<std::string, QString>> notRead_;  // with why
    std::vector<std::string> gone_;      // remembered, their file gone
    std::vector<std::string> remember_;  // remembered once read
    QStringList problems_;               // of the last load
};

}  // namespace tavrel
