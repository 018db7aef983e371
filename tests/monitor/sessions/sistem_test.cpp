#include "tests/monitor/monitorfixture.h"
#include "tests/fixtures/windowwaiting.h"

#include "common/themeddbgrid.h"
#include "monitor/openers.h"
#include "monitor/sessions/opencur.h"
#include "monitor/sessions/pregled.h"
#include "monitor/sessions/rbstran.h"
#include "monitor/sessions/sistem.h"
#include "common/timedrefresh.h"
#include "monitor/sessions/transactiongrid.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/widgets/datasetmodel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <future>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Response;
using oracle::scripted::Row;

QList<Column> sessionColumns(bool showUser)
{
    QList<Column> columns = {{"I_USERNAME"}};
    if (showUser)
        columns += {{"LOG_IPLUSER"}, {"LOG_DATEFROM", FieldType::Date}};
    columns += {{"SID", FieldType::Integer},       {"I_OSUSER"},    {"STATUS"}, {"SERIAL#", FieldType::Integer},
                {"PADDR"},                         {"SQL_HASH_VALUE", FieldType::Integer}};
    return columns;
}

// A scripted v$session: rows (user, sid, serial, paddr, hash), ordered as the statement's ORDER BY asks
// for SID or user name, descending when it says DESC.
struct SessionTable {
    struct Session {
        QString user;
        QVariant sid;
        qint64 serial;
        QString paddr;
        QVariant hash;
    };
    QList<Session> sessions;

    Response answer(const Call& call) const
    {
        const bool showUser = call.sql.contains("log.log_ipluser", Qt::CaseInsensitive);
        QList<Session> rows = sessions;
        const QString order = call.sql.section("ORDER BY", 1).trimmed().toUpper();
        if (order.startsWith("USERNAME"))
            std::stable_sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.user < b.user; });
        else if (order.startsWith("SID"))
            std::stable_sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.sid.toLongLong() < b.sid.toLongLong(); });
        if (order.endsWith("DESC"))
            std::reverse(rows.begin(), rows.end());
        Response response;
        response.columns = sessionColumns(showUser);
        for (const Session& s : rows) {
            Row row{s.user};
            if (showUser)
                row += {"IPL" + s.user, QVariant()};
            row += {s.sid, "os" + s.user, "INACTIVE", s.serial, s.paddr, s.hash};
            response.rows.append(row);
        }
        return response;
    }
};

class SistemWindow : public ::testing::Test {
protected:
    SistemWindow()
    {
        f.scriptLogon();
        table.sessions = {{"SCOTT", 57, 1001, "00AB", 4000000000LL},
                          {"BLAKE", 63, 2002, "00AC", QVariant()},
                          {"ADAMS", 12, 3003, "00AD", 11}};
        f.server->onPattern("from v\\$session\\s+(left outer join|where)").answers([this](const Call& call) {
            return table.answer(call);
        });
        f.server->onPattern("from v\\$sess_io").returns({{"SID", FieldType::Integer}, {"BLOCK_GETS", FieldType::Integer}},
                                                       {{57, 10}});
        f.server->onPattern("from v\\$sesstat").returns({{"Statistic Name"}, {"System Value"}, {"Session Value"}});
        f.logOnAtStart();
        registerWindowOpeners(*f.window);
    }

    // Opens the window from its menu item, as a user does.
    TfmSistem* open()
    {
        f.window->mnSistem->trigger();
        auto* window = qobject_cast<TfmSistem*>(f.window->mdiArea()->subWindowList().last());
        window->FormActivate();
        settle(window);
        return window;
    }

    // Lets the window's statements answer: they run in the background while its thread goes on.
    static void settle(TfmSistem* window) { ASSERT_TRUE(fixtures::answered(*window->paWait)); }

    QStringList sent(const QString& part) const
    {
        QStringList found;
        for (const QString& sql : f.server->statements())
            if (oracle::scripted::ScriptedServer::normalised(sql).contains(part, Qt::CaseInsensitive))
                found.append(sql);
        return found;
    }

    Call lastCall(const QString& part) const
    {
        const auto calls = f.server->executed();
        for (auto it = calls.crbegin(); it != calls.crend(); ++it)
            if (oracle::scripted::ScriptedServer::normalised(it->sql).contains(part, Qt::CaseInsensitive))
                return *it;
        return {};
    }

    MonitorFixture f;
    SessionTable table;
};

TEST_F(SistemWindow, ActivationShowsTheSessionsSortedAsStored)
{
    TfmSistem* w = open();
    EXPECT_EQ(w->pcGlavni->currentIndex(), TfmSistem::TabSession);
    EXPECT_EQ(w->quSession->recordCount(), 3);
    const Call call = lastCall("from v$session");
    EXPECT_TRUE(call.sql.endsWith("ORDER BY SID"));
    EXPECT_EQ(call.binds.value("UPOR"), "ALL");
    EXPECT_EQ(call.binds.value("ACTIVE"), "ALL");
    EXPECT_FALSE(call.sql.contains("isec_log", Qt::CaseInsensitive));
    EXPECT_EQ(w->quSession->fieldByName("SID")->asInteger(), 12);
    EXPECT_TRUE(f.unmatched.isEmpty()) << f.unmatched.join('\n').toStdString();
}

TEST_F(SistemWindow, TitleClickOrdersByTheColumnAndKeepsTheNotedSession)
{
    TfmSistem* w = open();
    ASSERT_TRUE(w->quSession->locate("SID", 63));
    settle(w);
    w->sbgSessionTitleClick(0); // I_USERNAME
    settle(w);
    EXPECT_TRUE(lastCall("from v$session").sql.endsWith("ORDER BY USERNAME"));
    EXPECT_EQ(f.window->currSessionOrder, "USERNAME");
    EXPECT_EQ(w->quSession->fieldByName("I_USERNAME")->asString(), "ADAMS");
    ASSERT_TRUE(w->quSession->locate("SID", 63));
    settle(w);
    w->btSession->click();
    settle(w);
    EXPECT_EQ(w->quSession->fieldByName("SID")->asInteger(), 63);
    EXPECT_EQ(w->sbgSession->currentIndex().row(), w->quSession->recNo());
}

