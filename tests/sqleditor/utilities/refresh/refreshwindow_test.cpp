/*
 * Drives the refresh window against a scripted server and a scripted pipe. A test scripts its
 * answers, calls the window's methods or emits its widgets' signals, and then handles events until
 * busy() or running() turns false, because the statements run in the background. A run uses the
 * refresh session for the block and another for reading the pipe, apart from the main one; the
 * messages read there fill the counters and the error box. An answer scripted later for the same
 * statement takes the place of the fixture's, which is how single tests hold, fail or lengthen a
 * read.
 */
#include "sqleditor/utilities/refresh/refresh.h"

#include "platform/app/nodisplay.h"
#include "platform/text/textfile.h"
#include "tests/fixtures/scriptedpipe.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

// The refresh window on the scripted server: the source SCOTT.SRC has the columns ID NUMBER, CODE VARCHAR2 and
// NAME VARCHAR2 with the primary key ID, CODE; the pipe REFRESH is scripted.
class RefreshWindow : public EditorWindowTest {
protected:
    RefreshWindow() : pipe(server())
    {
        server().on("select username from all_users order by userName").returns({{"USERNAME"}}, {{"HR"}, {"SCOTT"}});
        server().on("select db_link from user_db_links").returns({{"DB_LINK"}}, {{"REMOTE.WORLD"}, {"X"}});
        // Only SRC has columns. A lookup for another table gets the two headings and no rows, so
        // loading the columns of the wrong table shows up as an empty grid.
        server().onPattern("from all_tab_columns where owner= :upor and table_name=:tabela order by column_id")
            .answers([](const Call& call) {
                Response response;
                response.columns = {{"COLUMN_NAME"}, {"DATA_TYPE"}};
                if (call.binds.value("TABELA") == "SRC")
                    response.rows = {{"ID", "NUMBER"}, {"CODE", "VARCHAR2"}, {"NAME", "VARCHAR2"}};
                return response;
            });
        server().onPattern("constraint_type='P'").returns({{"COLUMN_NAME"}, {"DATA_TYPE"}},
                                                          {{"ID", "NUMBER"}, {"CODE", "VARCHAR2"}});
        // The window reads its lists when it opens, so the answers above have to be scripted
        // first. The wait keeps a test from starting in the middle of these reads; it uses EXPECT
        // because ASSERT returns from its function, which a constructor does not allow.
        window = new TfmRefresh(*main);
        window->show();
        EXPECT_TRUE(fixtures::processEventsUntil([this] { return !window->busy(); }));
    }
    ~RefreshWindow() override
    {
        // A test may have closed the window already; the QPointer is then null and the delete does
        // nothing. The pipe and the server are destroyed after this body, so the window goes while
        // both still exist.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Names SCOTT.SRC as the source and SCOTT.DEST as the destination and loads the source's columns.
    void chooseTables()
    {
        window->cbUserSource->setEditText("SCOTT");
        window->cbTableSource->setEditText("SRC");
        window->cbUserDest->setEditText("SCOTT");
        window->cbTableDest->setEditText("DEST");
        window->loadColumns();
        ASSERT_TRUE(fixtures::processEventsUntil([this] { return !window->busy(); }));
    }

    // The block's statement: sends `messages` over the pipe, then answers with `response`.
    void blockSends(const QStringList& messages, Response response = {})
    {
        // The pattern takes a block that is run at once as well as one that is stored as a
        // procedure. The messages are sent before the response is returned, so they are on the
        // pipe even if the response is an error or blocks until a break. The captures are copies
        // because the answer is given long after this call has returned.
        server().onPattern("^(DECLARE|CREATE OR REPLACE PROCEDURE)").answers([this, messages, response](const Call&) {
            pipe.send(messages);
            return response;
        });
    }

    // A window that has been deleted counts as ended, so the condition never reaches through a
    // null pointer.
    bool runEnded() { return fixtures::processEventsUntil([this] { return !window || !window->running(); }); }

    // Counts the logons of all sessions together, so a test compares the number before and after a
    // step.
    int logons() const
    {
        const QList<Call> calls = fixture.server->calls();
        return int(std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.kind == Call::Kind::LogOn; }));
    }

    // Finds the blocks by their source cursor, which the plain block and the script blocks both
    // contain; the lists and pipe reads do not match.
    QList<Call> blocks() const { return executedMatching("CURSOR cPrava is select * from"); }

    fixtures::ScriptedPipe pipe;
    // Turns null when the window deletes itself, which is what the closing tests wait for.
    QPointer<TfmRefresh> window;
};

