/*
 * Runs the pipe, login log and long login windows against a scripted server and checks the binds
 * they send, what their grids show and which errors reach the user. A test scripts the server,
 * opens a window, clicks, and settles before looking at the result, since the answers arrive
 * through the window's wait. The pipe window reads as soon as it is shown; the other two read when
 * asked to. The recorded calls accumulate, so later checks look at the last call or at the count.
 */
#include "sqleditor/utilities/hostsessions/longlogins.h"
#include "sqleditor/utilities/hostsessions/pipes.h"
#include "sqleditor/utilities/hostsessions/showlog.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "sqleditor/editorwindows.h"
#include "sqleditor/utilities/hostsessions/hostsessionsql.h"
#include "sqleditor/utilities/hostsessions/logingrid.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <memory>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Response;
using oracle::scripted::Row;

class HostSessionWindows : public EditorWindowTest {
protected:
    template <class Window>
    Window* open()
    {
        auto* window = new Window(*main);
        // The fixture takes ownership before the window is shown, and a window opened earlier in
        // the same test is deleted here.
        owned.reset(window);
        window->show();
        // Waits for a read started by showing the window, so a test begins with an idle one.
        settle(window->paWait);
        return window;
    }
    static void settle(WindowWait* wait) { ASSERT_TRUE(fixtures::answered(*wait)); }

    // Being a member of the derived fixture, it is destroyed before the base fixture, so the
    // window goes before the main window it refers to.
    std::unique_ptr<QWidget> owned;
};

// The order must match the values in the scripted rows, which carry no names.
const QList<Column> kPipeColumns = {{"OWNERID", FieldType::Integer}, {"USERNAME"}, {"TYPE"},
                                    {"PIPE_SIZE", FieldType::Integer}, {"NAME"}};

TEST_F(HostSessionWindows, PipesAreListedWithTheFilterBoundAndTheChosenOrder)
{
    // The rule is a pattern, so the dollar sign is escaped here, while executedMatching takes the
    // plain text.
    server().onPattern("from V\\$DB_PIPES").returns(kPipeColumns, {{41, "VESK", "PRIVATE", 1024, "LOCK12"},
                                                                   {42, QVariant(), "PRIVATE", 512, "SEMAPHOR"}});
    auto* window = open<TfmPipes>();
    EXPECT_EQ(window->windowTitle(), "Editing Pipes");
    EXPECT_EQ(window->quPipes->recordCount(), 2);
    QList<Call> reads = executedMatching("from V$DB_PIPES");
    // One read without a click: it comes from opening the window. Empty filters bind "*".
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads.at(0).binds.value("UPOR"), "*");
    EXPECT_EQ(reads.at(0).binds.value("PIPA"), "*");
    EXPECT_EQ(reads.at(0).binds.value("ALLPIPES"), "*");
    EXPECT_TRUE(reads.at(0).sql.trimmed().endsWith("order by pi.name"));

    // The quote shows whether the text travels as a bind: it must arrive unchanged with "%" added
    // and be absent from the SQL.
    window->edUser->setText("VE'S");
    window->cbOnlyHanging->setChecked(true);
    window->rbSize->setChecked(true);
    window->btRefresh->click();
    settle(window->paWait);
    reads = executedMatching("from V$DB_PIPES");
    ASSERT_EQ(reads.size(), 2);
    EXPECT_EQ(reads.at(1).binds.value("UPOR"), "VE'S%");
    EXPECT_EQ(reads.at(1).binds.value("ALLPIPES"), "N");
    EXPECT_FALSE(reads.at(1).sql.contains("VE'S"));
    // The order cannot be a bind, so it is the one choice that changes the statement itself.
    EXPECT_TRUE(reads.at(1).sql.trimmed().endsWith("order by pi.pipe_size desc"));

    // No right on the view: its error, the window stays usable.
    server().onPattern("from V\\$DB_PIPES").fails(942, "table or view does not exist");
    // The failing rule was added for the same pattern and takes the place of the one that returned
    // rows.
    window->btRefresh->click();
    settle(window->paWait);
    EXPECT_EQ(prompts->errors, QStringList{"ORA-00942: table or view does not exist"});
    EXPECT_TRUE(window->btRefresh->isEnabled());
}

