/*
 * Drives the analysis windows against a scripted server: table statistics with the table tree,
 * structure validation, object memory and system analysis. The base fixture logs on and opens a
 * window through its menu action; the derived ones first script the answers their window needs. A
 * test then clicks, waits until the window's paWait has been answered, and compares the recorded
 * statements and binds, the collected prompts and the state of the widgets. Some tests hold a call
 * at the server instead, to look at a window in the middle of its work and then break it or close
 * it.
 */
#include "tests/monitor/monitorfixture.h"
#include "tests/fixtures/windowwaiting.h"

#include "common/themeddbgrid.h"
#include "monitor/analysis/analsystem.h"
#include "monitor/analysis/analyze.h"
#include "monitor/analysis/memobj.h"
#include "monitor/analysis/tablecontent.h"
#include "monitor/analysis/valistru.h"
#include "monitor/openers.h"
#include "platform/oracle/query.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/dbcontrols.h"
#include "tests/fixtures/windowwaiting.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;
using oracle::scripted::Row;

// Gives each test its own logged-on and shown main window, with helpers that open a child window
// and pick out the server's recorded calls.
class AnalysisWindows : public ::testing::Test {
protected:
    AnalysisWindows()
    {
        // The answers for the logon have to be scripted before logging on, and the openers
        // registered before a menu action is triggered.
        f.scriptLogon();
        f.logOnAtStart();
        registerWindowOpeners(*f.window);
        // Shown, so that the user can click into the windows.
        f.window->resize(1000, 700);
        f.window->show();
    }

    // The newest window is the last one, as subWindowList gives creation order by default. The
    // cast yields null when the action opened another type. Calls recorded up to this point are
    // dropped, so that tests see only what their own steps send.
    template <class Window>
    Window* open(QAction* item)
    {
        item->trigger();
        auto* window = qobject_cast<Window*>(f.window->mdiArea()->subWindowList().last());
        f.server->clearCalls();
        return window;
    }

    // Matches a part of the SQL in either case and keeps the recorded order, so last() on the
    // result is the latest such call.
    QList<Call> callsOf(const QString& part) const
    {
        QList<Call> found;
        for (const Call& call : f.server->executed())
            if (call.sql.contains(part, Qt::CaseInsensitive))
                found.append(call);
        return found;
    }

    // Leaves out the reads that surround the ANALYZE statements, so a test can compare the exact
    // number and order of those sent.
    QStringList ddl() const
    {
        QStringList sent;
        for (const QString& sql : f.server->statements())
            if (sql.startsWith("ANALYZE", Qt::CaseInsensitive))
                sent.append(sql);
        return sent;
    }

    MonitorFixture f;
};

TEST_F(AnalysisWindows, TheAnalysisItemsOpenWhileConnected)
{
    // mnAnalize is a submenu, so its enabled state is read from the action that stands for it in
    // its parent menu.
    for (QAction* item : {f.window->Table1, f.window->UserTableStructures1, f.window->MemoryObjects1,
                          f.window->Sistem1, f.window->mnAnalize->menuAction()})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    EXPECT_TRUE(f.window->Sistem1->isVisible());
    f.window->mnDisconnectClick();
    EXPECT_FALSE(f.window->mnAnalize->menuAction()->isEnabled());
}

