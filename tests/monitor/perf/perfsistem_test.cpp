/*
 * Drives the performance window through its widgets against a scripted server and checks the
 * statements, binds, labels and files that result. The fixture logs on and scripts the answers the
 * window needs; a test adds rules of its own, opens the window from the menu, acts on it and looks
 * up the calls in the server's log. The window's statements run in the background, so an action
 * that reads must be followed by settle before its results are checked. Some tests hold a
 * statement at the server, look at the window meanwhile and then break it.
 */
#include "tests/monitor/monitorfixture.h"
#include "tests/fixtures/windowwaiting.h"

#include "common/themeddbgrid.h"
#include "monitor/openers.h"
#include "monitor/perf/choosestat.h"
#include "monitor/perf/perflogic.h"
#include "monitor/perf/perfsistem.h"
#include "monitor/shell/filedialogs.h"
#include "platform/oracle/dataset.h"
#include "platform/text/textfile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <limits>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;
using oracle::scripted::Row;

// Answers a file dialog at once with a path the test has set, so that no test waits for a user.
// Opening and saving share the one answer, so a save followed by a load uses the same file.
class AnsweringFileDialogs : public MonitorFileDialogs {
public:
    QString answer;
    QString openFileName(QWidget*, const QString&, const QString&) override { return answer; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return answer; }
};

// The rules set up here are defaults. When a test scripts the same pattern again, its newer rule
// answers first, and a newer rule marked once() gives way to the older one after a single use.
class PerfWindow : public ::testing::Test {
protected:
    PerfWindow()
    {
        f.scriptLogon();
        f.logOnAtStart();
        registerWindowOpeners(*f.window);
        auto answering = std::make_unique<AnsweringFileDialogs>();
        // The pointer must be taken before the move, which leaves the unique_ptr empty.
        dialogs = answering.get();
        f.window->setFileDialogs(std::move(answering));
        f.window->currDir = f.folder.path();
        auto& s = *f.server;
        // Anchored at both ends so that it answers only the full listing of the selection dialog,
        // not the query below, which reads the same view with a condition.
        s.onPattern("^select statistic#,name from v\\$sysstat$")
            .returns({{"STATISTIC#", FieldType::Integer}, {"NAME"}},
                     {{9, "session logical reads"}, {12, "CPU used by this session"}, {1234, "gc blocks lost"}});
        // Answers from the bound list as the real condition would: a statistic is returned when
        // its number stands between commas. The rows come in number order whatever the order in
        // the list, so ",1234,9,12," still puts 9 first in cbOrder.
        s.onPattern("from v\\$sysstat where instr\\(:statistike").answers([](const Call& call) {
            Response response;
            response.columns = {{"STATISTIC#", FieldType::Integer}, {"NAME"}};
            const QString list = call.binds.value("STATISTIKE").toString();
            for (const auto& [number, name] : QList<std::pair<int, QString>>{{9, "session logical reads"},
                                                                            {12, "CPU used by this session"},
                                                                            {1234, "gc blocks lost"}})
                if (list.contains("," + QString::number(number) + ","))
                    response.rows.append(Row{number, name});
            return response;
        });
        // SID 15 comes first, which makes it the current session after opening and gives the
        // summary its list ",15,5,".
        s.onPattern("from v\\$session sess,v\\$sesstat stat")
            .returns({{"USERNAME"}, {"SID"}, {"OSUSER"}, {"LOGON_TIME", FieldType::Date}, {"VALUE", FieldType::Number}},
                     {{"SCOTT", "15", "oscott", QDateTime(QDate(2026, 12, 1), QTime(8, 0)), "900"},
                      {"SCOTT", "5", "oscott", QDateTime(QDate(2026, 12, 1), QTime(9, 0)), "100"}});
        s.onPattern("from v\\$sess_io").returns({{"SID", FieldType::Integer}, {"BLOCK_GETS", FieldType::Integer}},
                                               {{15, 77}});
        s.onPattern("sess.sid=:sess_sid").returns({{"Statistic Name"}, {"System Value"}, {"Session Value"}, {"PROC"}},
                                                  {{"session logical reads", "1000", "900", "90"}});
        s.onPattern("instr\\(:cSidi").returns({{"Statistic Name"}, {"System Value"}, {"Sum.Value"}, {"PROC"}},
                                             {{"session logical reads", "1000", "1000", "100"}});
    }