TEST_F(HostSessionWindows, APipeIsRemovedOnlyAfterYesAndAMissingRightSaysSo)
{
    server().onPattern("from V\\$DB_PIPES").returns(kPipeColumns, {{41, "VESK", "PRIVATE", 1024, "LOCK12"}});
    server().on(hostsessions::closePipeSql()).out("ret", 0);
    auto* window = open<TfmPipes>();

    QString question;
    // Set before the click, because the question comes up while the click is being handled.
    answerNextMessage("No", &question);
    window->btDelete->click();
    settle(window->paWait);
    EXPECT_EQ(question, "Delete pipe ?");
    EXPECT_TRUE(executedMatching("REMOVE_PIPE").isEmpty());

    answerNextMessage("Yes");
    window->btDelete->click();
    settle(window->paWait);
    QList<Call> removals = executedMatching("REMOVE_PIPE");
    ASSERT_EQ(removals.size(), 1);
    EXPECT_EQ(removals.at(0).binds.value("PIPA"), "LOCK12");
    // One read from opening and one after the removal; the refused removal caused none.
    EXPECT_EQ(executedMatching("from V$DB_PIPES").size(), 2) << "the list is read again";

    server().on(hostsessions::closePipeSql()).fails(6550, "DBMS_PIPE.REMOVE_PIPE must be declared");
    answerNextMessage("Yes");
    window->btDelete->click();
    settle(window->paWait);
    ASSERT_EQ(prompts->errors.size(), 1);
    // The user gets the advice about rights first, not the bare server error.
    EXPECT_TRUE(prompts->errors.at(0).startsWith("Rights problem! Connect as SYS user!"));
}

// Seventeen columns in the order in which loginRow fills them; a change to one needs the same
// change in the other.
const QList<Column> kLoginColumns = {
    {"LOG_IPLUSER"}, {"LOG_OSUSER"}, {"LOG_STATION"}, {"LOG_DATEFROM"}, {"LOG_DATETO"}, {"LOG_TERMINATE"},
    {"LOG_MODULE"}, {"LOG_VERSION"}, {"LOG_TIME", FieldType::Number}, {"LOG_LOGINFROM"},
    {"LOG_BLOCK_GETS", FieldType::Number}, {"LOG_BLOCK_CHANGES", FieldType::Number},
    {"LOG_CONSISTENT_GETS", FieldType::Number}, {"LOG_CONSISTENT_CHANGES", FieldType::Number},
    {"LOG_PHYSICAL_READS", FieldType::Number}, {"LOG_CONN"}, {"LOG_COUNTER", FieldType::Integer}};

// The OS user is the user in lower case, which the scripted session check below relies on. All
// rows share connection "17" and the same logon time, so the counter tells them apart.
Row loginRow(const char* user, const char* terminate, const char* time, int gets, int counter)
{
    return Row{user, QString(user).toLower(), "PC1", "01.12.2026", "01.12.2026", terminate, "FIN", "7.1", time,
               "01.12.2026 08:00:00", gets, 1, 2, 3, 4, "17", counter};
}

