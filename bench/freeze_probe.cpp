// The freeze probe: opens windows of both programs on the scripted server with every statement held on the
// server (2 s unless the first argument gives other milliseconds), drives each window's main action and
// prints, per window, the longest time the event loop did not run. A window whose statements run in the
// background keeps that gap small however long the server takes; one that runs them on the user-interface
// thread shows the hold (or several) as its gap. Windows are added as one line each in the tables below,
// on the fixture data their gallery pictures show.
//
// The two programs share class names, so each is probed by its own build of this file:
//
//   bench_freeze_probe_monitor [hold milliseconds]
//   bench_freeze_probe_editor [hold milliseconds]

#include "common/windowwait.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/driver.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"

#ifdef FREEZE_PROBE_MONITOR
#include "gallery/monitor/monitorgallery.h"

#include "monitor/analysis/analsystem.h"
#include "monitor/analysis/analyze.h"
#include "monitor/analysis/memobj.h"
#include "monitor/analysis/tablecontent.h"
#include "monitor/analysis/valistru.h"
#include "monitor/chart/mon.h"
#include "monitor/dbfiles/backup.h"
#include "monitor/install/install.h"
#include "monitor/openers.h"
#include "monitor/perf/perfsistem.h"
#include "monitor/rights/addgrante.h"
#include "monitor/sessions/sistem.h"
#include "monitor/storage/freespace.h"
#include "monitor/storage/storage.h"
#include "monitor/shell/active.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/trace/trace.h"
#include "monitor/trace/traceloader.h"
#include "monitor/users/admin.h"
#else
#include "gallery/sqleditor/editorgallery.h"

#include "sqleditor/core/mivolog/mivolog.h"
#include "sqleditor/core/plsql/compileblocks.h"
#include "sqleditor/core/plsql/editpl.h"
#include "sqleditor/core/plsql/editpltools.h"
#include "sqleditor/core/plsql/errors.h"
#include "sqleditor/core/plsql/plsqlstru.h"
#include "sqleditor/core/plsql/references.h"
#include "sqleditor/core/plsql/tablecontent.h"
#include "sqleditor/core/projects/createscript.h"
#include "sqleditor/core/scripts/script.h"
#include "sqleditor/core/projects/project.h"
#include "sqleditor/core/querywindows/masterdetail.h"
#include "sqleditor/core/querywindows/querywindows.h"
#include "sqleditor/core/querywindows/sqlpart.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/sysparams/sistemskiparametri.h"
#include "sqleditor/core/versioncheck/checkversion.h"
#include "sqleditor/core/versioncheck/versioncheckwindows.h"
#include "sqleditor/core/worksheet/worksheet.h"
#include "sqleditor/editorwindows.h"
#include "sqleditor/utilities/checks/disref.h"
#include "sqleditor/utilities/checks/distrigg.h"
#include "sqleditor/utilities/checks/repair.h"
#include "sqleditor/utilities/checks/sqlutl.h"
#include "sqleditor/utilities/checks/valistru.h"
#include "sqleditor/utilities/compare/cmpstru.h"
#include "sqleditor/utilities/hostsessions/longlogins.h"
#include "sqleditor/utilities/hostsessions/pipes.h"
#include "sqleditor/utilities/hostsessions/showlog.h"
#include "sqleditor/utilities/jobs/kocka.h"
#include "sqleditor/utilities/replproc/genreplproc.h"
#include "sqleditor/utilities/structure/tabstru.h"
#include "sqleditor/utilities/jobs/aly.h"
#include "sqleditor/utilities/jobs/audit.h"
#include "sqleditor/utilities/jobs/confirm.h"
#include "sqleditor/utilities/jobs/doltabel.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/lock.h"
#include "sqleditor/utilities/jobs/mivomon.h"
#include "sqleditor/utilities/refresh/refresh.h"
#include "sqleditor/utilities/rights/grantall.h"
#include "sqleditor/utilities/syscheck/syscheck.h"
#include "sqleditor/utilities/tableutil/tableutil.h"
#include "sqleditor/utilities/tenants/moreusers.h"
#include "sqleditor/utilities/records/berifile.h"
#include "sqleditor/utilities/records/comments.h"
#include "sqleditor/utilities/records/instusers.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#endif

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Settled = std::function<bool()>; // the window has its answer (its own wait is over)

// What one window measured.
struct Measured {
    // The longest interval between two runs of the 1 ms ticker, so a window that blocks nothing
    // still reads a millisecond or a few, not 0.
    qint64 longestGapMs = 0;
    // Counts the closing quiet period as well: with a hold of 2,000 ms the meter waits for more
    // than 3,000 ms without a new statement, so even a window that settles at once and asks
    // nothing reads over 3,000.
    qint64 totalMs = 0;   // from the action until the window settled and the server was quiet
    int statements = 0;   // statements the server answered meanwhile
    int boxes = 0;        // modal boxes that came up (closed by the probe)
    bool leftTransaction = false; // the server still had a transaction open once the windows were closed
    bool timedOut = false;
};

// Closes the modal box that is up, if any, as Cancel would, and says on the error stream what it asked.
bool rejectModalBox()
{
    // Any active modal QDialog counts as a box, whatever its class, so a probed window that is
    // itself a modal dialog would be closed here in the middle of its measurement; such windows
    // have to be shown modeless. A modal widget that is not a QDialog is left alone and counted as
    // no box.
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box)
        return false;
    QStringList texts{box->windowTitle()};
    for (const QLabel* label : box->findChildren<QLabel*>())
        texts.append(label->text());
    std::fprintf(stderr, "  box: %s\n", qPrintable(texts.join(QStringLiteral(" | "))));
    box->reject();
    return true;
}

// Runs `close` with any box it raises closed as Cancel would (a question of the open-work guard among them),
// so that closing never waits for an answer nobody gives.
void closeAnsweringNothing(const std::function<void()>& close)
{
    // A box raised by the closing runs its own event loop, and close() does not return before the
    // box is gone. The timer keeps firing inside that nested loop and rejects the box there; it
    // stops when it goes out of scope at the end of the function.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [] { rejectModalBox(); });
    closer.start();
    close();
}

// Runs `start` from inside the event loop (so that a window that waits for the server there shows it as a
// gap) and measures the loop until the window has settled and the server has been quiet for a while.
class GapMeter {
public:
    GapMeter(oracle::scripted::ScriptedServer& server, std::chrono::milliseconds hold) : server_(server), hold_(hold) {}

