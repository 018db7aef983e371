/*
 * Drives the import and export of user files through the real users window, with a scripted server
 * in place of the database and a real file in a temporary folder. The fixture scripts the answers,
 * logs on, opens the window by its menu action and then clears the recorded calls, so that a test
 * sees just its own statements. A test writes a file, runs it with start() and compares ddl() and
 * the recorded prompts with what it expects. The user list comes from the fixture's `users`, read
 * anew at each query, so a test can change it and refresh the window.
 */
#include "tests/monitor/monitorfixture.h"

#include "monitor/openers.h"
#include "monitor/users/admin.h"
#include "platform/oracle/dataset.h"
#include "tests/fixtures/windowwaiting.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;
using oracle::scripted::Row;

// The users window opened from "Uvoz/Izvoz Oracle uporabnikov" on a server that knows `users`.
class UserFileWindow : public ::testing::Test {
protected:
    // The answers are scripted before the window is opened, and the openers are registered before
    // the action is triggered, since the window is taken from the MDI area straight afterwards.
    UserFileWindow()
    {
        f.scriptLogon();
        f.server->onPattern("from session_privs").returns({{"PRIVILEGE"}}, {{"CREATE SESSION"}});
        f.server->onPattern("^select role from dba_roles$").returns({{"ROLE"}}, {{"CONNECT"}, {"PLV"}});
        f.server->onPattern("from dba_tablespaces").returns({{"TABLESPACE_NAME"}}, {{"USERS"}});
        f.server->onPattern("from dba_role_privs").returns({{"ROLE"}});
        // The rows are built when the query arrives, not here, so they follow later changes of
        // `users`; the export test replaces the list and only has to refresh.
        f.server->onPattern("from dba_users au").answers([this](const Call&) {
            Response response;
            response.columns = {{"USERNAME"}, {"CREATED", FieldType::Date}, {"DEFAULT_TABLESPACE"},
                                {"TEMPORARY_TABLESPACE"}};
            for (const QString& user : users)
                response.rows.append(Row{user, QDateTime(QDate(2024, 1, 1), QTime()), "USERS", "TEMP"});
            return response;
        });
        f.server->onPattern("^CREATE USER");
        f.server->onPattern("^GRANT");
        f.logOnAtStart();
        registerWindowOpeners(*f.window);
        f.window->InportExportUsers1->trigger();
        // subWindowList() is in creation order by default, so the last entry is the window that
        // the action has just opened.
        w = qobject_cast<TfmAdmin*>(f.window->mdiArea()->subWindowList().last());
        w->FormActivate();
        settle();
        // Drops the queries of the logon and the opening from the record. Without this the test of
        // the empty name, which expects no statement at all, would fail.
        f.server->clearCalls();
    }

    // A function of its own because ASSERT_ macros return from the function they stand in, which a
    // constructor does not allow. A failed wait marks the test as failed but ends only this
    // function; the caller goes on.
    void settle() { ASSERT_TRUE(fixtures::answered(*w->paWait)); }

