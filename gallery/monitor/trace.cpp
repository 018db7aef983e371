// The trace windows in the gallery: the trace window with the formatter's output of a session's trace, and
// the formatter's sort dialog.

#include "gallery/monitor/monitorgallery.h"

#include "monitor/shell/monitorwindow.h"
#include "monitor/trace/tkprofsort.h"
#include "monitor/trace/trace.h"
#include "monitor/trace/traceloader.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Creates or overwrites a file with the given bytes. The folder must exist already, as QFile does
// not create it. With executable set, the owner may also run the file.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile file(path);
    gallery::expect(file.open(QIODevice::WriteOnly), "a fixture file");
    file.write(bytes);
    file.close();
    // Done after the file is closed. setPermissions() replaces the whole set of rights, so reading
    // and writing are listed again next to execution.
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// What the formatter writes for one statement of the trace.
const char* const kFormatterOutput =
    "Trace file: %1\n"
    "Sort options: exeela  fchela\n"
    "********************************************************************************\n"
    "count    = number of times the call was made\n"
    "cpu      = cpu time in seconds\n"
    "elapsed  = elapsed time in seconds\n"
    "disk     = number of physical reads of buffers from disk\n"
    "query    = number of buffers gotten for consistent read\n"
    "current  = number of buffers gotten in current mode\n"
    "rows     = number of rows processed by the fetch or execute call\n"
    "********************************************************************************\n"
    "\n"
    "select par_id, par_vrednost\n"
    "from\n"
    " vesk.pr107par where par_skupina = :b1\n"
    "\n"
    "\n"
    "call     count       cpu    elapsed       disk      query    current        rows\n"
    "------- ------  -------- ---------- ---------- ---------- ----------  ----------\n"
    "Parse        1      0.00       0.00          0          0          0           0\n"
    "Execute     42      0.01       0.01          0          0          0           0\n"
    "Fetch       84      0.04       0.09         17        336          0         412\n"
    "------- ------  -------- ---------- ---------- ---------- ----------  ----------\n"
    "total      127      0.05       0.10         17        336          0         412\n"
    "\n"
    "Misses in library cache during parse: 1\n"
    "Optimizer mode: ALL_ROWS\n"
    "Parsing user id: 57\n"
    "\n"
    "Rows     Row Source Operation\n"
    "-------  ---------------------------------------------------\n"
    "    412  TABLE ACCESS BY INDEX ROWID PR107PAR\n"
    "    412   INDEX RANGE SCAN PR107PAR_SKUPINA\n"
    "\n"
    "********************************************************************************\n";

} // namespace

// Builds a small trace folder and a stand-alone script in place of the formatter, points the
// frame's settings at them, and then drives the trace window as a user would: open, load, format.
// The sort dialog follows, filled from the same sort setting.
void shootMonitorTraceWindows(MonitorGallery& monitor)
{
    monitor.gallery.promise({"trace_output", "tkprofsort"});
    TfmMonitor& frame = monitor.monitor;
    // The folder and its contents are deleted when this object goes out of scope, so it has to
    // live as long as the windows work with the files.
    QTemporaryDir folder;
    const QString traceDir = folder.filePath("trace");
    QDir().mkpath(traceDir);
    // The 345 in the name is the process number passed to the trace opener below, and the window
    // is expected to pick this file by it.
    const QString traceFile = traceDir + "/db1_ora_345.trc";
    writeFile(traceFile, "Dump file /u01/trace/db1_ora_345.trc\nOracle process number: 18\n"
                         "Unix process pid: 345, image: oracle@db1\n\n*** 2026-12-12 10:00:00.000\n");
    const QString output = folder.filePath("tkprof.prf");
    const QString formatter = folder.filePath("tkprof");
    // A shell script that copies the text to the file named by its second argument. The quotes
    // around 'END' keep the shell from expanding anything in the text, and the text ends with a
    // newline so that the closing END stands alone on its line. arg() puts the trace path in place
    // of %1.
    writeFile(formatter,
              "#!/bin/sh\ncat > \"$2\" <<'END'\n" +
                  QString::fromLatin1(kFormatterOutput).arg(traceFile).toUtf8() + "END\nexit 0\n",
              true);
    // Set before the window is opened, so that it finds them. Note that currTkprofDir receives the
    // full path of the output file, not a folder.
    frame.currTraceDir = traceDir;
    frame.currTkprofDir = output;
    frame.currTkprofEXE = formatter;
    frame.currTkprofSort = QStringLiteral("EXEELA,FCHELA");

    frame.traceOpener()(QStringLiteral("345"));
    TfmTrace* trace = nullptr;
    // The opener's result is not used, so the window is looked up among the top-level widgets. The
    // loop doesn't stop at a match: with several trace windows, the last in the list is taken.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<TfmTrace*>(window))
            trace = candidate;
    gallery::expect(trace != nullptr, "the trace window");
    trace->FormActivate();
    gallery::expect(gallery::waitFor([trace] { return !trace->loader().running(); }), "the trace loaded");
    gallery::expect(trace->edTraceFile->text() == QStringLiteral("db1_ora_345.trc"), "the trace of process 345");
    trace->btTkprof->click();
    // An idle loader alone is not enough, as it may not have started yet. "Row Source" occurs in
    // the formatter's output but not in the raw trace, so the wait can't end on the old text.
    gallery::expect(gallery::waitFor([trace] {
                        return !trace->loader().running() && trace->wrTrace->text().contains("Row Source");
                    }),
                    "the formatter's output");
    monitor.gallery.shoot(trace, QStringLiteral("trace_output"));
    trace->close();

    TfmTkprofSort sort(frame, frame.currTkprofSort, &frame);
    // Set before show(), because a change of modality has no effect on a window that is already
    // visible.
    sort.setModal(false);
    sort.show();
    gallery::expect(sort.edSort->text() == QStringLiteral("EXEELA,FCHELA"), "the sort list ticked");
    monitor.gallery.shoot(&sort, QStringLiteral("tkprofsort"));
    sort.close();
}