// Opens the statistics window over a list of two tables, EMP and dept. The rules are in place
// before the window opens, and the constructor waits for it to settle, so that a test does not
// start in the middle of a read.
class TableStatistics : public AnalysisWindows {
protected:
    TableStatistics()
    {
        f.server->on("select name Name,Value from v$parameter where name='db_block_size'")
            .returns({{"NAME"}, {"VALUE"}}, {{"db_block_size", "8192"}});
        // The rows are built anew at each read, so a changed numRows shows up only after the list
        // has been read again. The name dept is in small letters to bring out the quoting in
        // statements.
        f.server->onPattern("^select \\* from dba_tables").answers([this](const Call& call) {
            tableBinds.append(call.binds);
            Response response;
            response.columns = {{"OWNER"}, {"TABLE_NAME"}, {"TABLESPACE_NAME"}, {"PCT_FREE", FieldType::Number},
                                {"NUM_ROWS", FieldType::Number}, {"AVG_ROW_LEN", FieldType::Number}};
            response.rows = {{"SCOTT", "EMP", "USERS", "10", numRows, "38"}, {"SCOTT", "dept", "USERS", "10", "4", "20"}};
            return response;
        });
        // Only EMP has a date. The null for dept stands for a table without statistics and must
        // leave the date text empty.
        f.server->onPattern("^select max\\(last_analyzed\\)").answers([](const Call& call) {
            Response response;
            response.columns = {{"LAST", FieldType::Date}};
            response.rows = {{call.binds.value("TABLE_NAME") == "EMP" ? QVariant(QDateTime(QDate(2026, 12, 1), QTime(8, 30)))
                                                                    : QVariant()}};
            return response;
        });
        w = open<TfmAnalyze>(f.window->Table1);
        settle();
    }

    // ASSERT returns from this helper alone, so after a failed wait the calling test still goes on
    // to its next line.
    void settle() { ASSERT_TRUE(fixtures::answered(*w->paWait)); }

    // One entry for each read of the table list, the newest last.
    QList<QMap<QString, QVariant>> tableBinds;
    // The NUM_ROWS that the next read of the list gives for EMP.
    QVariant numRows = "14";
    TfmAnalyze* w = nullptr;
};

TEST_F(TableStatistics, ListsTablesByTheFiltersAndShowsTheCurrentOne)
{
    EXPECT_EQ(w->windowTitle(), "Analiza tabel");
    EXPECT_EQ(w->laBlockSize->text(), "8192");
    EXPECT_TRUE(w->laProgress->text().isEmpty());
    EXPECT_FALSE(w->btShowConst->isVisibleTo(w));

    // With both filters empty the binds are "*". After "sc" is typed, the edit shows "SC" and the
    // bind becomes "SC%".
    w->btRefresh->click();
    settle();
    EXPECT_EQ(tableBinds.last().value("UPOR"), "*");
    EXPECT_EQ(tableBinds.last().value("TABELA"), "*");
    QTest::keyClicks(w->edUpor, "sc");
    EXPECT_EQ(w->edUpor->text(), "SC");
    w->btRefresh->click();
    settle();
    EXPECT_EQ(tableBinds.last().value("UPOR"), "SC%");

    // Only the table and its owner are columns of the list, in that order.
    QStringList shown;
    widgets::DataSetModel* model = w->DBGrid1->dataModel();
    // Goes by position on screen, since the header's order can differ from the model's:
    // logicalIndex turns a position into the model's column, and hidden columns are passed over.
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        const int column = w->DBGrid1->horizontalHeader()->logicalIndex(visual);
        if (!w->DBGrid1->isColumnHidden(column))
            shown.append(model->fieldName(column));
    }
    EXPECT_EQ(shown, QStringList({"TABLE_NAME", "OWNER"}));

    // Finds an edit by its field, or gives null. The cast is needed because both returns of the
    // lambda must have the same type for it to be deduced.
    const auto edit = [this](const QString& field) {
        for (widgets::TDBEdit* e : w->dataEdits)
            if (e->dataField() == field)
                return e;
        return static_cast<widgets::TDBEdit*>(nullptr);
    };
    EXPECT_EQ(w->dataEdits.size(), 15);
    EXPECT_EQ(edit("NUM_ROWS")->text(), "14");
    EXPECT_FALSE(edit("NUM_ROWS")->isEnabled());
    EXPECT_EQ(callsOf("max(last_analyzed)").last().binds.value("TABLE_NAME"), "EMP");
    EXPECT_FALSE(w->DBText1->text().isEmpty());

    // From here on just the click is counted: moving from EMP to dept must ask for the date once,
    // with the binds of the new row.
    f.server->clearCalls();
    const QModelIndex second = w->DBGrid1->model()->index(1, model->columnOfField("TABLE_NAME"));
    // The click lands in the middle of the second row's name cell, which makes dept the current
    // table, and the edits must follow it from 14 rows to 4.
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, w->DBGrid1->visualRect(second).center());
    settle();
    const QList<Call> last = callsOf("max(last_analyzed)");
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last.first().binds.value("OWNER"), "SCOTT");
    EXPECT_EQ(last.first().binds.value("TABLE_NAME"), "dept");
    EXPECT_TRUE(w->DBText1->text().isEmpty());
    EXPECT_EQ(edit("NUM_ROWS")->text(), "4");
}