    // Writes the bytes as given, without text mode, so "\r\n" and "\n" reach the import unchanged.
    // Each call replaces the same file, and the QFile closes it on return, before the path is
    // used.
    QString write(const QByteArray& bytes)
    {
        const QString path = folder.filePath("uvoz.txt");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // Runs one import or export to its end. It waits for the answers, so it does not suit a test
    // that has to act while a statement is still held by the server.
    void start(const QString& path, bool exporting = false)
    {
        w->edImpExp->setText(path);
        (exporting ? w->rbExport : w->rbImport)->setChecked(true);
        w->spStart->click();
        settle();
    }

    // Gives what was sent apart from queries, in sending order. Statements that the server refused
    // are in it too, which is how the tests see that a refused CREATE USER was tried.
    QStringList ddl() const
    {
        QStringList sent;
        for (const QString& sql : f.server->statements())
            if (!sql.startsWith("select", Qt::CaseInsensitive))
                sent.append(sql);
        return sent;
    }

    MonitorFixture f;
    QTemporaryDir folder;
    // ANA is also named in import files, and CREATE USER ANA is still expected there: the import
    // does not skip a listed user but leaves the refusal to the server.
    QStringList users = {"ANA", "SCOTT"};
    // Not owned here: the window belongs to the MDI area of the main window in f.
    TfmAdmin* w = nullptr;
};

TEST_F(UserFileWindow, ThePanelIsShownAndAnEmptyNameIsRefused)
{
    EXPECT_FALSE(w->paImpExp->isHidden());
    EXPECT_TRUE(w->rbImport->isChecked());
    start(QString());
    EXPECT_EQ(f.prompts->messages, QStringList{"File name is empty !"});
    // Looks at statements() and not at ddl(), so that even a query would fail the test.
    EXPECT_TRUE(f.server->statements().isEmpty());
}

TEST_F(UserFileWindow, ImportCreatesEachUserAndGrantsTheRolesOfTheHeader)
{
    // The first line is no header entry and is passed over, names are trimmed and put in capitals,
    // blank lines are skipped, and the text after a second "/" is dropped. The byte C8 is "Č" in
    // Windows-1250, so the last user arrives as ČRT.
    const QString path = write("Uvoz\r\nRULE : CONNECT\r\nDEFAULT TS : USERS\r\nUPORABNIKI\r\n bob \r\n"
                               "ana/ geslo z presledki \r\n\r\n  \r\n\xc8rt/x/komentar\r\n");
    start(path);
    // bob has no password in the file, so he gets a default one, and only his statement ends in
    // PASSWORD EXPIRE. The header has no TEMPORARY TS, hence the default VESK_TEMP for all three
    // users.
    const QString bobPassword = "bob#3";
    EXPECT_EQ(ddl(), QStringList({"CREATE USER BOB IDENTIFIED BY \"" + bobPassword +
                                      "\" DEFAULT TABLESPACE USERS TEMPORARY TABLESPACE VESK_TEMP PASSWORD EXPIRE",
                                  "GRANT CONNECT TO BOB",
                                  "CREATE USER ANA IDENTIFIED BY \"geslo z presledki\" DEFAULT TABLESPACE USERS "
                                  "TEMPORARY TABLESPACE VESK_TEMP",
                                  "GRANT CONNECT TO ANA",
                                  QString::fromUtf8("CREATE USER ČRT IDENTIFIED BY \"x\" DEFAULT TABLESPACE USERS "
                                                    "TEMPORARY TABLESPACE VESK_TEMP"),
                                  QString::fromUtf8("GRANT CONNECT TO ČRT")}));
    EXPECT_EQ(f.prompts->messages, QStringList{"Users are imported"});
    EXPECT_TRUE(f.prompts->errors.isEmpty());
}

TEST_F(UserFileWindow, ABadFileCreatesNobodyAndNamesTheLine)
{
    // Each message is the start of the expected error, with %1 for the path. In the second case
    // ANA's line is good and comes before the bad one, yet nothing may be sent: the whole file is
    // checked before the first statement. The last case gives its length, 6, because the literal
    // holds NUL characters and would otherwise end at the first.
    const struct {
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"RULE : CONNECT\nBOB/x\n", "No user is imported from %1: The file has no line \"UPORABNIKI\"."},
        {"UPORABNIKI\nANA/x\nBOB SMITH/y\n", "No user is imported from %1, line 3: User \"BOB SMITH\" is not"},
        {"RULE : DBA_READER_ROLE_WITH_A_VERY_LONG_NAME_THAT_GOES_ON_AND_ON_AND_ON_AND_ON_AND_ON_AND_ON_AND_ON_AND_ON"
         "_AND_ON\nUPORABNIKI\nANA\n",
         "No user is imported from %1, line 1: The value of RULE is longer than 100 characters."},
        {QByteArray("\xff\xfeU\0P\0", 6), "No user is imported from %1, line 1: The line holds a NUL character"},
    };
    for (const auto& c : cases) {
        f.prompts->errors.clear();
        const QString path = write(c.bytes);
        start(path);
        ASSERT_EQ(f.prompts->errors.size(), 1) << c.message;
        EXPECT_TRUE(f.prompts->errors.first().startsWith(QString::fromUtf8(c.message).arg(path)))
            << f.prompts->errors.first().toStdString();
        EXPECT_TRUE(ddl().isEmpty());
    }
    // The error of the last case is still in the list, so last() is checked here and not the
    // count.
    start(folder.filePath("missing.txt"));
    EXPECT_TRUE(f.prompts->errors.last().contains("missing.txt"));
    EXPECT_TRUE(ddl().isEmpty());
}

