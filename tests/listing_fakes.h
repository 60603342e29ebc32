// In-memory stand-ins for the directory enumeration and the result list.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "listing/directory_enumeration.h"
#include "listing/row_sink.h"
#include "listing/scan_worker.h"

namespace tavrel::testing {

// One recorded row: the cells are copied out of the RowView, so they outlive it, together with its
// image number.
struct StoredRow {
    std::vector<std::string> cells;
    int image;
};

// Keeps rows in memory: tests read `rows` directly and fill `selected` to choose what
// FirstSelectedRow reports.
class VectorSink : public RowSink {
public:
    std::vector<StoredRow> rows;
    std::set<int> selected;
    // Counts DeleteAllRows calls, so a test can tell whether a scan cleared the list.
    int deletions = 0;
    // Called after each append with the row's index.
    std::function<void(int)> onAppend;

    void DeleteAllRows() override {
        rows.clear();
        ++deletions;
    }
    // The hook runs after the row is stored, with index size-1 (0 for the first row), so it can
    // read the new row through `rows` and raise a cancel flag in the middle of a scan.
    void AppendRow(const RowView& row) override {
        rows.push_back({std::vector<std::string>(row.cells.begin(), row.cells.end()), row.image});
        if (onAppend) onAppend(static_cast<int>(rows.size()) - 1);
    }
    std::string CellText(int row, int column) const override {
        // A row index outside the stored rows yields empty text instead of reaching into the
        // vector.
        if (row < 0 || row >= static_cast<int>(rows.size())) return {};
        return rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
    }
    // std::set keeps indices ascending, so with {2, 1} selected this returns 1, the topmost row;
    // with nothing selected it returns -1.
    int FirstSelectedRow() const override { return selected.empty() ? -1 : *selected.begin(); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const StoredRow& row : rows) names.push_back(row.cells[0]);
        return names;
    }
};

// Tabled entries per folder text. `onDeliver(pass, index)` runs after each
// entry is delivered; `onEnd(pass)` when a pass has no further entry.
class FakeEnumerator : public DirectoryEnumerator {
public:
    // Keyed by the exact folder text, so "/roms" and "/roms/" are separate entries.
    std::map<std::string, std::vector<DirectoryEntry>> folders;
    std::function<void(int, int)> onDeliver;
    std::function<void(int)> onEnd;
    // Every text passed to Open, in order, including untabled ones; its size tells how many passes
    // a scan opened.
    std::vector<std::string> opened;

    std::unique_ptr<DirectoryPass> Open(const std::string& folder) override {
        opened.push_back(folder);
        auto it = folders.find(folder);
        if (it == folders.end()) return nullptr;
        // The pass number is the position in `opened`, so a scan's first pass is 0 and its second
        // is 1.
        return std::make_unique<Pass>(*this, it->second, static_cast<int>(opened.size()) - 1);
    }

private:
    class Pass : public DirectoryPass {
    public:
        Pass(FakeEnumerator& owner, const std::vector<DirectoryEntry>& entries, int number)
            : owner_(owner), entries_(entries), number_(number) {}
        // Every call past the last entry runs onEnd again and returns false.
        bool Next(DirectoryEntry* entry) override {
            if (next_ >= entries_.size()) {
                if (owner_.onEnd) owner_.onEnd(number_);
                return false;
            }
            *entry = entries_[next_];
            // onDeliver gets the index of the entry just copied out, before next_ advances, so a
            // flag set there is seen before the scan handles that entry.
            if (owner_.onDeliver) owner_.onDeliver(number_, static_cast<int>(next_));
            ++next_;
            return true;
        }

    private:
        FakeEnumerator& owner_;
        // Refers to the vector held in the owner's map, so that map entry must stay in place while
        // the pass is in use.
        const std::vector<DirectoryEntry>& entries_;
        int number_;
        std::size_t next_ = 0;
    };
};

// The real enumeration with hooks: `beforeNext(call)` runs before each call
// of a pass's Next (counted from 1), `afterDeliver(entry)` after each entry.
class HookedEnumerator : public DirectoryEnumerator {
public:
    std::function<void(int)> beforeNext;
    std::function<void(const DirectoryEntry&)> afterDeliver;

    std::unique_ptr<DirectoryPass> Open(const std::string& folder) override {
        auto pass = real_.Open(folder);
        if (!pass) return nullptr;
        return std::make_unique<Pass>(*this, std::move(pass));
    }

private:
    class Pass : public DirectoryPass {
    public:
        Pass(HookedEnumerator& owner, std::unique_ptr<DirectoryPass> inner) : owner_(owner), inner_(std::move(inner)) {}
        bool Next(DirectoryEntry* entry) override {
            // calls_ is incremented before the hook runs, so the first Next is call 1; the hook
            // also runs on the call that finds no entry.
            if (owner_.beforeNext) owner_.beforeNext(++calls_);
            if (!inner_->Next(entry)) return false;
            // Runs only when the inner pass produced an entry.
            if (owner_.afterDeliver) owner_.afterDeliver(*entry);
            return true;
        }

    private:
        HookedEnumerator& owner_;
        std::unique_ptr<DirectoryPass> inner_;
        int calls_ = 0;
    };
    PosixDirectoryEnumerator real_;
};

// A real folder listed as the window lists it, with every problem it names.
struct FolderListing {
    std::vector<StoredRow> rows;
    std::vector<std::pair<std::string, std::string>> problems;

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const StoredRow& row : rows) names.push_back(row.cells[0]);
        return names;
    }
};

// Lists `folder` with the real file system, a fresh FolderState and a fresh sink; the cancel flag
// stays 0, so the scan runs to its end. Each reported problem is appended as a (path, reason)
// pair, and `jobs` is passed on as the worker count.
inline FolderListing ListFolder(const std::string& folder, unsigned jobs = 1) {
    FolderState state;
    state.CurrentFolder = folder;
    VectorSink sink;
    CancelFlag cancel{0};
    FolderListing listing;
    PosixDirectoryEnumerator directories;
    ScanWorker(state, directories, sink, cancel, nullptr,
               [&](const std::string& path, const std::string& reason) { listing.problems.emplace_back(path, reason); },
               jobs);
    // The rows are moved out because the sink goes away when this returns.
    listing.rows = std::move(sink.rows);
    return listing;
}

}  // namespace tavrel::testing
