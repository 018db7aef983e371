/*
 * Checks what becomes of uncommitted work when an action would settle it on the database session
 * that the windows share. A parameterised table combines an action, the kind of window that holds
 * work and the user's answer. Each case creates the work, runs the action while a timer answers
 * the modal boxes, then compares the box texts, the commits and rollbacks the scripted server
 * recorded and the state of the window. Two further fixtures cover a session held by a running
 * statement and work spread over several windows, with a refused commit, a lost connection, a
 * transaction without a window and a run without a display.
 */
#include "tests/sqleditor/core/sysparams/paramtable.h"
#include "tests/sqleditor/core/worksheet/worksheet_testsupport.h"
#include "tests/fixtures/windowwaiting.h"

#include "common/openwork.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/text/textfile.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/plsql/editpl.h"
#include "sqleditor/core/querywindows/masterdetail.h"
#include "sqleditor/core/querywindows/mdqfile.h"
#include "sqleditor/core/querywindows/sqlpart.h"
#include "sqleditor/core/shell/setup.h"
#include "sqleditor/core/sysparams/sistemskiparametri.h"

#include <QLabel>
#include <QStackedWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using oracle::scripted::Call;
using oracle::scripted::Response;

// The first three end the session and the last two keep it connected; the expected question
// depends on that difference.
enum class Action { Disconnect, Connect, CloseProgram, Compile, SaveSettings };
// Nobody runs the action with no open work at all, which must bring up no question.
enum class Owner { Worksheet, MultiStatement, MasterDetail, SystemParameters, Nobody };
// These stand for the buttons Yes, No and Cancel of the question.
enum class Answer { Commit, RollBack, Cancel };

// The three nameOf overloads build the name of a table case. The switches have no default, so a
// compiler can warn about an enumerator without a name; the return after the switch covers values
// outside the enumeration.
const char* nameOf(Action action)
{
    switch (action) {
    case Action::Disconnect: return "Disconnect";
    case Action::Connect: return "Connect";
    case Action::CloseProgram: return "CloseProgram";
    case Action::Compile: return "Compile";
    case Action::SaveSettings: return "SaveSettings";
    }
    return "";
}

const char* nameOf(Owner owner)
{
    switch (owner) {
    case Owner::Worksheet: return "Worksheet";
    case Owner::MultiStatement: return "MultiStatement";
    case Owner::MasterDetail: return "MasterDetail";
    case Owner::SystemParameters: return "SystemParameters";
    case Owner::Nobody: return "Nobody";
    }
    return "";
}

const char* nameOf(Answer answer)
{
    switch (answer) {
    case Answer::Commit: return "Commit";
    case Answer::RollBack: return "RollBack";
    case Answer::Cancel: return "Cancel";
    }
    return "";
}

// Answers every modal window while it lives: message boxes with one button (their texts are kept), the
// logon dialog by leaving it.
class ModalResponder {
public:
    // Looks for a modal window every 5 ms. A modal window runs an event loop of its own, so the
    // timer keeps firing while the action under test is blocked by the box.
    explicit ModalResponder(const QString& button)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            // A label named Message marks a message box. A modal window without one but with a
            // btExit button is taken for the logon dialog.
            if (auto* message = modal->findChild<QLabel*>("Message")) {
                // The text is kept before the click, because the click can close and destroy the
                // box.
                boxes.append(message->text());
                if (auto* pressed = modal->findChild<QAbstractButton*>(button))
                    pressed->click();
                else
                    ADD_FAILURE() << "no button " << button.toStdString() << " in " << message->text().toStdString();
            } else if (auto* leave = modal->findChild<QPushButton*>("btExit")) {
                ++logonDialogs;
                leave->click();
            }
        });
        timer_.start(5);
    }

    QStringList boxes;
    int logonDialogs = 0;

private:
    // Declared last and so destroyed first, which stops the callback before the list and the
    // counter it writes to are gone.
    QTimer timer_;
};