TEST_F(TableStatistics, EstimatesAndDeletesStatisticsThenReadsTheTableAgain)
{
    // A rule without an answer of its own lets the statement succeed.
    f.server->onPattern("^ANALYZE TABLE");
    w->btRefresh->click();
    settle();
    // Changed between the two reads, so the edit can show 15 only if the list was read again after
    // the statement.
    numRows = "15";
    f.server->clearCalls();
    w->btEstimate->click();
    settle();
    EXPECT_EQ(ddl(), QStringList{"ANALYZE TABLE SCOTT.EMP ESTIMATE STATISTICS"});
    EXPECT_EQ(callsOf("from dba_tables").size(), 1) << "the list read again";
    EXPECT_EQ(callsOf("max(last_analyzed)").size(), 1);
    EXPECT_TRUE(w->laProgress->text().isEmpty());
    EXPECT_EQ(w->dataEdits.at(13)->text(), "15");
    EXPECT_TRUE(f.prompts->errors.isEmpty());

    // Moves on to dept. Its small letters need quotes in the statement, while SCOTT goes without.
    w->quTabela->next();
    settle();
    f.server->clearCalls();
    w->btDelete->click();
    settle();
    EXPECT_EQ(ddl(), QStringList{"ANALYZE TABLE SCOTT.\"dept\" DELETE STATISTICS"});
}

TEST_F(TableStatistics, ARefusalShowsTheStatementAndTheServersMessage)
{
    // One rule refuses both statements. Each error box must hold the statement, a line that
    // differs between running and deleting statistics, and the server's own message, parted by
    // line ends.
    f.server->onPattern("^ANALYZE TABLE").fails(1031, "insufficient privileges");
    w->btRefresh->click();
    settle();
    w->btEstimate->click();
    settle();
    w->btDelete->click();
    settle();
    EXPECT_EQ(f.prompts->errors,
              QStringList({"SQL NAPAKA:ANALYZE TABLE SCOTT.EMP ESTIMATE STATISTICS\r\nNIMATE PRAVICE ZA IZVAJANJE "
                           "STATISTIK\r\nORA-01031: insufficient privileges",
                           "SQL NAPAKA:ANALYZE TABLE SCOTT.EMP DELETE STATISTICS\r\nNIMATE PRAVICE ZA BRISANJE "
                           "STATISTIK\r\nORA-01031: insufficient privileges"}));
    EXPECT_TRUE(w->laProgress->text().isEmpty());
    // A refusal must not cost the user the list: both tables are still there.
    EXPECT_EQ(w->quTabela->recordCount(), 2);
}