    // Three things work together here: a ticker that records how late the event loop comes round
    // to it, the start posted into that same loop, and a loop that polls the window's predicate
    // and the server's statement count. The method returns once the window reports itself settled
    // and the count has stood still for the quiet period, or at the time limit. The hold is not
    // applied here: the caller sets it on the server beforehand.
    Measured measure(const std::function<Settled()>& start)
    {
        Measured measured;
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        // If the last tick came at 40 ms and a statement then holds this thread for 2,000 ms, the
        // next tick comes at about 2,041 and records a gap of 2,001. The ticker also runs inside
        // the nested loop of a modal box, which is how a box raised within start() gets closed.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            measured.longestGapMs = std::max(measured.longestGapMs, now - lastTick);
            lastTick = now;
            if (rejectModalBox())
                ++measured.boxes;
        });
        ticker.start();
        // The server's list may already hold statements of the logon and of earlier windows, so
        // only its growth from here on counts.
        const int before = int(server_.executed().size());
        Settled settled;
        // Posted rather than called, so start() runs in a pass of the loop below with the ticker
        // already going; the time it spends blocking is then seen by the next tick. `settled`
        // stays empty until start() has returned.
        QTimer::singleShot(0, [&] { settled = start(); });
        int seen = before;
        qint64 lastCall = 0;
        // The quiet period is one hold plus a second, so that a chain of statements, each issued
        // after the answer to the one before, does not look finished between two links. For a hold
        // of 2,000 ms the period is 3,000 ms and the limit 90,000 ms; with a hold of 0 they are
        // 1,000 and 30,000.
        const qint64 quiet = hold_.count() + 1000;
        const qint64 limit = 30 * hold_.count() + 30'000;
        while (true) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const qint64 now = clock.elapsed();
            // Any change in the count restarts the quiet period, even after the window has
            // settled. A window that refreshes itself at intervals shorter than that period would
            // therefore run into the limit, so a probe has to switch such a refresh off.
            if (const int calls = int(server_.executed().size()); calls != seen) {
                seen = calls;
                lastCall = now;
            }
            // The order of the tests matters. The first keeps an empty function from being called
            // before start() has returned. The predicate is then called on every pass, even while
            // the quiet period is running, because several predicates also start the window's next
            // step once the previous one has been answered; testing the quiet period first would
            // delay each such step by that period.
            if (settled && settled() && now - lastCall > quiet)
                break;
            // Looked at only between passes: a start() that blocks is not cut short, and its time
            // counts in full before the limit is tested. The measurement is kept and marked, and
            // the probe goes on to the next window.
            if (now > limit) {
                measured.timedOut = true;
                break;
            }
        }
        measured.totalMs = clock.elapsed();
        measured.statements = seen - before;
        return measured;
    }

private:
    oracle::scripted::ScriptedServer& server_;
    std::chrono::milliseconds hold_;
};

// One line of the printed table: the first three fields name the probe, the last holds what the
// meter found, with leftTransaction filled in only after the window has been closed.
struct Row {
    QString program;
    QString window;
    QString action;
    Measured measured;
};

#ifdef FREEZE_PROBE_MONITOR
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the fixture file " + path.toStdString());
    file.write(bytes);
}
#endif

// Closes every window the probe opened with the server answering at once again.
// Returns whether the server still has a transaction open afterwards.
bool closeWindows(oracle::scripted::ScriptedServer& server, const std::function<void()>& close)
{
    // Lifting the hold first keeps statements issued on closing, such as a rollback, from waiting
    // for it. The caller sets the hold again before the next window.
    server.holdEveryStatement(std::chrono::milliseconds(0));
    closeAnsweringNothing(close);
    // Deferred deletions are carried out now, so that the destructors of the closed windows have
    // run, and the events they posted have been handled, before the transaction is looked at. The
    // server is asked last for that reason: a window that ends its transaction only on destruction
    // is not reported.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return server.inTransaction();
}

#ifdef FREEZE_PROBE_MONITOR
template <typename Window>
Window* lastSubWindow(TfmMonitor& frame)
{
    // The list comes in order of creation, so the last entry is the window opened most recently.
    // The cast gives null when that window is of another class; the probes that call a method on
    // the result right away depend on their menu action having opened the window by then.
    const auto windows = frame.mdiArea()->subWindowList();
    return windows.isEmpty() ? nullptr : qobject_cast<Window*>(windows.last());
}

// The monitor's windows: each line opens one and drives its main action, and says when it has settled.
struct MonitorProbe {
    const char* window;
    const char* action;
    // Runs inside the event loop under measurement and returns the predicate the meter polls. A
    // predicate that asks its window holds it through a QPointer, so a window deleted meanwhile
    // reads as null, and null counts as settled.
    std::function<Settled(TfmMonitor& frame)> start;
};

