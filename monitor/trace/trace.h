#pragma once

#include "platform/app/programwindow.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QsciScintilla;
class TfmMonitor;
class TraceLoader;
class WindowWait;

namespace oracle {
class DataSet;
}

// "TkProf pregled": the SQL trace file a server process wrote, found by its process id in the trace folder,
// shown, emptied, and run through the trace formatter, whose output it then shows. A top-level window that
// frees itself when closed; a running load stops with it.
class TfmTrace : public ProgramWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmTrace(TfmMonitor& context);
    ~TfmTrace() override;

    QString tracePid;       // the server process id, set before the window is shown
    QString currTraceFile;  // the file shown

    QLineEdit* edTraceFile;
    QLineEdit* edTraceDIR;
    QLineEdit* edPid;
    QCheckBox* cbAll;
    QPushButton* spGetTrace;
    QPushButton* spReload;
    QsciScintilla* wrTrace;
    QLineEdit* edFind;
    QPushButton* spFind;
    QPushButton* spPrintTrace;
    QLineEdit* edSort;
    QPushButton* spSort;
    QLineEdit* edPrint;
    QCheckBox* cbExplain;
    QCheckBox* cbAgregate;
    QCheckBox* cbSys;
    QCheckBox* cbRecord;
    QPushButton* spClear;
    QPushButton* btTkprof;
    QPushButton* btZapri;
    oracle::DataSet* quDest;
    WindowWait* paWait; // the server's trace folder being read

    // The first activation finds the trace of the process and shows it (when the folder is not set, the
    // server is asked for it in the background first); a window is opened for each
    // process, so later activations leave what it shows alone.
    void FormActivate() override;
    void spGetTraceClick();
    void spReloadClick();
    void spClearClick();
    void spSortClick();
    void btTkprofClick();
    void spFindClick();
    void spPrintTraceClick();

    TraceLoader& loader() const { return *loader_; }

private:
    void setTexts() override;
    // The trace folder from the server, read in the background; then the process's trace is shown. A session
    // busy elsewhere leaves the window to be activated again.
    void readTraceFolder();
    void showProcessTrace();
    void findTraceByPid();
    void loadIntoViewer(const QString& path);

    TfmMonitor& context_;
    TraceLoader* loader_;
    bool activated_ = false;
};