TEST_F(TableStatistics, ADoubleClickShowsTheTableTree)
{
    f.server->onPattern("from dba_triggers").returns({{"OWNER"}, {"TRIGGER_NAME"}}, {{"SCOTT", "EMP_BIU"}});
    // The two rows of PK_EMP stand next to each other, as a column list is made of consecutive
    // rows of one name. They become "EMPNO,ENAME".
    f.server->onPattern("from dba_cons_columns")
        .returns({{"CONSTRAINT_NAME"}, {"COLUMN_NAME"}},
                 {{"FK_DEPT", "DEPTNO"}, {"PK_EMP", "EMPNO"}, {"PK_EMP", "ENAME"}});
    // RO has type O, which belongs under no node, so it is missing from the tree expected below.
    f.server->onPattern("^select \\* from dba_constraints")
        .returns({{"OWNER"}, {"CONSTRAINT_NAME"}, {"CONSTRAINT_TYPE"}, {"SEARCH_CONDITION"}, {"R_CONSTRAINT_NAME"},
                  {"DELETE_RULE"}},
                 {{"SCOTT", "CK_SAL", "C", "SAL > 0", QVariant(), QVariant()},
                  {"SCOTT", "PK_EMP", "P", QVariant(), QVariant(), QVariant()},
                  {"SCOTT", "FK_DEPT", "R", QVariant(), "PK_DEPT", "NO ACTION"},
                  {"SCOTT", "RO", "O", QVariant(), QVariant(), QVariant()}});
    f.server->onPattern("from dba_ind_columns")
        .returns({{"INDEX_NAME"}, {"COLUMN_NAME"}}, {{"PK_EMP", "EMPNO"}, {"EMP_IX", "ENAME"}, {"EMP_IX", "JOB"}});
    f.server->onPattern("from dba_indexes")
        .returns({{"OWNER"}, {"INDEX_NAME"}, {"UNIQUENESS"}}, {{"SCOTT", "EMP_IX", "NONUNIQUE"}, {"SCOTT", "PK_EMP", "UNIQUE"}});
    w->btRefresh->click();
    settle();
    f.server->clearCalls();

    QList<QStringList> tree;
    QString title;
    // The dialog is modal, so the handler has to be set before the double click that opens it. It
    // copies the title and the tree into the locals above, then presses the exit button so that
    // the test can go on and compare them.
    onNextModal([&](QWidget* modal) {
        auto* content = qobject_cast<TfmTableContent*>(modal);
        ASSERT_NE(content, nullptr);
        title = content->windowTitle();
        content->FormActivate();
        ASSERT_TRUE(fixtures::answered(*content->paWait));
        for (int top = 0; top < content->TvTable->topLevelItemCount(); ++top) {
            QTreeWidgetItem* node = content->TvTable->topLevelItem(top);
            // Each list starts with the node's own text, followed by its children, so a node with
            // nothing under it is a list of one, as with "unique constraints".
            QStringList lines{node->text(0)};
            for (int child = 0; child < node->childCount(); ++child)
                lines.append(node->child(child)->text(0));
            tree.append(lines);
        }
        content->btShowExit->click();
    });
    const QModelIndex first = w->DBGrid1->model()->index(0, w->DBGrid1->dataModel()->columnOfField("TABLE_NAME"));
    const QPoint cell = w->DBGrid1->visualRect(first).center();
    // A single click comes first and makes EMP the current row; the double click then falls on the
    // same cell.
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, cell);
    QTest::mousePress(w->DBGrid1->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(w->DBGrid1->viewport(), Qt::LeftButton, {}, cell);

    EXPECT_EQ(title, "Prikaz indeksov,primarnega ključa,odvisnosti...");
    EXPECT_EQ(tree, QList<QStringList>({{"primary key ", "SCOTT.PK_EMP    (EMPNO,ENAME)"},
                                        {"indices", "SCOTT.EMP_IX     (ENAME,JOB)", "SCOTT.PK_EMP     (EMPNO)"},
                                        {"referential constraint", "SCOTT.FK_DEPT      (DEPTNO)   PK_DEPT  (NO ACTION)"},
                                        {"unique constraints"},
                                        {"check constraint", "SCOTT.CK_SAL        SAL > 0"},
                                        {"triggers", "SCOTT.EMP_BIU"}}));
    // The owner and table travel as binds.
    for (const char* part : {"from dba_triggers", "from dba_cons_columns", "from dba_constraints", "from dba_ind_columns",
                             "from dba_indexes"}) {
        const QList<Call> calls = callsOf(part);
        ASSERT_FALSE(calls.isEmpty()) << part;
        EXPECT_EQ(calls.last().binds.value("OWNER"), "SCOTT") << part;
        EXPECT_EQ(calls.last().binds.value("TABLE_NAME"), "EMP") << part;
        // A quoted 'EMP' in the SQL would mean that the name had been built into the text as well
        // as bound.
        EXPECT_FALSE(calls.last().sql.contains("'EMP'")) << part;
    }
}

