/*
 * Drives the installer window against a scripted Oracle server: it splits a script file into
 * statements and runs them one after another in the background. The fixture logs on and points the
 * monitor at a script in a temporary folder; a test writes that script, sets the server's answers,
 * opens the window and presses Install. The results are read from the statements the server
 * received and from the recorded messages, questions and errors. The tests go through a complete
 * run, failures with the answers yes and no, refusals before the start, and a run that is broken
 * or closed.
 */
#include "tests/monitor/monitorfixture.h"

#include "monitor/install/install.h"
#include "monitor/openers.h"
#include "tests/fixtures/windowwaiting.h"

#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

using oracle::scripted::Call;
using oracle::scripted::Response;

class Installer : public ::testing::Test {
protected:
    Installer()
    {
        f.scriptLogon({{"MIVO_UTIL", 1}, {"SCOTT", 1}});
        f.logOnAtStart("mivo_util", "x", "TEST");
        registerWindowOpeners(*f.window);
        script = f.folder.filePath("MIVEXE33.SQL");
        // A full path, which scriptPath passes on unchanged, so the tests need no script beside
        // the program.
        f.window->currSQLVersion = script;
    }

    // `user` is the name the server gives for the session; the window compares it with the account
    // the installation needs.
    TfmInstall* open(const QString& user = "MIVO_UTIL")
    {
        f.server->on("select user from dual").returns({{"USER"}}, {{user}});
        f.window->Install1->trigger();
        auto* window = qobject_cast<TfmInstall*>(f.window->mdiArea()->subWindowList().last());
        window->FormActivate();
        EXPECT_TRUE(fixtures::answered(*window->paWait));
        // Forgets what logging on and opening sent, so that sent() holds the statements of the
        // installation alone.
        f.server->clearCalls();
        return window;
    }

    // Clicks Install and waits for the run's statements, one after another.
    static void install(TfmInstall* w)
    {
        // The window may close and be deleted when the run ends. The guarded pointer then turns
        // null, which counts as finished, where `w` would be dangling.
        QPointer<TfmInstall> window(w);
        w->btInstall->click();
        EXPECT_TRUE(fixtures::processEventsUntil([window] { return !window || !window->paWait->running(); }));
    }

    // Replaces the whole script. The fatal assertion ends this helper only, not the test that
    // called it.
    void writeScript(const QByteArray& text)
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QStringList sent() const { return f.server->statements(); }

    MonitorFixture f;
    QString script;
};

TEST_F(Installer, IsAlwaysOnTheMenuAndLooksForTheScriptBesideTheProgram)
{
    EXPECT_TRUE(f.window->Install1->isEnabled());
    f.window->mnDisconnectClick();
    EXPECT_TRUE(f.window->Install1->isEnabled());
    EXPECT_EQ(TfmInstall::scriptPath("MIVEXE33.SQL"), QDir(QCoreApplication::applicationDirPath()).filePath("MIVEXE33.SQL"));
    EXPECT_EQ(TfmInstall::scriptPath("/opt/mivo/MIVEXE33.SQL"), "/opt/mivo/MIVEXE33.SQL");
}

