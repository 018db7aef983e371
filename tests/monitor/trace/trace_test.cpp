/*
 * Drives the trace window against a scripted server, real files and a shell script in the role of
 * the formatter, then tests the file loader on its own. A test sets the main window's folder and
 * formatter settings, opens a window for a process number and activates it; the window then finds
 * the folder, looks for the matching trace and loads it in the background. Tests therefore wait
 * for the folder answer and then for the loader before they read the viewer. Messages, errors and
 * questions are collected by the fixture, where the tests count and compare them.
 */
#include "tests/monitor/monitorfixture.h"
#include "tests/fixtures/windowwaiting.h"

#include "common/windowwait.h"
#include "monitor/openers.h"
#include "monitor/shell/active.h"
#include "monitor/shell/filedialogs.h"
#include "monitor/trace/tkprofsort.h"
#include "monitor/trace/trace.h"
#include "monitor/trace/traceloader.h"
#include "platform/text/windows1250.h"
#include "tests/monitor/trace/tracefiles.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// File dialogs answered by the test.
class AnsweringFileDialogs : public MonitorFileDialogs {
public:
    // Returned by both dialogs at once, so it has to be set before the click that opens one. Left
    // empty, it looks like a cancelled Qt file dialog.
    QString answer;
    // The starting folder of each call, so a test can check where the user would have begun to
    // look.
    QStringList folders;
    QString openFileName(QWidget*, const QString& folder, const QString&) override
    {
        folders.append(folder);
        return answer;
    }
    QString saveFileName(QWidget*, const QString& folder, const QString&, const QString&) override
    {
        folders.append(folder);
        return answer;
    }
};

class TraceWindow : public ::testing::Test {
protected:
    TraceWindow()
    {
        // The logon is scripted first because logOnAtStart right after it relies on the server's
        // answers.
        f.scriptLogon();
        f.logOnAtStart();
        registerWindowOpeners(*f.window);
        auto answering = std::make_unique<AnsweringFileDialogs>();
        // The plain pointer is taken before the move. From then on the main window owns the
        // dialogs, and the tests use this pointer just to set answers and read folders.
        dialogs = answering.get();
        f.window->setFileDialogs(std::move(answering));
        // The blank in the folder name would reveal a path that gets split on its way to the
        // formatter.
        traceDir = f.folder.filePath("trace dir");
        QDir().mkpath(traceDir);
        f.window->currTraceDir = traceDir;
        f.window->currTkprofDir = f.folder.filePath("out.prf");
        f.window->currTkprofRecord = f.folder.filePath("rec.prf");
        // The formatter test searches the recorded arguments for this word to see that the
        // password was not passed on.
        f.window->currPassword = "TIGER";
    }

    // The window "&Analiziraj" opens for a server process, activated.
    TfmTrace* open(const QString& pid)
    {
        // The opener hands back no window, so it is looked up among the top-level widgets by its
        // process number. Windows found earlier are skipped, because one of the same number would
        // match as well.
        f.window->traceOpener()(pid);
        TfmTrace* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* trace = qobject_cast<TfmTrace*>(w); trace && trace->tracePid == pid && !opened.contains(trace))
                window = trace;
        opened.append(window);
        window->FormActivate();
        // The folder answer is awaited before the load. The other way round, waitLoaded could meet
        // a loader that has not started yet and return at once.
        EXPECT_TRUE(fixtures::answered(*window->paWait));
        waitLoaded(window);
        return window;
    }

    // The window opened for `pid`, not yet activated.
    TfmTrace* opener(const QString& pid)
    {
        f.window->traceOpener()(pid);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* trace = qobject_cast<TfmTrace*>(w); trace && trace->tracePid == pid && !opened.contains(trace)) {
                // Remembered so that a later call for the same process number finds the newer
                // window.
                opened.append(trace);
                return trace;
            }
        return nullptr;
    }

    // Returns at once when no load is running and gives up without a failure after 10 seconds; a
    // load that hangs then shows up in the caller's text comparison. Events are processed
    // meanwhile so that the load can go on.
    static void waitLoaded(TfmTrace* window)
    {
        QElapsedTimer timer;
        timer.start();
        while (window->loader().running() && timer.elapsed() < 10000)
            QCoreApplication::processEvents();
    }

    // A formatter that writes its arguments one a line next to itself, its output file, and ends with `exitCode`.
    QString formatter(int exitCode, bool writesOutput = true)
    {
        const QString path = f.folder.filePath("bin dir/fake tkprof");
        QDir().mkpath(f.folder.filePath("bin dir"));
        // Each run overwrites args.txt, so it holds the arguments of the last run alone. The
        // quoted "$@" keeps an argument with blanks or a semicolon together on one line.
        QByteArray script = "#!/bin/sh\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n";
        // The second argument is the output file, and ${a#record=} strips the prefix to leave the
        // path of the record file. Without this part the program can end with 0 and still leave no
        // output.
        if (writesOutput)
            script += "printf 'FORMATTED %s\\n' \"$1\" > \"$2\"\n"
                      "for a in \"$@\"; do case \"$a\" in record=*) printf 'RECORDED\\n' > \"${a#record=}\";; esac; done\n";
        script += "exit " + QByteArray::number(exitCode) + "\n";
        writeFile(path, script);
        // The script is started as a program, which needs the execute right that a newly written
        // file lacks.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Skipping empty parts drops the piece after the last line end; an empty argument would be
    // dropped too and not show up here.
    QStringList formatterArguments() const
    {
        return QString::fromUtf8(readFile(f.folder.filePath("bin dir/args.txt"))).split('\n', Qt::SkipEmptyParts);
    }

    MonitorFixture f;
    AnsweringFileDialogs* dialogs = nullptr;
    QString traceDir;
    // Windows already handed out, kept just to be compared with. The tests close and free some of
    // them, so entries must not be followed.
    QList<TfmTrace*> opened;
};