// The answer of a block whose changes are still open. After it the commit button is enabled and
// closing asks what to do with the rows.
Response inTransaction()
{
    Response response;
    response.transaction = true;
    return response;
}

TEST_F(RefreshWindow, FillsTheListsAndTheKeyAndTakesDroppedNamesAndMarks)
{
    QStringList links;
    for (int i = 0; i < window->cbDBLDest->count(); ++i)
        links << window->cbDBLDest->itemText(i);
    // The empty first entry is the choice of no link, and REMOTE.WORLD is listed without its
    // domain.
    EXPECT_EQ(links, QStringList({"", "REMOTE", "X"}));
    EXPECT_EQ(window->cbUserSource->count(), 2);
    chooseTables();
    ASSERT_EQ(window->sgSelCol->rowCount(), 3);
    EXPECT_TRUE(window->sgSelCol->isVisibleTo(window));
    ASSERT_EQ(window->lbUnique->count(), 2);
    EXPECT_EQ(window->lbUnique->item(0)->text(), "ID NUMBER");
    EXPECT_EQ(executedMatching("order by column_id").last().binds.value("TABELA").toString(), "SRC");

    // With the loaded key ID, CODE cleared, the dropped column is the whole key. The arguments are
    // grid rows: 1 is CODE and 0 is ID. The cursor below therefore has the single parameter
    // sUnique1 VARCHAR2.
    window->lbUnique->clear();
    window->dropOnUnique(1);
    window->dropOnSeqField(0);
    EXPECT_EQ(window->lbUnique->item(0)->text(), "CODE VARCHAR2");
    EXPECT_EQ(window->edSeqField->text(), "ID");
    // Row 2 is NAME. Its mark limits the comparison in the block to that column, hence the
    // condition that starts with rS.NAME<> rD.NAME.
    emit window->sgSelCol->cellClicked(2, 0);
    EXPECT_EQ(window->sgSelCol->item(2, 0)->text(), " + ");

    window->btSkriptClick();
    const QString block = window->meBlock->toPlainText();
    EXPECT_TRUE(block.contains(" CURSOR cOrig(sUnique1 VARCHAR2) is select * from SCOTT.DEST")) << block.toStdString();
    EXPECT_TRUE(block.contains("IF ((rS.NAME<> rD.NAME)")) << block.toStdString();
    EXPECT_EQ(window->pcRefresh->currentWidget(), window->tsBlock);
    EXPECT_TRUE(blocks().isEmpty()) << "Create PL/SQL runs nothing";
}

// A list longer than a read buffer is read whole on the worker: a fetch the server holds keeps the window's
// thread free, shows the wait and is ended by Break; nothing of the list is fetched by the window itself.
TEST_F(RefreshWindow, ListsLongerThanAReadBufferAreFetchedWholeInTheBackground)
{
    // Pads the number to three digits, so that row 149, the last of 150, reads USER149.
    const auto user = [](qint64 row, oracle::RowStore& into) { into.appendText(QString("USER%1").arg(row, 3, 10, QChar('0'))); };
    server().on("select username from all_users order by userName").generates({{"USERNAME"}}, 150, user);
    QPointer<TfmRefresh> whole = new TfmRefresh(*main);
    // ASSERT leaves the test at once, so a guard deletes the window on that way out too.
    const auto freeWhole = qScopeGuard([&] { delete whole.data(); });
    whole->show();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !whole->busy(); }));
    ASSERT_EQ(whole->cbUserSource->count(), 150);
    EXPECT_EQ(whole->cbUserDest->itemText(149), "USER149");

    // The fetch is held at row 120 of 150, when a good part of the list has already come in. The
    // count of 0 at the end shows that a broken read leaves no partial list behind.
    server().on("select username from all_users order by userName").generates({{"USERNAME"}}, 150, user).fetchBlocksUntilBreakAt(120);
    QPointer<TfmRefresh> held = new TfmRefresh(*main);
    const auto freeHeld = qScopeGuard([&] { delete held.data(); });
    held->show();
    ASSERT_TRUE(server().waitForBlockedCall()) << "the rows past the first read buffer are fetched on the worker";
    QCoreApplication::processEvents();
    EXPECT_TRUE(held->paWait->running());
    held->paWait->breakRun();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !held->busy(); }));
    EXPECT_EQ(held->cbUserSource->count(), 0);
    // A break asked for by the user is not reported as an error.
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
}

