/*
 * Checks the job monitor window and the logic behind it against a scripted Oracle server. The
 * plain tests call the functions that work out a start time or build a query and compare their
 * results. The window tests script answers by statement, click the widgets, let the event loop run
 * until the background reads end, and then inspect the calls the server recorded. Answers have to
 * be scripted before the window opens, because opening already reads the job and the settings. The
 * last test goes through the main menu, where a count of tables decides whether a window opens.
 */
#include "sqleditor/utilities/jobs/mivomon.h"

#include "common/windowwait.h"
#include "platform/oracle/conversion.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/editorwindows.h"
#include "sqleditor/utilities/jobs/doltabel.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/jobsql.h"
#include "sqleditor/utilities/jobs/mivomonlogic.h"
#include "sqleditor/utilities/jobs/tablesizelogic.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <variant>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;

// The minute is rounded up to a multiple of five that lies strictly later, so 10:52 gives 10:55
// while 10:00 gives 10:05, not 10:00. From minute 55 the result is the full hour after, and the
// carry runs on into day, month and year: 31.12.2026 23:55 becomes 01.01.2027 00:00.
TEST(MonitorStart, TheFirstRunIsTheNextFiveMinutesOrFromMinute55TheNextFullHour)
{
    struct Case {
        const char* date;
        const char* hour;
        const char* minute;
        const char* start; // empty: not a time
    };
    const Case cases[] = {
        {"14.12.2026", "10", "52", "14.12.2026 10:55"},
        {"14.12.2026", "10", "55", "14.12.2026 11:00"},
        {"14.12.2026", "10", "00", "14.12.2026 10:05"},
        {"14.12.2026", "09", "04", "14.12.2026 09:05"},
        {"14.12.2026", "23", "57", "15.12.2026 00:00"}, // the next hour falls on the next day
        {"31.12.2026", "23", "55", "01.01.2027 00:00"},
        {"28.02.2027", "23", "59", "01.03.2027 00:00"},
        {"14.12.2026", "23", "50", "14.12.2026 23:55"},
        {"x", "10", "52", ""},
        {"14.12.2026", "24", "00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.hour + ":" + c.minute);
        const auto start = mivomon::startTime(c.date, c.hour, c.minute);
        // A refused time comes back without a value. It is turned into a null QString, which
        // compares equal to the empty expected text, so one comparison covers both outcomes.
        EXPECT_EQ(start.value_or(QString()), QString::fromLatin1(c.start));
    }
}

// Three inputs shape the condition: a type other than "*", the wish to see deleted rows too, and a
// date. Each one adds its part only when it restricts something, so "*", true and an empty date
// leave no where clause at all.
TEST(MonitorFilters, TypedValuesAreBoundAndTheConditionsJoinedInOrder)
{
    struct Case {
        const char* type;
        bool deletedToo;
        const char* date;
        const char* conditions;
        QMap<QString, QVariant> binds;
    };
    // The type with quotes in it must arrive unaltered in the bind while the SQL text stays what
    // it is for a plain type. The dates are day first and may lack leading zeros: "1.3.2024" is 1
    // March, and a time such as "9:05" may follow.
    const QList<Case> cases = {
        {"*", true, "", "", {}},
        {"*", false, "", "where deleted='N'", {}},
        {"TS_FREESPACE", false, "", "where messType=:tip and deleted='N'", {{"tip", "TS_FREESPACE"}}},
        {"X' or '1'='1", true, "1.3.2024", "where messType=:tip and writeDate>=:datumOd",
         {{"tip", "X' or '1'='1"}, {"datumOd", oracle::serverDateTime(QDate(2024, 3, 1))}}},
        {"*", true, "01.03.2024 9:05", "where writeDate>=:datumOd",
         {{"datumOd", oracle::serverDateTime(QDate(2024, 3, 1), QTime(9, 5))}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conditions);
        const auto query = mivomon::warningsQuery(c.type, c.deletedToo, c.date);
        ASSERT_TRUE(std::holds_alternative<mivomon::BoundQuery>(query));
        const auto& bound = std::get<mivomon::BoundQuery>(query);
        const QStringList lines = bound.sql.split('\n');
        // The query keeps four lines even without a condition; the third is then empty. The size
        // is asserted first because at() on a shorter list would abort the test program.
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines.at(1), "from MIVO_UTIL.KVEL_WARNING");
        EXPECT_EQ(lines.at(2), QString::fromLatin1(c.conditions));
        EXPECT_EQ(lines.at(3), "ORDER BY Priority,writeDate");
        EXPECT_EQ(bound.binds, c.binds);
    }
    // A day 32, a text that is no date and an hour 25 each give an InputProblem in place of a
    // query, and its message opens with the label of the date field.
    for (const char* bad : {"32.3.2024", "x", "1.3.2024 25:00"}) {
        const auto query = mivomon::warningsQuery("*", false, bad);
        ASSERT_TRUE(std::holds_alternative<mivomon::InputProblem>(query)) << bad;
        EXPECT_TRUE(std::get<mivomon::InputProblem>(query).message.startsWith("Od Datuma:"));
    }
    EXPECT_EQ(mivomon::longQueriesSql(mivomon::LongQueryOrder::Qu).split('\n').last(), "order by QU");
    EXPECT_EQ(mivomon::longQueriesSql(mivomon::LongQueryOrder::BufferGets).split('\n').last(), "order by BufferGets desc");
}

// The constructor scripts what the window reads, but the window itself is built only in open(). A
// test can therefore add or replace answers before the first statement is sent.
class MonitorWindow : public EditorWindowTest {
protected:
    MonitorWindow()
    {
        // Job 81 belongs to SCOTT and has three failures. The opening test compares the job number
        // and the failures with this row, and the stop test depends on the owner.
        server().on(mivomon::jobsSql())
            .returns({{"JOB", FieldType::Integer}, {"LOG_USER"}, {"LAST_DATE", FieldType::Date},
                      {"NEXT_DATE", FieldType::Date}, {"BROKEN"}, {"WHAT"}, {"FAILURES", FieldType::Integer},
                      {"TOTAL_TIME", FieldType::Integer}},
                     {{81, "SCOTT", QDateTime(QDate(2024, 3, 1), QTime(9, 0)), QDateTime(QDate(2024, 3, 1), QTime(9, 5)),
                       "N", "begin MIVO_UTIL.MIVO_MONITOR; end;", 3, 1}});
        const fixtures::SchemaTable& table = fixtures::schemaTable("MIVO_UTIL.KVEL_PARAM");
        // The schema table has no ROWID, so the column and its value are both appended at the end;
        // cells are matched to columns by position.
        QList<oracle::scripted::Column> columns = table.columns;
        columns.append({"ROWID", FieldType::RowId});
        oracle::scripted::Row row = table.rows.at(0);
        row.append("AAAKVEL1");
        server().on(tablesize::paramSql()).returns(columns, {row});
        const fixtures::SchemaTable& longQueries = fixtures::schemaTable("MIVO_UTIL.KVEL_LONGQU");
        // The pattern stops before the condition and the ordering, so one answer serves the query
        // however the window sorts it.
        server().onPattern("^select \\* from mivo_util\\.kvel_longQU").returns(longQueries.columns, longQueries.rows);
        const fixtures::SchemaTable& warnings = fixtures::schemaTable("MIVO_UTIL.KVEL_WARNING");
        // One warning row is kept, which is what the record count of 1 in the opening test relies
        // on.
        server().onPattern("from MIVO_UTIL\\.KVEL_WARNING").returns(warnings.columns, warnings.rows.mid(0, 1));
    }
    ~MonitorWindow() override { delete window; }

    TfmMivoMonitor* open()
    {
        window = new TfmMivoMonitor(*main);
        window->show();
        settle();
        return window;
    }

    // Waits for the running statement and also for the job refresh timer, since an active timer
    // means another read may still follow. A window that has gone ends the wait too. A failed
    // ASSERT leaves this helper only, so the calling test goes on.
    void settle()
    {
        ASSERT_TRUE(fixtures::processEventsUntil([this] {
            return !window || (!window->paWait->running() && !window->Panel1->tiRefreshJobs->isActive());
        }));
    }

    // The QPointer turns null when the window is destroyed by other means, so settle() can test it
    // and the destructor does not delete twice.
    QPointer<TfmMivoMonitor> window;
};

TEST_F(MonitorWindow, OpeningReadsTheJobAndSettingsAndTheListsOfAnActivation)
{
    open();
    EXPECT_EQ(window->Panel1->jobText(), "81");
    EXPECT_EQ(window->Panel1->dbeFailures->text(), "3");
    EXPECT_EQ(window->dbeTablespaces->text(), "VESK_INX; VESK_KAT; VESK_PR");
    EXPECT_EQ(window->windowTitle(), "MivoMon");
    // Drops the calls made while opening, so that the counts of one below belong to this
    // activation alone.
    server().clearCalls();
    window->FormActivate();
    settle();
    EXPECT_EQ(executedMatching("from mivo_util.kvel_trans").size(), 1);
    EXPECT_EQ(executedMatching("from mivo_util.kvel_longQU").size(), 1);
    EXPECT_EQ(executedMatching("from MIVO_UTIL.KVEL_WARNING").size(), 1);

    // Another window's statement holds the session: the activation skips its reads without a box.
    server().on("begin other_window; end;").blocksUntilBreak();
    oracle::Query other(main->osOracle);
    other.setSQL("begin other_window; end;");
    bool otherEnded = false;
    // The callback writes to otherEnded by reference, so the flag has to outlive the run. The run
    // is kept in a variable because breakRun() is needed later to end it.
    const auto run = oracle::BackgroundRun::execute(other, window, [&](const oracle::RunAnswer&) { otherEnded = true; });
    // The statement must really be holding the session before the activation, or the activation
    // could find the session free and read the lists after all.
    ASSERT_TRUE(server().waitForBlockedCall());
    server().clearCalls();
    window->FormActivate();
    settle();
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
    // The scripted statement blocks until it is broken. Waiting for its end frees the session for
    // the refresh click further down, which would otherwise meet the same busy session.
    run->breakRun();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return otherEnded; }));
    EXPECT_TRUE(executedMatching("kvel_").isEmpty());
    window->btRefreshTrans->click();
    settle();
    EXPECT_EQ(window->quTrans->recordCount(), 1);
    EXPECT_EQ(window->meTables->toPlainText(), "VESK.ORDERS\nVESK.CUSTOMERS");
    EXPECT_EQ(window->quPLongQU->recordCount(), 1);
    EXPECT_EQ(window->quWarnings->recordCount(), 1);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
}

