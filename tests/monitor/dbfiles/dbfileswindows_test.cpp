/*
 * Runs the monitor's two database file windows against a scripted Oracle server and checks what
 * they show, write and report. The fixture logs on, registers the window openers and scripts the
 * list of files; a test then triggers the menu action, waits on the window's paWait for the
 * background read, clicks buttons and compares text boxes, grid cells and recorded prompts.
 * Answers have to be scripted before a window opens, because opening starts the read. The first
 * tests cover the verify and copy scripts, the later ones the check that the listed files exist,
 * the last two of them in a "-B" run.
 */
#include "tests/monitor/monitorfixture.h"
#include "tests/fixtures/windowwaiting.h"

#include "monitor/dbfiles/backup.h"
#include "monitor/dbfiles/oraused.h"
#include "monitor/openers.h"
#include "monitor/shell/filedialogs.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/dataset.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using oracle::scripted::Row;

// The save dialog answered by the test: records where it started and gives `answer`.
struct AnsweredDialog : MonitorFileDialogs {
    QString answer;
    // Points at a string of the fixture, which has to be set before the first save: saveFileName
    // writes through it unchecked.
    QString* offered = nullptr;
    QString saveFileName(QWidget*, const QString& folder, const QString&, const QString&) override
    {
        *offered = folder;
        return answer;
    }
};

// Logs on once per test and keeps the server, the window and the answered save dialog together.
// BackupCheck builds on it, so changes here reach both windows.
class DatabaseFiles : public ::testing::Test {
protected:
    DatabaseFiles()
    {
        f.scriptLogon();
        f.logOnAtStart();
        registerWindowOpeners(*f.window);
    }

    // Each row of `files` is a type and a full name. The files window asks for a status as well
    // and the backup window does not, so the same list is scripted under both queries;
    // {"DataFile", "/a"} becomes {"DataFile", "ONLINE", "/a"} for the first.
    void listFiles(const QList<Row>& files)
    {
        QList<Row> withStatus;
        for (const Row& file : files)
            withStatus.append(Row{file[0], "ONLINE", file[1]});
        // The two patterns cannot catch each other's statement: after "vrsta," one goes on with
        // "status" and the other with "name".
        f.server->onPattern("^select 'DataFile' vrsta,status,name").returns({{"VRSTA"}, {"STATUS"}, {"NAME"}}, withStatus);
        f.server->onPattern("^select 'DataFile' vrsta,name").returns({{"VRSTA"}, {"NAME"}}, files);
    }

    // Opens the files window, waits until its list has been answered, and only then puts the
    // test's save dialog in place.
    TfmOraUsed* openFiles()
    {
        f.window->mmUsedOracle->trigger();
        auto* window = qobject_cast<TfmOraUsed*>(f.window->mdiArea()->subWindowList().last());
        window->FormActivate();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
        // compile in a function that returns one.
        EXPECT_TRUE(fixtures::answered(*window->paWait));
        auto dialog = std::make_unique<AnsweredDialog>();
        dialog->offered = &offered;
        // The local variable hides the member of the same name, hence "this->". The plain pointer
        // is taken before the move, after which the monitor window owns the dialog.
        this->dialog = dialog.get();
        f.window->setFileDialogs(std::move(dialog));
        return window;
    }

    MonitorFixture f;
    AnsweredDialog* dialog = nullptr;
    QString offered;
};