// The process numbers 345 and 3456 begin alike, so the search has to match the whole number. With
// exactly one match the box for all files stays unticked and no message appears.
TEST_F(TraceWindow, FindsTheTraceOfTheProcessAndShowsIt)
{
    writeFile(traceDir + "/db1_ora_345.trc", "Dump file\nUnix process pid: 345, image: oracle@db1\n*** BODY 345\n");
    writeFile(traceDir + "/db1_ora_3456.trc", "Dump file\nUnix process pid: 3456, image: oracle@db1\n*** BODY 3456\n");
    TfmTrace* w = open("345");
    EXPECT_EQ(w->windowTitle(), "TkProf pregled");
    EXPECT_EQ(w->edPid->text(), "345");
    EXPECT_EQ(w->edTraceDIR->text(), traceDir);
    EXPECT_EQ(w->edTraceFile->text(), "db1_ora_345.trc");
    EXPECT_FALSE(w->cbAll->isChecked());
    EXPECT_TRUE(w->wrTrace->text().contains("*** BODY 345"));
    EXPECT_TRUE(w->wrTrace->isReadOnly());
    EXPECT_TRUE(f.prompts->messages.isEmpty());
    EXPECT_TRUE(f.prompts->errors.isEmpty());
}

// Two matching files leave the choice to the user: nothing is loaded, the box for all files is
// ticked and one message lists the names in upper case. No match ticks the box as well but stays
// silent, so the message count is still 1 at the end.
TEST_F(TraceWindow, SeveralOrNoTracesTickAllFilesAndTheDialogChooses)
{
    writeFile(traceDir + "/a_77.trc", "pid: 77\n");
    writeFile(traceDir + "/b_77.trc", "pid: 77\n");
    TfmTrace* w = open("77");
    EXPECT_TRUE(w->cbAll->isChecked());
    ASSERT_EQ(f.prompts->messages.size(), 1);
    EXPECT_EQ(f.prompts->messages.constFirst(), "Obstaja več TRACE datotek za vnešeni PID:  \n\nA_77.TRC, B_77.TRC");
    EXPECT_TRUE(w->wrTrace->text().isEmpty());

    dialogs->answer = traceDir + "/b_77.trc";
    w->spGetTrace->click();
    waitLoaded(w);
    EXPECT_EQ(dialogs->folders, QStringList{traceDir});
    EXPECT_EQ(w->currTraceFile, traceDir + "/b_77.trc");
    EXPECT_EQ(w->wrTrace->text(), "pid: 77\n");

    TfmTrace* none = open("12");
    EXPECT_TRUE(none->cbAll->isChecked());
    EXPECT_EQ(f.prompts->messages.size(), 1);
}

// A folder that does not exist is reported with its path, and the choice of a file is left to the
// dialog.
TEST_F(TraceWindow, AMissingFolderIsNamed)
{
    f.window->currTraceDir = f.folder.filePath("no such folder");
    TfmTrace* w = open("1");
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors.constFirst().contains(f.folder.filePath("no such folder")));
    EXPECT_TRUE(w->cbAll->isChecked());
}