    // Opens the window as a user would and waits for its first reads. subWindowList is in creation
    // order, so the last one is the newest even when two are open. This needs a live logon: with
    // no window opened, last() would be called on an empty list, which is why the disconnected
    // test triggers the menu itself.
    TfmPerfSistem* open()
    {
        f.window->mmPerformance->trigger();
        auto* window = qobject_cast<TfmPerfSistem*>(f.window->mdiArea()->subWindowList().last());
        if (window)
            settle(window);
        return window;
    }

    // Lets the window's statements answer: they run in the background while its thread goes on. Lists of
    // ten thousand sessions take a while under the sanitizers.
    static void settle(TfmPerfSistem* window)
    {
        EXPECT_TRUE(fixtures::answered(*window->paWait, std::chrono::minutes(5)));
    }

    // Finds logged calls by plain text, ignoring case, so "$" needs no escaping as it does in the
    // patterns. The result can be empty; constLast is only valid where the statement must have
    // run.
    QList<Call> calls(const QString& part) const
    {
        QList<Call> found;
        for (const Call& call : f.server->executed())
            if (call.sql.contains(part, Qt::CaseInsensitive))
                found.append(call);
        return found;
    }

    // Call this before open(), so that the window starts with the selection. The first line is the
    // comment, the others are entries.
    void writeSelection(const QStringList& lines)
    {
        TextFile::save(f.folder.filePath("sel.sta"), lines);
        f.window->currStat = "sel.sta";
    }

    MonitorFixture f;
    // Owned by the main window and valid only as long as it keeps these dialogs.
    AnsweringFileDialogs* dialogs = nullptr;
};

// The menu item stays enabled without a connection; the check comes on the click, which gives a
// message and creates no window.
TEST_F(PerfWindow, OpensFromTheMenuOnlyWhenConnected)
{
    f.window->mnDisconnectClick();
    EXPECT_TRUE(f.window->mmPerformance->isEnabled());
    f.window->mmPerformance->trigger();
    EXPECT_TRUE(f.window->mdiArea()->subWindowList().isEmpty());
    ASSERT_EQ(f.prompts->messages.size(), 1);
    EXPECT_TRUE(f.prompts->messages.constFirst().contains("log on"));
}

// With no file the list is a lone comma and cbOrder has nothing to choose from, so STAT falls back
// to 1 and the empty filters bind ALL. The statistics of the first listed session are read without
// a click.
TEST_F(PerfWindow, WithoutASelectionSessionsAreRankedByStatisticOne)
{
    TfmPerfSistem* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "PERFORMANCE  MONITOR");
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(w->pcPerf->currentIndex(), TfmPerfSistem::tabEmpty);
    EXPECT_EQ(w->nizStat, ",");
    EXPECT_EQ(w->cbOrder->count(), 0);
    const Call session = calls("from v$session sess,v$sesstat stat").constLast();
    EXPECT_EQ(session.binds.value("STAT"), 1);
    EXPECT_EQ(session.binds.value("UPOR"), "ALL");
    EXPECT_EQ(session.binds.value("PROG"), "ALL");
    EXPECT_EQ(w->quSession->recordCount(), 2);
    EXPECT_EQ(calls("sess.sid=:sess_sid").constLast().binds.value("SESS_SID"), 15);
    EXPECT_FALSE(w->paSummary->isVisibleTo(w));
}