TEST_F(DatabaseFiles, TheFilesWindowWritesTheVerifyScriptOnce)
{
    listFiles({{"DataFile", "/u01/oradata/DB1/SYSTEM01.DBF"}, {"LogFile", "/u01/oradata/DB1/REDO01.LOG"}});
    EXPECT_TRUE(f.window->mmUsedOracle->isEnabled());
    TfmOraUsed* w = openFiles();
    EXPECT_EQ(w->windowTitle(), "Oracle datoteke");
    EXPECT_EQ(w->pcFiles->currentIndex(), int(TfmOraUsed::tabSave));
    EXPECT_EQ(w->edDBV->text(), "DBVERF80");
    EXPECT_EQ(w->edDest->text(), QDir::homePath() + "/mivo/c/saveOra");
    EXPECT_TRUE(w->meFiles->toPlainText().isEmpty());

    w->btPrepare->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(w->meFiles->toPlainText(),
              "#!/bin/sh\n"
              "DBVERF80 FILE='/u01/oradata/DB1/SYSTEM01.DBF' LOGFILE='SYSTEM01.DBF.0048cfc5253f4e69.err' \n"
              "DBVERF80 FILE='/u01/oradata/DB1/REDO01.LOG' LOGFILE='REDO01.LOG.f621c9e4d0781a39.err' BLOCKSIZE=512");
    // A second "Pripravi" keeps the text and what the user changed in it.
    w->meFiles->appendPlainText("echo done");
    // Changes the program name while the text box is still full; it shows up in the text only
    // after the box has been emptied and prepared again.
    w->edDBV->setText("dbv");
    w->btPrepare->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_TRUE(w->meFiles->toPlainText().endsWith("BLOCKSIZE=512\necho done"));
    // An empty box is what makes the next prepare write the script anew, this time with "dbv" from
    // the field.
    w->meFiles->clear();
    w->btPrepare->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_TRUE(w->meFiles->toPlainText().contains("\ndbv FILE="));

    const QString path = f.folder.filePath("verify.sh");
    f.window->currMonInitDir = "/tmp/";
    dialog->answer = path;
    w->Button1->click();
    EXPECT_EQ(offered, "/tmp/");
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file ends with a newline that the text box does not have, so the last command is a
    // complete line.
    EXPECT_EQ(saved.readAll(), (w->meFiles->toPlainText() + "\n").toUtf8());
    // A successful save moves the start folder to the folder of the saved file, with a slash at
    // its end: the dialog started in "/tmp/" and the next one starts in the test's folder.
    EXPECT_EQ(f.window->currMonInitDir, f.folder.path() + "/");
}

TEST_F(DatabaseFiles, TheCopyScriptIsRebuiltAndSavedUnderItsName)
{
    // Both files are called control01.ctl and differ in their folder alone. Copied under the bare
    // name, the second would overwrite the first, so the suffix has to come from the full path.
    listFiles({{"ControlFile", "/u01/oradata/DB1/control01.ctl"}, {"ControlFile", "/u02/oradata/DB1/control01.ctl"}});
    TfmOraUsed* w = openFiles();
    w->edDest->setText("/backup/čas");
    w->btSavePrepare->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(w->meSave->toPlainText(), "#!/bin/sh\n"
                                        "set -e\n"
                                        "mkdir -p -- '/backup/čas'\n"
                                        "cp -- '/u01/oradata/DB1/control01.ctl' '/backup/čas/control01.ctl.b5f3b66168a3762b'\n"
                                        "cp -- '/u02/oradata/DB1/control01.ctl' '/backup/čas/control01.ctl.af5b4391223f1365'");
    // Unchecked means restore: source and target of the "cp" lines change places. Unlike the
    // verify script, this text is replaced at each prepare, even when the box is not empty.
    w->cbSaveRest->setChecked(false);
    w->btSavePrepare->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    // Index 5 is the second "cp": before it come the shell line, "set -e", a "mkdir" for each of
    // the two live folders and the first "cp".
    EXPECT_EQ(w->meSave->toPlainText().split('\n').value(5),
              "cp -- '/backup/čas/control01.ctl.af5b4391223f1365' '/u02/oradata/DB1/control01.ctl'");

    // Set without a slash at its end, to show that folder and suggested name are still joined by
    // one.
    f.window->currMonInitDir = f.folder.path();
    dialog->answer = f.folder.filePath("RestFils.sh");
    w->btSaveScript->click();
    EXPECT_EQ(offered, f.folder.filePath("RestFils.sh"));
    QFile saved(dialog->answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("#!/bin/sh\nset -e\nmkdir -p -- '/u01/oradata/DB1'\n"));
    // The literal is split after \x8d because a hex escape takes in as many hex digits as follow,
    // and the "a" of "as" is one. The two bytes c4 8d are "č" in UTF-8.
    EXPECT_TRUE(bytes.contains("cp -- '/backup/\xc4\x8d" "as/control01.ctl."));
    // A shell would take a carriage return as part of the command's last word, so lines must end
    // in a plain newline.
    EXPECT_FALSE(bytes.contains('\r'));

    // Without a destination: the list of names, offered under no name.
    w->edDest->clear();
    w->btSavePrepare->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(w->meSave->toPlainText(), "/u01/oradata/DB1/control01.ctl\n/u02/oradata/DB1/control01.ctl");
    // An empty name is what Qt's file dialog returns when the user cancels.
    dialog->answer.clear();
    w->btSaveScript->click();
    EXPECT_EQ(offered, f.window->currMonInitDir);
}