TEST_F(SistemWindow, AStoredOrderThatIsNoColumnListFallsBackToSid)
{
    f.window->currSessionOrder = "SID; drop table vesk.isec_users";
    TfmSistem* w = open();
    EXPECT_TRUE(lastCall("from v$session").sql.endsWith("ORDER BY SID"));
    EXPECT_FALSE(lastCall("from v$session").sql.contains("drop"));
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_EQ(f.window->currSessionOrder, "SID");
    w->btSession->click();
    settle(w);
    EXPECT_EQ(f.prompts->errors.size(), 1);
}

TEST_F(SistemWindow, FiltersAndTheHostUserGoIntoBindsAndTheJoin)
{
    TfmSistem* w = open();
    w->edUpor->setText("SC");
    w->edProg->setText("EXCEL");
    w->cbLOG_IPLUSER->click();
    settle(w);
    const Call call = lastCall("from v$session");
    EXPECT_EQ(call.binds.value("UPOR"), "SC%");
    EXPECT_EQ(call.binds.value("OSUPOR"), "ALL");
    EXPECT_EQ(call.binds.value("PROG"), "%EXCEL%");
    EXPECT_TRUE(call.sql.contains("left outer join vesk.isec_log log"));
    EXPECT_TRUE(call.sql.contains("log.log_ipluser"));
    EXPECT_EQ(w->quSession->fieldByName("LOG_IPLUSER")->asString(), "IPLADAMS");
    w->cbActive->click();
    settle(w);
    EXPECT_EQ(lastCall("from v$session").binds.value("ACTIVE"), "ACTIVE");
    EXPECT_TRUE(w->mePrikaziSQL->isVisibleTo(w));
    EXPECT_FALSE(w->dbgSessInfo->isVisibleTo(w));
}

TEST_F(SistemWindow, StatisticsFollowTheRowAndTheSqlIsReadByItsWholeHash)
{
    TfmSistem* w = open();
    ASSERT_TRUE(w->quSession->locate("SID", 57));
    settle(w);
    EXPECT_EQ(lastCall("from v$sess_io").binds.value("SESS_SID"), 57);
    EXPECT_EQ(lastCall("from v$sesstat").binds.value("SESS_SID"), 57);
    f.server->on("select sql_text from v$sql where hash_value=:hashVal").returns({{"SQL_TEXT"}}, {{"select 1 from dual"}});
    w->cbActive->click();
    settle(w);
    ASSERT_TRUE(w->quSession->locate("SID", 57));
    settle(w);
    w->sbgSessionCellClick();
    settle(w);
    EXPECT_EQ(lastCall("from v$sql").binds.value("HASHVAL").toLongLong(), 4000000000LL);
    EXPECT_EQ(w->mePrikaziSQL->toPlainText(), "select 1 from dual");
    ASSERT_TRUE(w->quSession->locate("SID", 63)); // no statement
    settle(w);
    w->sbgSessionCellClick();
    settle(w);
    EXPECT_TRUE(w->mePrikaziSQL->toPlainText().isEmpty());
}

TEST_F(SistemWindow, KillAfterASortedRefreshSendsTheSessionShown)
{
    f.server->onPattern("^ALTER SYSTEM KILL SESSION");
    TfmSistem* w = open();
    w->sbgSessionTitleClick(0);
    settle(w);
    w->sbgSession->selectRow(1); // BLAKE in user-name order
    settle(w);                    // its statistics are read before the kill button answers again
    w->btSessKillSess->click();
    settle(w);
    EXPECT_EQ(f.prompts->questions, QStringList{"KILL SESSION :63"});
    EXPECT_EQ(sent("KILL SESSION"), QStringList{"ALTER SYSTEM KILL SESSION '63,2002' IMMEDIATE"});
    EXPECT_EQ(f.prompts->messages, QStringList{"SESSION WAS KILLED"});
}

TEST_F(SistemWindow, SeveralKillsAskOnceAndNameTheSessionsNotKilled)
{
    f.server->onPattern("^ALTER SYSTEM KILL SESSION");
    f.server->on("ALTER SYSTEM KILL SESSION '63,2002'").fails(30, "User session ID does not exist.");
    TfmSistem* w = open();
    w->cbImmediate->setChecked(false);
    w->sbgSession->selectAll();
    settle(w);
    w->btSessKillSess->click();
    settle(w);
    EXPECT_EQ(f.prompts->questions, QStringList{"KILL 3 SESSIONS?"});
    EXPECT_EQ(sent("KILL SESSION"), QStringList({"ALTER SYSTEM KILL SESSION '12,3003'",
                                                 "ALTER SYSTEM KILL SESSION '57,1001'",
                                                 "ALTER SYSTEM KILL SESSION '63,2002'"}));
    EXPECT_TRUE(f.prompts->messages.isEmpty());
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors.first().startsWith("SESSIONS NOT KILLED:\nSID 63: ORA-00030"));
    EXPECT_FALSE(f.prompts->errors.first().contains("SID 57"));
}

TEST_F(SistemWindow, AllKilledEndsWithTheSummaryAndNoKillOnNo)
{
    f.server->onPattern("^ALTER SYSTEM KILL SESSION");
    TfmSistem* w = open();
    w->sbgSession->selectAll();
    settle(w);
    w->btSessKillSess->click();
    settle(w);
    EXPECT_EQ(f.prompts->messages, QStringList{"SESSIONS WERE KILLED."});
    f.prompts->answer = false;
    w->btSessKillSess->click();
    settle(w);
    EXPECT_EQ(sent("KILL SESSION").size(), 3);
}

