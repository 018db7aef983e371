#pragma once

#include "sqleditor/core/worksheet/wsbuilders.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TfmMain;

namespace oracle {
class DataSet;
class Session;
}

// Upper-cases what the user types into the edit.
void makeUpperCase(QLineEdit* edit);

// The worksheet's procedure page: the stored procedures, functions and package members of the owners and
// names filtered, the arguments of the one chosen with a value cell each, and the anonymous block that
// calls it with those values.
class TWsProcPage : public QWidget {
    Q_OBJECT
public:
    // `session` gives the session the worksheet runs on at the time of each use.
    TWsProcPage(TfmMain& context, std::function<oracle::Session*()> session, QWidget* parent = nullptr);

    void btRefreshClick();                  // fills the tree
    void tvSQLClick(QTreeWidgetItem* node); // fills the parameter grid of a node
    void btInsertClick();                   // prepares the call block of the chosen node

    // The grid's rows as the block builder takes them.
    QList<ParamRow> gridRows() const;

    QLabel* laUser = nullptr;
    QLineEdit* edUser = nullptr;
    QLabel* laName = nullptr;
    QLineEdit* edFilter = nullptr;
    QPushButton* btRefresh = nullptr;
    QPushButton* btInsert = nullptr;
    QTreeWidget* tvSQL = nullptr;
    QTreeWidgetItem* tnProc = nullptr;
    QTreeWidgetItem* tnFunc = nullptr;
    QTreeWidgetItem* tnPck = nullptr;
    QTableWidget* sgParams = nullptr;
    oracle::DataSet* quObjekti = nullptr;
    oracle::DataSet* quPackages = nullptr;
    oracle::DataSet* quInOut = nullptr;

signals:
    // The block to put into the emptied editor.
    void statementPrepared(const QString& block);

private:
    void setTexts();
    void fillTree();
    void fillParameters(QTreeWidgetItem* node);
    void guarded(const std::function<void()>& work);

    TfmMain& fmMain;
    std::function<oracle::Session*()> m_session;
};