TEST_F(DatabaseFiles, ADestinationThatIsNoAbsolutePathHereIsRefused)
{
    listFiles({{"DataFile", "/u01/oradata/DB1/SYSTEM01.DBF"}});
    TfmOraUsed* w = openFiles();
    // A good script is prepared first with the default destination, so the empty box below shows
    // that a refusal removes the old text.
    w->btSavePrepare->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    ASSERT_TRUE(w->meSave->toPlainText().startsWith("#!/bin/sh"));
    for (const char* destination : {"c:\\saveOra", "saveOra"}) {
        w->edDest->setText(destination);
        w->btSavePrepare->click();
        ASSERT_TRUE(fixtures::answered(*w->paWait));
        EXPECT_TRUE(w->meSave->toPlainText().isEmpty()) << destination;
        ASSERT_FALSE(f.prompts->messages.isEmpty());
        // The quotes tie the message to its own round: "saveOra" with both quotes does not occur
        // in the message about "c:\saveOra", so the second round cannot pass on the first one's
        // message.
        EXPECT_TRUE(f.prompts->messages.last().contains(QString("\"%1\" ni absolutna pot").arg(destination)));
    }
}

TEST_F(DatabaseFiles, AScriptThatCannotBeWrittenIsReportedAndKept)
{
    listFiles({{"DataFile", "/u01/oradata/DB1/SYSTEM01.DBF"}});
    TfmOraUsed* w = openFiles();
    w->btSavePrepare->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    const QString text = w->meSave->toPlainText();
    f.window->currMonInitDir = "/somewhere/";
    // The folder in this path does not exist, so opening the file for writing fails.
    dialog->answer = f.folder.filePath("no such folder/SaveFils.sh");
    w->btSaveScript->click();
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors.first().contains("SaveFils.sh"));
    EXPECT_EQ(w->meSave->toPlainText(), text);
    // The start folder moves after a successful write alone; a failed one leaves it as it was.
    EXPECT_EQ(f.window->currMonInitDir, "/somewhere/");
}

TEST_F(DatabaseFiles, ARefusedListLeavesTheWindowUsable)
{
    f.server->onPattern("^select 'DataFile' vrsta,status,name").fails(942, "table or view does not exist");
    TfmOraUsed* w = openFiles();
    // Opening may report the refusal more than once, so the count is kept and the prepare below is
    // measured against it.
    const qsizetype shown = f.prompts->errors.size();
    ASSERT_GE(shown, 1);
    EXPECT_EQ(f.prompts->errors.last(), "ORA-00942: table or view does not exist");
    // A failed read leaves no list behind, so preparing asks the server again and is refused
    // again, with exactly one more error.
    w->btPrepare->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(f.prompts->errors.size(), shown + 1);
    EXPECT_TRUE(w->meFiles->toPlainText().isEmpty());
    // An absolute path, so that the script stays empty for want of a list and not because the
    // destination was refused.
    w->edDest->setText("/b");
    w->btSavePrepare->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_TRUE(w->meSave->toPlainText().isEmpty());
}

// The list of files is read in the background: the window answers, "Pripravi" waits for it, and a Break
// leaves the list to be read again by the next "Pripravi", without a box.
TEST_F(DatabaseFiles, TheListIsReadInTheBackgroundAndABreakLeavesItToTheNextPrepare)
{
    listFiles({{"DataFile", "/u01/oradata/DB1/SYSTEM01.DBF"}});
    // Added after the rows from listFiles and good for one call: the first read hangs until a
    // Break, the next one gets the rows.
    f.server->onPattern("^select 'DataFile' vrsta,status,name").blocksUntilBreak().once();
    f.window->mmUsedOracle->trigger();
    auto* w = qobject_cast<TfmOraUsed*>(f.window->mdiArea()->subWindowList().last());
    w->FormActivate();
    ASSERT_TRUE(f.server->waitForBlockedCall());
    EXPECT_TRUE(w->paWait->running());
    EXPECT_FALSE(w->btPrepare->isEnabled());
    // Only what depends on the list is held back; the program name can be edited while the read is
    // running.
    EXPECT_TRUE(w->edDBV->isEnabled());
    w->FormActivate(); // activated again meanwhile: nothing more is sent
    w->paWait->breakRun();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    // Oracle ends a broken call with an error of its own, which must not reach the user as a
    // message box.
    EXPECT_TRUE(f.prompts->errors.isEmpty());
    EXPECT_FALSE(w->quFiles->active());
    EXPECT_EQ(f.server->statements().filter("vrsta,status,name").size(), 1);
    w->btPrepare->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_TRUE(w->meFiles->toPlainText().contains("FILE='/u01/oradata/DB1/SYSTEM01.DBF'"));
    EXPECT_EQ(f.server->statements().filter("vrsta,status,name").size(), 2);
}