// The tree's reads run one after another in the background; the dialog closed while one runs closes at once
// and reads nothing more.
TEST_F(TableStatistics, TheTableTreeClosedWhileReadingClosesAtOnce)
{
    w->btRefresh->click();
    settle();
    // The trigger read hangs until it is broken. once() limits the rule to a single call.
    f.server->onPattern("from dba_triggers").blocksUntilBreak().once();
    f.server->clearCalls();
    // The server keeps a running count of breaks, so the test compares it with the value from
    // before the dialog.
    const int breaks = f.server->breaks();
    bool waited = false;
    onNextModal([&](QWidget* modal) {
        auto* content = qobject_cast<TfmTableContent*>(modal);
        ASSERT_NE(content, nullptr);
        content->FormActivate();
        // Waits in steps of a millisecond and handles events in between, so that the dialog stays
        // alive while the read makes its way to the server.
        waited = fixtures::processEventsUntil([this] { return f.server->waitForBlockedCall(std::chrono::milliseconds(1)); });
        EXPECT_TRUE(content->paWait->running());
        content->btShowExit->click();
    });
    // The button starts out hidden in this window, so it is shown first and its handler called
    // directly. This opens the same dialog as a double click in the list.
    w->btShowConst->show();
    w->btShowConstClick();
    EXPECT_TRUE(waited);
    // The dialog goes before its read has wound up, so the connection must become free before the
    // breaks are counted. The events handled after that give a leftover step of the tree its
    // chance to run and be noticed.
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return !f.window->osOracle->busyElsewhere(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.server->breaks(), breaks + 1);
    // The constraints are read after the triggers, so no such call means that the reads still to
    // come were dropped.
    EXPECT_TRUE(callsOf("from dba_constraints").isEmpty());
    EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
}

// Opens the validation window for the owner SCOTT. The base user has to be set before opening,
// because the window takes its first owner from it.
class StructureValidation : public AnalysisWindows {
protected:
    StructureValidation()
    {
        f.window->currBaseUser = "SCOTT";
        // Gives the same three tables whatever the filter, so filters are checked by the recorded
        // binds and not by the rows.
        f.server->onPattern("^select table_name from dba_tables").answers([this](const Call& call) {
            listBinds = call.binds;
            Response response;
            response.columns = {{"TABLE_NAME"}};
            response.rows = {{"BONUS"}, {"DEPT"}, {"EMP"}};
            return response;
        });
        w = open<TfmValiStru>(f.window->UserTableStructures1);
    }

    void settle() { ASSERT_TRUE(fixtures::answered(*w->paWait)); }

    // The binds of the latest read of the table list.
    QMap<QString, QVariant> listBinds;
    TfmValiStru* w = nullptr;
};

TEST_F(StructureValidation, ListsTheOwnersTablesAfterAskingForAnOwner)
{
    EXPECT_EQ(w->windowTitle(), "Validacija Struktur");
    EXPECT_EQ(w->edUser->text(), "SCOTT");
    EXPECT_FALSE(w->paValid->isVisibleTo(w));
    // Without an owner the window must show its message and keep the validation panel hidden.
    w->edUser->clear();
    w->btRefresh->click();
    settle();
    EXPECT_EQ(f.prompts->messages, QStringList{"Owner is empty!"});
    EXPECT_FALSE(w->paValid->isVisibleTo(w));
    QTest::keyClicks(w->edUser, "scott");
    QTest::keyClicks(w->edTabFilter, "d");
    w->btRefresh->click();
    settle();
    // The typed "scott" and "d" arrive in capitals, and the table filter gets its trailing %.
    EXPECT_EQ(listBinds.value("UPOR"), "SCOTT");
    EXPECT_EQ(listBinds.value("TABFILTER"), "D%");
    EXPECT_TRUE(w->paValid->isVisibleTo(w));
}