TEST_F(PerfWindow, TheSelectionFileGivesWholeStatisticNumbers)
{
    writeSelection({"Reads", "1234  gc blocks lost", "  9  session logical reads", " 12  CPU used by this session"});
    TfmPerfSistem* w = open();
    EXPECT_EQ(w->nizStat, ",1234,9,12,");
    EXPECT_EQ(w->laKomentar->text(), "Reads");
    // The list is framed in commas once more for this bind, hence the doubled ones. The lookup
    // still works, since ",9," is found all the same.
    EXPECT_EQ(calls("instr(:statistike").constLast().binds.value("STATISTIKE"), ",,1234,9,12,,");
    ASSERT_EQ(w->cbOrder->count(), 3);
    EXPECT_EQ(w->cbOrder->currentText(), "  9  session logical reads");
    // Index 2 is statistic 1234, because the entries follow the number order of the answer. All
    // four digits have to arrive in STAT.
    w->cbOrder->setCurrentIndex(2);
    w->btRefresh->click();
    settle(w);
    EXPECT_EQ(calls("from v$session sess,v$sesstat stat").constLast().binds.value("STAT"), 1234);
    EXPECT_EQ(calls("sess.sid=:sess_sid").constLast().binds.value("NIZSTAT"), ",1234,9,12,");
}

// cChangeFilter takes three values here: typing a filter sets "1", the refresh that shows the
// summary leaves "X", and clearing the filter sets "0". The next refresh then hides the panel and
// sends no summary statement.
TEST_F(PerfWindow, AFilterShowsTheSummaryOverTheListedSessions)
{
    TfmPerfSistem* w = open();
    w->pcPerf->setCurrentIndex(TfmPerfSistem::tabSession);
    settle(w);
    w->edUser->setText("SCOTT");
    EXPECT_EQ(w->cChangeFilter, "1");
    w->edProcSummary->setText("20");
    w->btRefresh->click();
    settle(w);
    EXPECT_EQ(calls("from v$session sess,v$sesstat stat").constLast().binds.value("UPOR"), "SCOTT%");
    const Call summary = calls("instr(:cSidi").constLast();
    // The summary is given the ids of the rows just listed, in their order, so the session list
    // must have been answered before this statement can be built.
    EXPECT_EQ(summary.binds.value("CSIDI"), ",15,5,");
    EXPECT_TRUE(summary.sql.contains("','||to_char(sess.sid)||','"));
    EXPECT_EQ(summary.binds.value("PROCENT"), 20);
    EXPECT_TRUE(w->paSummary->isVisibleTo(w));
    EXPECT_EQ(w->cChangeFilter, "X");

    w->edUser->clear();
    EXPECT_EQ(w->cChangeFilter, "0");
    // The log is not cleared, so an equal count after the refresh is what shows that no further
    // summary was sent.
    const int summaries = calls("instr(:cSidi").size();
    w->btRefresh->click();
    settle(w);
    EXPECT_FALSE(w->paSummary->isVisibleTo(w));
    EXPECT_EQ(calls("instr(:cSidi").size(), summaries);
}

TEST_F(PerfWindow, TheSummaryOfTenThousandSessionsBindsEverySid)
{
    const QList<oracle::scripted::Column> columns = {
        {"USERNAME"}, {"SID"}, {"OSUSER"}, {"LOGON_TIME", FieldType::Date}, {"VALUE", FieldType::Number}};
    const QDateTime logon(QDate(2026, 12, 1), QTime(8, 0));
    QList<Row> many;
    for (int sid = 1; sid <= 10000; ++sid)
        many.append(Row{"SCOTT", QString::number(sid), "oscott", logon, "1"});
    // Takes the place of the fixture's two-row answer; it must be in place before the window opens
    // and reads the list.
    f.server->onPattern("from v\\$session sess,v\\$sesstat stat").returns(columns, many);
    TfmPerfSistem* w = open();
    w->pcPerf->setCurrentIndex(TfmPerfSistem::tabSession);
    settle(w);
    w->edUser->setText("SCOTT");
    w->btRefresh->click();
    settle(w);
    const Call summary = calls("instr(:cSidi").constLast();
    QStringList bound;
    // The log keeps bind names in upper case while the SQL text keeps them as written, hence
    // toUpper here and not in the check of the text. The loop ends at the first missing name, so
    // it relies on the names being numbered without gaps.
    for (int index = 0; summary.binds.contains(perflogic::sidBindName(index).toUpper()); ++index) {
        const QString list = summary.binds.value(perflogic::sidBindName(index).toUpper()).toString();
        EXPECT_LE(list.toUtf8().size(), 4000);
        // The comma after the name matters: without it ":cSidi" would also be found in ":cSidi2".
        EXPECT_TRUE(summary.sql.contains(":" + perflogic::sidBindName(index) + ","));
        bound += list.mid(1, list.size() - 2).split(',');
    }
    EXPECT_EQ(bound.size(), 10000);
    EXPECT_EQ(bound.first(), "1");
    EXPECT_EQ(bound.last(), "10000");
    EXPECT_TRUE(w->paSummary->isVisibleTo(w));
    // A short list afterwards binds one list again.
    f.server->onPattern("from v\\$session sess,v\\$sesstat stat").returns(columns, {Row{"SCOTT", "7", "oscott", logon, "1"}});
    w->btRefresh->click();
    settle(w);
    EXPECT_EQ(calls("instr(:cSidi").constLast().binds.value("CSIDI"), ",7,");
    // The run for one session must drop the further binds, or ids of the previous ten thousand
    // would still be sent.
    EXPECT_FALSE(calls("instr(:cSidi").constLast().binds.contains("CSIDI2"));
}

