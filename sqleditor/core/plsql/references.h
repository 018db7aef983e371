#pragma once

#include "sqleditor/core/plsql/structuretexts.h"
#include "sqleditor/core/shell/editorwindow.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class WindowWait;

namespace oracle {
class DataSet;
struct RunAnswer;
} // namespace oracle

// The references window: the chain of tables that a table references through its foreign keys, or the tables
// that reference its primary key. Opened modally by the PL/SQL editor's tools panel; the opener sets
// `currUser` and `currTable`, copied into the edit fields on activation. Its reads run in the background one
// after the other (`paWait`): the window shows the elapsed seconds, Esc or Break ends the walk with the items
// read so far, and closing the window drops the answer.
class TfmRef : public EditorWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfmRef(TfmMain& context, QWidget* parent = nullptr);
    ~TfmRef() override;

    // Fill the tree; each does nothing while a read runs.
    void btPrikaziClick();
    void btDepClick();
    bool busy() const; // a read runs

    QString currUser;
    QString currTable;
    QLabel* laUser = nullptr;
    QLabel* laTabela = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edTabela = nullptr;
    QPushButton* btPrikazi = nullptr;
    QPushButton* btDep = nullptr;
    QTreeWidget* tvRef = nullptr;
    QPushButton* btExit = nullptr;
    oracle::DataSet* quRef = nullptr;
    oracle::DataSet* quRefIN = nullptr;
    oracle::DataSet* quDeepRef = nullptr;
    oracle::DataSet* quColRef = nullptr;
    oracle::DataSet* quPK = nullptr;
    oracle::DataSet* quDepen = nullptr;
    oracle::DataSet* quExists = nullptr;
    WindowWait* paWait = nullptr;

    void FormActivate() override;

protected:
    void setTexts() override;

private:
    using Step = std::function<void()>;
    // Opens `query` in the background; `read` takes its rows and closes it. A failure is shown and, like a
    // break or the window closing, ends the filling: `stopped` runs instead.
    void openStep(oracle::DataSet& query, const Step& read, const Step& stopped = {});
    // Goes on with `found` when the table exists, else says it does not.
    void checkTable(const QString& owner, const QString& table, const Step& found);
    void walkNext();
    void showWalk();
    // The constraint's columns joined by ",".
    void readColumns(const QString& owner, const QString& constraint, const std::function<void(const QString&)>& read,
                     const Step& stopped = {});
    void dependencesFrom(const QList<QPair<QString, QString>>& keys, qsizetype at);

    std::optional<ReferencesWalk> walk_;
};