TEST_F(RefreshWindow, ALinkListsItsUsersInBothBoxesAndATypedLinkThatIsNoNameIsRefused)
{
    server().on("select username from all_users@REMOTE order by userName").returns({{"USERNAME"}}, {{"ARHIV"}});
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test emits it.
    window->cbDBLDest->setCurrentIndex(1);
    emit window->cbDBLDest->activated(1);
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return !window->busy(); }));
    QStringList source, dest;
    for (int i = 0; i < window->cbUserSource->count(); ++i)
        source << window->cbUserSource->itemText(i);
    for (int i = 0; i < window->cbUserDest->count(); ++i)
        dest << window->cbUserDest->itemText(i);
    // The two boxes take the answer differently: the source box now holds only the link's users,
    // while the destination box keeps its own and gets ARHIV appended. That makes ARHIV index 2 in
    // the selection below.
    EXPECT_EQ(source, QStringList({"ARHIV"}));
    EXPECT_EQ(dest, QStringList({"HR", "SCOTT", "ARHIV"}));
    server().on("select table_name from all_tables@REMOTE where owner=:upor order by table_name")
        .returns({{"TABLE_NAME"}}, {{"partner"}});
    window->cbUserDest->setCurrentIndex(2);
    emit window->cbUserDest->activated(2);
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return !window->busy(); }));
    ASSERT_EQ(window->cbTableDest->count(), 1);
    // The server's answer is "partner" in lower case, and the box lists it in upper case.
    EXPECT_EQ(window->cbTableDest->itemText(0), "PARTNER");
    EXPECT_EQ(executedMatching("from all_tables@REMOTE").last().binds.value("UPOR").toString(), "ARHIV");

    // The owner travels as a bind, but a link is part of the statement's text, as in
    // all_tables@REMOTE. A typed link that is no name therefore has to be refused before a
    // statement is built from it, and the number of executed statements must not move.
    const int sent = int(server().executed().size());
    window->cbDBLDest->setEditText("X\" or 1=1 --");
    emit window->cbDBLDest->activated(0);
    EXPECT_EQ(server().executed().size(), sent) << "nothing typed is pasted into a statement";
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains("X\" or 1=1 --")) << prompts->errors.first().toStdString();
}

TEST_F(RefreshWindow, ARunShowsTheCountsAndRowErrorsOfThePipeAndLeavesItsChangesForTheButtons)
{
    chooseTables();
    blockSends({"", " ?S100?U5?I7?", "# ?+7  AB\r\n    ORA-00001: unique constraint (SCOTT.PK) violated?",
                "#/?S12?U3?I4?D0?"},
               inTransaction());
    window->btRefreshClick();
    // The state is set before the click returns: no event has been handled yet, so a second click
    // finds the button disabled.
    EXPECT_EQ(window->laStatus->text(), "RUNNING");
    EXPECT_FALSE(window->btRefresh->isEnabled()) << "one run at a time";
    ASSERT_TRUE(runEnded());

    EXPECT_EQ(window->laStatus->text(), "ENDED");
    EXPECT_EQ(QStringList({window->laCounter->text(), window->laUpdated->text(), window->laInserted->text(),
                           window->laDeleted->text()}),
              QStringList({"12", "3", "4", "0"}));
    // The "+" has become the heading, the closing question mark is gone and the line break is a
    // plain newline.
    EXPECT_EQ(window->meErr->toPlainText(),
              "ERROR ON INSERTING:   7  AB\n    ORA-00001: unique constraint (SCOTT.PK) violated");
    // One failed row is enough to bring the errors to the front, even though the run itself ended
    // well.
    EXPECT_EQ(window->pcRefresh->currentWidget(), window->tsErrors);
    EXPECT_TRUE(window->meRunLog->toPlainText().contains("SCOTT.SRC -> SCOTT.DEST: read 12, updated 3, inserted 4, deleted 0"));

    // The block ran on the refresh session and the pipe was read on a third one: the main session stayed free.
    ASSERT_EQ(blocks().size(), 1);
    const int mainConnection = executedMatching("from all_users").first().connection;
    const int refreshConnection = blocks().first().connection;
    const QList<Call> reads = executedMatching("readPipe('REFRESH',1,:outniz)");
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_NE(refreshConnection, mainConnection);
    EXPECT_NE(reads.first().connection, mainConnection);
    EXPECT_NE(reads.first().connection, refreshConnection);
    EXPECT_EQ(server().commits() + server().rollbacks(), 0) << "the changes wait for the buttons";
    EXPECT_TRUE(window->btCommit->isEnabled());
    window->btCommitClick();
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return !window->busy(); }));
    EXPECT_EQ(server().commits(), 1);
    EXPECT_FALSE(window->btCommit->isEnabled());
}