TEST_F(SistemWindow, TraceUsesBindsAndAnalyseHandsOnTheProcessId)
{
    f.server->onPattern("set_sql_trace_in_session");
    f.server->on("select spid from v$process where addr=:adresa").returns({{"SPID"}}, {{"000345"}});
    QString handed;
    f.window->setTraceOpener([&handed](const QString& pid) { handed = pid; });
    TfmSistem* w = open();
    ASSERT_TRUE(w->quSession->locate("SID", 57));
    settle(w);
    w->btTraceON->click();
    settle(w);
    const Call trace = lastCall("set_sql_trace_in_session");
    EXPECT_TRUE(trace.sql.contains("(:sid,:serial,TRUE)"));
    EXPECT_EQ(trace.binds.value("SID"), 57);
    EXPECT_EQ(trace.binds.value("SERIAL"), 1001);
    EXPECT_EQ(f.prompts->questions, QStringList{"Vklop SLEDENJA?"});
    EXPECT_EQ(f.prompts->messages, QStringList{"TRACE ACTIVATED"});
    w->btAnalyze->click();
    settle(w);
    EXPECT_EQ(lastCall("from v$process").binds.value("ADRESA"), "00AB");
    EXPECT_EQ(handed, "345");
}

TEST_F(SistemWindow, ASessionWithoutSidIsNeitherKilledNorTraced)
{
    table.sessions = {{"GHOST", QVariant(), 1, "00AF", QVariant()}};
    TfmSistem* w = open();
    w->sbgSession->selectAll();
    settle(w);
    w->btSessKillSess->click();
    w->btTraceON->click();
    settle(w);
    EXPECT_TRUE(sent("KILL SESSION").isEmpty());
    EXPECT_TRUE(f.prompts->questions.isEmpty());
    EXPECT_TRUE(sent("from v$sess_io").isEmpty());
}

TEST_F(SistemWindow, EveryActivationShowsTheSessionsAgain)
{
    f.server->onPattern("from v\\$libraryCache").returns({{"NAMESPACE"}});
    TfmSistem* w = open();
    w->pcGlavni->setCurrentIndex(TfmSistem::tabCaching);
    settle(w);
    const int reads = sent("from v$session").size();
    w->FormActivate();
    settle(w);
    EXPECT_EQ(w->pcGlavni->currentIndex(), TfmSistem::TabSession);
    EXPECT_EQ(sent("from v$session").size(), reads + 1);
    EXPECT_FALSE(w->quCache->active());
}

TEST_F(SistemWindow, DebugSwitchReachesTheDataSetsOnActivation)
{
    TfmSistem* w = open();
    EXPECT_FALSE(w->quSession->debug());
    f.window->mmdebug->trigger();
    EXPECT_FALSE(w->quSession->debug());
    std::vector<QString> shown;
    oracle::setDebugHook([&shown](const QString& sql, const QList<oracle::Variables::Variable>&) { shown.push_back(sql); });
    f.window->show();
    settle(w);
    auto* other = new TfmRBSTran(*f.window);
    f.server->onPattern("from v\\$lock l").returns({{"ROLLBACK_SEG"}});
    other->show();
    f.window->mdiArea()->setActiveSubWindow(other);
    ASSERT_TRUE(fixtures::answered(*other->paWait));
    f.window->mdiArea()->setActiveSubWindow(w);
    settle(w);
    oracle::setDebugHook({});
    EXPECT_TRUE(w->quSession->debug());
    EXPECT_TRUE(w->spShowLock->debug());
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& sql) { return sql.contains(" from v$session"); }));
}

TEST_F(SistemWindow, RemovingAJobAsksNothingAndReportsTheOutcome)
{
    f.server->onPattern("from dba_jobs$").returns({{"JOB", FieldType::Integer}, {"WHAT"}}, {{41, "x;"}});
    f.server->onPattern("from dba_jobs_running").returns({{"JOB", FieldType::Integer}, {"SID", FieldType::Integer},
                                                          {"SERIAL#", FieldType::Integer}});
    f.server->onPattern("dbms_job.remove").inTransaction(true);
    TfmSistem* w = open();
    w->pcGlavni->setCurrentIndex(TfmSistem::tabJobs);
    settle(w);
    EXPECT_TRUE(w->dbgJobsRunning->isHidden());
    EXPECT_EQ(w->btKillJob->text(), "Končaj opravilo(REMOVE)");
    const int commits = f.server->commits();
    w->btKillJob->click();
    settle(w);
    EXPECT_EQ(lastCall("dbms_job.remove").binds.value("JOB"), 41);
    EXPECT_TRUE(f.prompts->questions.isEmpty());
    // Committed at once, so other sessions no longer run the job.
    EXPECT_EQ(f.server->commits(), commits + 1);
    EXPECT_FALSE(f.server->inTransaction());
    EXPECT_EQ(f.prompts->messages, QStringList{"41 IS DELETED (COMMITTED)"});

    f.server->onPattern("dbms_job.remove").fails(23421, "job number 41 is not a job in the job queue");
    w->btKillJob->click();
    settle(w);
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors.first().startsWith("DELETING OF JOB 41 UNSUCCESSFULY"));
    EXPECT_TRUE(f.prompts->errors.first().contains("ORA-23421"));
    EXPECT_EQ(f.server->commits(), commits + 1);
}