// Each button checks the fields it uses before sending anything and names the bad one by its
// label. The statement count taken here is compared after all three attempts.
TEST_F(PerfWindow, ANonNumberIsNamedAndNothingRuns)
{
    TfmPerfSistem* w = open();
    const int before = f.server->executed().size();
    w->edProcSession->setText("abc");
    w->btRefresh->click();
    settle(w);
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors.constFirst().contains("Percent session >="));
    w->edProcSession->setText("5");
    w->edNad->setText("x");
    w->btPGARefresh->click();
    settle(w);
    EXPECT_TRUE(f.prompts->errors.last().contains("Nad :"));
    w->edFaktor->setText("zero");
    w->btBlockRefresh->click();
    settle(w);
    EXPECT_TRUE(f.prompts->errors.last().contains("Faktor:"));
    EXPECT_EQ(f.server->executed().size(), before);
    // edNad and edFaktor still hold bad text at this point. The refresh works because it checks
    // only the fields of its own page.
    w->btRefresh->click();
    settle(w);
    EXPECT_EQ(calls("sess.sid=:sess_sid").constLast().binds.value("PROCENT"), 5);
}

TEST_F(PerfWindow, SqlAreaCorrectsItsBindsSortsAndReports)
{
    // 138 characters with a line break inside. The second row's TEXT holds only the first 50, so
    // showing the whole statement depends on reading its pieces.
    const QString longText = "select " + QString(120, 'x') + "\r\nfrom dual";
    f.server->onPattern("from v\\$sqlarea where").returns(
        {{"TEXT"}, {"EXEC"}, {"R_PER_EXEC", FieldType::Number}, {"DISK_READS"}, {"ROWS_PROC"}, {"BUFFER_GETS"},
         {"PARSE_C"}, {"LOADS"}, {"SQL_TEXT_CEL"}, {"HASH_VALUE", FieldType::Integer}},
        {{"select 1 from dual", "        600", "7", "  4,200", "600", "1,000", "3", "2", "select 1 from dual", 11},
         {longText.left(50), "        550", "5", "  2,750", "550", "900", "2", "1", longText, 22}});
    f.server->onPattern("from v\\$sqltext where hash_value").returns({{"SQL_TEXT"}}, {{longText}});
    f.server->onPattern("from v\\$sqltext_with_newlines").returns({{"SQL_TEXT"}}, {{longText}});
    TfmPerfSistem* w = open();
    w->pcPerf->setCurrentIndex(TfmPerfSistem::TabSQLArea);
    settle(w);
    // Switching to this page reads nothing; the query waits for the button.
    EXPECT_TRUE(calls("from v$sqlarea").isEmpty());
    w->edExec->setText("500");
    // Lower than the 500 in edExec, so it is raised to 500. The corrected values are bound and
    // also written back to the fields, as the checks below show.
    w->edExecDo->setText("100");
    w->edRPerExec->setText("abc");
    w->cbSqlSort->setCurrentText("DISK_READS");
    w->btSqlRefresh->click();
    settle(w);
    const Call area = calls("from v$sqlarea").constLast();
    EXPECT_EQ(area.binds.value("EXEC"), 500);
    EXPECT_EQ(area.binds.value("EXECDO"), 500);
    EXPECT_EQ(area.binds.value("RPEREXEC"), 0);
    EXPECT_EQ(area.binds.value("TEXT"), "CEL_TEXT");
    EXPECT_TRUE(area.sql.endsWith("and instr(sql_text,'NESTED_TABLE_GET_REFS')=0   order by DISK_READS desc"));
    EXPECT_EQ(w->edExec->text(), "500");
    EXPECT_EQ(w->edExecDo->text(), "500");
    EXPECT_EQ(w->edRPerExec->text(), "0");
    EXPECT_EQ(w->meSQLText->toPlainText(), "select 1 from dual");
    // The first row's text comes from the answer already read. Only the second row, below, needs a
    // query for its pieces, by its hash value 22.
    EXPECT_TRUE(calls("v$sqltext").isEmpty());

    w->quSQLArea->next();
    w->showSqlText();
    settle(w);
    EXPECT_EQ(calls("from v$sqltext_with_newlines").constLast().binds.value("HASH"), 22);
    EXPECT_TRUE(w->meSQLText->toPlainText().contains(QString(120, 'x')));

    // Must be set before the click, since the save dialog answers at once.
    dialogs->answer = f.folder.filePath("area.rep");
    w->btReport->click();
    settle(w);
    const QStringList report = TextFile::load(f.folder.filePath("area.rep")).lines;
    ASSERT_EQ(report.size(), 14);
    EXPECT_EQ(report[1], "Executions between: 500 - 500");
    EXPECT_EQ(report[3], "Sort on           : DISK_READS");
    EXPECT_EQ(report[8], "        600 , 7 ,   4,200 , 600 , 1,000 , 3 , 2");
    EXPECT_EQ(report[9], "select 1 from dual");
    EXPECT_EQ(report[12], longText.section("\r\n", 0, 0) + " " + longText.section("\r\n", 1) + " ");
    // Record numbers start at 0, so this is still the second row: writing the report goes through
    // both rows and must return to the one the user was on.
    EXPECT_EQ(w->quSQLArea->recNo(), 1);
}

