// The DAT files the window verifies against, one line each: name, version,
// games and roms found in the listed rows, file and state (read, read with
// games left out, not read and why, file gone, left out as the same DAT as
// another, being read). Add… takes more through a file chooser, Remove (or
// the Delete key) takes the selected ones away; the window remembers both at
// once.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <string>
#include <vector>

class QFileDialog;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace tavrel {

struct DatLine {
    std::string source;  // the file asked for (an archive for the DATs in it)
    QString name;
    QString version;
    QString gamesFound;  // "3 of 3,365"; empty where not read
    QString romsFound;
    QString file;
    QString state;
    QString stateDetails;  // the whole of what went wrong, for the tooltip
};

class DatsDialog : public QDialog {
    Q_OBJECT
public:
    explicit DatsDialog(QWidget* parent = nullptr);

    // Shows `lines` in place of those shown, keeping the selection.
    void SetLines(const std::vector<DatLine>& lines);

    QTreeWidget* List() const { return list_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QFileDialog* Chooser() const;
    // A line under the list for what was just asked ("already loaded");
    // empty hides it.
    void ShowMessage(const QString& message);

signals:
    void AddFiles(const std::vector<std::string>& paths);
    void RemoveFiles(const std::vector<std::string>& sources);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ChooseFiles();
    void RemoveSelected();
    void SelectALine();

    std::vector<DatLine> lines_;
    QTreeWidget* list_;
    QLabel* note_;
    QLabel* message_;
    QPushButton* add_;
    QPushButton* remove_;
    QPointer<QFileDialog> chooser_;
};

}  // namespace tavrel