TEST_F(StructureValidation, ValidatesEveryTableCollectsErrorsAndStopsWhenAsked)
{
    f.server->onPattern("^ANALYZE TABLE");
    // This later, exact rule wins over the general one above. DEPT is the middle table, so the
    // statement for EMP shows that the run goes on after an error.
    f.server->on("ANALYZE TABLE SCOTT.DEPT VALIDATE STRUCTURE  CASCADE")
        .fails(1498, "block check failure - see trace file");
    w->btRefresh->click();
    settle();
    w->cbCascade->setChecked(true);
    w->btAnalyzeAll->click();
    settle();
    EXPECT_EQ(ddl(), QStringList({"ANALYZE TABLE SCOTT.BONUS VALIDATE STRUCTURE  CASCADE",
                                  "ANALYZE TABLE SCOTT.DEPT VALIDATE STRUCTURE  CASCADE",
                                  "ANALYZE TABLE SCOTT.EMP VALIDATE STRUCTURE  CASCADE"}));
    // Each error is followed by a row of 53 dashes, so the one failure leaves its message and a
    // single row.
    EXPECT_EQ(w->meNapake->toPlainText(), "ORA-01498: block check failure - see trace file\n" + QString(53, '-'));
    EXPECT_EQ(f.prompts->messages, QStringList{"END OF ANALYZING TABLES"});
    EXPECT_TRUE(w->laAnalTable->text().isEmpty());
    EXPECT_TRUE(w->btAnalyzeAll->isEnabled());

    // "Prekini" pressed while the first table is being validated: that one ends, no other starts.
    f.server->clearCalls();
    // This drops the rule for the table list too. The run needs no new read, as it works on the
    // tables already in the list.
    f.server->clearRules();
    f.server->onPattern("^ANALYZE TABLE").answers([this](const Call&) {
        // The answer is given while the statement is still under way. Queued, the click is handled
        // by the button's own thread from its event loop and not from inside the server call.
        QMetaObject::invokeMethod(w->btCancel, &QPushButton::click, Qt::QueuedConnection);
        return Response{};
    });
    w->cbCascade->setChecked(false);
    w->btAnalyzeAll->click();
    settle();
    EXPECT_EQ(ddl(), QStringList{"ANALYZE TABLE SCOTT.BONUS VALIDATE STRUCTURE "});
    EXPECT_TRUE(w->meNapake->toPlainText().isEmpty());
    EXPECT_EQ(f.prompts->messages.last(), "END OF ANALYZING TABLES");

    f.server->clearCalls();
    // Puts EMP, the last table, in place. btAnal validates the current table alone, and its
    // closing message says TABLE where the full run says TABLES.
    w->quTables->last();
    w->btAnal->click();
    settle();
    EXPECT_EQ(ddl(), QStringList{"ANALYZE TABLE SCOTT.EMP VALIDATE STRUCTURE "});
    EXPECT_EQ(f.prompts->messages.last(), "END OF ANALYZING TABLE");
}

TEST_F(StructureValidation, AnotherWindowsOpenWorkIsNotCommittedWithoutTheUsersAnswer)
{
    f.server->onPattern("^ANALYZE TABLE");
    f.server->onPattern("^update emp").rowsProcessed(1);
    w->btRefresh->click();
    settle();
    // Leaves uncommitted work on the connection that the validation shares. In Oracle an ANALYZE
    // commits it, so the user has to be asked before the first statement is sent.
    oracle::Query update(f.window->osOracle);
    update.setSQL("update emp set sal=sal");
    update.execute();
    f.server->clearCalls();
    QString question;
    onNextModal([&question](QWidget* box) {
        if (auto* message = box->findChild<QLabel*>("Message"))
            question = message->text();
        // Cancel has to leave everything as it was: no ANALYZE is sent and the update's
        // transaction stays open.
        box->findChild<QAbstractButton*>("Cancel")->click();
    });
    w->btAnalyzeAll->click();
    settle();
    EXPECT_TRUE(question.contains("Validacija struktur")) << question.toStdString();
    EXPECT_TRUE(ddl().isEmpty());
    EXPECT_TRUE(f.window->osOracle->inTransaction());
}

TEST_F(StructureValidation, ALostConnectionStopsTheRun)
{
    w->btRefresh->click();
    settle();
    f.server->clearCalls();
    // With the connection gone the first statement fails, and those for the other tables could
    // only fail too. The run therefore stops after one statement and one error, but still gives
    // its closing message.
    f.server->dropConnections();
    w->btAnalyzeAll->click();
    settle();
    EXPECT_EQ(ddl().size(), 1);
    EXPECT_EQ(w->meNapake->toPlainText().count(QString(53, '-')), 1);
    EXPECT_EQ(f.prompts->messages.last(), "END OF ANALYZING TABLES");
}

