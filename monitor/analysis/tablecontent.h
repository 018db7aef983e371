#pragma once

#include "platform/app/programwindow.h"

#include <QDialog>
#include <QMap>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfmMonitor;

namespace oracle {
class DataSet;
}

// "Prikaz indeksov,primarnega ključa,odvisnosti...": one table's primary key, indexes, constraints and
// triggers as a tree. A modal dialog its opener creates, shows and frees.
class TfmTableContent : public ProgramWindow<QDialog> {
    Q_OBJECT
public:
    TfmTableContent(TfmMonitor& context, QWidget* parent);

    QString cUpor;   // owner
    QString cTabela; // table
    // The column lists of the constraints, then of the indexes, by name.
    QMap<QString, QString> aKolone;

    QTreeWidget* TvTable;
    QPushButton* btShowExit;
    oracle::DataSet* quShowDelete;

    void FormActivate() override;

private:
    void setTexts() override;
    QTreeWidgetItem* node(int index) const;
    // Runs one statement of the tree on the owner and table.
    void openShowDelete(const QString& sql);
    void readColumnLists();

    TfmMonitor& fmMonitor;
};