// The shell's one guard of open work on the shared session, driven through every action that would commit
// or drop work it does not own, with each kind of window holding work, and each answer.
class OpenWorkTable : public WorksheetTest,
                      public ::testing::WithParamInterface<std::tuple<Action, Owner, Answer>> {
protected:
    // Scripts the statements of every owner and action up front, since one constructor serves all
    // combinations.
    OpenWorkTable()
    {
        server().on("update t set a=1").rowsProcessed(1);
        scriptMasterDetail();
        // The parameter DAYS of ACME starts at 30. giveWork() types 31 over it, so the stored
        // value later tells a commit from a rollback.
        params.add("ACME", "DAYS", "N", "", "1", "30");
        params.install(server());
        server().on(" select count(*) stevilo from mivo_util.tarveloSys \n   where sysSprem=:sprem")
            .returns({{"STEVILO", oracle::FieldType::Integer}}, {{1}});
        server().on(" update mivo_util.tarveloSys \n   set sysVred=:vred, sysOpis=:opis\n where sysSprem=:sprem")
            .rowsProcessed(1);
        server().onPattern("^create or replace procedure scott\\.p").rowsProcessed(0);
        // Columns but no rows: the compile finds no errors to list.
        server().onPattern("from all_errors e,all_objects o")
            .returns({{"OBJECT"}, {"LINE", oracle::FieldType::Integer}, {"POSITION", oracle::FieldType::Integer},
                      {"TEXT"}, {"LAST_DDL_TIME", oracle::FieldType::Date}});
        main->endProgramWithoutLogon = false;
    }
    // Deletes the windows directly instead of closing them. After a Cancel case they still hold
    // work, and close() would ask about it with nobody left to answer.
    ~OpenWorkTable() override
    {
        // The guarded pointers turn null when a window has already been destroyed, so only those
        // still alive are deleted.
        for (QPointer<QWidget> window : {QPointer<QWidget>(sqlPart), QPointer<QWidget>(masterDetail),
                                         QPointer<QWidget>(sysParams), QPointer<QWidget>(editPL)}) {
            if (window)
                delete window.data();
        }
        if (sheet)
            delete sheet.data();
    }

    void scriptMasterDetail()
    {
        // Describes a table DEPT with the key DEPTNO and a single row, 10 ACCOUNTING, which is
        // enough for the window to load, edit and write back.
        server().onPattern("SELECT USERNAME FROM ALL_USERS").returns({{"USERNAME"}}, {{"SCOTT"}});
        server().onPattern("FROM ALL_TAB_COLUMNS WHERE OWNER=:upor").returns({{"COLUMN_NAME"}, {"DATA_TYPE"}},
                                                                             {{"DEPTNO", "NUMBER"}, {"DNAME", "VARCHAR2"}});
        server().onPattern("from all_cons_columns pk").returns({{"COLUMN_NAME"}, {"DATA_TYPE"}}, {{"DEPTNO", "NUMBER"}});
        server().onPattern("select table_name from all_tab_columns").returns({{"TABLE_NAME"}}, {{"DEPT"}});
        server().onPattern("where dname like :SNAME")
            .returns({{"ROWID", oracle::FieldType::RowId}, {"DEPTNO", oracle::FieldType::Integer}, {"DNAME"}},
                     {{"AAA1", 10, "ACCOUNTING"}});
        // Sent when the posted row is applied to the server, not when it is posted in the window.
        server().onPattern("update .*DEPT.* set .*DNAME").rowsProcessed(1);
    }

    // Gives `owner` open work as a user does: a statement run, a row posted, a value typed.
    void giveWork(Owner owner)
    {
        // The kinds of work differ in how far they have got: the first two windows have run a
        // statement on the server, the master-detail window holds a posted row it has not sent,
        // and the parameter window is still in the middle of an edit. The ASSERT macros leave only
        // this method, so the caller wraps it in ASSERT_NO_FATAL_FAILURE.
        switch (owner) {
        case Owner::Worksheet:
            open();
            runAndWait("update t set a=1");
            ASSERT_TRUE(sheet->btCommit->isEnabled());
            break;
        case Owner::MultiStatement:
            sqlPart = new TfmSQLPart(*main);
            sqlPart->show();
            sqlPart->mePart->setPlainText("update t set a=1");
            sqlPart->spExe->click();
            // The statement runs in the background; the commit button is checked after it has
            // ended.
            ASSERT_TRUE(fixtures::processEventsUntil([this] { return !sqlPart->running(); }));
            ASSERT_TRUE(sqlPart->btCommit->isEnabled());
            break;
        case Owner::MasterDetail: {
            // The window reads its queries from a file, so one is written to the temporary folder
            // and named in main as the last used before the window is created.
            const QString path = folder.filePath("dept.mdq");
            TextFile::save(path, writeMdq({MdqQuery{"SCOTT", "", "DEPT",
                                                    "SELECT rowid, d.*\nFROM \"SCOTT\".\"DEPT\" d\nwhere dname like :SNAME"},
                                           MdqQuery(), MdqQuery()},
                                          path));
            main->CurrentMDQInitDir = folder.path();
            main->CurrentMDQLast = "dept.mdq";
            masterDetail = new TfmMasterDetail(*main);
            masterDetail->show();
            ASSERT_TRUE(fixtures::processEventsUntil([this] { return !masterDetail->busy(); }));
            oracle::DataSet* master = masterDetail->quD[0];
            ASSERT_TRUE(master->active());
            master->edit();
            master->fieldByName("DNAME")->setAsString("FINANCE");
            master->post();
            // The new name DNAME=FINANCE is posted but waits in the data set; the update goes out
            // when the work is committed.
            ASSERT_TRUE(master->updatesPending());
            break;
        }
        case Owner::SystemParameters:
            sysParams = new TfmSistemskiParametri(*main);
            sysParams->show();
            // Waited for twice: once for what the window loads when shown, and once for the
            // refresh that fetches the rows of ACME.
            ASSERT_TRUE(fixtures::answered(*sysParams->paWait));
            sysParams->pcStrani->setCurrentWidget(sysParams->tabVnos);
            sysParams->edPartner->setText("ACME");
            sysParams->btVnosOsvezi->click();
            ASSERT_TRUE(fixtures::answered(*sysParams->paWait));
            // Moves to the row DAYS, so that the keystrokes below change that parameter.
            ASSERT_TRUE(sysParams->quSisPar->locate("PARAM_IME", "DAYS"));
            sysParams->dbeParVred1->setFocus();
            sysParams->dbeParVred1->selectAll();
            // Real keystrokes over the selected text put the data source into edit mode. The value
            // is deliberately not posted: an edit in progress must count as open work too.
            QTest::keyClicks(sysParams->dbeParVred1, "31");
            ASSERT_TRUE(sysParams->dsSisPar->editing());
            break;
        case Owner::Nobody:
            break;
        }
    }

    // Reads the guarded pointers afresh, so it gives nullptr once the window is destroyed. After
    // an action, call it again instead of using a pointer fetched earlier.
    OpenWorkOwner* ownerWindow(Owner owner) const
    {
        switch (owner) {
        case Owner::Worksheet: return sheet.data();
        case Owner::MultiStatement: return sqlPart.data();
        case Owner::MasterDetail: return masterDetail.data();
        case Owner::SystemParameters: return sysParams.data();
        case Owner::Nobody: return nullptr;
        }
        return nullptr;
    }

    // Runs the action as a user does; true when it went through.
    bool act(Action action, const ModalResponder& responder)
    {
        // Each action has its own sign of having gone through, taken from the session, the
        // dialogs, the return value of close() or the statements the server received. The last of
        // these requires the recorded calls to be cleared beforehand.
        switch (action) {
        case Action::Disconnect:
            main->mmDisconnect->trigger();
            return !main->osOracle->connected();
        case Action::Connect:
            main->mmConnect->trigger();
            // The logon dialog appears only after the guard has let the action pass. The responder
            // leaves it through btExit, so reaching it once is the success looked for here.
            return responder.logonDialogs == 1;
        case Action::CloseProgram:
            return main->close();
        case Action::Compile:
            editPL = new TfmEditPL(*main);
            editPL->show();
            editPL->mePLSQL->setText("create or replace procedure scott.p is\nbegin\n  null;\nend;\n");
            editPL->spCompileClick();
            // The window may be gone while waiting, hence the null check before compiling() is
            // asked.
            EXPECT_TRUE(fixtures::processEventsUntil([this] { return !editPL || !editPL->compiling(); }));
            return !executedMatching("create or replace procedure scott.p").isEmpty();
        case Action::SaveSettings: {
            TFmSetup setup(*main);
            setup.show();
            setup.pcSetup->setCurrentWidget(setup.tabMivoSys);
            setup.edSysVersion->setText("19.3");
            setup.sysSysSave->click();
            // The setup window lives just for this block; the update among the executed calls
            // shows that the save was not stopped.
            return !executedMatching("update mivo_util.tarveloSys").isEmpty();
        }
        }
        return false;
    }

    // The commits and rollbacks of the main session, in order.
    QList<Call::Kind> ends() const
    {
        QList<Call::Kind> found;
        for (const Call& call : fixture.server->calls()) {
            // Commits and rollbacks on other connections are left out, because they say nothing
            // about the shared transaction.
            if (call.connection == 1 && (call.kind == Call::Kind::Commit || call.kind == Call::Kind::Rollback))
                found.append(call.kind);
        }
        return found;
    }

    QTemporaryDir folder;
    ParamTable params;
    // Guarded pointers, as closing the program destroys these windows behind the fixture's back.
    QPointer<TfmSQLPart> sqlPart;
    QPointer<TfmMasterDetail> masterDetail;
    QPointer<TfmSistemskiParametri> sysParams;
    QPointer<TfmEditPL> editPL;
};