TEST_F(MonitorWindow, TheTypedConditionAndTheWarningFilterReachTheServerAsBinds)
{
    open();
    window->edPogoj->setText("%o'neil%");
    // Clicking the order button reads the list again with both the new ordering and the condition
    // typed just before.
    window->rbBufferGets->click();
    settle();
    QList<Call> longQueries = executedMatching("from mivo_util.kvel_longQU");
    ASSERT_FALSE(longQueries.isEmpty());
    // The condition is upper-cased on its way into the bind: "%o'neil%" arrives as "%O'NEIL%". The
    // next check makes sure that no part of it, in either case, got into the SQL text.
    EXPECT_EQ(longQueries.last().binds.value("POGOJ"), "%O'NEIL%");
    EXPECT_FALSE(longQueries.last().sql.contains("NEIL", Qt::CaseInsensitive));
    EXPECT_TRUE(longQueries.last().sql.endsWith("order by BufferGets desc"));

    window->cbTip->setCurrentText("TS_FREESPACE");
    window->edDatumOD->setText("1.3.2024");
    window->btRFWarnings->click();
    settle();
    const QList<Call> warnings = executedMatching("from MIVO_UTIL.KVEL_WARNING");
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_EQ(warnings.last().binds.value("TIP"), "TS_FREESPACE");
    EXPECT_EQ(warnings.last().binds.value("DATUMOD").toDateTime().date(), QDate(2024, 3, 1));
    // With all three filters in use the parts are joined in a fixed order: type, deleted, date.
    EXPECT_TRUE(warnings.last().sql.contains("where messType=:tip and deleted='N' and writeDate>=:datumOd"));

    // The count before the bad input is the baseline. Month 13 has to be refused before a
    // statement is sent, so the count must be the same afterwards.
    const int sent = int(executedMatching("from MIVO_UTIL.KVEL_WARNING").size());
    window->edDatumOD->setText("1.13.2024");
    window->btRFWarnings->click();
    settle();
    ASSERT_FALSE(prompts->errors.isEmpty());
    EXPECT_TRUE(prompts->errors.last().startsWith("Od Datuma:"));
    EXPECT_EQ(executedMatching("from MIVO_UTIL.KVEL_WARNING").size(), sent);
}

