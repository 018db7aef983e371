#pragma once

#include "sqleditor/core/plsql/structuretexts.h"
#include "sqleditor/core/shell/editorwindow.h"

#include <QDialog>
#include <QString>

#include <functional>

class QPushButton;
class WindowWait;
class QTreeWidget;
class QTreeWidgetItem;

namespace oracle {
class DataSet;
struct RunAnswer;
} // namespace oracle

// The table-content window: the primary key, indexes, referential, unique and check constraints and the
// triggers of one table, as a tree. Opened modally by the PL/SQL editor's tools panel; the opener sets
// `cUpor` and `cTabela` first. Its statements run in the background one after the other (`paWait`): the
// window shows the elapsed seconds, Esc or Break stops the filling, and closing it drops the answer.
class TfmTableContent : public EditorWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfmTableContent(TfmMain& context, QWidget* parent = nullptr);
    ~TfmTableContent() override;

    // Empties the six roots and fills them for `cUpor` and `cTabela`; the tree is filled when the last
    // answer is in. Does nothing while a filling runs.
    void fillTree();
    bool busy() const; // a statement of the filling runs

    QString cUpor;
    QString cTabela;
    QTreeWidget* TvTable = nullptr;
    QTreeWidgetItem* tnPrimary = nullptr;
    QTreeWidgetItem* tnIndices = nullptr;
    QTreeWidgetItem* tnReferential = nullptr;
    QTreeWidgetItem* tnUnique = nullptr;
    QTreeWidgetItem* tnCheck = nullptr;
    QTreeWidgetItem* tnTriggers = nullptr;
    QPushButton* btShowExit = nullptr;
    oracle::DataSet* quShowDelete = nullptr;
    WindowWait* paWait = nullptr;

protected:
    void setTexts() override;
    void FormActivate() override;

private:
    using Step = std::function<void()>;
    // Opens `sql` with the owner bound as `ownerBind` and the table as "tabela" in the background; `read`
    // takes its rows, then the data set is closed. A failure is shown and, like a break, ends the filling.
    void openStep(const QString& sql, const char* ownerBind, const Step& read);
    void readTriggers();
    void readConstraints();
    void addConstraints(const QList<ColumnList>& constraintColumns);
    void readIndexes();
    // The (name, column) pairs of the open data set.
    QList<QPair<QString, QString>> pairs(const char* nameField, const char* columnField) const;
};