// A validation runs in the background: Break ends the run at once with no box and no further table, and a
// window closed meanwhile goes at once.
TEST_F(StructureValidation, BreakOrClosingEndsTheRunAtOnce)
{
    // The first pass breaks the run and the second closes the window during it. Both must leave
    // the same statements and one more break, with no prompts.
    for (const bool closeWhileRunning : {false, true}) {
        SCOPED_TRACE(closeWhileRunning ? "closed while running" : "broken");
        // The first pass ends by closing and deleting its window, so the second needs a new one.
        if (closeWhileRunning)
            w = open<TfmValiStru>(f.window->UserTableStructures1);
        f.server->onPattern("^ANALYZE TABLE");
        // BONUS passes and DEPT hangs, so the run is caught at its second table, with EMP still to
        // come.
        f.server->onPattern("^ANALYZE TABLE SCOTT.DEPT").blocksUntilBreak().once();
        w->btRefresh->click();
        settle();
        f.server->clearCalls();
        f.prompts->messages.clear();
        const int breaks = f.server->breaks();
        w->btAnalyzeAll->click();
        ASSERT_TRUE(fixtures::processEventsUntil([this] { return f.server->waitForBlockedCall(std::chrono::milliseconds(1)); }));
        EXPECT_EQ(w->laAnalTable->text(), "DEPT");
        EXPECT_FALSE(w->btAnalyzeAll->isEnabled());
        // While the run is on, the owner and the start button are locked, and only the way to
        // cancel has to stay open.
        EXPECT_FALSE(w->edUser->isEnabled());
        EXPECT_TRUE(w->btCancel->isEnabled());
        if (closeWhileRunning) {
            // The window has to be gone before the test waits for the connection, which shows that
            // closing does not wait for the statement to end.
            QPointer<TfmValiStru> alive(w);
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull());
            ASSERT_TRUE(fixtures::processEventsUntil([this] { return !f.window->osOracle->busyElsewhere(); }));
            QCoreApplication::processEvents();
        } else {
            w->paWait->breakRun();
            settle();
            EXPECT_TRUE(w->btAnalyzeAll->isEnabled());
            // A break is the user's own doing and is not listed among the errors, unlike a failed
            // table.
            EXPECT_TRUE(w->meNapake->toPlainText().isEmpty());
            EXPECT_TRUE(w->laAnalTable->text().isEmpty());
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(ddl(), QStringList({"ANALYZE TABLE SCOTT.BONUS VALIDATE STRUCTURE ",
                                      "ANALYZE TABLE SCOTT.DEPT VALIDATE STRUCTURE "}));
        EXPECT_EQ(f.server->breaks(), breaks + 1);
        EXPECT_TRUE(f.prompts->messages.isEmpty()) << f.prompts->messages.join('\n').toStdString();
        EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
    }
}

TEST_F(AnalysisWindows, ObjectMemoryBindsItsFilters)
{
    // Set before opening, since the window fills in its user from it.
    f.window->currUser = "SCOTT";
    QMap<QString, QVariant> binds;
    // Keeps the binds of the latest read in the local above, so they can be checked after each
    // refresh.
    f.server->onPattern("from dba_object_size").answers([&binds](const Call& call) {
        binds = call.binds;
        Response response;
        response.columns = {{"SUBSTR(OWNER,1,20)"}, {"NAME"}, {"TYPE"}, {"SOURCE_SIZE", FieldType::Integer}};
        response.rows = {{"SCOTT", "P_EMP", "PROCEDURE", 1200}};
        return response;
    });
    auto* w = open<TfmMemObj>(f.window->MemoryObjects1);
    EXPECT_EQ(w->windowTitle(), "Analiza spomina (objekti)");
    EXPECT_EQ(w->edUser->text(), "SCOTT");
    EXPECT_EQ(w->cbType->currentText(), "ALL");
    EXPECT_EQ(w->cbType->count(), 10);
    EXPECT_FALSE(w->dbgMemObj->isVisibleTo(w));
    w->btRefresh->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(binds.value("USERVH"), "SCOTT");
    EXPECT_EQ(binds.value("NAMEVH"), "%");
    EXPECT_EQ(binds.value("TYPEVH"), "%");
    EXPECT_TRUE(w->dbgMemObj->isVisibleTo(w));
    // An empty user becomes "%", as the empty name and the type ALL did before. "P_%" is passed as
    // typed, without another % added.
    w->edUser->clear();
    w->edName->setText("P_%");
    w->cbType->setCurrentText("PACKAGE BODY");
    w->btRefresh->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(binds.value("USERVH"), "%");
    EXPECT_EQ(binds.value("NAMEVH"), "P_%");
    EXPECT_EQ(binds.value("TYPEVH"), "PACKAGE BODY");
}

