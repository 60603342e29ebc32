// The games of the loaded DATs that the listed rows do not hold, one line
// per rom: sortable, filterable, copyable, and saved as a fixdat (a Logiqx
// XML DAT of what is missing) for a DAT manager to find the rest.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "collections/dat_tally.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tavrel {

class MissingGamesModel;

class MissingGamesDialog : public QDialog {
    Q_OBJECT
public:
    // `games` are the missing games of `dats`, which the dialog keeps.
    MissingGamesDialog(std::shared_ptr<const DatIndex> dats, std::vector<DatTally::Game> games,
                       QWidget* parent = nullptr);
    ~MissingGamesDialog() override;

    QTableView* Table() const { return table_; }
    QLineEdit* FilterBox() const { return filter_; }
    QPushButton* SaveButton() const { return save_; }

    void CopySelectedRows();
    void SaveFixdat();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCount();

    std::shared_ptr<const DatIndex> dats_;
    std::vector<DatTally::Game> games_;
    MissingGamesModel* model_;
    QTableView* table_;
    QLineEdit* filter_;
    QLabel* count_;
    QPushButton* save_;
    QLabel* written_;  // what the last save wrote, or why not
};

}  // namespace tavrel