// A start depends on two answers, the count for the privilege and the server's clock, and then
// submits. The clock is the server's, so the scripted 23:57 leads to 00:00 on the following day
// whatever time the test runs at.
TEST_F(MonitorWindow, StartSubmitsFromTheServersNextFiveMinutesWithoutAQuestion)
{
    server().on(jobsql::grantSql()).returns({{"STEVILO", FieldType::Integer}}, {{1}});
    server().on(mivomon::serverTimeSql()).returns({{"DAT"}, {"URA"}, {"MIN"}}, {{"14.12.2026", "23", "57"}});
    server().on(mivomon::startSql());
    open();
    window->Panel1->btStart->click();
    settle();
    window->Panel1->btStart->click();
    settle();
    EXPECT_TRUE(prompts->questions.isEmpty());
    const QList<Call> starts = executedMatching("dbms_job.submit");
    ASSERT_EQ(starts.size(), 2) << "a second start submits a second job";
    EXPECT_EQ(starts.at(0).binds.value("STARTNAURA"), "15.12.2026 00:00");
    EXPECT_TRUE(starts.at(0).sql.contains("'begin MIVO_UTIL.MIVO_MONITOR; end;'"));

    // Scripting the same statement again replaces its earlier answer, so this third submit reaches
    // the server and fails there.
    server().on(mivomon::startSql()).fails(23421, "job queue is full");
    window->Panel1->btStart->click();
    settle();
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).startsWith("Opravilo ni zagnano!"));

    // A privilege count of 0 ends the start before the submit. The total below is therefore three:
    // two accepted submits and the one that failed.
    server().on(jobsql::grantSql()).returns({{"STEVILO", FieldType::Integer}}, {{0}});
    window->Panel1->btStart->click();
    settle();
    EXPECT_EQ(prompts->messages.last(), QString::fromUtf8("Nimate pravice da zaženete opravilo: EXECUTE ANY PROCEDURE"));
    EXPECT_EQ(executedMatching("dbms_job.submit").size(), 3);
}