TEST_F(PerfWindow, BuffersTakeAFactorWithACommaOrAPoint)
{
    f.server->on("select value from v$parameter where name = 'db_block_buffers'").returns({{"VALUE"}}, {{"0"}});
    f.server->on("select value from v$parameter where name = 'db_block_size'").returns({{"VALUE"}}, {{"8192"}});
    f.server->onPattern("from v\\$bh b, dba_objects o").returns({{"OWNER"}, {"OBJECT"}, {"USED_BUFFERS"}},
                                                                {{"SCOTT", "EMP", "40"}});
    TfmPerfSistem* w = open();
    w->pcPerf->setCurrentIndex(TfmPerfSistem::tabBlock);
    settle(w);
    Call block = calls("from v$bh").constLast();
    // Compared as a number, because the field's text may use a comma or a point while the bind
    // must not depend on either.
    EXPECT_DOUBLE_EQ(block.binds.value("FAKTOR").toDouble(), 0.05);
    // The server reports 0 buffers; 100 is bound and shown in its place.
    EXPECT_EQ(block.binds.value("VSEH"), 100);
    // The logon typed "scott" in lower case, but the owner is bound in upper case.
    EXPECT_EQ(block.binds.value("OWNER"), "SCOTT");
    EXPECT_EQ(w->edBlockBuffers->text(), "100");
    EXPECT_EQ(w->edBlockSize->text(), "8192");
    w->edFaktor->setText("0.5");
    w->btBlockRefresh->click();
    settle(w);
    EXPECT_DOUBLE_EQ(calls("from v$bh").constLast().binds.value("FAKTOR").toDouble(), 0.5);
}