// A list longer than a read buffer arrives whole with the background open: the script is written from it
// without another call to the server, which is gone by then.
TEST_F(DatabaseFiles, AListLongerThanAReadBufferIsReadWholeInTheBackground)
{
    QList<Row> files;
    for (int n = 1; n <= 250; ++n)
        files.append(Row{"DataFile", QStringLiteral("/u01/oradata/DB1/DATA%1.DBF").arg(n)});
    listFiles(files);
    TfmOraUsed* w = openFiles();
    // From here on a further call to the server would fail and leave an error, which the empty
    // error list below rules out.
    f.server->dropConnections();
    w->btPrepare->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
    const QStringList lines = w->meFiles->toPlainText().split('\n');
    // The shell line and one line for each of the 250 files.
    ASSERT_EQ(lines.size(), 251);
    EXPECT_TRUE(lines.last().contains("FILE='/u01/oradata/DB1/DATA250.DBF'"));
}

class BackupCheck : public DatabaseFiles {
protected:
    // Unlike openFiles, this needs no activation by hand: the action alone starts the reading of
    // the list.
    TfmBackup* openBackup()
    {
        f.window->BackupCold1->trigger();
        auto* w = qobject_cast<TfmBackup*>(f.window->mdiArea()->subWindowList().last());
        EXPECT_TRUE(fixtures::answered(*w->paWait));
        return w;
    }