TEST_F(SistemWindow, RemovingAJobAsksBeforeCommittingWorkPendingOnTheSession)
{
    f.server->onPattern("from dba_jobs$").returns({{"JOB", FieldType::Integer}, {"WHAT"}}, {{41, "x;"}});
    f.server->onPattern("from dba_jobs_running").returns({{"JOB", FieldType::Integer}, {"SID", FieldType::Integer},
                                                          {"SERIAL#", FieldType::Integer}});
    f.server->onPattern("dbms_job.remove");
    f.server->onPattern("^update pending").inTransaction(true);
    TfmSistem* w = open();
    w->pcGlavni->setCurrentIndex(TfmSistem::tabJobs);
    settle(w);
    oracle::Query pending(f.window->osOracle);
    pending.setSQL("update pending set x=1");
    pending.execute();
    const int commits = f.server->commits();
    f.server->clearCalls();
    f.prompts->answer = false;
    w->btKillJob->click();
    EXPECT_EQ(f.prompts->questions.size(), 1);
    EXPECT_TRUE(f.prompts->questions.first().contains("COMMIT"));
    EXPECT_TRUE(f.server->statements().filter("dbms_job").isEmpty());
    EXPECT_EQ(f.server->commits(), commits);
    EXPECT_TRUE(f.server->inTransaction());
    f.prompts->answer = true;
    w->btKillJob->click();
    settle(w);
    EXPECT_EQ(f.server->commits(), commits + 1);
}

TEST_F(SistemWindow, OpenCursorsOfASessionKeepTheirCaption)
{
    f.server->onPattern("from GV\\$OPEN_CURSOR where sid").returns({{"SQL_TEXT"}}, {{"select 1 from dual"}});
    TfmSistem* w = open();
    ASSERT_TRUE(w->quSession->locate("SID", 57));
    settle(w);
    w->sbgSessionDblClick();
    auto* cursors = qobject_cast<TfmOpenCur*>(f.window->mdiArea()->subWindowList().last());
    ASSERT_NE(cursors, nullptr);
    for (int i = 0; i < 2; ++i) {
        cursors->FormActivate();
        ASSERT_TRUE(fixtures::answered(*cursors->paWait));
    }
    EXPECT_EQ(cursors->windowTitle(), "Odprti kazalci    Session:57");
    EXPECT_EQ(lastCall("GV$OPEN_CURSOR").binds.value("SID"), 57);
    EXPECT_EQ(lastCall("GV$OPEN_CURSOR").binds.value("TEKST"), "ALL");
}

TEST_F(SistemWindow, RollbackTransactionsJoinTheirProcessThroughTheSession)
{
    f.server->onPattern("from v\\$lock l").returns({{"ROLLBACK_SEG"}, {"ORACLE_PID"}}, {{"RBS1", 57}});
    f.window->RBSUNUSED1->trigger();
    auto* window = qobject_cast<TfmRBSTran*>(f.window->mdiArea()->subWindowList().last());
    ASSERT_NE(window, nullptr);
    window->FormActivate();
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    const QString sql = lastCall("from v$lock l").sql;
    EXPECT_TRUE(sql.contains("l.sid=s.sid(+)"));
    EXPECT_TRUE(sql.contains("s.paddr=p.addr(+)"));
    EXPECT_FALSE(sql.contains("p.pid"));
    EXPECT_EQ(window->quRBSTran->recordCount(), 1);
}

// ---- statements in the background ----

TEST_F(SistemWindow, ASlowSessionListLeavesTheWindowAnsweringAndBreakStopsIt)
{
    TfmSistem* w = open();
    f.server->onPattern("from v\\$session\\s+where").blocksUntilBreak().once();
    w->btSession->click();
    ASSERT_TRUE(f.server->waitForBlockedCall());

    // The window's thread goes on while the server holds the list.
    int ticks = 0;
    QTimer clock;
    clock.setInterval(5);
    QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start();
    ASSERT_TRUE(fixtures::processEventsUntil([&ticks] { return ticks >= 3; }));
    EXPECT_TRUE(w->paWait->running());
    EXPECT_FALSE(w->btSession->isEnabled());
    EXPECT_FALSE(w->btSessKillSess->isEnabled());
    EXPECT_TRUE(w->edUpor->isEnabled());
    EXPECT_TRUE(w->paWait->strip()->isVisibleTo(w));
    EXPECT_TRUE(w->paWait->label()->text().startsWith("Poizvedba teče")) << w->paWait->label()->text().toStdString();
    EXPECT_EQ(w->pcGlavni->cursor().shape(), Qt::BusyCursor);
    EXPECT_NE(f.window->cursor().shape(), Qt::BusyCursor);

    w->paWait->breakButton()->click();
    w->paWait->breakRun(); // Esc right after: nothing more
    settle(w);
    EXPECT_EQ(f.server->breaks(), 1);
    EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
    EXPECT_TRUE(w->btSession->isEnabled());
    EXPECT_FALSE(w->paWait->strip()->isVisibleTo(w));
    EXPECT_NE(w->pcGlavni->cursor().shape(), Qt::BusyCursor);
    w->btSession->click();
    settle(w);
    EXPECT_EQ(w->quSession->recordCount(), 3);
    EXPECT_FALSE(f.window->osOracle->busyElsewhere());
}

TEST_F(SistemWindow, AWindowWhoseStatementIgnoresTheBreakClosesAtOnce)
{
    TfmSistem* w = open();
    std::promise<void> serverAnswers;
    std::shared_future<void> answered = serverAnswers.get_future().share();
    std::atomic<bool> held{false};
    f.server->onPattern("from v\\$session\\s+where").once().answers([&, answered](const Call& call) {
        held = true;
        answered.wait(); // a server that does not hear the break
        return table.answer(call);
    });
    w->btSession->click();
    ASSERT_TRUE(fixtures::processEventsUntil([&held] { return held.load(); }));

    QPointer<TfmSistem> window(w);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the window waited for its statement";
    EXPECT_TRUE(f.window->osOracle->busyElsewhere());

    serverAnswers.set_value();
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return !f.window->osOracle->busyElsewhere(); }));
    QCoreApplication::processEvents(); // the answer arrives for a window that is gone and is dropped
    EXPECT_TRUE(f.prompts->errors.isEmpty());
}