TEST_P(OpenWorkTable, AsksOnlyAboutWorkTheActionWouldSettleAndDoesWhatTheAnswerSays)
{
    const auto [action, owner, answer] = GetParam();
    ASSERT_NO_FATAL_FAILURE(giveWork(owner));
    // The name and the state are copied now, because the action may destroy the window.
    OpenWorkOwner* window = ownerWindow(owner);
    const QString windowName = window ? window->openWorkName() : QString();
    const OpenWork before = window ? window->openWork() : OpenWork::None;
    const bool endsSession = action == Action::Disconnect || action == Action::Connect
                             || action == Action::CloseProgram;
    // Work already sent sits in the shared transaction, so every action here would settle it. Work
    // still waiting in its window is lost only when the session ends. With Waiting work, for
    // example, Disconnect must ask but Compile must not.
    const bool asked = before == OpenWork::Sent || (before == OpenWork::Waiting && endsSession);
    // Drops the calls made while the work was created, so the checks below see just what the
    // action sent.
    server().clearCalls();

    ModalResponder responder(answer == Answer::Commit ? "Yes" : answer == Answer::RollBack ? "No" : "Cancel");
    const bool done = act(action, responder);
    const QStringList boxes = responder.boxes;
    const QList<Call::Kind> settled = ends();

    if (!asked) {
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
        EXPECT_TRUE(done);
        // Closing the program can destroy the window, so the old pointer is not used in that case.
        if (window && action != Action::CloseProgram) {
            EXPECT_EQ(window->openWork(), before) << "work the action does not touch stays";
        }
        return;
    }

    // Exactly one box: a second would mean that the shell and the window had both asked.
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.first().contains("\n - " + windowName + "\n")) << boxes.first().toStdString();
    EXPECT_TRUE(boxes.first().contains("SCOTT@TEST"));
    switch (answer) {
    case Answer::Cancel:
        EXPECT_FALSE(done);
        EXPECT_TRUE(settled.isEmpty());
        EXPECT_TRUE(main->osOracle->connected());
        // Fetched again, so a window destroyed despite the Cancel shows up as null here.
        ASSERT_TRUE(ownerWindow(owner)) << "the window stays";
        EXPECT_EQ(window->openWork(), before) << "Cancel leaves everything as it was";
        EXPECT_TRUE(executedMatching("update .*DEPT").isEmpty());
        return;
    case Answer::Commit:
        ASSERT_FALSE(settled.isEmpty());
        // Only the first entry counts, so a later commit or rollback while the session ends does
        // not disturb the check.
        EXPECT_EQ(settled.first(), Call::Kind::Commit);
        if (owner == Owner::MasterDetail) {
            EXPECT_EQ(executedMatching("DNAME").size(), 1) << "the posted row is applied before the commit";
        }
        if (owner == Owner::SystemParameters) {
            // 31 instead of 30 shows that the edit in progress was posted and written, not just
            // that a commit was sent.
            EXPECT_EQ(params.value("ACME", "DAYS", "PARAM_VRED1"), "31");
        }
        break;
    case Answer::RollBack:
        ASSERT_FALSE(settled.isEmpty());
        EXPECT_EQ(settled.first(), Call::Kind::Rollback);
        // A rollback must discard the posted row without ever sending its update.
        EXPECT_TRUE(executedMatching("DNAME").isEmpty());
        if (owner == Owner::SystemParameters) {
            EXPECT_EQ(params.value("ACME", "DAYS", "PARAM_VRED1"), "30");
        }
        break;
    }
    EXPECT_TRUE(done);
    // A closed window disappears only when its deferred deletion is delivered; without this step
    // the guarded pointer would still be set below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (action == Action::CloseProgram) {
        EXPECT_FALSE(ownerWindow(owner)) << "the window closed without a second question";
    } else if (OpenWorkOwner* after = ownerWindow(owner)) {
        EXPECT_EQ(after->openWork(), OpenWork::None) << "its buttons no longer offer what was settled";
    }
}