TEST_F(Installer, RunsEveryStatementPassesOverFailingDropsAndEnds)
{
    // A line with just "/" ends a statement. Semicolons at the end of plain SQL are removed, even
    // two of them, while the package body keeps the one after its END; the blank line before the
    // slash is dropped.
    writeScript("DROP TABLE MIVO_EXS\n/\nCREATE TABLE MIVO_EXS (A NUMBER);\n/\n"
                "CREATE OR REPLACE PACKAGE BODY MIVO_PKG AS\nEND MIVO_PKG;\n  \n/\nSELECT 1 FROM DUAL;;\n/\n");
    // A drop of something that does not exist is expected on a first installation: it raises no
    // question and does not make the run incomplete.
    f.server->onPattern("^DROP TABLE").fails(942, "table or view does not exist");
    f.server->onPattern("^CREATE ");
    f.server->on("SELECT 1 FROM DUAL").returns({{"1"}}, {{1}});
    TfmInstall* w = open();
    EXPECT_EQ(w->windowTitle(), "Instalacija");
    EXPECT_EQ(w->edFile->text(), script);
    EXPECT_EQ(w->edUser->text(), "MIVO_UTIL");
    EXPECT_FALSE(w->edFile->isEnabled());
    EXPECT_TRUE(w->meMessage->toPlainText().startsWith("Instalacija  Monitorjevih tables"));
    QPointer<TfmInstall> window(w);
    install(w);
    EXPECT_EQ(sent(), QStringList({"DROP TABLE MIVO_EXS", "CREATE TABLE MIVO_EXS (A NUMBER)",
                                   "CREATE OR REPLACE PACKAGE BODY MIVO_PKG AS\nEND MIVO_PKG;", "SELECT 1 FROM DUAL"}));
    EXPECT_TRUE(f.prompts->questions.isEmpty());
    EXPECT_EQ(f.prompts->messages, QStringList{"END OF INSTALATION"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(Installer, OtherFailuresAskWhetherToGoOn)
{
    // The last statement has no "/" after it and is still run, so three are sent.
    writeScript("CREATE TABLE A (X NUMBER)\n/\nCREATE TABLE B (Y NUMBER)\n/\nCREATE TABLE C (Z NUMBER)\n");
    f.server->on("CREATE TABLE A (X NUMBER)").fails(1031, "insufficient privileges");
    f.server->onPattern("^CREATE TABLE [BC]");
    QString shownWhileAsked;
    TfmInstall* w = open();
    // Looks at the window at the moment of the question, when the error text is on show; after the
    // run it could be gone.
    struct Asking : RecordingPrompts {
        TfmInstall* window = nullptr;
        QString* shown = nullptr;
        // Kept true once it has been true, so a later question cannot hide an earlier one asked
        // too soon.
        bool runningWhileAsked = false;
        bool question(QWidget* parent, const QString& text) override
        {
            *shown = window->meMessage->isVisibleTo(window) ? window->meMessage->toPlainText() : QString();
            runningWhileAsked = runningWhileAsked || window->paWait->running();
            return RecordingPrompts::question(parent, text);
        }
    };
    auto asking = std::make_unique<Asking>();
    asking->window = w;
    asking->shown = &shownWhileAsked;
    // Taken before the move hands the object to the window. From here on the test reads `prompts`,
    // since f.prompts no longer receives anything.
    Asking* prompts = asking.get();
    f.window->setPrompts(std::move(asking));

    install(w);
    EXPECT_EQ(prompts->questions, QStringList{"SQL ERROR!  Continue? "});
    EXPECT_EQ(shownWhileAsked, "ORA-01031: insufficient privileges");
    EXPECT_FALSE(prompts->runningWhileAsked) << "asked once the statement has ended";
    EXPECT_EQ(sent().size(), 3);
    // Going on after an error runs the rest, but the end is still reported as incomplete.
    EXPECT_EQ(prompts->messages, QStringList{"INSTALATION INCOMPLETE"});
}

TEST_F(Installer, AUnitCreatedWithCompilationErrorsLeavesTheInstallationIncomplete)
{
    writeScript("CREATE OR REPLACE PROCEDURE P IS BEGIN X; END;\n/\nCREATE TABLE B (Y NUMBER)\n");
    // Oracle creates such a unit and the statement itself succeeds, so the installer has to look
    // for the compilation errors separately and treat them as a failure.
    f.server->onPattern("^CREATE OR REPLACE PROCEDURE P").compilesWithErrors();
    f.server->on("CREATE TABLE B (Y NUMBER)");
    TfmInstall* w = open();
    install(w);
    EXPECT_EQ(f.prompts->questions, QStringList{"SQL ERROR!  Continue? "});
    EXPECT_EQ(sent().size(), 2);
    EXPECT_EQ(f.prompts->messages, QStringList{"INSTALATION INCOMPLETE"});
}

TEST_F(Installer, NoEndsTheRunIncomplete)
{
    writeScript("CREATE TABLE A (X NUMBER)\n/\nCREATE TABLE B (Y NUMBER)\n");
    f.server->on("CREATE TABLE A (X NUMBER)").fails(955, "name is already used by an existing object");
    TfmInstall* w = open();
    // Answers the question with no, so the second statement is not sent and needs no answer from
    // the server.
    f.prompts->answer = false;
    install(w);
    EXPECT_EQ(sent(), QStringList{"CREATE TABLE A (X NUMBER)"});
    EXPECT_EQ(f.prompts->messages, QStringList{"INSTALATION INCOMPLETE"});
}

TEST_F(Installer, RefusesAnotherUserAndAMissingOrUnreadableScript)
{
    writeScript("CREATE TABLE A (X NUMBER)\n");
    // The script exists, so the refusal can only come from the user name. Each case opens a new
    // window because a refusal leaves Install disabled.
    TfmInstall* w = open("SYSTEM");
    install(w);
    EXPECT_EQ(f.prompts->messages, QStringList{"CONNECT AS MIVO_UTIL USER (with DBA rights)"});
    EXPECT_FALSE(w->btInstall->isEnabled());
    EXPECT_TRUE(w->meUkaz->isVisibleTo(w));
    w->close();

    QFile::remove(script);
    w = open();
    install(w);
    EXPECT_EQ(f.prompts->messages.last(), "FILE " + script + " DOESN'T EXISTS");
    EXPECT_FALSE(w->btInstall->isEnabled());
    w->close();

    writeScript("CREATE TABLE A (X NUMBER)\n");
    // Leaves the file in place but takes away the right to read it. An administrator can read it
    // all the same, in which case the rest is skipped.
    QFile(script).setPermissions(QFileDevice::WriteOwner);
    if (QFile(script).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "files stay readable for this user";
    w = open();
    install(w);
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors.first().contains(script));
    EXPECT_TRUE(sent().isEmpty());
}

// Each statement runs in the background: Break ends the run incomplete with no further statement, and a
// window closed meanwhile goes at once.
TEST_F(Installer, BreakOrClosingEndsTheRun)
{
    writeScript("CREATE TABLE A (X NUMBER)\n/\nCREATE TABLE B (Y NUMBER)\n/\nCREATE TABLE C (Z NUMBER)\n");
    for (const bool closeWhileRunning : {false, true}) {
        SCOPED_TRACE(closeWhileRunning ? "closed while running" : "broken");
        f.server->onPattern("^CREATE TABLE");
        // Overrides the general answer above for one call, so the first statement succeeds and the
        // second hangs until a Break.
        f.server->on("CREATE TABLE B (Y NUMBER)").blocksUntilBreak().once();
        f.prompts->messages.clear();
        TfmInstall* w = open();
        const int breaks = f.server->breaks();
        QPointer<TfmInstall> window(w);
        w->btInstall->click();
        // The second statement is sent only after the window has handled the end of the first,
        // which needs events to be processed. One long wait would block them, so the server is
        // asked for a millisecond at a time.
        ASSERT_TRUE(fixtures::processEventsUntil([this] { return f.server->waitForBlockedCall(std::chrono::milliseconds(1)); }));
        EXPECT_TRUE(w->paWait->running());
        if (closeWhileRunning) {
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(window.isNull());
            ASSERT_TRUE(fixtures::processEventsUntil([this] { return !f.window->osOracle->busyElsewhere(); }));
            QCoreApplication::processEvents();
            // A closed window has nobody left to tell, so unlike a Break it gives no message about
            // an incomplete run.
            EXPECT_TRUE(f.prompts->messages.isEmpty());
        } else {
            w->paWait->breakRun();
            ASSERT_TRUE(fixtures::processEventsUntil([window] { return !window || !window->paWait->running(); }));
            EXPECT_EQ(f.prompts->messages, QStringList{"INSTALATION INCOMPLETE"});
        }
        // The third statement is missing in both rounds. open() clears the record, so the first
        // round's statements do not count in the second.
        EXPECT_EQ(sent(), QStringList({"CREATE TABLE A (X NUMBER)", "CREATE TABLE B (Y NUMBER)"}));
        EXPECT_EQ(f.server->breaks(), breaks + 1);
        EXPECT_TRUE(f.prompts->questions.isEmpty());
        EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
        // Carries out a deletion that is still waiting, so the next round does not start with the
        // old window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