// A kill, a trace switch and a job removal run in the background: the question comes first, the statement
// runs with the wait shown, and the outcome is told after the answer.
TEST_F(SistemWindow, ASessionActionAsksFirstThenRunsInTheBackground)
{
    f.server->onPattern("from dba_jobs$").returns({{"JOB", FieldType::Integer}, {"WHAT"}}, {{41, "x;"}});
    f.server->onPattern("from dba_jobs_running").returns({{"JOB", FieldType::Integer}, {"SID", FieldType::Integer},
                                                          {"SERIAL#", FieldType::Integer}});
    struct Case {
        const char* name;
        const char* statement; // pattern of the statement the action sends
        std::function<void(TfmSistem*)> act;
        QString question;
        QString told;    // the message after an answer that worked
        QString failure; // how an error box starts
    };
    const QList<Case> cases = {
        {"kill", "^ALTER SYSTEM KILL SESSION '57,1001'", [](TfmSistem* w) { w->btSessKillSess->click(); },
         "KILL SESSION :57", "SESSION WAS KILLED", "KILLING SESSION NOT COMPLETED"},
        {"trace", "set_sql_trace_in_session", [](TfmSistem* w) { w->btTraceON->click(); }, "Vklop SLEDENJA?",
         "TRACE ACTIVATED", "BEGIN OF TRACING NOT SUCCEDED!"},
        {"job", "dbms_job.remove", [](TfmSistem* w) {
             w->pcGlavni->setCurrentIndex(TfmSistem::tabJobs);
             ASSERT_TRUE(fixtures::answered(*w->paWait));
             w->btKillJob->click();
         }, {}, "41 IS DELETED (COMMITTED)", "DELETING OF JOB 41 UNSUCCESSFULY"},
    };
    enum class Outcome { Answer, Error, Break, Close };
    for (const Case& c : cases) {
        for (Outcome outcome : {Outcome::Answer, Outcome::Error, Outcome::Break, Outcome::Close}) {
            SCOPED_TRACE(std::string(c.name) + " outcome " + std::to_string(int(outcome)));
            for (QMdiSubWindow* open : f.window->mdiArea()->subWindowList())
                delete open;
            f.prompts->questions.clear();
            f.prompts->messages.clear();
            f.prompts->errors.clear();
            TfmSistem* w = open();
            w->sbgSession->selectRow(w->quSession->recNo() + 1); // SID 57
            settle(w);
            ASSERT_EQ(w->quSession->fieldByName("SID")->asInteger(), 57);
            const int breaks = f.server->breaks();
            const int commits = f.server->commits();
            auto& rule = f.server->onPattern(c.statement).once();
            if (outcome == Outcome::Error)
                rule.fails(1031, "insufficient privileges");
            else if (outcome != Outcome::Answer)
                rule.blocksUntilBreak();
            c.act(w);
            if (!c.question.isEmpty()) {
                EXPECT_EQ(f.prompts->questions, QStringList{c.question});
            }
            if (outcome == Outcome::Break || outcome == Outcome::Close) {
                ASSERT_TRUE(f.server->waitForBlockedCall());
                EXPECT_TRUE(w->paWait->running());
                EXPECT_FALSE(w->btSessKillSess->isEnabled());
                EXPECT_FALSE(w->btKillJob->isEnabled());
                EXPECT_TRUE(w->edUpor->isEnabled());
                EXPECT_TRUE(f.prompts->messages.isEmpty());
            }
            if (outcome == Outcome::Close) {
                QPointer<TfmSistem> window(w);
                w->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(window.isNull());
                ASSERT_TRUE(fixtures::processEventsUntil([this] { return !f.window->osOracle->busyElsewhere(); }));
                QCoreApplication::processEvents();
            } else {
                if (outcome == Outcome::Break)
                    w->paWait->breakButton()->click();
                settle(w);
                EXPECT_TRUE(w->btSessKillSess->isEnabled());
            }
            const bool worked = outcome == Outcome::Answer;
            EXPECT_EQ(f.prompts->messages, worked ? QStringList{c.told} : QStringList{});
            EXPECT_EQ(f.prompts->errors.size(), outcome == Outcome::Error ? 1 : 0);
            if (outcome == Outcome::Error && !f.prompts->errors.isEmpty()) {
                EXPECT_TRUE(f.prompts->errors.first().startsWith(c.failure)) << f.prompts->errors.first().toStdString();
            }
            EXPECT_EQ(f.server->breaks(), breaks + (outcome == Outcome::Break || outcome == Outcome::Close ? 1 : 0));
            EXPECT_EQ(f.server->commits(), commits + (worked && QString(c.name) == "job" ? 1 : 0));
        }
    }
}

TEST_F(SistemWindow, ABreakAmongSeveralKillsStopsThemAndNamesEveryOneNotKilled)
{
    f.server->onPattern("^ALTER SYSTEM KILL SESSION");
    f.server->on("ALTER SYSTEM KILL SESSION '57,1001' IMMEDIATE").blocksUntilBreak().once();
    TfmSistem* w = open();
    w->sbgSession->selectAll();
    settle(w);
    w->btSessKillSess->click();
    // The second kill starts on the first one's answer.
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return f.server->waitForBlockedCall(std::chrono::milliseconds(0)); }));
    EXPECT_EQ(f.prompts->questions, QStringList{"KILL 3 SESSIONS?"});
    w->paWait->breakRun();
    settle(w);
    EXPECT_EQ(sent("KILL SESSION"), QStringList({"ALTER SYSTEM KILL SESSION '12,3003' IMMEDIATE",
                                                 "ALTER SYSTEM KILL SESSION '57,1001' IMMEDIATE"}));
    ASSERT_EQ(f.prompts->errors.size(), 1);
    const QStringList lines = f.prompts->errors.first().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "SESSIONS NOT KILLED:");
    EXPECT_TRUE(lines[1].startsWith("SID 57: ORA-01013"));
    EXPECT_TRUE(lines[2].startsWith("SID 63: ORA-01013"));
    EXPECT_TRUE(f.prompts->messages.isEmpty());
}