// Five actions, five owners and three answers give 75 cases. The answer makes no difference where
// no question is expected.
INSTANTIATE_TEST_SUITE_P(
    ActionsOwnersAnswers, OpenWorkTable,
    ::testing::Combine(::testing::Values(Action::Disconnect, Action::Connect, Action::CloseProgram, Action::Compile,
                                         Action::SaveSettings),
                       ::testing::Values(Owner::Worksheet, Owner::MultiStatement, Owner::MasterDetail,
                                         Owner::SystemParameters, Owner::Nobody),
                       ::testing::Values(Answer::Commit, Answer::RollBack, Answer::Cancel)),
    [](const ::testing::TestParamInfo<std::tuple<Action, Owner, Answer>>& info) {
        // Gives names such as Compile_Worksheet_Cancel. GoogleTest needs them to be unique and
        // made of letters, digits and underscores.
        return std::string(nameOf(std::get<0>(info.param))) + "_" + nameOf(std::get<1>(info.param)) + "_"
               + nameOf(std::get<2>(info.param));
    });

} // namespace

namespace {

// While another window's statement holds the shared session, each action gives one message, leaves its
// window usable and changes nothing; a window that cannot reach the session to settle its work stays open.
class OpenWorkOnABusySession : public WorksheetTest {
protected:
    OpenWorkOnABusySession()
    {
        // The statement stays unanswered until it is broken, which keeps the session occupied for
        // as long as a test needs.
        server().on("begin dbms_lock.sleep(600); end;").blocksUntilBreak();
        server().on("update t set a=1").rowsProcessed(1);
    }
    ~OpenWorkOnABusySession() override
    {
        // Deleting directly skips the question that close() would ask, and deleting a null pointer
        // does nothing.
        delete sqlPart.data();
        delete editPL.data();
    }