// With the setting empty, the folder comes from the server's user_dump_dest parameter; it is shown
// in the window and searched like a configured one.
TEST_F(TraceWindow, WithoutAFolderSettingTheServerNamesIt)
{
    f.window->currTraceDir.clear();
    f.server->on("select value from v$parameter where name='user_dump_dest'").returns({{"VALUE"}}, {{traceDir}});
    writeFile(traceDir + "/x_9.trc", "pid: 9\nBODY\n");
    TfmTrace* w = open("9");
    EXPECT_EQ(w->edTraceDIR->text(), traceDir);
    EXPECT_TRUE(w->wrTrace->text().contains("BODY"));
}

// The one error box names both the parameter and the server's error, whose number 942 appears in
// Oracle's five-digit form.
TEST_F(TraceWindow, AServerThatCannotNameTheFolderIsReportedOnce)
{
    f.window->currTraceDir.clear();
    f.server->on("select value from v$parameter where name='user_dump_dest'").fails(942, "table or view does not exist");
    TfmTrace* w = open("9");
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors.constFirst().contains("user_dump_dest"));
    EXPECT_TRUE(f.prompts->errors.constFirst().contains("ORA-00942"));
    EXPECT_TRUE(w->cbAll->isChecked());
}

// The server's folder is read in the background: the window answers meanwhile, a Break leaves the file to
// the dialog without an error box, and a window closed meanwhile goes at once.
TEST_F(TraceWindow, ASlowServerFolderLeavesTheWindowAnswering)
{
    f.window->currTraceDir.clear();
    writeFile(traceDir + "/x_9.trc", "pid: 9\nBODY\n");
    for (const bool closeWhileRunning : {false, true}) {
        SCOPED_TRACE(closeWhileRunning ? "closed while running" : "broken");
        // The blocking answer holds for one call, so each round scripts its own.
        f.server->on("select value from v$parameter where name='user_dump_dest'").blocksUntilBreak().once();
        const int breaks = f.server->breaks();
        // open() would wait here for an answer that does not come before the Break, so the window
        // is fetched without waiting and activated by hand.
        TfmTrace* w = opener("9");
        ASSERT_NE(w, nullptr);
        w->FormActivate();
        ASSERT_TRUE(f.server->waitForBlockedCall());
        EXPECT_TRUE(w->paWait->running());
        EXPECT_TRUE(w->paWait->label()->text().startsWith("Poizvedba teče"));
        EXPECT_FALSE(w->spGetTrace->isEnabled());
        EXPECT_TRUE(w->spFind->isEnabled());
        w->FormActivate(); // activated again meanwhile: nothing more is sent
        if (closeWhileRunning) {
            QPointer<TfmTrace> alive(w);
            w->close();
            // Qt does not deliver deferred deletes from a plain processEvents call, so they are
            // sent explicitly to see that the window goes while the call may still be ending.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull());
            // The window is gone but the connection may still be busy with the broken call; the
            // round ends after it is free again.
            ASSERT_TRUE(fixtures::processEventsUntil([this] { return !f.window->osOracle->busyElsewhere(); }));
            QCoreApplication::processEvents();
        } else {
            w->paWait->breakButton()->click();
            ASSERT_TRUE(fixtures::answered(*w->paWait));
            EXPECT_TRUE(w->cbAll->isChecked());
            EXPECT_TRUE(w->edTraceDIR->text().isEmpty());
            EXPECT_TRUE(w->spGetTrace->isEnabled());
            EXPECT_TRUE(w->wrTrace->text().isEmpty());
        }
        // Each way out sends exactly one Break. The count is compared with the one from the start
        // of the round because both rounds share a server.
        EXPECT_EQ(f.server->breaks(), breaks + 1);
        EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
        // One query per round adds up to 1 and then 2; a query sent by the repeated FormActivate
        // would raise these counts.
        EXPECT_EQ(f.server->statements().filter("user_dump_dest").size(), closeWhileRunning ? 2 : 1);
    }
}