TEST_F(HostSessionWindows, TheLoginLogListsPerLoginOrSumsPerUserWithEveryFilterBound)
{
    const QList<Row> rows = {loginRow("ANA", "O", "1.5", 100, 10), loginRow("ANA", "P", "0.25", 7, 11),
                             loginRow("ANA", "K", "2.25", 50, 12), loginRow("BOJAN", "X", "3", 9, 13)};
    // The same four rows come back whatever is bound, so the filters are checked through the binds
    // and not through the rows shown.
    server().on(hostsessions::getTerminateSql()).cursor("curs", kLoginColumns, rows);
    auto* window = open<TfmShowLog>();
    EXPECT_EQ(window->edDatum->text(), QDate::currentDate().toString("dd.MM.yyyy"));
    window->edIpl->setText("AN'A");
    window->btShow->click();
    settle(window->paWait);
    QList<Call> calls = executedMatching("vesk.pckMivoLog.getTerminate");
    // Opening the log reads nothing; the single call comes from the click.
    ASSERT_EQ(calls.size(), 1);
    // With no status button chosen the bind is "A", and an unused station filter binds "ALL".
    EXPECT_EQ(calls.at(0).binds.value("TERMINATE"), "A");
    EXPECT_EQ(calls.at(0).binds.value("USERIPL"), "AN'A%");
    EXPECT_EQ(calls.at(0).binds.value("POSTAJA"), "ALL");
    EXPECT_EQ(calls.at(0).binds.value("ORD"), "UPORABNIK");
    EXPECT_EQ(calls.at(0).binds.value("NOTEQ"), "N");
    EXPECT_EQ(window->grid->filledRows(), 4);
    // The grid's cell() counts rows from 1, with the header as row 0, while the model's index()
    // below starts at 0. Row 2 is therefore the second login.
    EXPECT_EQ(window->grid->cell(2, 6), "P");
    QStringList first;
    for (int column = 0; column < window->grid->columnCount(); ++column)
        first.append(window->grid->index(0, column).data().toString());
    // The grid starts with a count and joins module and version in one cell, so it has 17 columns
    // like the cursor, but in other positions.
    EXPECT_EQ(first, (QStringList{"1", "ANA", "ana", "PC1", "01.12.2026", "01.12.2026", "O", "FIN  7.1", "1.5",
                                  "01.12.2026 08:00:00", "100", "1", "2", "3", "4", "17", "10"}));
    EXPECT_EQ(window->grid->cell(2, 10), "") << "a login still on shows no figures";

    // Summed per user; the other sum goes off.
    window->cbPostaja->setChecked(true);
    window->cbUser->setChecked(true);
    EXPECT_FALSE(window->cbPostaja->isChecked());
    window->rbK->setChecked(true);
    window->btShow->click();
    settle(window->paWait);
    calls = executedMatching("vesk.pckMivoLog.getTerminate");
    EXPECT_EQ(calls.last().binds.value("TERMINATE"), "K");
    // ANA's logins with status O and K add up to 1.5 + 2.25 = 3.75 and 100 + 50 = 150. Her login
    // with status P is left out, so the count is 2.
    ASSERT_EQ(window->grid->filledRows(), 2);
    EXPECT_EQ(window->grid->cell(1, 0), "2");
    EXPECT_EQ(window->grid->cell(1, 8), "3.75");
    EXPECT_EQ(window->grid->cell(1, 10), "150");

    // Inactive users: the package is asked for "?" from the typed date, summed per user.
    window->cbUser->setChecked(false);
    window->edDolgo->setText("01.01.2026");
    window->btShow->click();
    settle(window->paWait);
    calls = executedMatching("vesk.pckMivoLog.getTerminate");
    // The K button is still checked, but a typed date takes precedence over the chosen status.
    EXPECT_EQ(calls.last().binds.value("TERMINATE"), "?");
    EXPECT_EQ(calls.last().binds.value("DATEFROM"), "01.01.2026");
    EXPECT_EQ(window->grid->filledRows(), 2);

    // The package is missing: its error, the list as it was.
    server().on(hostsessions::getTerminateSql()).fails(6550, "identifier 'VESK.PCKMIVOLOG' must be declared");
    window->btShow->click();
    settle(window->paWait);
    EXPECT_EQ(prompts->errors, QStringList{"ORA-06550: identifier 'VESK.PCKMIVOLOG' must be declared"});
    EXPECT_EQ(window->grid->filledRows(), 2);
}

TEST_F(HostSessionWindows, CheckMarksLoginsWhoseSessionIsGoneAndCommitsTheMarks)
{
    // Both logins count as still on. Only the answer to the session check, given by OS user,
    // separates them: ana has a session and bojan has none.
    const QList<Row> rows = {loginRow("ANA", "P", "", 0, 10), loginRow("BOJAN", "P", "", 0, 11)};
    server().on(hostsessions::getTerminateSql()).cursor("curs", kLoginColumns, rows);
    server().on(hostsessions::sessionActiveSql()).answers([](const Call& call) {
        Response response;
        response.columns = {{"OBSTAJA", FieldType::Integer}};
        response.rows.append(Row{call.binds.value("USERNAME") == "ana" ? 1 : 0});
        return response;
    });
    // Marking leaves a transaction open, as a change on a real server would, so a missing commit
    // would show below.
    server().on(hostsessions::logOutSql()).inTransaction(true);
    auto* window = open<TfmShowLog>();

    // An empty list: nothing is checked.
    window->btCheck->click();
    settle(window->paWait);
    // Holds only because opening the window reads nothing either.
    EXPECT_TRUE(server().executed().isEmpty());

    window->btShow->click();
    settle(window->paWait);
    // Chosen so that the check has to undo it: it works on single logins with status P, switches
    // the window to that list and reads it again.
    window->cbUser->setChecked(true);
    window->btCheck->click();
    settle(window->paWait);
    EXPECT_TRUE(window->rbP->isChecked());
    EXPECT_FALSE(window->cbUser->isChecked());
    EXPECT_EQ(executedMatching("vesk.pckMivoLog.getTerminate").last().binds.value("TERMINATE"), "P");
    const QList<Call> checks = executedMatching("from v$session where sid=");
    ASSERT_EQ(checks.size(), 2);
    // The session is looked up by connection and logon time together, as a session number alone
    // can be reused by a later logon.
    EXPECT_EQ(checks.at(0).binds.value("POVEZAVA"), "17");
    EXPECT_EQ(checks.at(0).binds.value("DATUM"), "01.12.2026 08:00:00");
    const QList<Call> logOuts = executedMatching("vesk.pckMivoLog.logOut");
    ASSERT_EQ(logOuts.size(), 1);
    // Counter 11 is BOJAN's login. ANA's session was found, so her login is not marked.
    EXPECT_EQ(logOuts.at(0).binds.value("STEVEC").toLongLong(), 11);
    EXPECT_EQ(logOuts.at(0).binds.value("STATUS"), "K");
    EXPECT_EQ(window->grid->cell(1, 6), "P");
    EXPECT_EQ(window->grid->cell(2, 6), "K");
    EXPECT_EQ(server().commits(), 1);
    EXPECT_FALSE(server().inTransaction()) << "another window's rollback cannot drop the marks";

    // A click on a login whose session is gone says so.
    window->grid->setCell(2, 6, "P");
    window->sgTerminateClick(2);
    settle(window->paWait);
    EXPECT_EQ(prompts->messages, QStringList{"CONNECTION CHANGED"});
    window->sgTerminateClick(1);
    settle(window->paWait);
    // Still one message: the session of row 1 exists, so that click reports nothing.
    EXPECT_EQ(prompts->messages.size(), 1);
}