TEST_F(UserFileWindow, RefusedLinesAreReportedAndTheRunGoesOn)
{
    // This narrower pattern has to win over the fixture's "^CREATE USER" for ANA, while BOB still
    // gets the ordinary answer.
    f.server->onPattern("^CREATE USER ANA").fails(1920, "user name 'ANA' conflicts with another user or role name");
    start(write("UPORABNIKI\nANA/skrito\nBOB/skrito2\n"));
    // ANA gets no GRANT after her refused CREATE, and BOB gets both statements. Without a header
    // the roles are CONNECT and PLV and the tablespaces VESK_PR and VESK_TEMP.
    EXPECT_EQ(ddl(), QStringList({"CREATE USER ANA IDENTIFIED BY \"skrito\" DEFAULT TABLESPACE VESK_PR TEMPORARY "
                                  "TABLESPACE VESK_TEMP",
                                  "CREATE USER BOB IDENTIFIED BY \"skrito2\" DEFAULT TABLESPACE VESK_PR TEMPORARY "
                                  "TABLESPACE VESK_TEMP",
                                  "GRANT CONNECT,PLV TO BOB"}));
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors.first().contains("IDENTIFIED BY \"********\""));
    EXPECT_TRUE(f.prompts->errors.first().endsWith("HINT: USER EXISTS or CHECK RIGHTS"));
    ASSERT_EQ(f.prompts->messages.size(), 1);
    EXPECT_TRUE(f.prompts->messages.first().startsWith("Users are imported, except those of lines 2 of "));
    // "skrito" is also the start of "skrito2", so one search covers both passwords.
    for (const QString& text : f.prompts->errors + f.prompts->messages)
        EXPECT_FALSE(text.contains("skrito")) << text.toStdString();
}

TEST_F(UserFileWindow, ALostConnectionStopsTheRunAndSaysWhere)
{
    // Drops the connection as well as returning the error, so the import meets a failed statement
    // and a dead session together.
    f.server->onPattern("^CREATE USER BOB").answers([this](const Call&) {
        f.server->dropConnections();
        Response response;
        response.error = oracle::OracleError::server(3113, "end-of-file on communication channel");
        return response;
    });
    const QString path = write("UPORABNIKI\nANA/a\nBOB/b\nEVA/c\n");
    start(path);
    EXPECT_EQ(ddl().size(), 3); // ANA, its grant, BOB
    ASSERT_EQ(f.prompts->errors.size(), 2);
    EXPECT_EQ(f.prompts->errors.last(), "The connection to the database was lost at line 3 of " + path +
                                            "; the lines after it are not imported.");
    EXPECT_TRUE(f.prompts->messages.isEmpty());
}

TEST_F(UserFileWindow, ExportWritesEveryListedUserAndSaysSo)
{
    users.clear();
    // Padding to three digits gives U000 to U249; with ČRT that makes 251 names.
    for (int n = 0; n < 250; ++n)
        users.append(QStringLiteral("U%1").arg(n, 3, 10, QLatin1Char('0')));
    users.append(QString::fromUtf8("ČRT"));
    // The window still holds the list read when it was opened, ANA and SCOTT, until it is
    // refreshed.
    w->btSQLRefreshClick();
    settle();
    const QString path = folder.filePath("izvoz.txt");
    start(path, true);
    EXPECT_EQ(f.prompts->messages, QStringList{"Users are exported into file : " + path + " !"});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // One line end for each of the 251 names, so the last line is closed as well.
    EXPECT_EQ(bytes.count("\r\n"), 251);
    EXPECT_TRUE(bytes.startsWith("U000\r\nU001\r\n"));
    EXPECT_TRUE(bytes.endsWith("U249\r\n\xc8RT\r\n"));

    start(folder.filePath("no/such/folder/izvoz.txt"), true);
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors.first().contains("izvoz.txt"));
    EXPECT_FALSE(QFile::exists(folder.filePath("no/such/folder/izvoz.txt")));
}

TEST_F(UserFileWindow, ABreakStopsTheImportAndSaysWhere)
{
    // once() limits the block to a single call.
    f.server->onPattern("^CREATE USER BOB").blocksUntilBreak().once();
    const QString path = write("UPORABNIKI\nANA/a\nBOB/b\nEVA/c\n");
    // Clicks the button directly instead of calling start(), which would wait for a run that
    // cannot finish before the break.
    w->edImpExp->setText(path);
    w->spStart->click();
    // BOB's statement follows the answers to ANA's.
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return f.server->waitForBlockedCall(std::chrono::milliseconds(1)); }));
    EXPECT_FALSE(w->spStart->isEnabled());
    w->paWait->breakRun();
    settle();
    EXPECT_EQ(ddl().size(), 3); // ANA, its grant, BOB
    // Exactly one error: unlike a lost connection, a break adds no second error for the statement
    // it cut off.
    EXPECT_EQ(f.prompts->errors, QStringList{"The import was broken at line 3 of " + path +
                                             "; the lines after it are not imported."});
    EXPECT_TRUE(f.prompts->messages.isEmpty());
    EXPECT_TRUE(w->spStart->isEnabled());
}

} // namespace