TEST_F(RefreshWindow, AFailedRunShowsItsErrorAndALostSessionLogsOnAgainForTheNextRun)
{
    chooseTables();
    // The block fails after a row error: no end message comes, and what it sent is still shown.
    Response failure;
    failure.error = oracle::OracleError::server(1438, "value larger than specified precision allowed for this column");
    // once() uses this answer up with a single block, so the next run meets the answer scripted
    // for it.
    server().onPattern("^DECLARE").once().answers([this, failure](const Call&) {
        pipe.send({"", "# ?+7  AB\r\n    ORA-00001: unique constraint (SCOTT.PK) violated?"});
        return failure;
    });
    window->btRefreshClick();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(window->laStatus->text(), "ERROR");
    // The row error stands before the error of the block, so what is left on the pipe has to be
    // read before the failure is written down.
    EXPECT_EQ(window->meErr->toPlainText(), "ERROR ON INSERTING:   7  AB\n    ORA-00001: unique constraint (SCOTT.PK) "
                                            "violated\nERROR ON REFRESHING TABLE SCOTT.DEST\n" + QString(37, '-') +
                                                "\nORA-01438: value larger than specified precision allowed for this column");
    EXPECT_EQ(window->pcRefresh->currentWidget(), window->tsErrors);

    // Error 3113 means that the connection is gone, whereas 1438 above fails only the statement.
    // With the session lost there is nothing left to commit, so the button must be off.
    server().onPattern("^DECLARE").once().fails(3113, "end-of-file on communication channel");
    window->btRefreshClick();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(window->laStatus->text(), "ERROR");
    EXPECT_FALSE(window->osOracleThread->connected());
    EXPECT_FALSE(window->btCommit->isEnabled());

    blockSends({"#/?S1?U0?I1?D0?"});
    // Taken just before the run, so that the difference is this run's logons alone. Exactly one
    // more also shows that the pipe reader did not need a new session.
    const int connections = logons();
    window->btRefreshClick();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(window->laStatus->text(), "ENDED");
    EXPECT_EQ(logons(), connections + 1) << "the refresh session logged on again";
}

TEST_F(RefreshWindow, AProcedureSendsNoEndAndTheRunEndsWhenItsThreadHasFinishedAndThePipeIsEmpty)
{
    chooseTables();
    window->cbProc->setChecked(true);
    window->edProcedure->setText("REFRESH_DEST");
    // The statement only creates the procedure, so nothing arrives on the pipe, not even the "#/"
    // totals. A run that waited for them would not end.
    blockSends({});
    window->btRefreshClick();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(window->laStatus->text(), "ENDED");
    ASSERT_EQ(executedMatching("CREATE OR REPLACE PROCEDURE REFRESH_DEST IS").size(), 1);
}

