#pragma once

#include "platform/app/programwindow.h"

#include <QDialog>
#include <QMap>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfmMonitor;
class WindowWait;

namespace oracle {
class DataSet;
}

// "Prikaz indeksov,primarnega ključa,odvisnosti...": one table's primary key, indexes, constraints and
// triggers as a tree. A modal dialog its opener creates, shows and frees. Its five reads run in the background
// one after another, each filling its part of the tree; closing the dialog meanwhile drops them.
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
    WindowWait* paWait;

    void FormActivate() override;

private:
    void setTexts() override;
    QTreeWidgetItem* node(int index) const;
    // Reads the tree's statements from `step` on, each after the last one's answer.
    void readStep(int step);
    void readColumnLists();
    void showTriggers();
    void showConstraints();
    void showIndexes();

    TfmMonitor& fmMonitor;
};