TEST_F(PerfWindow, PgaIsFoundByNameAndAMissingPgaStatHidesItsPanel)
{
    f.server->onPattern("from v\\$sesstat stat,v\\$session sess").returns({{"USERNAME"}, {"VALUE"}}, {{"SCOTT", "  5,000,000"}});
    // One statement serves two steps, told apart by NADMB: with 0 it gives the total over all
    // sessions (7 here), with a limit it gives the sum of those above it (1 here).
    f.server->onPattern("count\\(\\*\\) vseh").answers([](const Call& call) {
        Response response;
        response.columns = {{"VALUE"}, {"VSEH", FieldType::Integer}};
        response.rows.append(call.binds.value("NADMB").toInt() == 0 ? Row{"  9,000,000", 7} : Row{"  5,000,000", 1});
        return response;
    });
    // An Oracle without this view is an expected case: the panel is hidden and no error is shown,
    // unlike a failure of the sums.
    auto& pgaStat = f.server->onPattern("FROM V\\$PGASTAT").fails(942, "table or view does not exist");
    (void)pgaStat;
    TfmPerfSistem* w = open();
    w->pcPerf->setCurrentIndex(TfmPerfSistem::tabPGA);
    settle(w);
    const Call list = calls("from v$sesstat stat,v$session sess").constLast();
    // Statistic numbers can differ between Oracle versions, so the statistic is looked up by name;
    // a fixed number could read a different one.
    EXPECT_TRUE(list.sql.contains("name='session pga memory'"));
    EXPECT_FALSE(list.sql.contains("statistic#=20"));
    EXPECT_EQ(calls("count(*) vseh").first().binds.value("NADMB"), 10);
    EXPECT_EQ(w->laPGAMemory->text(), "9,000,000");
    EXPECT_EQ(w->laPrijavljenih->text(), "7");
    EXPECT_TRUE(w->laNad->text().contains("5,000,000"));
    EXPECT_FALSE(w->paPGAStat->isVisibleTo(w));
    EXPECT_TRUE(f.prompts->errors.isEmpty());

    // Every size in bytes goes through a mask that holds the largest 64-bit counter, so a PGA of 2 TB (13
    // digits) or a total over 1 GB never shows as "####".
    static const QRegularExpression mask("to_char\\([^,]+,'([9,]+)'\\)");
    QStringList masks;
    for (const QString& sql : f.server->statements()) {
        // This search is case-sensitive, so each view is written as its statement spells it.
        if (sql.contains("v$sesstat") || sql.contains("V$PGASTAT"))
            for (auto match = mask.globalMatch(sql); match.hasNext();)
                masks.append(match.next().captured(1));
    }
    // Without this check an empty list would let the loop below pass with nothing tested.
    ASSERT_GE(masks.size(), 3);
    // The largest qint64 has 19 digits, so a mask needs at least 19 nines.
    for (const QString& used : masks)
        EXPECT_GE(used.count('9'), QString::number(std::numeric_limits<qint64>::max()).size()) << used.toStdString();
}