    void startBlocking()
    {
        open();
        run("begin dbms_lock.sleep(600); end;");
        // The worksheet sends its statement in the background. Without waiting for it to reach the
        // server, the next action could still find the session free.
        ASSERT_TRUE(QTest::qWaitFor([this] { return executedMatching("dbms_lock.sleep").size() == 1; }));
    }

    QPointer<TfmSQLPart> sqlPart;
    QPointer<TfmEditPL> editPL;
    // The whole message, including the title of the window that holds the session, so comparing
    // with it also checks that the right window is named.
    const QString busy = "A statement is running in WorkSheet  (SCOTT@TEST); wait for it or break it.";
};

TEST_F(OpenWorkOnABusySession, OneMessagePerActionAndNothingChanges)
{
    sqlPart = new TfmSQLPart(*main);
    sqlPart->show();
    sqlPart->mePart->setPlainText("update t set a=1");
    sqlPart->spExe->click();
    // This work must be finished before the session is blocked, since it needs the session itself.
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return !sqlPart->running(); }));
    ASSERT_TRUE(sqlPart->btCommit->isEnabled());
    ASSERT_NO_FATAL_FAILURE(startBlocking());
    editPL = new TfmEditPL(*main);
    editPL->show();
    // Two blocks separated by a slash: the compile has to stop at the first one and not report the
    // busy session for each.
    editPL->mePLSQL->setText("create or replace procedure scott.p is\nbegin\n  null;\nend;\n/\n"
                             "create or replace procedure scott.q is\nbegin\n  null;\nend;\n");
    // Also removes the first update from the record, so that the zero counts below cover just the
    // refused attempts.
    server().clearCalls();

    main->mmDisconnect->trigger();
    // The recorder collects the messages over the whole test, so the size grows by one with each
    // refused action: 1, 2, 3, 4.
    EXPECT_EQ(prompts->errors, QStringList{busy});
    EXPECT_TRUE(main->osOracle->connected());

    editPL->spCompileClick();
    EXPECT_EQ(prompts->errors.size(), 2) << "one message for the compile of two blocks";
    EXPECT_TRUE(editPL->spCompile->isEnabled());

    sqlPart->mePart->setPlainText("update t set a=1");
    sqlPart->spExe->click();
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return !sqlPart->running(); }));
    EXPECT_EQ(prompts->errors.size(), 3);
    // The refused run must release its button; left pressed, the window would look as if it were
    // still running.
    EXPECT_FALSE(sqlPart->spExe->isChecked());
    EXPECT_FALSE(sqlPart->MeResult->toPlainText().contains("ERROR")) << "no error block besides the message";
    EXPECT_TRUE(sqlPart->btCommit->isEnabled());

    // Closing cannot settle the window's work now: it stays open with the message, its work kept.
    EXPECT_FALSE(sqlPart->close());
    EXPECT_EQ(prompts->errors.size(), 4);
    // The guarded pointer is still set, so the refused close has not destroyed the window.
    ASSERT_TRUE(sqlPart);
    EXPECT_TRUE(sqlPart->isVisible());
    EXPECT_TRUE(sqlPart->btCommit->isEnabled());

    for (const QString& error : prompts->errors)
        EXPECT_EQ(error, busy);
    EXPECT_TRUE(executedMatching("create or replace").isEmpty());
    // Neither a commit nor a rollback reached the server, so the first update is still open in the
    // transaction.
    EXPECT_TRUE(server().commits() + server().rollbacks() == 0);
    EXPECT_EQ(executedMatching("update t set a=1").size(), 0);

    // Once the session is free the same close asks its question.
    breakRun();
    QString question;
    // Queued before close(), which blocks while its question is shown.
    answerNextMessage("Yes", &question);
    EXPECT_TRUE(sqlPart->close());
    EXPECT_TRUE(question.contains(" - WorkSheet-SCRIPT  (SCOTT@TEST)")) << question.toStdString();
    // The one commit since the calls were cleared.
    EXPECT_EQ(server().commits(), 1);
}