TEST_F(TraceWindow, TheFormatterGetsItsArgumentsIntactAndItsOutputIsShown)
{
    // Passed through a shell, this name would be split at its blanks and cut at the semicolon. It
    // has to reach the formatter as one argument.
    const QString trace = traceDir + "/ora 5;rm -rf x.trc";
    writeFile(trace, "Unix process pid: 5, image\nBODY\n");
    f.window->currTkprofEXE = formatter(0);
    f.window->currTkprofSort = "EXECPU,FCHCPU";
    TfmTrace* w = open("5");
    ASSERT_EQ(w->currTraceFile, trace);
    w->cbExplain->setChecked(true);
    w->edPrint->setText("25");
    w->btTkprof->click();
    waitLoaded(w);
    // The explain argument carries no user name or password, and the sort list is put in brackets.
    EXPECT_EQ(formatterArguments(), (QStringList{trace, f.window->currTkprofDir, "explain=/@TEST",
                                                 "sort=(EXECPU,FCHCPU)", "print=25", "sys=no"}));
    EXPECT_EQ(w->wrTrace->text(), "FORMATTED " + trace + "\n");
    EXPECT_TRUE(f.prompts->errors.isEmpty());
    EXPECT_FALSE(readFile(f.folder.filePath("bin dir/args.txt")).contains("TIGER"));

    // Recording replaces the explain and sort arguments, although the test cleared neither, and
    // the viewer then shows the record file instead of the formatted output.
    w->cbRecord->setChecked(true);
    w->btTkprof->click();
    waitLoaded(w);
    EXPECT_EQ(formatterArguments(),
              (QStringList{trace, f.window->currTkprofDir, "record=" + f.window->currTkprofRecord, "print=25", "sys=no"}));
    EXPECT_EQ(w->wrTrace->text(), "RECORDED\n");
}

// After a formatter that ends with 3, the error names the exit code and the raw trace stays in the
// viewer.
TEST_F(TraceWindow, FormatterFailuresAreReportedAndNothingIsShown)
{
    writeFile(traceDir + "/t_6.trc", "pid: 6\nBODY\n");
    f.window->currTkprofEXE = formatter(3);
    TfmTrace* w = open("6");
    w->btTkprof->click();
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors.constFirst().startsWith("napaka pri izvrševanju programa TKPROF !"));
    EXPECT_TRUE(f.prompts->errors.constFirst().contains("exit code 3"));
    EXPECT_TRUE(w->wrTrace->text().contains("BODY"));

    // This formatter ends with 0 but writes nothing. The run before it did write the output file
    // ahead of its exit code 3, so the window must not take such a leftover for a new result.
    f.window->currTkprofEXE = formatter(0, false);
    w->btTkprof->click();
    ASSERT_EQ(f.prompts->errors.size(), 2);
    EXPECT_TRUE(f.prompts->errors.last().contains(f.window->currTkprofDir));

    // A print count that is no number is refused with a message. The error count stays at 2, where
    // another run of this formatter would have added one.
    w->edPrint->setText("abc");
    w->btTkprof->click();
    EXPECT_EQ(f.prompts->messages.last(), "Vtipkaj številko ali izberi VSE");
    EXPECT_EQ(f.prompts->errors.size(), 2);
}

TEST_F(TraceWindow, AMissingFormatterIsNamedWithThePlacesSearchedAndNothingRuns)
{
    writeFile(traceDir + "/t_6.trc", "pid: 6\nBODY\n");
    const QByteArray home = qgetenv("ORACLE_HOME");
    qputenv("ORACLE_HOME", f.folder.filePath("oracle home").toLocal8Bit());
    f.window->currTkprofEXE = "tkprof_not_installed";
    TfmTrace* w = open("6");
    w->btTkprof->click();
    // ORACLE_HOME belongs to the whole process, so it is put back before the ASSERT below, which
    // would leave the test early on a failure.
    qputenv("ORACLE_HOME", home);
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors.constFirst().contains("tkprof_not_installed"));
    EXPECT_TRUE(f.prompts->errors.constFirst().contains(f.folder.filePath("oracle home/bin")));
    EXPECT_TRUE(w->wrTrace->text().contains("BODY"));
}