TEST_F(RefreshWindow, ClosingDuringARunAsksAndBreaksBothSessionsAndRollsBack)
{
    chooseTables();
    Response blocked;
    blocked.blockUntilBreak = true;
    // The progress message goes out before the block is held, so the counter can reach 100 while
    // the block is still running.
    blockSends({" ?S100?U1?I2?"}, blocked);
    window->btRefreshClick();
    ASSERT_TRUE(server().waitForBlockedCall());
    // Closing starts only when the block is held on the server and the pipe has been read, so both
    // sessions are at work when they are broken.
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return window->laCounter->text() == "100"; }));

    prompts->answer = false;
    window->close();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->running()) << "No keeps it running";
    EXPECT_EQ(prompts->questions.size(), 1);

    prompts->answer = true;
    window->close();
    // QCoreApplication::processEvents leaves deferred deletes pending, so the condition delivers
    // them itself before it looks at the pointer.
    ASSERT_TRUE(fixtures::processEventsUntil([this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
    EXPECT_GE(server().breaks(), 1);
    EXPECT_EQ(server().rollbacks(), 1);
    EXPECT_EQ(server().commits(), 0);
    EXPECT_EQ(prompts->questions.size(), 2) << "nothing is left to ask about once it is rolled back";
}

TEST_F(RefreshWindow, ClosingAfterARunAsksToCommitOrRollBackAndCancelKeepsTheWindow)
{
    chooseTables();
    blockSends({"#/?S1?U1?I0?D0?"}, inTransaction());
    window->btRefreshClick();
    ASSERT_TRUE(runEnded());

    // Cancel must neither commit nor roll back. The deferred deletes are delivered before the
    // window is checked, since a deletion that was only scheduled would otherwise go unnoticed.
    prompts->threeWayAnswer = Prompts::Answer::Cancel;
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window);
    EXPECT_EQ(server().commits() + server().rollbacks(), 0);

    // No rolls the rows back and lets the window close; Yes, used in the script test further down,
    // commits them.
    prompts->threeWayAnswer = Prompts::Answer::No;
    window->close();
    ASSERT_TRUE(fixtures::processEventsUntil([this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
    EXPECT_EQ(server().rollbacks(), 1);
    EXPECT_EQ(server().commits(), 0);
}

// The column timer fires while the opening still reads its lists: the columns wait for the window's answer.
TEST_F(RefreshWindow, ASourceTableTypedWhileTheListsAreReadGetsItsColumnsOnceTheyAreRead)
{
    // Only the next read of the links is held: the fixture's own window has read its lists
    // already, and the second window opened here meets the block.
    server().on("select db_link from user_db_links").blocksUntilBreak().once();
    QPointer<TfmRefresh> opening = new TfmRefresh(*main);
    const auto closeAtEnd = qScopeGuard([&opening] { delete opening.data(); });
    opening->show();
    // The links are read once the users' answer has come in.
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return server().waitForBlockedCall(std::chrono::milliseconds(1)); }));
    opening->cbUserSource->setEditText("SCOTT");
    // With an interval of 0 the timer is due at the next pass of events, so the five passes below
    // give it the chance to fire while the window is busy.
    opening->tmColumns->setInterval(0);
    opening->cbTableSource->setEditText("SRC");
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(executedMatching("order by column_id").isEmpty());
    // The timer has to stay active: if it gave up while the window is busy, the typed table would
    // not get its columns.
    EXPECT_TRUE(opening->tmColumns->isActive());

    // Breaking the read of the links ends the wait, and the timer then loads the three columns of
    // SRC without another keystroke.
    opening->paWait->breakRun();
    ASSERT_TRUE(fixtures::processEventsUntil([&opening] { return !opening->busy(); }));
    EXPECT_EQ(opening->sgSelCol->rowCount(), 3);
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(RefreshWindow, AMissingReadPipeEndsTheRunWithOneMessageAndRollsBack)
{
    chooseTables();
    server().onPattern("readPipe\\('REFRESH'").fails(6550, "line 2, column 3:\nPLS-00201: identifier 'READPIPE' must be declared");
    // The block is held until a break, so the run can end only if the failed pipe read makes the
    // window break the block as well.
    Response blocked;
    blocked.blockUntilBreak = true;
    blockSends({}, blocked);
    window->btRefreshClick();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(window->laStatus->text(), "ERROR");
    ASSERT_EQ(prompts->errors.size(), 1);
    // The message names both pipe routines and the destination table, and the open work is rolled
    // back without a question.
    EXPECT_TRUE(prompts->errors.first().contains("readPipe and sendtoPipe")) << prompts->errors.first().toStdString();
    EXPECT_TRUE(prompts->errors.first().contains("SCOTT.DEST"));
    EXPECT_EQ(server().rollbacks(), 1);
}

TEST_F(RefreshWindow, AScriptWithoutReadPipeStopsAtItsFirstTableWithOneMessageNamingTheScript)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("TWO.RFS");
    // Both groups are complete and closed, so the missing readPipe is the only reason for the
    // second not to run.
    TextFile::save(file, {"OWNERS=SCOTT", "TABLES=DEST", "OWNERD=SCOTT", "TABLED=SRC", "#", "OWNERS=SCOTT",
                          "TABLES=DEST2", "OWNERD=SCOTT", "TABLED=SRC", "#"});
    server().onPattern("readPipe\\('REFRESH'").fails(6550, "PLS-00201: identifier 'READPIPE' must be declared");
    Response blocked;
    blocked.blockUntilBreak = true;
    blockSends({}, blocked);
    bool finished = false;
    // Connected before the script starts, so that the signal cannot be missed.
    QObject::connect(window, &TfmRefresh::scriptFinished, [&finished] { finished = true; });
    window->runScriptFile(file);
    ASSERT_TRUE(fixtures::processEventsUntil([&finished] { return finished; }));

    // The second table would fail for the same reason, so the script stops with a single message,
    // and that names the script file.
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains(file)) << prompts->errors.first().toStdString();
    // The failing reader may break the first table's block before it has started; the second never starts.
    EXPECT_LE(blocks().size(), 1);
    for (const Call& block : blocks())
        EXPECT_FALSE(block.sql.contains("SCOTT.DEST2")) << block.sql.toStdString();
    const refresh::ScriptOutcome& outcome = window->scriptOutcome();
    // Tables that were not reached are kept in the outcome as NotRun, so the user can see what was
    // left out.
    ASSERT_EQ(outcome.tables.size(), 2);
    EXPECT_EQ(outcome.tables.at(0).kind, refresh::TableResult::Kind::Failed);
    EXPECT_EQ(outcome.tables.at(1).kind, refresh::TableResult::Kind::NotRun);
    EXPECT_EQ(outcome.tables.at(1).table, "SCOTT.DEST2");
}