// The dictionary's preview reads its rows in the background: the dialog answers while they are read, and
// "Zapri" closes it at once, breaking the read.
TEST_F(SistemWindow, TheDictionaryPreviewReadsItsRowsInTheBackgroundAndClosesAtOnce)
{
    f.server->onPattern("from dict\\s+where").returns({{"TABLENAME"}, {"COMMENTS"}}, {{"V$SESSION", "sessions"}});
    f.server->onPattern("from\\s+DBA_TAB_COLUMNS").returns({{"COLUMNNAME"}});
    for (const bool closeWhileRunning : {false, true}) {
        SCOPED_TRACE(closeWhileRunning ? "closed while running" : "answered");
        TfmSistem* w = open();
        w->pcGlavni->setCurrentIndex(TfmSistem::TabDict);
        w->btDict->click();
        settle(w);
        auto& rows = f.server->on("select * from \"V$SESSION\"").once();
        if (closeWhileRunning)
            rows.blocksUntilBreak();
        else
            rows.returns({{"SID", FieldType::Integer}}, {{57}, {63}});
        const int breaks = f.server->breaks();
        int shownRows = -1;
        bool waitShown = false;
        onNextModal([&](QWidget* modal) {
            auto* preview = qobject_cast<TfmPregled*>(modal);
            ASSERT_NE(preview, nullptr);
            if (closeWhileRunning) {
                ASSERT_TRUE(fixtures::processEventsUntil([this] { return f.server->waitForBlockedCall(std::chrono::milliseconds(0)); }));
                waitShown = preview->paWait->strip()->isVisibleTo(preview);
            } else {
                ASSERT_TRUE(fixtures::answered(*preview->paWait));
                shownRows = preview->quPregled->recordCount();
            }
            preview->btZapri->click();
        });
        w->dbgDictDblClick(); // returns when the dialog is closed
        ASSERT_TRUE(fixtures::processEventsUntil([this] { return !f.window->osOracle->busyElsewhere(); }));
        QCoreApplication::processEvents();
        if (closeWhileRunning) {
            EXPECT_TRUE(waitShown);
            EXPECT_EQ(f.server->breaks(), breaks + 1);
        } else {
            EXPECT_EQ(shownRows, 2);
        }
        EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
        w->close();
    }
}

// ---- transactions and locks ----

class SistemTransactions : public SistemWindow {
protected:
    SistemTransactions()
    {
        f.server->onPattern("from v\\$transaction tr, v\\$locked_object").returns(
            {{"ADDR"}, {"OBJECTNAME"}, {"USERNAME"}, {"CONN"}, {"SEC", FieldType::Float}, {"STARTTIME"},
             {"CHANGED", FieldType::Integer}, {"GET", FieldType::Integer}, {"USED", FieldType::Integer},
             {"SERIAL", FieldType::Integer}, {"CURRSQL", FieldType::Integer}},
            {{"A1", "EMP", "SCOTT", "57", 9.5, "12/12/26 10:00:00", 1, 2, 3, 1001, 77},
             {"A2", "DEPT", "BLAKE", "63", 120.0, "12/12/26 09:58:00", 1, 2, 3, 2002, 78},
             {"A3", "BONUS", "BLAKE", "63", 120.0, "12/12/26 09:58:00", 1, 2, 3, 2002, QVariant()}});
        f.server->on("select sql_text from v$sqltext_with_newLines where hash_value=:currSQL order by piece")
            .returns({{"SQL_TEXT"}}, {{"update dept"}, {"set loc = 'X'"}});
        f.server->onPattern("^ALTER SYSTEM KILL SESSION");
        w = open();
        w->pcGlavni->setCurrentIndex(TfmSistem::tabAktTran);
        settle(w);
    }

    QStringList shownColumn(int column) const
    {
        QStringList values;
        auto* model = w->grAktTranObjDBTableView1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            values.append(model->index(row, column).data().toString());
        return values;
    }

    TfmSistem* w = nullptr;
};

// Two sessions whose transactions share their sequence number (xidsqn) but not their undo segment and slot,
// each holding a lock on one table. The server joins v$transaction and v$locked_object on the columns the
// statement compares.
class SharedSequenceNumber : public SistemWindow {
protected:
    struct Transaction {
        const char* addr;
        int usn, slot, sqn;
        const char* sid;
        int serial;
        double seconds;
    };
    struct Locked {
        int usn, slot, sqn;
        const char* object;
        const char* user;
    };