TEST_F(TraceWindow, EmptyingKeepsTheHeadInTheSameFile)
{
    const QString trace = traceDir + "/t_8.trc";
    const QByteArray content = "Dump file\nUnix process pid: 8, image\n*** lots\nof\nlines\n";
    writeFile(trace, content);
    // This setting decides what clearing does: with "0" the file is cut down to its head, with "I"
    // it is deleted, and the question to the user differs accordingly.
    f.window->oracleVersionDod = "0";
    TfmTrace* w = open("8");
    // Answering no must leave the file byte for byte as it was.
    f.prompts->answer = false;
    w->spClear->click();
    EXPECT_EQ(readFile(trace), content);
    f.prompts->answer = true;
    w->spClear->click();
    EXPECT_EQ(f.prompts->questions, (QStringList{"Izprazni Trace datoteko (obdrži glavo)?",
                                                 "Izprazni Trace datoteko (obdrži glavo)?"}));
    // The head reaches through the line with the process number; everything from the *** line on
    // is dropped and an empty line is added.
    EXPECT_EQ(readFile(trace), QByteArray("Dump file\nUnix process pid: 8, image\n\n"));
    EXPECT_EQ(w->wrTrace->text(), "Dump file\nUnix process pid: 8, image\n\n");

    f.window->oracleVersionDod = "I";
    w->spClear->click();
    EXPECT_EQ(f.prompts->questions.last(), "Briši Trace datoteko ?");
    EXPECT_FALSE(QFile::exists(trace));
    // Nothing shows or names the deleted file any more; reloading has nothing to read.
    EXPECT_EQ(w->wrTrace->text(), "");
    EXPECT_EQ(w->edTraceFile->text(), "");
    EXPECT_TRUE(w->cbAll->isChecked());
    EXPECT_TRUE(w->currTraceFile.isEmpty());
    const qsizetype errors = f.prompts->errors.size();
    w->spReload->click();
    EXPECT_EQ(f.prompts->errors.size(), errors);
}

TEST_F(TraceWindow, SortDialogOfBothWindowsSetsTheProgramsSortList)
{
    f.window->currTkprofSort = "EXECPU,FCHCPU";
    TfmTrace* w = open("1");
    EXPECT_EQ(w->edSort->text(), "EXECPU,FCHCPU");
    QStringList ticked;
    // Registered before the click, because a modal dialog holds the click until it is closed.
    onNextModal([&ticked](QWidget* modal) {
        auto* dialog = qobject_cast<TfmTkprofSort*>(modal);
        for (QCheckBox* box : dialog->boxes)
            if (box->isChecked())
                ticked.append(box->objectName());
        // Starting from EXECPU,FCHCPU, these clicks untick EXECPU and tick PRSCNT, which leaves
        // FCHCPU,PRSCNT once saved.
        dialog->findChild<QCheckBox*>("cbEXECPU")->click();
        dialog->findChild<QCheckBox*>("cbPRSCNT")->click();
        dialog->btShrani->click();
    });
    w->spSort->click();
    EXPECT_EQ(ticked, (QStringList{"cbEXECPU", "cbFCHCPU"}));
    EXPECT_EQ(f.window->currTkprofSort, "FCHCPU,PRSCNT");
    EXPECT_EQ(w->edSort->text(), "FCHCPU,PRSCNT");

    // The second window sends these queries, so their answers are scripted before it is opened and
    // activated.
    f.server->on("select username from dba_users order by username").returns({{"USERNAME"}}, {{"SCOTT"}});
    f.server->on("select role from dba_roles order by role").returns({{"ROLE"}}, {{"DBA"}});
    f.window->mmActive->trigger();
    auto* active = qobject_cast<TfmActive*>(f.window->mdiArea()->subWindowList().last());
    ASSERT_NE(active, nullptr);
    active->FormActivate();
    ASSERT_TRUE(fixtures::answered(*active->paWait));
    EXPECT_TRUE(active->spSort->isEnabled());
    onNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TfmTkprofSort*>(modal);
        EXPECT_EQ(dialog->edSort->text(), "FCHCPU,PRSCNT");
        // The tick is removed but the dialog is left through the other button, so the list must
        // still be FCHCPU,PRSCNT afterwards.
        dialog->findChild<QCheckBox*>("cbFCHCPU")->click();
        dialog->btZapri->click();
    });
    active->spSort->click();
    EXPECT_EQ(f.window->currTkprofSort, "FCHCPU,PRSCNT");
}