// The question names every window whose work one answer settles; Cancel or a failed commit keep the work.
class OpenWorkOfSeveralWindows : public WorksheetTest {
protected:
    OpenWorkOfSeveralWindows() { server().on("update t set a=1").rowsProcessed(1); }
};

TEST_F(OpenWorkOfSeveralWindows, ClosingOneWorksheetNamesBothAndARefusedCommitKeepsTheWindowOpen)
{
    QPointer<TfmWorkSheet> first = open();
    runAndWait("update t set a=1");
    QPointer<TfmWorkSheet> second = open();
    runAndWait("update t set a=1");
    // The first worksheet keeps offering its commit although the second one ran a statement after
    // it on the same session.
    ASSERT_TRUE(first->btCommit->isEnabled());

    // The refusal applies to the next commit, the one that the answer Yes sends.
    server().refuseNextCommit(oracle::OracleError::server(2091, "transaction rolled back"));
    QString question;
    answerNextMessage("Yes", &question);
    EXPECT_FALSE(first->close());
    // Both titles stand on lines of their own, in the order in which the worksheets were opened.
    EXPECT_TRUE(question.contains("\n - " + first->windowTitle() + "\n - " + second->windowTitle() + "\n"))
        << question.toStdString();
    ASSERT_EQ(prompts->errors.size(), 1);
    // The error number 2091 appears padded to five digits.
    EXPECT_TRUE(prompts->errors.first().contains("ORA-02091")) << prompts->errors.first().toStdString();
    EXPECT_TRUE(first->isVisible());
    // The server rolled the transaction back: neither window offers a commit it no longer has.
    EXPECT_FALSE(first->btCommit->isEnabled());
    EXPECT_FALSE(second->btCommit->isEnabled());
    delete second.data();
    delete first.data();
}