// A script of two tables: the first commits, the second has no closing "#".
TEST_F(RefreshWindow, AScriptRunsItsTablesInTurnWithItsKeysAndNamesTheUnclosedOne)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("nightly.rfs");
    TextFile::save(file, {"#first", "OWNERS=scott", "TABLES=dest", "OWNERD=scott", "TABLED=src", "FIELDS=NAME",
                          "UNIQUE=ID NUMBER", "COMMIT=TRUE", "#", "OWNERS=SCOTT", "TABLES=OTHER"});
    blockSends({"#/?S5?U1?I1?D0?"});
    bool finished = false;
    QObject::connect(window, &TfmRefresh::scriptFinished, [&finished] { finished = true; });
    window->runScriptFile(file);
    ASSERT_TRUE(fixtures::processEventsUntil([&finished] { return finished; }));

    ASSERT_EQ(blocks().size(), 1);
    const QString block = blocks().first().sql;
    EXPECT_TRUE(block.contains(" CURSOR cOrig(sUnique1 NUMBER) is select * from SCOTT.DEST")) << block.toStdString();
    EXPECT_TRUE(block.contains("CURSOR cPrava is select * from SCOTT.SRC;"));
    EXPECT_TRUE(block.contains("IF ((rS.NAME<> rD.NAME)"));
    EXPECT_EQ(server().commits(), 1);
    const refresh::ScriptOutcome& outcome = window->scriptOutcome();
    ASSERT_EQ(outcome.tables.size(), 2);
    EXPECT_EQ(outcome.tables.at(0).kind, refresh::TableResult::Kind::Refreshed);
    EXPECT_EQ(outcome.tables.at(0).text, "read 5, updated 1, inserted 1, deleted 0, committed");
    EXPECT_EQ(outcome.tables.at(1).kind, refresh::TableResult::Kind::NotRun);
    // One table that did not run is enough to make the outcome fail, although the first was
    // refreshed and committed.
    EXPECT_FALSE(outcome.ok());
    EXPECT_TRUE(window->meScriptErr->toPlainText().contains("The table from line 10 of " + file)) << window->meScriptErr->toPlainText().toStdString();
    EXPECT_TRUE(window->pcRefresh->isTabVisible(window->pcRefresh->indexOf(window->tsScriptErrors)));
}