TEST_F(MonitorWindow, StopAsksAndCommitsTheRemoval)
{
    server().on(jobsql::toolJobStopSql());
    open();
    prompts->answer = true;
    window->Panel1->btStop->click();
    settle();
    EXPECT_EQ(prompts->questions, QStringList{"Ali res ustavljate opravilo?"});
    const QList<Call> stops = executedMatching("dbms_job.remove");
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(stops.at(0).binds.value("JOB").toLongLong(), 81);
    // Removal and commit travel in one block. DBMS_JOB changes take effect with the commit, so a
    // remove without it would leave the job in place.
    EXPECT_TRUE(stops.at(0).sql.contains("dbms_job.remove(:job); commit;"));

    // The connected user no longer matches the job's LOG_USER, SCOTT. The stop is answered with a
    // message, and the number of removals stays at one.
    main->connUser = "HR";
    window->Panel1->btStop->click();
    settle();
    EXPECT_EQ(prompts->messages.last(), "Prijavite se kot uporabnik, ki je zagnal proces!");
    EXPECT_EQ(executedMatching("dbms_job.remove").size(), 1);
}

TEST_F(MonitorWindow, TheMenuOpensEachWindowOnlyWhenTheToolSchemaHoldsItsTables)
{
    TfmMain shell;
    auto recorder = std::make_unique<RecordingPrompts>();
    // The shell takes ownership of the recorder, so this plain pointer is kept to read the
    // messages and is valid only while the shell holds that recorder.
    RecordingPrompts* shellPrompts = recorder.get();
    shell.setPrompts(std::move(recorder));
    shell.osOracle->logOn("SCOTT", "TIGER", "TEST");
    shell.connUser = "SCOTT";
    registerEditorWindows(shell);
    server().on(tablesize::jobsSql()).returns({{"JOB", FieldType::Integer}, {"LOG_USER"}});
    struct Case {
        QAction* item;
        const char* like;
        int tables;
        const char* refusal; // empty: the window opens
    };
    // The table size window wants exactly three tables: two are too few and four are refused as
    // well. For the monitor one table is refused and five are enough.
    const Case cases[] = {
        {shell.mmMonitor, "KVEL_%", 1, "Potrebna je nastavitev"},
        {shell.mmMonitor, "KVEL_%", 5, ""},
        {shell.mmTableLength, "MIVO_DT_%", 2, "INIT NEEDED"},
        {shell.mmTableLength, "MIVO_DT_%", 4, "INIT NEEDED"},
        {shell.mmTableLength, "MIVO_DT_%", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.like) + " " + std::to_string(c.tables));
        // The LIKE pattern is escaped because it becomes part of a regular expression. The count
        // of the current case replaces the one scripted by the case before it.
        server().onPattern(QStringLiteral("^select count\\(\\*\\) stev from all_tables where owner='MIVO_UTIL' and table_name like '%1'")
                               .arg(QRegularExpression::escape(c.like)))
            .returns({{"STEV", FieldType::Integer}}, {{c.tables}});
        shellPrompts->messages.clear();
        // Windows of both kinds are counted together. A trigger ends either in a message or in one
        // more window, and the wait below accepts whichever comes first.
        const qsizetype before = shell.findChildren<TfmMivoMonitor*>().size() + shell.findChildren<TFmDolTabel*>().size();
        c.item->trigger();
        ASSERT_TRUE(fixtures::processEventsUntil([&] {
            return !shellPrompts->messages.isEmpty()
                   || shell.findChildren<TfmMivoMonitor*>().size() + shell.findChildren<TFmDolTabel*>().size() > before;
        }));
        const qsizetype after = shell.findChildren<TfmMivoMonitor*>().size() + shell.findChildren<TFmDolTabel*>().size();
        if (*c.refusal) {
            EXPECT_EQ(shellPrompts->messages, QStringList{c.refusal});
            EXPECT_EQ(after, before);
        } else {
            EXPECT_TRUE(shellPrompts->messages.isEmpty());
            EXPECT_EQ(after, before + 1);
        }
    }
    EXPECT_EQ(shell.findChildren<TfmMivoMonitor*>().size(), 1);
    EXPECT_EQ(shell.findChildren<TFmDolTabel*>().size(), 1);
    // The opened windows read their job before the shell goes.
    ASSERT_TRUE(fixtures::processEventsUntil([&] {
        for (const TfmMivoMonitor* w : shell.findChildren<TfmMivoMonitor*>())
            if (w->paWait->running())
                return false;
        for (const TFmDolTabel* w : shell.findChildren<TFmDolTabel*>())
            if (w->paWait->running())
                return false;
        // Reached only when no open window is still waiting for an answer, so the shell is not
        // destroyed with a read in progress.
        return true;
    }));
}

} // namespace