// The PGA page's steps run one after another in the background: the list, the sum over the limit, the
// total, then the targets. A step that fails or is broken ends the chain; the window answers meanwhile.
TEST_F(PerfWindow, PgaStepsRunInOrderAndAFailureOrBreakEndsThem)
{
    f.server->onPattern("from v\\$sesstat stat,v\\$session sess").returns({{"USERNAME"}, {"VALUE"}}, {{"SCOTT", "1"}});
    f.server->onPattern("FROM V\\$PGASTAT").returns({{"NAME"}, {"VALUE"}}, {{"maximum PGA allocated", " 42"}});
    // Answer lets the chain run to its end. Error fails the first sum with the code of a cancelled
    // statement although nobody asked for a break, so it must be reported like other errors. Break
    // stops the held sum through paWait, and Close closes the window while the sum is still held.
    enum class Outcome { Answer, Error, Break, Close };
    for (Outcome outcome : {Outcome::Answer, Outcome::Error, Outcome::Break, Outcome::Close}) {
        SCOPED_TRACE("outcome " + std::to_string(int(outcome)));
        f.prompts->errors.clear();
        // The lasting answer goes in first and the single-use rule over it, so the first sum of
        // the round meets the special outcome and the second sum gets the plain answer.
        auto& sums = f.server->onPattern("count\\(\\*\\) vseh");
        sums.returns({{"VALUE"}, {"VSEH", FieldType::Integer}}, {{" 9", 7}});
        auto& first = f.server->onPattern("count\\(\\*\\) vseh").once();
        if (outcome == Outcome::Error)
            first.fails(1013, "user requested cancel of current operation");
        else if (outcome == Outcome::Break || outcome == Outcome::Close)
            first.blocksUntilBreak();
        else
            first.returns({{"VALUE"}, {"VSEH", FieldType::Integer}}, {{" 5", 1}});
        TfmPerfSistem* w = open();
        // Cleared only after opening, so that the counts below hold nothing but what the PGA page
        // sends. The number of breaks is read as a baseline because only its growth is compared.
        f.server->clearCalls();
        const int breaks = f.server->breaks();
        w->pcPerf->setCurrentIndex(TfmPerfSistem::tabPGA);
        if (outcome == Outcome::Break || outcome == Outcome::Close) {
            // The check itself waits zero time and is repeated between events, so the window keeps
            // working while the statement is on its way to the server.
            ASSERT_TRUE(fixtures::processEventsUntil([this] { return f.server->waitForBlockedCall(std::chrono::milliseconds(0)); }));
            EXPECT_TRUE(w->paWait->running());
            // The refresh is off so that a second chain cannot start over the running one, while
            // the fields stay usable.
            EXPECT_FALSE(w->btPGARefresh->isEnabled());
            EXPECT_TRUE(w->edNad->isEnabled());
            EXPECT_EQ(w->pcPerf->cursor().shape(), Qt::BusyCursor);
        }
        if (outcome == Outcome::Close) {
            // Becomes null when the window is destroyed, which shows that closing does not wait
            // for the held statement.
            QPointer<TfmPerfSistem> alive(w);
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull());
            // The session stays busy until the break has come back from the server. The next use
            // of it has to wait for that.
            ASSERT_TRUE(fixtures::processEventsUntil([this] { return !f.window->osOracle->busyElsewhere(); }));
            // An answer still queued for the deleted window would be delivered here and must do no
            // harm.
            QCoreApplication::processEvents();
        } else {
            if (outcome == Outcome::Break)
                w->paWait->breakRun();
            settle(w);
            EXPECT_TRUE(w->btPGARefresh->isEnabled());
        }
        const QList<Call> sent = calls("count(*) vseh");
        const bool worked = outcome == Outcome::Answer;
        // A worked chain sends two sums, first with the limit 10 and then with 0. Otherwise it
        // ends at the first, and V$PGASTAT is not reached either.
        ASSERT_EQ(sent.size(), worked ? 2 : 1);
        EXPECT_EQ(sent[0].binds.value("NADMB"), 10);
        if (worked) {
            EXPECT_EQ(sent[1].binds.value("NADMB"), 0);
            EXPECT_TRUE(w->laNad->text().contains("1 sessions"));
            EXPECT_EQ(w->laPrijavljenih->text(), "7");
            EXPECT_EQ(w->laMax->text(), "42");
        }
        EXPECT_EQ(calls("V$PGASTAT").size(), worked ? 1 : 0);
        // Only the error gives a message; a break or a close is the user's own doing and stays
        // silent.
        EXPECT_EQ(f.prompts->errors.size(), outcome == Outcome::Error ? 1 : 0);
        EXPECT_EQ(f.server->breaks(), breaks + (outcome == Outcome::Break || outcome == Outcome::Close ? 1 : 0));
        // After Close the window is already deleted and w points to nothing.
        if (outcome != Outcome::Close)
            w->close();
    }
}

// A session row clicked while another row's statistics are read has its own read after that answer.
TEST_F(PerfWindow, ARowClickedWhileAStatementRunsIsFollowedAfterItsAnswer)
{
    TfmPerfSistem* w = open();
    w->pcPerf->setCurrentIndex(TfmPerfSistem::tabSession);
    settle(w);
    // Holds just the first read; the second one falls back to the fixture's answer.
    f.server->onPattern("from v\\$sess_io").blocksUntilBreak().once();
    f.server->clearCalls();
    w->dbgSession->clicked(w->dbgSession->model()->index(0, 0)); // SID 15
    ASSERT_TRUE(f.server->waitForBlockedCall());
    // Emitting clicked does not move the dataset, so the record is set by hand. Record 1 is the
    // second row, SID 5.
    w->quSession->setRecNo(1);
    w->dbgSession->clicked(w->dbgSession->model()->index(1, 0)); // SID 5
    // The second click sends nothing while the first read is held; its row is only remembered.
    EXPECT_EQ(calls("from v$sess_io").size(), 1);
    // The break ends the read for SID 15 but not the remembered one, which starts afterwards with
    // SID 5.
    w->paWait->breakRun();
    settle(w);
    const QList<Call> read = calls("from v$sess_io");
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].binds.value("SESS_SID"), 15);
    EXPECT_EQ(read[1].binds.value("SESS_SID"), 5);
    EXPECT_EQ(calls("sess.sid=:sess_sid").constLast().binds.value("SESS_SID"), 5);
    EXPECT_TRUE(f.prompts->errors.isEmpty());
}