TEST_F(AnalysisWindows, SystemAnalysisRunsTheRoutineWithWholeNumbers)
{
    QMap<QString, QVariant> binds;
    f.server->onPattern("mivo_util\\.mivo_perform").answers([&binds](const Call& call) {
        binds = call.binds;
        Response response;
        // The routine hands back its whole text in one out value, and the window shows it with its
        // line breaks.
        response.outValues.insert("RESULT", "Zanka 1: 12 ms\nZanka 2: 11 ms");
        return response;
    });
    f.window->debugFlag = true;
    auto* w = open<TfmAnalSystem>(f.window->Sistem1);
    // Leaving the window and coming back activates it while debugFlag is set, after which its
    // procedure must have debugging on.
    f.window->mdiArea()->setActiveSubWindow(nullptr);
    f.window->mdiArea()->setActiveSubWindow(w);
    EXPECT_TRUE(w->spPerform->debug());
    w->spPerform->setDebug(false);
    EXPECT_EQ(w->windowTitle(), "ANALIZA SISTEMA");
    EXPECT_EQ(w->edLoops->text(), "1");
    w->edLoops->setText("3");
    w->btPerform->click();
    // Checked before waiting: the label shows that the routine is running, and it is emptied once
    // the answer has come.
    EXPECT_EQ(w->laAction->text(), "IZVAJANJE");
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(binds.value("LOOPS").toInt(), 3);
    EXPECT_EQ(binds.value("INTERVAL").toInt(), 1);
    EXPECT_EQ(w->mePerform->toPlainText(), "Zanka 1: 12 ms\nZanka 2: 11 ms");
    EXPECT_TRUE(w->laAction->text().isEmpty());

    f.server->clearCalls();
    // "1s" is no whole number, so the message names the field and its text, nothing is sent, and
    // the earlier result stays on view.
    w->edInterval->setText("1s");
    w->btPerform->click();
    EXPECT_EQ(f.prompts->errors, QStringList{"Polje \"Interval\" mora biti celo število: \"1s\""});
    EXPECT_TRUE(f.server->statements().isEmpty());
    EXPECT_EQ(w->mePerform->toPlainText(), "Zanka 1: 12 ms\nZanka 2: 11 ms");
}

// The routine samples for as long as it was asked: the window answers meanwhile and Break ends it with no box.
TEST_F(AnalysisWindows, SystemAnalysisRunsInTheBackgroundAndBreakEndsIt)
{
    // Holds the routine at the server, so that the window can be examined in mid-run: it cannot be
    // started twice, but its fields remain usable.
    f.server->onPattern("mivo_util\\.mivo_perform").blocksUntilBreak().once();
    auto* w = open<TfmAnalSystem>(f.window->Sistem1);
    w->btPerform->click();
    ASSERT_TRUE(f.server->waitForBlockedCall());
    EXPECT_FALSE(w->btPerform->isEnabled());
    EXPECT_TRUE(w->edLoops->isEnabled());
    w->paWait->breakRun();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_TRUE(f.prompts->errors.isEmpty());
    EXPECT_TRUE(w->laAction->text().isEmpty());
    EXPECT_TRUE(w->btPerform->isEnabled());
}

} // namespace
