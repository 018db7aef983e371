#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TfmMain;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
}

// Table utilities: the row count of every table of an owner (from a given count on), the rows and
// tables of the host application's schemas in total, and an owner's tables by the time of their last
// change. An ordinary window that hides when closed. Its statements run in the background on the main session
// (`paWait`), the counts table after table on the answers; closing the window breaks the one running.
class TfmtableUtil : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmtableUtil(TfmMain& context, QWidget* parent = nullptr);

    void btRefreshClick();
    void btVsehClick();
    void btExitClick() { close(); }

    QLabel* laOwner;
    QLineEdit* edOwner;
    QLabel* laTable;
    QLineEdit* edTable;
    QPushButton* btRefresh;
    QPushButton* btExit;
    QTabWidget* pcTabUtil;
    QWidget* tabReccounts;
    QWidget* tabLastUpdates;
    QPlainTextEdit* meReccounts;
    QLabel* laRecc;
    QLineEdit* edRecc;
    QPushButton* btVseh;
    QPlainTextEdit* meLastUpdates;
    oracle::DataSet* quTmp;
    oracle::DataSet* quTmp1;
    oracle::Query* quVseh;
    WindowWait* paWait;

    QString errNumber;

protected:
    void setTexts() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshCounts();
    void countTable(const QString& owner, const QStringList& tables, qsizetype index, qint64 least);
    void refreshLastUpdates();
};