// Built once and walked in this order by probeWindows, with one main window for all entries.
// Settings a probe puts on that window, such as currBaseUser, stay in force for the later ones, so
// moving an entry can change what another starts from.
const std::vector<MonitorProbe>& monitorProbes()
{
    static const std::vector<MonitorProbe> probes{
        {"System window (sessions)", "open, list the sessions",
         [](TfmMonitor& frame) -> Settled {
             frame.mnSistem->trigger();
             QPointer<TfmSistem> window = lastSubWindow<TfmSistem>(frame);
             window->FormActivate();
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"Performance", "open, read every page",
         [](TfmMonitor& frame) -> Settled {
             frame.mmPerformance->trigger();
             // Nothing of the window is asked here, so the end of the measurement rests on the
             // server alone: the meter stops when no new statement has come for the quiet period.
             return [] { return true; };
         }},
        {"Monitoring chart", "open, read the definitions",
         [](TfmMonitor& frame) -> Settled {
             frame.mnMonitoring->trigger();
             QPointer<TfmMon> window = lastSubWindow<TfmMon>(frame);
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"Free space", "open, list the tablespaces and the first one's segments",
         [](TfmMonitor& frame) -> Settled {
             frame.TableSpace1->trigger();
             QPointer<TfmFreeSpace> window = lastSubWindow<TfmFreeSpace>(frame);
             window->FormActivate();
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"Storage manager", "open, list the tree, show a tablespace",
         [](TfmMonitor& frame) -> Settled {
             frame.mnStoragemanager1->trigger();
             QPointer<TfmStorage> window = lastSubWindow<TfmStorage>(frame);
             // The flag lives behind a shared pointer because the predicate is kept in a
             // std::function, which may be copied: every copy has to see that the second step was
             // already started.
             auto shown = std::make_shared<bool>(false);
             // Called on every pass, this works as a small sequence. While the tree is being read
             // it returns false; the first idle pass selects a tablespace and returns false again,
             // so that the read this click begins is waited for; the next idle pass finds the flag
             // set and reports the window settled.
             return [window, shown] {
                 // One return serves two cases: a window that is gone gives true and ends the
                 // probe, a window still waiting gives false.
                 if (!window || window->paWait->running())
                     return !window;
                 if (*shown)
                     return true;
                 *shown = true;
                 // Takes the last child of the node. With no children the index is -1, for which
                 // child() returns null, and a null current item selects nothing.
                 window->tvStorage->setCurrentItem(window->tnTS->child(window->tnTS->childCount() - 1));
                 window->tvStorageClick();
                 return false;
             };
         }},
        {"Rights of a grantee", "open, read the users and roles, list the rights",
         [](TfmMonitor& frame) -> Settled {
             frame.currBaseUser = QStringLiteral("SCOTT");
             frame.currRole = QStringLiteral("VESK_READ");
             frame.UserRole1->trigger();
             QPointer<TfmAddGrante> window = lastSubWindow<TfmAddGrante>(frame);
             window->FormActivate();
             auto listed = std::make_shared<bool>(false);
             return [window, listed] {
                 if (!window || window->paWait->running())
                     return !window;
                 if (*listed)
                     return true;
                 *listed = true;
                 window->btGrantRefreshClick();
                 return false;
             };
         }},
        {"Table statistics", "open, list the tables",
         [](TfmMonitor& frame) -> Settled {
             frame.Table1->trigger();
             QPointer<TfmAnalyze> window = lastSubWindow<TfmAnalyze>(frame);
             auto listed = std::make_shared<bool>(false);
             return [window, listed] {
                 if (!window || window->paWait->running())
                     return !window;
                 if (*listed)
                     return true;
                 *listed = true;
                 window->btRefreshClick();
                 return false;
             };
         }},
        {"Table content", "read a table's keys, indexes, constraints and triggers",
         [](TfmMonitor& frame) -> Settled {
             // Opened directly and not from a menu, so the owner and the table have to be set by
             // hand before the activation. Delete-on-close is set here so that closing the window
             // also schedules its deletion, which closeWindows then carries out.
             QPointer<TfmTableContent> window = new TfmTableContent(frame, &frame);
             window->setAttribute(Qt::WA_DeleteOnClose);
             window->cUpor = QStringLiteral("SCOTT");
             window->cTabela = QStringLiteral("EMP");
             window->show();
             window->FormActivate();
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"Structure validation", "list the tables, validate them all",
         [](TfmMonitor& frame) -> Settled {
             frame.currBaseUser = QStringLiteral("SCOTT");
             frame.UserTableStructures1->trigger();
             QPointer<TfmValiStru> window = lastSubWindow<TfmValiStru>(frame);
             window->btRefreshClick();
             auto validated = std::make_shared<bool>(false);
             return [window, validated] {
                 if (!window || window->paWait->running())
                     return !window;
                 if (*validated)
                     return true;
                 *validated = true;
                 // The validation of all tables works on what the refresh has listed, so it starts
                 // only on the first pass after that list has been answered; the false that
                 // follows makes the meter wait for the validation too.
                 window->btAnalyzeAllClick();
                 return false;
             };
         }},
        {"Object memory", "list the objects' sizes",
         [](TfmMonitor& frame) -> Settled {
             frame.MemoryObjects1->trigger();
             QPointer<TfmMemObj> window = lastSubWindow<TfmMemObj>(frame);
             window->btRefreshClick();
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"System analysis", "run the analysis routine",
         [](TfmMonitor& frame) -> Settled {
             frame.Sistem1->trigger();
             QPointer<TfmAnalSystem> window = lastSubWindow<TfmAnalSystem>(frame);
             window->btPerformClick();
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"Users", "open, list the users and the first one's roles, show the system privileges",
         [](TfmMonitor& frame) -> Settled {
             frame.mnUserGroup->trigger();
             QPointer<TfmAdmin> window = lastSubWindow<TfmAdmin>(frame);
             window->FormActivate();
             auto shown = std::make_shared<bool>(false);
             return [window, shown] {
                 if (!window || window->paWait->running())
                     return !window;
                 if (*shown)
                     return true;
                 *shown = true;
                 // Changing the page is the second step here: the probe returns false once more,
                 // so that the reading of the system privileges is waited for as well.
                 window->pcGlavni->setCurrentIndex(TfmAdmin::tabSysPrivsPage);
                 return false;
             };
         }},
        {"Cold backup check", "open, list the database files",
         [](TfmMonitor& frame) -> Settled {
             frame.BackupCold1->trigger();
             QPointer<TfmBackup> window = lastSubWindow<TfmBackup>(frame);
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"Installer", "open, read the user it is logged on as",
         [](TfmMonitor& frame) -> Settled {
             frame.Install1->trigger();
             QPointer<TfmInstall> window = lastSubWindow<TfmInstall>(frame);
             window->FormActivate();
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"Settings", "open, read the users and roles",
         [](TfmMonitor& frame) -> Settled {
             frame.mmActive->trigger();
             QPointer<TfmActive> window = lastSubWindow<TfmActive>(frame);
             window->FormActivate();
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"Trace", "open the trace of a process",
         [](TfmMonitor& frame) -> Settled {
             // The number picks the fixture file db1_ora_345.trc, which probeWindows writes into
             // the trace folder. The opener's call hands no window back here, so the trace window
             // is looked up among the top-level widgets.
             frame.traceOpener()(QStringLiteral("345"));
             QPointer<TfmTrace> trace;
             for (QWidget* window : QApplication::topLevelWidgets())
                 if (auto* candidate = qobject_cast<TfmTrace*>(window))
                     trace = candidate;
             trace->FormActivate();
             // The trace is read from a file and not from the server, so the loader says when it
             // is done, not a wait for a statement. A gap in this row therefore points at the
             // reading or showing of the file.
             return [trace] { return !trace || !trace->loader().running(); };
         }},
    };
    return probes;
}

#endif

#ifndef FREEZE_PROBE_MONITOR
// The editor's windows, likewise.
struct EditorProbe {
    const char* window;
    const char* action;
    std::function<Settled(TfmMain& main)> start;
};

// The body uses v_pct, which is neither a parameter nor declared, to go with a compile that
// reports errors. The probe puts this text both into the editor and into currCont, so the two have
// to come from the same string for the window to count as unchanged.
const QString kCompiledUnit = QStringLiteral("create or replace procedure scott.raise_salary (p_empno number) is\n"
                                             "begin\n"
                                             "  update emp set sal = sal * (1 + v_pct / 100) where empno = p_empno;\n"
                                             "end;\n"
                                             "/\n");

// An idle wait alone is not the end: while tiRefreshJobs is active another refresh is still due,
// and between the two the wait is not running. Both have to be at rest, or the meter would take
// the pause for the end.
Settled lockSettled(TfmLock* window)
{
    QPointer<TfmLock> lock(window);
    return [lock] { return !lock || (!lock->paWait->running() && !lock->Panel1->tiRefreshJobs->isActive()); };
}

Settled openLock(TfmLock* window)
{
    window->show();
    window->FormActivate();
    return lockSettled(window);
}

Settled openAudit(TfmAudit* window)
{
    window->show();
    window->FormActivate();
    QPointer<TfmAudit> audit(window);
    return [audit] { return !audit || (!audit->paWait->running() && !audit->Panel1->tiRefreshJobs->isActive()); };
}

// Fills in and confirms the next confirmation as soon as it shows, before the meter would close it.
void confirmNextStop(QObject* parent)
{
    // An application-wide filter sees the Show event of every widget, so it works whichever way
    // the dialog is opened. It removes itself at the first TdlgConfirm, so a second confirmation
    // is not answered but left to the meter, which closes it as a box.
    class Confirmer : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* dialog = qobject_cast<TdlgConfirm*>(watched);
            if (dialog && event->type() == QEvent::Show) {
                qApp->removeEventFilter(this);
                // Deferred to a later pass of the event loop, because the dialog is still in the
                // middle of being shown here. Naming the dialog as the context drops the call if
                // the dialog is destroyed first.
                QTimer::singleShot(0, dialog, [dialog] {
                    dialog->edNameSurname->setText(QStringLiteral("Novak Ana"));
                    dialog->edReason->setText(QStringLiteral("probe"));
                    dialog->btOK->click();
                });
            }
            return false;
        }
    };
    // The parent owns the filter: if no confirmation comes up, the filter goes when the window is
    // deleted and Qt stops calling it, so it does not stay behind to answer a dialog of a later
    // probe.
    qApp->installEventFilter(new Confirmer(parent));
}

// All entries share one main window. The owner that one entry puts into currOwner stays there
// until another changes it, so an entry whose result depends on the owner should set it itself and
// not rely on its place in the list.
const std::vector<EditorProbe>& editorProbes()
{
    static const std::vector<EditorProbe> probes{
        {"Worksheet", "open, run a query",
         [](TfmMain& main) -> Settled {
             QPointer<TfmWorkSheet> sheet = openWorkSheet(main);
             sheet->meWork->setText(QStringLiteral("select empno, ename, job, sal, hiredate from emp order by empno"));
             sheet->spExe->click();
             return [sheet] { return !sheet || (!sheet->running() && !sheet->opening()); };
         }},
        {"PL/SQL editor", "compile a unit with errors",
         [](TfmMain& main) -> Settled {
             QPointer<TfmEditPL> editor = new TfmEditPL(main);
             editor->show();
             editor->mePLSQL->setText(kCompiledUnit);
             editor->currCont = editorLines(kCompiledUnit); // as loaded: closing it asks nothing
             editor->spCompileClick();
             return [editor] { return !editor || !editor->compiling(); };
         }},
        {"Invalid objects", "open, list the schema's objects",
         [](TfmMain& main) -> Settled {
             main.currOwner = QStringLiteral("SCOTT");
             QPointer<TfmErrors> window = openErrors(main);
             return [window] { return !window || !window->busy(); };
         }},
        {"Table content", "fill the tree: keys, constraints, indexes, triggers",
         [](TfmMain& main) -> Settled {
             QPointer<TfmTableContent> window = new TfmTableContent(main, &main);
             window->cUpor = QStringLiteral("SCOTT");
             window->cTabela = QStringLiteral("EMP");
             window->show();
             window->fillTree();
             return [window] { return !window || !window->busy(); };
         }},
        {"References", "walk the references of a table",
         [](TfmMain& main) -> Settled {
             QPointer<TfmRef> window = new TfmRef(main, &main);
             window->currUser = QStringLiteral("SCOTT");
             window->currTable = QStringLiteral("EMP");
             window->show();
             window->FormActivate();
             window->btPrikaziClick();
             return [window] { return !window || !window->busy(); };
         }},
        {"Source browser", "open: the owners, then the owner's units",
         [](TfmMain& main) -> Settled {
             main.currOwner = QStringLiteral("SCOTT");
             QPointer<TfmplSQLStru> window = openPlSqlStru(main);
             return [window] { return !window || !window->busy(); };
         }},
        {"PL/SQL tools", "open the tools: the users, then the owner's tables",
         [](TfmMain& main) -> Settled {
             main.currOwner = QStringLiteral("SCOTT");
             QPointer<TfmEditPL> editor = new TfmEditPL(main);
             editor->show();
             editor->spDataBaseClick();
             // The reads belong to the tools panel inside the editor, so that panel is asked and
             // not the editor itself.
             return [editor] { return !editor || !editor->paPLUtil->busy(); };
         }},
        {"Log viewer", "open, read the log in pieces",
         [](TfmMain& main) -> Settled {
             QPointer<TfmMivoLog> window = new TfmMivoLog(main);
             window->show();
             // Has to be set before the activation. The predicate waits for this flag to be
             // cleared as well as for the wait to end, since a moment in which no read is running,
             // but the automatic start is still pending, would otherwise pass for the end.
             window->autoStart = true;
             window->FormActivate();
             return [window] { return !window || (!window->paWait->running() && !window->autoStart); };
         }},
        {"Script runner", "open, show the statistics of every script",
         [](TfmMain& main) -> Settled {
             QPointer<TfmScript> window = new TfmScript(main);
             window->show();
             // The statistics page is opened once the opening's reads have answered.
             auto shown = std::make_shared<bool>(false);
             return [window, shown] {
                 if (!window)
                     return true;
                 if (window->paWait->running())
                     return false;
                 if (!*shown) {
                     *shown = true;
                     window->tbStat->click();
                     return false;
                 }
                 return true;
             };
         }},
        {"Version check", "list the versions of the owner's code",
         [](TfmMain& main) -> Settled {
             QPointer<TfmCheckVersion> window = openCheckVersion(main);
             window->FormActivate();
             window->edOwner->setText(QStringLiteral("VESK"));
             window->brShowVersion->click();
             return [window] { return !window || !window->busy(); };
         }},
        {"Table utilities", "count the owner's tables one by one, then the schemas' totals",
         [](TfmMain& main) -> Settled {
             QPointer<TfmtableUtil> window = new TfmtableUtil(main);
             window->edOwner->setText(QStringLiteral("VESK"));
             window->show();
             window->btRefreshClick();
             // The flag is held in the lambda itself, which works because the meter stores one
             // predicate and calls that same object each time; the lambda has to be mutable to
             // change it. std::exchange returns the old value: false on the first idle pass, which
             // starts the totals, true on the next, which settles.
             return [window, totals = false]() mutable {
                 if (!window || window->paWait->running())
                     return !window;
                 if (!std::exchange(totals, true)) {
                     window->btVsehClick();
                     return false;
                 }
                 return true;
             };
         }},
        {"System parameters", "open, list the master definitions",
         [](TfmMain& main) -> Settled {
             QPointer<TfmSistemskiParametri> window = new TfmSistemskiParametri(main, &main);
             window->show();
             return [window] { return !window || !window->busy(); };
         }},
        {"Lock", "open: job header, current actions, history",
         [](TfmMain& main) -> Settled { return openLock(new TfmLock(main)); }},
        {"Lock (scheduler)", "open: job header, current actions, history",
         [](TfmMain& main) -> Settled { return openLock(new TfmLockOra19(main)); }},
        {"Audit", "open: parameter, audit tables, header, counts",
         [](TfmMain& main) -> Settled { return openAudit(new TfmAudit(main)); }},
        {"Audit (scheduler)", "open: parameter, audit tables, header, counts",
         [](TfmMain& main) -> Settled { return openAudit(new TfmAuditOra19(main)); }},
        {"Analyze", "read the analyze job's header",
         [](TfmMain& main) -> Settled {
             QPointer<TfmAly> window = new TfmAly(main);
             window->show();
             window->Panel1->btJobRefresh->click();
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"Confirmation", "confirm a stop of the lock server",
         [](TfmMain& main) -> Settled {
             auto* window = new TfmLock(main);
             window->show();
             // Has to be installed before the click: the dialog may open and run its own event
             // loop inside click(), which would then return only after the dialog has been
             // answered.
             confirmNextStop(window);
             window->Panel1->btStop->click();
             return lockSettled(window);
         }},
        {"Multi-statement", "run the statement under the caret",
         [](TfmMain& main) -> Settled {
             QPointer<TfmSQLPart> window = openSQLPart(main);
             window->mePart->setPlainText(QStringLiteral("select deptno, dname, loc from dept\n/\n"));
             window->spEdit->setChecked(false);
             QTextCursor cursor = window->mePart->textCursor();
             // Position 3 lies within the word select, so the caret is in the first statement,
             // which ends at the line with the slash.
             cursor.setPosition(3);
             window->mePart->setTextCursor(cursor);
             window->spExe->click();
             return [window] { return !window || !window->running(); };
         }},
        {"Master-detail", "open: the last file's three linked queries",
         [](TfmMain& main) -> Settled {
             // Static, so that the folder outlives this function and the file is still there if
             // the window reads it after the probe has returned. It is removed when the program
             // exits.
             static QTemporaryDir folder;
             const QString path = folder.filePath("dept.mdq");
             TextFile::save(path, writeMdq({MdqQuery{"SCOTT", "", "DEPT", "SELECT\n*\nFROM \"SCOTT\".\"DEPT\""},
                                            MdqQuery{"SCOTT", "DEPT", "EMP",
                                                     "SELECT\n*\nFROM \"SCOTT\".\"EMP\"\nWHERE \"DEPTNO\"=:DEPTNO"},
                                            MdqQuery()},
                                           path));
             main.CurrentMDQInitDir = folder.path();
             main.CurrentMDQLast = QStringLiteral("dept.mdq");
             QPointer<TfmMasterDetail> window = openMasterDetail(main);
             // Cleared as soon as the window is made, because the main window is shared and these
             // two settings would otherwise carry over to the probes that follow.
             main.CurrentMDQInitDir.clear();
             main.CurrentMDQLast.clear();
             return [window] { return !window || !window->busy(); };
         }},
        {"Check tables", "list and validate every table",
         [](TfmMain& main) -> Settled {
             main.currOwner = QStringLiteral("VESK");
             QPointer<TfmValiStru> window = new TfmValiStru(main, &main);
             window->show();
             window->tiStartTimer();
             return [window] { return !window || !window->busy(); };
         }},
        {"Disabled references", "list, build the first key's orphan query",
         [](TfmMain& main) -> Settled {
             QPointer<TfmDisRef> window = new TfmDisRef(main, &main);
             window->show();
             return [window] { return !window || !window->busy(); };
         }},
        {"Disabled triggers", "activate: list the triggers",
         [](TfmMain& main) -> Settled {
             QPointer<TfmDisTrigg> window = new TfmDisTrigg(main, &main);
             window->show();
             window->FormActivate();
             return [window] { return !window || !window->busy(); };
         }},
        {"SQL utilities", "list the indexes to drop",
         [](TfmMain& main) -> Settled {
             QPointer<TfmSQLUtl> window = new TfmSQLUtl(main, &main);
             window->show();
             window->mmDropindexes->trigger();
             window->btRefresh->click();
             return [window] { return !window || !window->busy(); };
         }},
        {"Repair table", "check a table, find its first unreadable record",
         [](TfmMain& main) -> Settled {
             main.currOwner = QStringLiteral("VESK");
             QPointer<TfmRepairTable> window = new TfmRepairTable(main, &main);
             window->show();
             window->edTabela->setText(QStringLiteral("RACUN"));
             window->btOsvezi->click();
             auto searched = std::make_shared<bool>(false);
             return [window, searched] {
                 if (!window)
                     return true;
                 if (window->busy())
                     return false;
                 if (!*searched) {
                     *searched = true;
                     window->btFindError->click();
                     return false;
                 }
                 return true;
             };
         }},
        {"Cube server", "open: the job, the history, the running load; its refresh off",
         [](TfmMain& main) -> Settled {
             main.currCubeCompany = QStringLiteral("MIVO");
             QPointer<TfmKocka> window = new TfmKocka(main);
             window->show();
             // The running load switches the automatic refresh on; once the opening is over it is switched
             // off again, so that the server falls quiet.
             return [window] {
                 if (!window)
                     return true;
                 if (window->paWait->running())
                     return false;
                 // Runs again on each idle pass until the meter stops. Unchecking a box that is
                 // already unchecked changes nothing, and a refresh that a late answer switched on
                 // again is switched off on the next pass.
                 window->cbAutoOsvezi->setChecked(false);
                 return true;
             };
         }},
        {"Table size", "open: the job and settings; the growth report",
         [](TfmMain& main) -> Settled {
             QPointer<TFmDolTabel> window = new TFmDolTabel(main);
             window->show();
             auto reported = std::make_shared<bool>(false);
             return [window, reported] {
                 if (!window)
                     return true;
                 if (window->paWait->running() || window->Panel1->tiRefreshJobs->isActive())
                     return false;
                 // The report is asked for on the first pass on which neither the opening's read
                 // nor a job refresh is pending. The dates are filled in only then, so nothing the
                 // opening puts into those fields can replace them.
                 if (!std::exchange(*reported, true)) {
                     window->edDatumOD->setText(QStringLiteral("20.2.2024"));
                     window->edDatumDo->setText(QStringLiteral("2.3.2024"));
                     window->btOsvezi->click();
                     return false;
                 }
                 return true;
             };
         }},
        {"Monitor job", "open: the job and settings, then the warnings",
         [](TfmMain& main) -> Settled {
             QPointer<TfmMivoMonitor> window = new TfmMivoMonitor(main);
             window->show();
             auto listed = std::make_shared<bool>(false);
             return [window, listed] {
                 if (!window)
                     return true;
                 if (window->paWait->running() || window->Panel1->tiRefreshJobs->isActive())
                     return false;
                 if (!std::exchange(*listed, true)) {
                     window->btRFWarnings->click();
                     return false;
                 }
                 return true;
             };
         }},
        {"Pipes", "open, list the pipes",
         [](TfmMain& main) -> Settled {
             QPointer<TfmPipes> window = new TfmPipes(main);
             window->show();
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"Login log", "list the logins summed per user",
         [](TfmMain& main) -> Settled {
             QPointer<TfmShowLog> window = new TfmShowLog(main);
             window->show();
             window->cbUser->setChecked(true);
             window->btShowClick();
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"Logins smaller than", "list the sessions logged on before a day",
         [](TfmMain& main) -> Settled {
             QPointer<TfmLongLogins> window = new TfmLongLogins(main);
             window->show();
             window->edDatum->setText(QStringLiteral("01.03.2024"));
             window->btRefreshClick();
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"Refresh Tables", "type the tables, start refreshing",
         [](TfmMain& main) -> Settled {
             QPointer<TfmRefresh> window = new TfmRefresh(main);
             window->show();
             window->cbUserSource->setEditText(QStringLiteral("VESK"));
             window->cbTableSource->setEditText(QStringLiteral("PARTNER"));
             window->cbUserDest->setEditText(QStringLiteral("ARHIV"));
             window->cbTableDest->setEditText(QStringLiteral("PARTNER"));
             auto step = std::make_shared<int>(0);
             return [window, step] {
                 if (!window)
                     return true;
                 if (window->busy())
                     return false;
                 // The typed source table loads its columns on the column timer; then the run starts.
                 if (*step == 0)
                     window->btRefreshClick();
                 // Step 0 starts the refresh and makes the counter 1, which is not yet settled;
                 // the next idle pass makes it 2 and settles. The counter goes on rising while the
                 // meter waits for quiet, which changes nothing, as only 0 starts a refresh.
                 return ++*step > 1;
             };
         }},
        {"Table structure", "open, list the owner's tables and the first one's columns",
         [](TfmMain& main) -> Settled {
             main.currOwner = QStringLiteral("VESK");
             QPointer<TfmTableStru> window = new TfmTableStru(main);
             window->show();
             auto listed = std::make_shared<bool>(false);
             return [window, listed] {
                 if (!window || window->wait->running())
                     return !window;
                 if (*listed)
                     return true;
                 *listed = true;
                 window->btStru->click();
                 return false;
             };
         }},
        {"Structure comparison", "generate the schema's structure",
         [](TfmMain& main) -> Settled {
             QPointer<TfmCmpStru> window = new TfmCmpStru(main);
             window->show();
             window->spCreateClick();
             window->cbType->setCurrentText(QStringLiteral("ALL"));
             window->edName->setText(QStringLiteral("%"));
             auto done = std::make_shared<bool>(false);
             // Completion is told by the callback, so the predicate needs no busy test. The flag
             // is shared with the callback and stays valid even when the callback comes after the
             // meter has given up and dropped the predicate.
             window->btCreateScriptClick([done](bool) { *done = true; });
             return [window, done] { return !window || *done; };
         }},
        {"Replacement procedure", "read the key and list the referring columns",
         [](TfmMain& main) -> Settled {
             QPointer<TfmGenReplProc> window = new TfmGenReplProc(main);
             window->edLastnik->setText(QStringLiteral("VESK"));
             window->edLastniki->setText(QStringLiteral("RUZIVI"));
             window->edTabela->setText(QStringLiteral("PARTNER"));
             window->show();
             // Does what leaving the table field does and reads the key; the referring columns are
             // asked for only on the first idle pass after that.
             window->tableLeft();
             auto listed = std::make_shared<bool>(false);
             return [window, listed] {
                 if (!window || window->busy())
                     return !window;
                 if (*listed)
                     return true;
                 *listed = true;
                 window->btRefreshClick();
                 return false;
             };
         }},
        {"Project", "open, list the project's files",
         [](TfmMain& main) -> Settled {
             main.CurrentActiveProject = QStringLiteral("BILLING");
             QPointer<TfmProject> window = openProject(main);
             return [window] { return !window || !window->busy(); };
         }},
        {"Create script", "open a project, join its files into a script",
         [](TfmMain& main) -> Settled {
             main.CurrentActiveProject = QStringLiteral("BILLING");
             QPointer<TfmProject> project = openProject(main);
             // The script window is made only later, inside the predicate, so the predicate needs
             // a shared place to put it; the inner QPointer lets it notice when that window has
             // been deleted.
             auto script = std::make_shared<QPointer<TfmCreateScript>>();
             auto opened = std::make_shared<bool>(false);
             return [&main, project, script, opened] {
                 if (!project)
                     return true;
                 if (project->busy())
                     return false;
                 // The project has to be idle first, because the script window is given its
                 // directory map. Unlike the other two-step probes this one does not return false
                 // after opening: it goes on to ask the new window at once whether it is busy.
                 if (!*opened) {
                     *opened = true;
                     *script = new TfmCreateScript(
                         main, {QStringLiteral("BILLING"), QStringLiteral("ALL"), QString(), project->directoryMap()},
                         project);
                     // Shown modeless: the meter takes any modal dialog for a message box and closes it.
                     (*script)->setModal(false);
                     (*script)->show();
                 }
                 return !*script || !(*script)->busy();
             };
         }},
        {"Rights granting", "grant to a role",
         [](TfmMain& main) -> Settled {
             QPointer<TfmGrantAll> window = new TfmGrantAll(main);
             window->edOwner->setText(QStringLiteral("VESK"));
             window->show();
             window->btGrantee->click();
             return [window] { return !window || !window->running(); };
         }},
        {"System check", "write the report",
         [](TfmMain& main) -> Settled {
             static QTemporaryDir files;
             QPointer<TfmSysCheck> window = new TfmSysCheck(main);
             window->edShrani->setText(files.filePath(QStringLiteral("SI")));
             window->edShraniSHR->setText(files.filePath(QStringLiteral("SH")));
             window->show();
             window->btSistem->click();
             // The outcome's finished flag is asked instead of a busy state, so a check that has
             // not begun yet does not pass for one that is over.
             return [window] { return !window || window->outcome().finished; };
         }},
        {"Tenants", "open, list the installations",
         [](TfmMain& main) -> Settled {
             QPointer<TfmMoreUsers> window = new TfmMoreUsers(main);
             window->show();
             return [window] { return !window || !window->busy(); };
         }},
        {"Installation records", "open, list the installations",
         [](TfmMain& main) -> Settled {
             QPointer<TfmInstUsers> window = new TfmInstUsers(main);
             window->show();
             return [window] { return !window || !window->paWait->running(); };
         }},
        {"User comments", "open the notes, add a line, save them",
         [](TfmMain& main) -> Settled {
             static QTemporaryDir folder;
             main.currCommentsFile = folder.path() + QStringLiteral("/");
             TextFile::save(main.currCommentsFile + QStringLiteral("sqlComm.txt"),
                            {QStringLiteral("PROD: move the archive logs to /u03 before Friday")});
             QPointer<TfmComments> window = new TfmComments(main);
             // Shown modeless: the meter takes any modal dialog for a message box and closes it.
             window->setModal(false);
             window->show();
             window->meComments->appendPlainText(QStringLiteral("TEST: refresh from PROD every first Monday"));
             window->btSaveClick();
             // The notes are a local file, so there is no server answer to wait for; the quiet
             // period ends the measurement.
             return [] { return true; };
         }},
        {"Oracle's file", "read a server file",
         [](TfmMain& main) -> Settled {
             QPointer<TfmBeriFile> window = new TfmBeriFile(main);
             window->show();
             window->edFileName->setText(QStringLiteral("lock.log"));
             return [window, read = false]() mutable {
                 if (!window)
                     return true;
                 if (window->paWait->running())
                     return false;
                 if (read)
                     return true;
                 read = true;
                 window->btReadClick();
                 return false;
             };
         }},
        {"Tenants", "invalid objects: log on as the tenant, recreate them",
         [](TfmMain& main) -> Settled {
             QPointer<TfmMoreUsers> window = new TfmMoreUsers(main);
             window->show();
             // Once the installations are listed: the invalid objects' page, then its recreation on the tenant's logon.
             return [window, step = 0]() mutable {
                 if (!window || window->busy())
                     return !window;
                 if (step == 0)
                     window->pcMain->setCurrentWidget(window->tsInvalidni);
                 else if (step == 1)
                     window->btPrevediInvalide->click();
                 // Counts idle passes: the first selects the page and makes the step 1, the second
                 // clicks and makes it 2, the third makes it 3 and settles. Each false gives the
                 // work just started the chance to show as busy on the next pass.
                 return ++step > 2;
             };
         }},
        {"Tenants", "executed scripts, refresh",
         [](TfmMain& main) -> Settled {
             main.currentDateFormat = QStringLiteral("DD.MM.YYYY");
             QPointer<TfmMoreUsers> window = new TfmMoreUsers(main);
             window->show();
             // Once the installations are listed: the page of executed scripts, its day, scripts, tenants and rows.
             return [window, shown = false]() mutable {
                 if (!window || window->busy())
                     return !window;
                 if (!shown) {
                     shown = true;
                     window->pcMain->setCurrentWidget(window->tsIzvedene);
                     return false;
                 }
                 return true;
             };
         }},
    };
    return probes;
}

#endif

#ifdef FREEZE_PROBE_MONITOR
// Sets up the server, the default driver and the main window in that order, then measures the
// windows one after another and appends a row for each. The settings folder, the driver and
// fmMonitor are process-wide and are reset at the end, so that none of them refers to a local
// object that is gone.
void probeWindows(std::chrono::milliseconds hold, std::vector<Row>& rows)
{
    QTemporaryDir settingsFolder;
    SettingsFile::setFolder(settingsFolder.path());
    auto server = oracle::scripted::ScriptedServer::create();
    // A statement that no rule matches is named on the error stream, which tells a hole in the
    // fixture data from a window that has nothing to show.
    server->setUnmatchedHandler([](const QString& sql) { std::fprintf(stderr, "  unanswered: %s\n", qPrintable(sql)); });
    oracle::setDefaultDriver(server->driver());
    {
        // The inner block ends the main window's life while the server and the driver are still in
        // place; the driver is taken away only after it.
        TfmMonitor monitor;
        fmMonitor = &monitor;
        registerWindowOpeners(monitor);
        // Marks the first activation as done, so that showing the window brings up no logon
        // dialog; the logon is made directly below.
        monitor.prvicNaFormi = false;
        server->on("select value from v$parameter where name='compatible'").returns({{"VALUE"}}, {{"19.0.0"}});
        monitor.osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
        monitor.currUser = QStringLiteral("SCOTT");
        monitor.currServer = QStringLiteral("TEST");
        monitor.openButtons();
        monitor.resize(1000, 700);
        monitor.show();
        // In the gallery's order: a later family's rules come first where two answer the same statement.
        scriptMonitorSessionsServer(*server);
        scriptMonitorChartServer(*server);
        scriptMonitorPerfServer(*server);
        scriptMonitorUsersServer(*server);
        scriptMonitorAnalysisServer(*server);
        scriptMonitorStorageServer(*server);
        // The settings window's lists.
        server->on("select username from dba_users order by username").returns({{"USERNAME"}}, {{"SCOTT"}, {"VESK"}});
        server->on("select role from dba_roles order by role").returns({{"ROLE"}}, {{"DBA"}, {"PLV"}});

        QTemporaryDir files;
        TextFile::save(files.filePath("branja.sta"), {QStringLiteral("Branja in CPU"), QStringLiteral("  9  session logical reads"),
                                                     QStringLiteral(" 12  CPU used by this session")});
        monitor.currDir = files.path() + QLatin1Char('/');
        monitor.currStat = QStringLiteral("branja.sta");
        monitor.currMonPix = QStringLiteral("20");
        QDir().mkpath(files.filePath("trace"));
        monitor.currTraceDir = files.filePath("trace");
        QByteArray trace("Dump file /u01/trace/db1_ora_345.trc\nUnix process pid: 345, image: oracle@db1\n");
        for (int i = 0; i < 2000; ++i)
            trace += "*** 2026-12-12 10:00:00.000\nWAIT #1: nam='db file sequential read' ela= 120 file#=4 block#=1201\n";
        writeFile(files.filePath("trace/db1_ora_345.trc"), trace);

        GapMeter meter(*server, hold);
        for (const MonitorProbe& probe : monitorProbes()) {
            std::fprintf(stderr, "Monitor: %s\n", probe.window);
            // Set anew for each window, since closing the one before has taken the hold off. What
            // the main window asked before this loop, its logon included, ran without it.
            server->holdEveryStatement(hold);
            rows.push_back({QStringLiteral("Mivo_mon"), QString::fromUtf8(probe.window), QString::fromUtf8(probe.action),
                            meter.measure([&] { return probe.start(monitor); })});
            rows.back().measured.leftTransaction = closeWindows(*server, [&] {
                // Subwindows of the main area go first; the loop then closes windows that stand on
                // their own, such as the trace. Hidden ones are skipped, and the main window is
                // kept for the next probe.
                monitor.mdiArea()->closeAllSubWindows();
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window != &monitor && window->isVisible())
                        window->close();
            });
        }
        closeAnsweringNothing([&] { monitor.close(); });
        // Cleared while the window still exists, so the global pointer does not outlive it.
        fmMonitor = nullptr;
    }
    oracle::setDefaultDriver(nullptr);
    SettingsFile::setFolder(QString());
}

#else
// The editor's counterpart. It needs no inner block: the fixture is declared before the main
// window, and locals are destroyed in reverse order, so the window goes while the fixture and its
// server are still there.
void probeWindows(std::chrono::milliseconds hold, std::vector<Row>& rows)
{
    EditorFixture fixture;
    fixture.server->setUnmatchedHandler([](const QString& sql) { std::fprintf(stderr, "  unanswered: %s\n", qPrintable(sql)); });
    fixture.scriptLogon();
    // First: the later rules of the other windows answer their own reads of the same views.
    scriptVersionDatabase(fixture);
    fixtures::addSchemaRules(*fixture.server);
    scriptWorksheetDatabase(fixture);
    scriptPlsqlDatabase(fixture);
    scriptQueryDatabase(fixture);
    scriptCubeDatabase(fixture);
    scriptToolJobsDatabase(fixture);
    scriptHostSessionsDatabase(fixture);
    scriptRefreshDatabase(fixture, false);
    scriptStructureDatabase(fixture);
    scriptCompareDatabase(fixture);
    scriptReplProcDatabase(fixture);
    scriptProjectDatabase(fixture);
    scriptJobServers(fixture);
    scriptChecksDatabase(fixture);
    scriptRightsDatabase(fixture);
    scriptSysCheckDatabase(fixture);
    scriptTenantDatabase(fixture);
    scriptRecordsDatabase(fixture);
    scriptLogDatabase(fixture);
    scriptScriptStatistics(fixture);
    scriptTableUtilDatabase(fixture);
    TfmMain main;
    fmMain = &main;
    main.setPrompts(std::make_unique<RecordingPrompts>());
    registerEditorWindows(main);
    // The rules are in place before the logon, so that whatever it reads can be answered, and the
    // hold is not yet on, so the logon costs no waiting.
    main.osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
    main.connUser = QStringLiteral("SCOTT");
    main.connServer = QStringLiteral("TEST");
    main.ORACLEVersion = QStringLiteral("19");
    main.show();

    GapMeter meter(*fixture.server, hold);
    for (const EditorProbe& probe : editorProbes()) {
        std::fprintf(stderr, "Editor: %s\n", probe.window);
        fixture.server->holdEveryStatement(hold);
        rows.push_back({QStringLiteral("Mivo_sql"), QString::fromUtf8(probe.window), QString::fromUtf8(probe.action),
                        meter.measure([&] { return probe.start(main); })});
        rows.back().measured.leftTransaction = closeWindows(*fixture.server, [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window != &main && window->isVisible())
                    window->close();
        });
    }
    closeAnsweringNothing([&] { main.close(); });
    fmMain = nullptr;
}
#endif

} // namespace

int main(int argc, char* argv[])
{
    // Has to come before the QApplication, whose constructor picks the platform plugin. It
    // replaces a value already set in the environment, so the probe needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // atoi gives 0 for text that is not a number, and the statements are then answered without a
    // hold.
    const std::chrono::milliseconds hold(argc > 1 ? std::atoi(argv[1]) : 2000);
    std::vector<Row> rows;
    try {
        probeWindows(hold, rows);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "freeze_probe: %s\n", error.what());
        return 1;
    }
    std::printf("Every statement held %lld ms on the server.\n\n", static_cast<long long>(hold.count()));
    // The table goes to standard output while progress and boxes go to the error stream, so
    // redirecting one of them separates the two.
    std::printf("| Program | Window | Action | Statements | Longest gap (ms) | Until settled (ms) |\n");
    std::printf("|---|---|---|---:|---:|---:|\n");
    // The strings behind qPrintable are temporaries that live until the end of the whole printf
    // call, long enough to be printed. The notes follow the last number only where they apply: a
    // window that hit the limit with two boxes closed reads like 90004 (did not settle) (2
    // box(es)).
    for (const Row& row : rows)
        std::printf("| %s | %s | %s | %d | %lld | %lld%s%s%s |\n", qPrintable(row.program), qPrintable(row.window),
                    qPrintable(row.action), row.measured.statements, static_cast<long long>(row.measured.longestGapMs),
                    static_cast<long long>(row.measured.totalMs), row.measured.timedOut ? " (did not settle)" : "",
                    row.measured.boxes ? qPrintable(QStringLiteral(" (%1 box(es))").arg(row.measured.boxes)) : "",
                    row.measured.leftTransaction ? " (left a transaction open)" : "");
    // Returns 0 even for long gaps or windows that did not settle: the probe reports, and judging
    // the numbers is left to the reader of the table.
    return 0;
}