    // Makes an empty file in the test's own folder and returns its full path. That is enough,
    // since the check looks at whether a file is there and not at what it holds.
    QString realFile(const QString& name)
    {
        const QString path = f.folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // Texts of one grid column from top to bottom. Each cell must hold an item, as item() returns
    // null for one that was never set.
    QStringList column(TfmBackup* w, int col) const
    {
        QStringList texts;
        for (int row = 0; row < w->sgFIle->rowCount(); ++row)
            texts.append(w->sgFIle->item(row, col)->text());
        return texts;
    }
};

TEST_F(BackupCheck, FindsEveryFileAndSaysNothingWasCopied)
{
    const QString system = realFile("system01.dbf");
    const QString control = realFile("control01.ctl");
    listFiles({{"DataFile", system}, {"ControlFile", control}});
    TfmBackup* w = openBackup();
    EXPECT_EQ(w->windowTitle(), "Shranjevanje  (Oraclovih datotek)");
    EXPECT_EQ(w->sgFIle->horizontalHeaderItem(0)->text(), "Stat");
    EXPECT_EQ(column(w, TfmBackup::colFileName), QStringList({system, control}));
    EXPECT_EQ(column(w, TfmBackup::colFileType), QStringList({"DataFile", "ControlFile"}));
    EXPECT_EQ(column(w, TfmBackup::colStat), QStringList({"", ""}));
    // Becomes null when the window is deleted, which lets the test see the deletion without
    // touching the dead window.
    QPointer<TfmBackup> window(w);
    w->btBackup->click();
    EXPECT_EQ(column(w, TfmBackup::colStat), QStringList({"OK", "OK"}));
    EXPECT_EQ(f.prompts->messages, QStringList{"All database files were found; nothing was copied."});
    // A completed check also logs the session off, and the menus that need a session go grey.
    EXPECT_FALSE(f.window->osOracle->connected());
    EXPECT_FALSE(f.window->mnAnalize->menuAction()->isEnabled());
    // Closing only posts the deletion. No event loop is running here to carry it out, so it is
    // delivered by hand; until then `w` may still be read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(BackupCheck, StopsAtTheFirstFileThatIsNotHere)
{
    const QString system = realFile("system01.dbf");
    // The third row names a file that exists. Its empty status therefore shows that the check
    // stopped at the second row, not that it failed again.
    listFiles({{"DataFile", system}, {"DataFile", "/u01/oradata/DB1/USERS01.DBF"}, {"LogFile", system}});
    TfmBackup* w = openBackup();
    w->btBackup->click();
    EXPECT_EQ(column(w, TfmBackup::colStat), QStringList({"OK", "not exists", ""}));
    EXPECT_EQ(f.prompts->messages, QStringList{"Backup must be started on Oracle Server!"});
}

TEST_F(BackupCheck, ExitClosesWithoutChecking)
{
    // The file does not exist, so a check started by mistake would leave a message.
    listFiles({{"DataFile", "/nowhere/system01.dbf"}});
    TfmBackup* w = openBackup();
    w->btCancel->click();
    EXPECT_TRUE(f.prompts->messages.isEmpty());
    EXPECT_TRUE(f.window->osOracle->connected());
}

// The files are listed in the background: the check waits for the list, a broken list checks nothing, and a
// window closed while listing goes at once and leaves the session logged on.
TEST_F(BackupCheck, TheCheckWaitsForTheListOfFiles)
{
    for (const bool closeWhileRunning : {false, true}) {
        SCOPED_TRACE(closeWhileRunning ? "closed while running" : "broken");
        f.server->onPattern("^select 'DataFile' vrsta,name").blocksUntilBreak().once();
        f.prompts->messages.clear();
        // Both rounds share one server, so breaks are counted from here. Closing the window has to
        // send a Break just as breakRun() does.
        const int breaks = f.server->breaks();
        f.window->BackupCold1->trigger();
        auto* w = qobject_cast<TfmBackup*>(f.window->mdiArea()->subWindowList().last());
        ASSERT_TRUE(f.server->waitForBlockedCall());
        EXPECT_FALSE(w->btBackup->isEnabled());
        // click() does nothing on a disabled button, so no check starts while the list is still
        // being read.
        w->btBackup->click();
        EXPECT_TRUE(f.prompts->messages.isEmpty());
        QPointer<TfmBackup> window(w);
        if (closeWhileRunning) {
            w->btCancel->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(window.isNull());
            // The window is gone before its call has ended. The session must be free again before
            // the next test step can use it.
            ASSERT_TRUE(fixtures::processEventsUntil([this] { return !f.window->osOracle->busyElsewhere(); }));
            QCoreApplication::processEvents();
        } else {
            w->paWait->breakRun();
            ASSERT_TRUE(fixtures::answered(*w->paWait));
            EXPECT_EQ(w->sgFIle->rowCount(), 0);
            EXPECT_TRUE(w->btBackup->isEnabled());
            w->btBackup->click();
            EXPECT_EQ(f.prompts->messages, QStringList{"No database files are listed; nothing was checked."});
            w->close();
        }
        EXPECT_EQ(f.server->breaks(), breaks + 1);
        EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
        EXPECT_TRUE(f.window->osOracle->connected());
    }
}

// A "-B" run: after the logon the backup window waits for the user, and the program ends when it closes.
TEST(ForcedBackup, TheRunWaitsForTheCheckThenEnds)
{
    MonitorFixture f({"-B"});
    f.scriptLogon();
    QTemporaryDir folder;
    const QString control = folder.filePath("control01.ctl");
    ASSERT_TRUE(QFile(control).open(QIODevice::WriteOnly));
    f.server->onPattern("^select 'DataFile' vrsta,name").returns({{"VRSTA"}, {"NAME"}}, {{"ControlFile", control}});
    registerWindowOpeners(*f.window);
    f.window->show();
    // The user presses "&Shranjevanje" once the window is there.
    QTimer user;
    // The timer has to be running before logOnAtStart, which returns only when the run is over;
    // the click must come from inside it.
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&f, &user] {
        auto* backup = qobject_cast<TfmBackup*>(f.window->mdiArea()->subWindowList().value(0));
        // value(0) gives null while no window is open yet, where first() or last() would be
        // invalid on an empty list. As long as the list is being read, the next tick tries again.
        if (!backup || backup->paWait->running())
            return;
        // Stopped before the click, so that the message box and the closing that follow cannot
        // lead to a second one.
        user.stop();
        EXPECT_TRUE(f.prompts->messages.isEmpty()) << "nothing is checked before the user asks";
        backup->btBackup->click();
    });
    user.start();
    f.logOnAtStart();
    EXPECT_EQ(f.prompts->messages, QStringList{"All database files were found; nothing was copied."});
    EXPECT_FALSE(f.window->isVisible());
}

TEST(ForcedBackup, WithoutADisplayTheCheckRunsAtOnce)
{
    MonitorFixture f({"-B"});
    f.scriptLogon();
    f.server->onPattern("^select 'DataFile' vrsta,name")
        .returns({{"VRSTA"}, {"NAME"}}, {{"DataFile", "/u01/oradata/DB1/SYSTEM01.DBF"}});
    registerWindowOpeners(*f.window);
    f.window->show();
    // This setting is shared by the whole program, so it is switched back right after the run,
    // before the next test.
    NoDisplay::setActive(true);
    f.logOnAtStart();
    NoDisplay::setActive(false);
    // Nobody clicks here: the message comes from the check starting by itself, and the file is not
    // on this machine.
    EXPECT_EQ(f.prompts->messages, QStringList{"Backup must be started on Oracle Server!"});
    EXPECT_FALSE(f.window->isVisible());
}

} // namespace