TEST_F(TraceWindow, ClosingStopsALoadAndFreesTheWindow)
{
    QByteArray big;
    // 12 << 20 is 12582912 bytes, enough for the load to be still running when the test looks
    // right after activation.
    big.reserve(12 << 20);
    big += "pid: 4\n";
    // Windows-1250 text: "č" is 0xE8.
    while (big.size() < (12 << 20))
        big += "vrstica \xE8 sledi\n";
    writeFile(traceDir + "/big_4.trc", big);
    // open() would wait until the load has ended, and this test needs the window while it is still
    // loading.
    f.window->traceOpener()("4");
    TfmTrace* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* trace = qobject_cast<TfmTrace*>(top))
            w = trace;
    ASSERT_NE(w, nullptr);
    w->FormActivate();
    EXPECT_TRUE(w->loader().running());
    QPointer<TfmTrace> alive(w);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // Gives late results of the stopped load a chance to arrive; they must not reach the freed
    // window.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

TEST(TraceLoaderTest, SlicesKeepEveryLineAndReadWindows1250)
{
    QTemporaryDir dir;
    QByteArray bytes;
    // A little over 9 MB, so the text arrives in several slices. The numbered lines reveal a piece
    // that is lost, doubled or out of order.
    for (int i = 0; bytes.size() < (9 << 20); ++i)
        bytes += "line " + QByteArray::number(i) + " \xE8\n";
    // Without a line end, this line would be missing from a loader that passes on complete lines
    // only.
    bytes += "last line without end";
    writeFile(dir.filePath("t.trc"), bytes);
    QsciScintilla viewer;
    TraceLoader loader(&viewer);
    bool finished = false;
    QObject::connect(&loader, &TraceLoader::finished, [&finished] { finished = true; });
    ASSERT_TRUE(loader.start(dir.filePath("t.trc")));
    while (!finished)
        QCoreApplication::processEvents();
    // A lone byte 0xE8 is not valid UTF-8, so the text has to be read as Windows-1250, where it is
    // "č".
    EXPECT_EQ(viewer.text(), Windows1250::decode(bytes));
    // A start that fails returns false, keeps a reason with the file name and clears the text of
    // the load before it.
    EXPECT_FALSE(loader.start(dir.filePath("missing.trc")));
    EXPECT_TRUE(loader.error().contains("missing.trc"));
    EXPECT_TRUE(viewer.text().isEmpty());
}

TEST(TraceLoaderTest, AStoppedOrReplacedLoadLeavesNothingBehind)
{
    QTemporaryDir dir;
    QByteArray big;
    while (big.size() < (8 << 20))
        big += "PARSING IN CURSOR #1 len=42 dep=0 uid=5 oct=3 lid=5 tim=1 hv=2 ad='3'\n";
    writeFile(dir.filePath("big.trc"), big);
    writeFile(dir.filePath("small.trc"), "small\n");
    QsciScintilla viewer;
    viewer.setReadOnly(true);
    TraceLoader loader(&viewer);
    int finished = 0;
    QObject::connect(&loader, &TraceLoader::finished, [&finished] { ++finished; });
    ASSERT_TRUE(loader.start(dir.filePath("big.trc")));
    // The second start comes before any event is processed, so it replaces a load that has not
    // finished. The replaced load must not report itself, which is why the count ends at 1.
    ASSERT_TRUE(loader.start(dir.filePath("small.trc")));
    while (finished == 0)
        QCoreApplication::processEvents();
    // Lets the worker of the replaced load end and then delivers whatever it had queued, so a late
    // slice would show up in the checks below.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(viewer.text(), "small\n");
    // The loader fills a viewer that is read-only and has to leave it that way.
    EXPECT_TRUE(viewer.isReadOnly());

    ASSERT_TRUE(loader.start(dir.filePath("big.trc")));
    // A stopped load sends no finished signal, so the count stays at 1, and the viewer is left
    // empty, not half filled.
    loader.stop();
    EXPECT_FALSE(loader.running());
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(viewer.text().isEmpty());
}

// Valid are complete two- and four-byte sequences. Refused are 0xE8 followed by a blank instead of
// a continuation byte, the overlong form C0 80 of a zero byte, the surrogate U+D800 written as ED
// A0 80, and a sequence cut off after its first byte.
TEST(TraceLoaderTest, Utf8IsCheckedStrictly)
{
    EXPECT_TRUE(isValidUtf8("plain ascii"));
    EXPECT_TRUE(isValidUtf8("\xC4\x8D and \xF0\x9F\x98\x80"));
    EXPECT_FALSE(isValidUtf8("\xE8 sledi"));
    EXPECT_FALSE(isValidUtf8("\xC0\x80"));
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));
    EXPECT_FALSE(isValidUtf8("\xC4"));
}

} // namespace