TEST_F(RefreshWindow, AScriptTableWhoseKeyOrFieldsTheSourceLacksIsRefusedByNameAndTheNextRuns)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("TWO.RFS");
    // The source has no column PRICE, and its ID is a NUMBER and not a VARCHAR2. The second group
    // names neither FIELDS nor UNIQUE and still runs, so the refused settings of the first do not
    // spoil it.
    TextFile::save(file, {"OWNERS=SCOTT", "TABLES=DEST", "OWNERD=SCOTT", "TABLED=SRC", "FIELDS=PRICE",
                          "UNIQUE=ID VARCHAR2(10)", "#", "OWNERS=SCOTT", "TABLES=DEST2", "OWNERD=SCOTT", "TABLED=SRC",
                          "#"});
    blockSends({"#/?S5?U1?I1?D0?"}, inTransaction());
    bool finished = false;
    QObject::connect(window, &TfmRefresh::scriptFinished, [&finished] { finished = true; });
    window->runScriptFile(file);
    ASSERT_TRUE(fixtures::processEventsUntil([&finished] { return finished; }));

    const refresh::ScriptOutcome& outcome = window->scriptOutcome();
    ASSERT_EQ(outcome.tables.size(), 2);
    EXPECT_EQ(outcome.tables.at(0).kind, refresh::TableResult::Kind::Refused);
    EXPECT_TRUE(outcome.tables.at(0).text.contains("PRICE")) << outcome.tables.at(0).text.toStdString();
    // The script does not set COMMIT, so the rows of the second table stay open, and that is
    // listed among the problems too.
    EXPECT_EQ(outcome.tables.at(1).kind, refresh::TableResult::Kind::NotCommitted);
    EXPECT_EQ(outcome.tables.at(1).table, "SCOTT.DEST2");
    ASSERT_EQ(blocks().size(), 1);
    EXPECT_TRUE(blocks().first().sql.contains("from SCOTT.DEST2"));
    EXPECT_TRUE(outcome.problems().contains("SCOTT.DEST: refused")) << outcome.problems().toStdString();
    EXPECT_TRUE(outcome.problems().contains("SCOTT.DEST2: not committed"));
}

TEST_F(RefreshWindow, ClosingBetweenTwoTablesOfAScriptStopsItAndAsksAboutTheFirstTablesRows)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("TWO.RFS");
    // The second table reads from SLOW, whose columns are held below. The script thus stops
    // between its tables, with the rows of the first still uncommitted.
    TextFile::save(file, {"OWNERS=SCOTT", "TABLES=DEST", "OWNERD=SCOTT", "TABLED=SRC", "#", "OWNERS=SCOTT",
                          "TABLES=DEST2", "OWNERD=SCOTT", "TABLED=SLOW", "#"});
    blockSends({"#/?S5?U1?I1?D0?"}, inTransaction());
    server().onPattern("from all_tab_columns where owner= :upor and table_name=:tabela order by column_id")
        .answers([](const Call& call) {
            Response response;
            response.columns = {{"COLUMN_NAME"}, {"DATA_TYPE"}};
            response.rows = {{"ID", "NUMBER"}, {"CODE", "VARCHAR2"}, {"NAME", "VARCHAR2"}};
            response.blockUntilBreak = call.binds.value("TABELA") == "SLOW";
            return response;
        });
    window->runScriptFile(file);
    // The server is polled in steps of a millisecond so that the window's events are handled in
    // between; without them the script would not get from the first table to the second.
    ASSERT_TRUE(fixtures::processEventsUntil(
        [this] { return server().waitForBlockedCall(std::chrono::milliseconds(1)); }));
    ASSERT_EQ(blocks().size(), 1);

    // Two questions come up: the plain one about stopping the script, then the three-way one about
    // the rows of the first table, where Yes commits.
    prompts->answer = true;
    prompts->threeWayAnswer = Prompts::Answer::Yes;
    window->close();
    ASSERT_TRUE(fixtures::processEventsUntil([this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
    EXPECT_EQ(blocks().size(), 1) << "the second table never runs";
    EXPECT_EQ(server().commits(), 1) << "the first table's rows, committed as answered";
    EXPECT_EQ(prompts->questions.size(), 2);
}

TEST(RefreshScriptFilter, TakesScriptsInAnyCase)
{
    const QString filter = refresh::scriptFilter();
    // Takes what stands between the parentheses of the dialog filter. The pattern made from it is
    // case sensitive, so the mask itself has to allow RFS, rfs and Rfs. It covers the whole name,
    // which is why a.rfs.txt must not match.
    const QString mask = filter.section('(', 1).chopped(1);
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask));
    for (const char* name : {"a.RFS", "a.rfs", "a.Rfs"})
        EXPECT_TRUE(pattern.match(name).hasMatch()) << name;
    EXPECT_FALSE(pattern.match("a.rfs.txt").hasMatch());
}

} // namespace