// The selection dialog lists the server's statistics in the background; a listing that fails or is broken
// closes the dialog, and only a failure says why.
TEST_F(PerfWindow, TheSelectionDialogClosesWhenItsListingFailsOrIsBroken)
{
    TfmPerfSistem* w = open();
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken" : "failed");
        f.prompts->errors.clear();
        auto& listing = f.server->on("select statistic#,name from v$sysstat").once();
        if (broken)
            listing.blocksUntilBreak();
        else
            listing.fails(942, "table or view does not exist");
        bool waited = false;
        // A listing that fails may close the dialog before a watcher sees it: only the held one is watched.
        if (broken) {
            // Has to be arranged before the click, because the click runs the dialog's own event
            // loop and returns only once it has closed.
            onNextModal([&](QWidget* modal) {
                auto* dialog = qobject_cast<TfmChooseStat*>(modal);
                // An ASSERT here leaves only the lambda, not the test. The check of "waited" after
                // the click is what shows that the dialog was really seen waiting.
                ASSERT_NE(dialog, nullptr);
                ASSERT_TRUE(fixtures::processEventsUntil([this] { return f.server->waitForBlockedCall(std::chrono::milliseconds(0)); }));
                waited = dialog->paWait->running() && !dialog->btSave->isEnabled();
                dialog->paWait->breakRun();
            });
        }
        w->btLoadStat->click(); // returns when the dialog closed itself
        settle(w);
        EXPECT_EQ(waited, broken);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_EQ(f.prompts->errors.size(), broken ? 0 : 1);
        if (!broken) {
            EXPECT_TRUE(f.prompts->errors.constFirst().contains("ORA-00942"));
        }
        // A dialog that closed this way leaves the window's selection as it was.
        EXPECT_EQ(w->nizStat, ",");
    }
}

TEST_F(PerfWindow, TheSelectionDialogSavesAndLoadsForTheWindowThatOpenedIt)
{
    TfmPerfSistem* first = open();
    TfmPerfSistem* second = open();
    ASSERT_NE(first, second);
    dialogs->answer = f.folder.filePath("new.sta");
    onNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TfmChooseStat*>(modal);
        ASSERT_TRUE(fixtures::answered(*dialog->paWait));
        ASSERT_EQ(dialog->lbStat->count(), 3);
        // Items 0 and 2 are statistics 9 and 1234, so the skipped 12 must be absent from the file
        // and from the list.
        dialog->lbStat->item(0)->setSelected(true);
        dialog->lbStat->item(2)->setSelected(true);
        dialog->edKomentar->setText("Mine");
        // Saving comes first, since loading then reads back the same file. The last click closes
        // the dialog; without it the click that opened it would not return.
        dialog->btSave->click();
        dialog->btLoad->click();
        dialog->btZapri->click();
    });
    second->btLoadStat->click();
    settle(second);
    EXPECT_EQ(TextFile::load(f.folder.filePath("new.sta")).lines,
              (QStringList{"Mine", "  9  session logical reads", "1234  gc blocks lost"}));
    // The chosen path is split: currStat keeps the bare file name, and currDir the folder with a
    // closing slash.
    EXPECT_EQ(f.window->currStat, "new.sta");
    EXPECT_EQ(f.window->currDir, f.folder.path() + "/");
    EXPECT_EQ(second->nizStat, ",9,1234,");
    EXPECT_EQ(second->cbOrder->count(), 2);
    // Both windows share the main window's currStat, but only the one whose button opened the
    // dialog takes over the new list.
    EXPECT_EQ(first->nizStat, ",");
}

} // namespace
