#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace oracle {
class DataSet;
}

// The table-content window: the primary key, indexes, referential, unique and check constraints and the
// triggers of one table, as a tree. Opened modally by the PL/SQL editor's tools panel; the opener sets
// `cUpor` and `cTabela` first.
class TfmTableContent : public EditorWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfmTableContent(TfmMain& context, QWidget* parent = nullptr);
    ~TfmTableContent() override;

    // Empties the six roots and fills them for `cUpor` and `cTabela`.
    void fillTree();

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

protected:
    void setTexts() override;
    void FormActivate() override;

private:
    void openWith(const QString& sql);
};