    SharedSequenceNumber()
    {
        f.server->onPattern("from v\\$transaction tr, v\\$locked_object").answers([](const Call& call) {
            static const QRegularExpression compared(R"(tr\.(xidusn|xidslot|xidsqn)\s*=\s*lo\.\1\b)");
            QStringList joined;
            for (auto match = compared.globalMatch(call.sql); match.hasNext();)
                joined.append(match.next().captured(1));
            const Transaction transactions[] = {{"A1", 3, 10, 500, "57", 1001, 9.5}, {"A2", 7, 4, 500, "63", 2002, 120.0}};
            const Locked locked[] = {{3, 10, 500, "EMP", "SCOTT"}, {7, 4, 500, "DEPT", "BLAKE"}};
            Response response;
            response.columns = {{"ADDR"}, {"OBJECTNAME"}, {"USERNAME"}, {"CONN"}, {"SEC", FieldType::Float},
                                {"STARTTIME"}, {"CHANGED", FieldType::Integer}, {"GET", FieldType::Integer},
                                {"USED", FieldType::Integer}, {"SERIAL", FieldType::Integer},
                                {"CURRSQL", FieldType::Integer}};
            for (const Transaction& tr : transactions) {
                for (const Locked& lo : locked) {
                    if ((joined.contains("xidusn") && tr.usn != lo.usn) ||
                        (joined.contains("xidslot") && tr.slot != lo.slot) ||
                        (joined.contains("xidsqn") && tr.sqn != lo.sqn))
                        continue;
                    response.rows.append(Row{tr.addr, lo.object, lo.user, tr.sid, tr.seconds, "12/12/26 10:00:00", 1,
                                             2, 3, tr.serial, QVariant()});
                }
            }
            return response;
        });
        f.server->onPattern("^ALTER SYSTEM KILL SESSION");
        w = open();
        w->pcGlavni->setCurrentIndex(TfmSistem::tabAktTran);
        settle(w);
    }

    TfmSistem* w = nullptr;
};

TEST_F(SharedSequenceNumber, EachLockedObjectStandsBesideTheSessionThatLockedIt)
{
    ASSERT_EQ(w->quAktTran->recordCount(), 2);
    QStringList pairs;
    for (w->quAktTran->first(); !w->quAktTran->eof(); w->quAktTran->next())
        pairs.append(w->quAktTran->fieldByName("OBJECTNAME")->asString() + "@" +
                     w->quAktTran->fieldByName("CONN")->asString());
    pairs.sort();
    EXPECT_EQ(pairs, QStringList({"DEPT@63", "EMP@57"}));
    // "&Prekini sejo" on EMP's row kills the session that locked EMP.
    ASSERT_TRUE(w->quAktTran->locate("OBJECTNAME", "EMP"));
    w->btAktTranKill->click();
    settle(w);
    EXPECT_EQ(sent("KILL SESSION"), QStringList{"ALTER SYSTEM KILL SESSION '57,1001' IMMEDIATE"});
}

TEST_F(SistemTransactions, OldestFirstThenAddressAndTheShownRowIsTheRecord)
{
    EXPECT_EQ(shownColumn(0), QStringList({"A3", "A2", "A1"}));
    EXPECT_TRUE(w->grAktTranObjDBTableView1->isColumnHidden(0));
    EXPECT_EQ(w->quAktTran->fieldByName("ADDR")->asString(), "A3");
    w->btAktTranKill->click();
    settle(w);
    EXPECT_EQ(sent("KILL SESSION"), QStringList{"ALTER SYSTEM KILL SESSION '63,2002' IMMEDIATE"});
    w->grAktTranObjDBTableView1->selectRow(2);
    EXPECT_EQ(w->quAktTran->fieldByName("ADDR")->asString(), "A1");
    w->btAktTranKill->click();
    settle(w);
    EXPECT_EQ(sent("KILL SESSION").last(), "ALTER SYSTEM KILL SESSION '57,1001' IMMEDIATE");
    // After a refresh the first row shown is current again.
    w->btAktTran->click();
    settle(w);
    EXPECT_EQ(w->quAktTran->fieldByName("ADDR")->asString(), "A3");
}

TEST_F(SistemTransactions, ClickedRowShowsItsStatementAndStopsTheAutomaticRefresh)
{
    w->cbAktTran->setChecked(true);
    settle(w);
    EXPECT_TRUE(w->tiAktTran->isActive());
    w->grAktTranObjDBTableView1->selectRow(1);
    emit w->grAktTranObjDBTableView1->cellClicked();
    settle(w);
    EXPECT_EQ(lastCall("v$sqltext_with_newLines").binds.value("CURRSQL"), "78");
    EXPECT_EQ(w->meSQLText->toPlainText(), "update dept set loc = 'X'");
    EXPECT_TRUE(w->meSQLText->isVisibleTo(w));
    EXPECT_FALSE(w->cbAktTran->isChecked());
    EXPECT_FALSE(w->tiAktTran->isActive());
    w->btAktTran->click();
    settle(w);
    EXPECT_FALSE(w->meSQLText->isVisibleTo(w));
}

TEST_F(SistemTransactions, LeavingThePageStopsItsRefresh)
{
    w->trbarAktTran->setValue(3);
    w->cbAktTran->setChecked(true);
    settle(w);
    EXPECT_EQ(w->tiAktTran->interval(), 3000);
    w->pcGlavni->setCurrentIndex(TfmSistem::TabSession);
    settle(w);
    EXPECT_FALSE(w->tiAktTran->isActive());
    EXPECT_FALSE(w->cbAktTran->isChecked());
}

TEST(TimedRefresh, AFailureUntichsTheBoxOnceAndTicksDuringARefreshAreDropped)
{
    QTimer timer;
    QCheckBox box;
    int runs = 0;
    bool fail = false;
    TimedRefresh* self = nullptr;
    TimedRefresh automatic(&timer, &box, [&] {
        ++runs;
        self->tick(); // a tick while the refresh runs (e.g. under its debug dialog) does nothing
        EXPECT_FALSE(timer.isActive());
        if (fail)
            throw oracle::OracleError(3113, "ORA-03113: end-of-file on communication channel");
    });
    self = &automatic;
    box.setChecked(true);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(timer.isActive());
    fail = true;
    EXPECT_THROW(automatic.tick(), oracle::OracleError);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(box.isChecked());
    EXPECT_FALSE(timer.isActive());
    automatic.tick();
    EXPECT_EQ(runs, 2);
}

