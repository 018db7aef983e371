#pragma once

#include "monitor/shell/monitorchild.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TThemedDBGrid;

namespace oracle {
class DataSet;
}

// "Oracle datoteke": the database's data, control and redo log files, and the verify and copy scripts
// written from that list.
class TfmOraUsed : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmOraUsed(TfmMonitor& context);

    enum Page { tabFiles, tabVerify, tabSave };

    oracle::DataSet* quFiles;
    QTabWidget* pcFiles;
    TThemedDBGrid* dbgFiles;
    QPlainTextEdit* meFiles;
    QLineEdit* edDBV;
    QPushButton* btPrepare;
    QPushButton* Button1;
    QPlainTextEdit* meSave;
    QLineEdit* edDest;
    QCheckBox* cbSaveRest;
    QPushButton* btSavePrepare;
    QPushButton* btSaveScript;

    void FormCreate();
    void FormActivate() override;
    void btPrepareClick();
    void Button1Click();
    void btSavePrepareClick();
    void btSaveScriptClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setTexts() override;
    // Asks for a file through the save dialog and writes the memo's lines to it; the memo stays as it is
    // whatever happens.
    void saveScript(const QPlainTextEdit& memo, const QString& fileName);
};
