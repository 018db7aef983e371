#pragma once

#include "monitor/shell/monitorchild.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TThemedDBGrid;
class WindowWait;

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
    // The list of files being read in the background (the elapsed seconds, Break).
    WindowWait* paWait;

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
    // Calls `then` with the list of files open: at once when it is, else after it was read in the background
    // (an error is shown instead; a Break the user pressed is not).
    void withFiles(std::function<void()> then);
    // Asks for a file through the save dialog and writes the memo's lines to it; the memo stays as it is
    // whatever happens.
    void saveScript(const QPlainTextEdit& memo, const QString& fileName);
};