TEST(TimedRefresh, ABusySessionSkipsATickQuietlyAndTheNextOneTriesAgain)
{
    QTimer timer;
    QCheckBox box;
    int runs = 0;
    bool busy = false;
    TimedRefresh automatic(&timer, &box, [&] {
        ++runs;
        if (busy)
            throw oracle::OracleError::sessionBusy("WorkSheet (SCOTT@PROD)");
    });
    box.setChecked(true);
    busy = true;
    EXPECT_NO_THROW(automatic.tick());
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(timer.isActive());
    // Asked for by the user, the refresh says what runs and the box stays ticked.
    EXPECT_THROW(automatic.refreshNow(), oracle::OracleError);
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(timer.isActive());
    busy = false;
    automatic.tick();
    EXPECT_EQ(runs, 4);
    EXPECT_TRUE(timer.isActive());
}

class SistemLocks : public SistemWindow {
protected:
    void openLocks(const QString& report)
    {
        f.server->on("begin :result:=mivo_util.showlock(:samowait); end;").out("RESULT", report);
        w = open();
        w->pcGlavni->setCurrentIndex(TfmSistem::TabLock);
        settle(w);
    }

    TfmSistem* w = nullptr;
};

TEST_F(SistemLocks, ReportFillsTheGridAndARowShowsTheLockedRowByBinds)
{
    f.server->on("select sql_text from v$sqltext_with_newLines where hash_value=:currSQL order by piece")
        .returns({{"SQL_TEXT"}}, {{"update emp"}});
    openLocks("1001#*EMP#*57#*30#*AAAB12AAEAAAACXAAA#*SCOTT#*77#*##2002#*My \"T\"#*63#*5#*AAAB#*o'x#*#*##");
    EXPECT_EQ(lastCall("mivo_util.showlock").binds.value("SAMOWAIT"), "Y");
    ASSERT_EQ(w->sgLock->rowCount(), 2);
    EXPECT_EQ(w->sgLock->item(0, 1)->text(), "EMP");
    EXPECT_EQ(w->sgLock->item(1, 5)->text(), "o'x");
    f.server->onPattern("^SELECT \\* FROM ").returns({{"EMPNO", FieldType::Integer}}, {{7369}});
    w->sgLockClick(1);
    settle(w);
    const Call row = lastCall("SELECT * FROM");
    EXPECT_EQ(row.sql, "SELECT * FROM \"o'x\".\"My \"\"T\"\"\" WHERE ROWID=:lockedRow");
    EXPECT_EQ(row.binds.value("LOCKEDROW"), "AAAB");
    EXPECT_TRUE(w->paShowLock->isVisibleTo(w));
    w->sgLockClick(0);
    settle(w);
    EXPECT_EQ(lastCall("v$sqltext_with_newLines").binds.value("CURRSQL"), "77");
    f.server->onPattern("^ALTER SYSTEM KILL SESSION");
    w->sgLock->setCurrentCell(0, 0);
    w->btLockKill->click();
    settle(w);
    EXPECT_EQ(sent("KILL SESSION"), QStringList{"ALTER SYSTEM KILL SESSION '57,1001' IMMEDIATE"});
}

TEST_F(SistemLocks, AnEmptyOrBrokenReportLeavesOneEmptyRow)
{
    openLocks("no rows here");
    EXPECT_EQ(w->sgLock->rowCount(), 1);
    EXPECT_EQ(w->sgLock->item(0, 0), nullptr);
    w->sgLockClick(0);
    settle(w);
    EXPECT_FALSE(w->paShowLock->isVisibleTo(w));
}

TEST_F(SistemLocks, TickingRefreshRestartsTheTimerThatLeavingStopped)
{
    f.server->onPattern("from v\\$open_cursor").returns({{"USERNAME"}, {"TEKST"}});
    openLocks("");
    w->cbLock->setChecked(true);
    settle(w);
    EXPECT_TRUE(w->tiLock->isActive());
    w->pcGlavni->setCurrentIndex(TfmSistem::tabCursors);
    settle(w);
    EXPECT_FALSE(w->tiLock->isActive());
    EXPECT_FALSE(w->cbLock->isChecked());
}

TEST_F(SistemLocks, TicksWhileTheReportIsHeldAreDroppedAndABreakStopsTheRefreshQuietly)
{
    openLocks("");
    f.server->on("begin :result:=mivo_util.showlock(:samowait); end;").blocksUntilBreak().once();
    int ticks = 0;
    QObject::connect(w->tiLock, &QTimer::timeout, [&ticks] { ++ticks; });
    w->cbLock->setChecked(true);
    ASSERT_TRUE(f.server->waitForBlockedCall());
    EXPECT_FALSE(w->tiLock->isActive());
    w->tiLock->start(1); // ticks keep coming while the report is held
    ASSERT_TRUE(fixtures::processEventsUntil([&ticks] { return ticks >= 3; }));
    EXPECT_EQ(sent("mivo_util.showlock").size(), 2) << "ticks piled up";

    w->paWait->breakRun();
    settle(w);
    EXPECT_FALSE(w->cbLock->isChecked());
    EXPECT_FALSE(w->tiLock->isActive());
    EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
}

TEST_F(SistemLocks, ALostConnectionStopsTheAutomaticRefresh)
{
    openLocks("");
    w->cbLock->setChecked(true);
    settle(w);
    f.server->dropConnections();
    EXPECT_FALSE(f.window->osOracle->checkConnection());
    EXPECT_FALSE(w->tiLock->isActive());
    EXPECT_FALSE(w->cbLock->isChecked());
    EXPECT_FALSE(f.window->mnSistem->isEnabled());
}

} // namespace