TEST_F(OpenWorkOfSeveralWindows, CommitInOneWorksheetAsksAboutTheOthersWorkBeforeItCommitsInTheBackground)
{
    QPointer<TfmWorkSheet> first = open();
    runAndWait("update t set a=1");
    QPointer<TfmWorkSheet> second = open();
    runAndWait("update t set a=1");

    QString question;
    answerNextMessage("Cancel", &question);
    second->btCommit->click();
    // The wait ends after a Cancel as well, when no commit was sent.
    ASSERT_TRUE(fixtures::answered(*second->commitWait));
    EXPECT_TRUE(question.contains(" - " + first->windowTitle())) << question.toStdString();
    EXPECT_EQ(server().commits(), 0) << "nothing is committed before the answer";
    // Both buttons stay enabled, so the same click can be repeated below with another answer.
    EXPECT_TRUE(first->btCommit->isEnabled());
    EXPECT_TRUE(second->btCommit->isEnabled());

    answerNextMessage("Yes");
    second->btCommit->click();
    ASSERT_TRUE(fixtures::answered(*second->commitWait));
    EXPECT_GE(server().commits(), 1);
    // One commit ends the transaction for both worksheets, which is why both buttons go off
    // although only the second was clicked.
    EXPECT_FALSE(server().inTransaction());
    EXPECT_FALSE(first->btCommit->isEnabled());
    EXPECT_FALSE(second->btCommit->isEnabled());
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();
    delete second.data();
    delete first.data();
}

TEST_F(OpenWorkOfSeveralWindows, ALostConnectionDuringTheQuestionIsReportedAndTheWindowStaysUsable)
{
    open();
    runAndWait("update t set a=1");
    // Drops the connection while the question is open: the guard has already found the work, but
    // the commit has not been sent.
    onNextModal([this](QWidget* box) {
        server().dropConnections();
        box->findChild<QAbstractButton*>("Yes")->click();
    });
    EXPECT_FALSE(sheet->close());
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().startsWith("The session was lost before the commit"))
        << prompts->errors.first().toStdString();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->btCommit->isEnabled());
    EXPECT_FALSE(main->osOracle->connected());
    // The work went with the session, so the second close passes without a question; none is
    // queued to be answered.
    EXPECT_TRUE(sheet->close()) << "nothing is left to settle";
}

TEST_F(OpenWorkOfSeveralWindows, ATransactionNoOpenWindowClaimsIsAskedAboutToo)
{
    // A select for update changes no row but opens a transaction, which the rule has to state
    // explicitly.
    server().on("select * from emp for update").returns({{"EMPNO", oracle::FieldType::Integer}}, {{1}}).inTransaction(true);
    oracle::Query closedWindow(main->osOracle);
    closedWindow.setSQL("select * from emp for update");
    closedWindow.execute();
    // Closing the query leaves its transaction open on the session, as the assertion below makes
    // sure before the disconnect.
    closedWindow.close();
    ASSERT_TRUE(main->osOracle->inTransaction());
    QString question;
    answerNextMessage("No", &question);
    main->mmDisconnect->trigger();
    // With no window to name, the question uses a fixed line for the work.
    EXPECT_TRUE(question.contains(" - a statement of no open window")) << question.toStdString();
    EXPECT_EQ(server().rollbacks(), 1);
    EXPECT_FALSE(main->osOracle->connected());
}

// An unattended run has nobody to ask: its end rolls the open work back, says so, and the program still ends.
TEST_F(OpenWorkOfSeveralWindows, WithoutADisplayTheProgramsCloseRollsBackAndEnds)
{
    open();
    runAndWait("update t set a=1");
    // Switched off again straight after the close and before any check, because the setting is
    // global and would carry over into later tests.
    NoDisplay::setActive(true);
    const bool closed = main->close();
    NoDisplay::setActive(false);
    EXPECT_TRUE(closed) << "an unattended run that cannot close never ends";
    EXPECT_EQ(server().rollbacks(), 1);
    EXPECT_EQ(server().commits(), 0);
    // The notice arrives as a plain message and not as an error, and no answer was queued, so a
    // question here would have blocked the test.
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.first().contains("is rolled back")) << prompts->messages.first().toStdString();
}

} // namespace