TEST_F(HostSessionWindows, CheckAsksTheOpenWorkGuardFirst)
{
    server().on(hostsessions::getTerminateSql()).cursor("curs", kLoginColumns, {loginRow("ANA", "P", "", 0, 10)});
    auto* window = open<TfmShowLog>();
    window->btShow->click();
    settle(window->paWait);
    server().on("update emp set sal = sal").rowsProcessed(1).inTransaction(true);
    // Runs on the main window's session, the one the log window uses too, so its open change is
    // what the guard finds.
    oracle::Query update(main->osOracle);
    update.setSQL("update emp set sal = sal");
    update.execute();
    // Forgets the calls so far, so the emptiness below speaks for the check alone.
    server().clearCalls();
    answerNextMessage("Cancel");
    window->btCheck->click();
    settle(window->paWait);
    EXPECT_TRUE(server().executed().isEmpty());
    EXPECT_TRUE(main->osOracle->inTransaction());
}

TEST_F(HostSessionWindows, LongLoginsBindTheTypedTimeAndRefuseAnHourOf24)
{
    server().on(hostsessions::longLoginsSql()).returns(
        {{"USERNAME"}, {"LOGON_TIME", FieldType::Date}, {"SID", FieldType::Integer}, {"STATUS"}, {"OSUSER"}, {"PROGRAM"}},
        {{"SCOTT", QDateTime(QDate(2026, 12, 1), QTime(7, 0)), 17, "INACTIVE", "scott", "fin.exe"}});
    auto* window = open<TfmLongLogins>();
    // The grid stays hidden until a read has succeeded.
    EXPECT_TRUE(window->dbLogini->isHidden());
    window->edDatum->setText("13.12.2026");
    window->edUra->setText("24");
    window->btRefresh->click();
    settle(window->paWait);
    EXPECT_EQ(prompts->errors, QStringList{"Incorrect date (DD.MM.YYYY  HH:MI)!"});
    // The time is refused before a statement goes out.
    EXPECT_TRUE(server().executed().isEmpty());

    window->edUra->setText("8");
    window->btRefresh->click();
    settle(window->paWait);
    const QList<Call> reads = executedMatching("from v$session");
    ASSERT_EQ(reads.size(), 1);
    // The hour is padded to two digits. The test types no minute, so 59 is what the window holds
    // by itself.
    EXPECT_EQ(reads.at(0).binds.value("DATUM"), "13.12.2026 08:59");
    EXPECT_FALSE(window->dbLogini->isHidden());
    EXPECT_EQ(window->quLongLogins->recordCount(), 1);
}

TEST_F(HostSessionWindows, TheMenuOpensANewWindowEachTime)
{
    server().onPattern("from V\\$DB_PIPES").returns(kPipeColumns, {});
    // A main window of its own, since the test needs the registered menu items; it gets its
    // prompts and logon here.
    TfmMain shell;
    shell.setPrompts(std::make_unique<RecordingPrompts>());
    registerEditorWindows(shell);
    shell.osOracle->logOn("SCOTT", "TIGER", "TEST");
    for (QAction* item : {shell.mmPipe, shell.mmShowLog, shell.mmLongLogin}) {
        item->trigger();
        item->trigger();
    }
    EXPECT_EQ(shell.findChildren<TfmPipes*>().size(), 2);
    EXPECT_EQ(shell.findChildren<TfmShowLog*>().size(), 2);
    EXPECT_EQ(shell.findChildren<TfmLongLogins*>().size(), 2);
    // Each pipe window starts a read when it opens, so these are waited for before the shell and
    // its child windows are destroyed. The other windows read only on request.
    for (TfmPipes* window : shell.findChildren<TfmPipes*>())
        fixtures::answered(*window->paWait);
}

} // namespace
