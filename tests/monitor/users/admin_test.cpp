/*
 * Drives the window for users, roles and rights against a scripted server and checks the
 * statements it sends. Dictionary holds the users, roles and privileges and answers the window's
 * queries from them, so a test that changes the data sees the change at the next read. AdminWindow
 * logs on, opens the window from the menu and offers helpers that act as a user would. A typical
 * test chooses a user, changes checks or texts, clicks Save, waits with settle and compares ddl()
 * with the expected statements. Since the window works in the background, checks made before
 * settle may see an unfinished state.
 */
#include "tests/monitor/monitorfixture.h"

#include "common/themeddbgrid.h"
#include "monitor/openers.h"
#include "monitor/users/admin.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "tests/fixtures/windowwaiting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;
using oracle::scripted::Row;
using oracle::scripted::ScriptedServer;

// A scripted dictionary of users, roles, tablespaces and system privileges.
struct Dictionary {
    struct User {
        QString name;
        QString defaultTs;
        QString temporaryTs;
    };
    // The order matters: ANA is the first row and so the user shown on opening, and "test" is
    // last, which the test for dropping relies on. Its lower-case name can be written in a
    // statement only with quotes.
    QList<User> users = {{"ANA", "USERS", "TEMP"}, {"SCOTT", "USERS", "TEMP"}, {"SYSTEM", "SYSTEM", "TEMP"},
                         {"test", "USERS", "TEMP"}};
    QStringList roles = {"CONNECT", "DBA", "PLV", "RESOURCE"};
    // SYSTEM and "test" have no entry and so hold no roles.
    QMap<QString, QStringList> userRoles = {{"ANA", {"CONNECT", "PLV"}}, {"SCOTT", {"CONNECT", "RESOURCE"}}};
    // Tests address these by row, such as 1 for CREATE SESSION and 3 for DEQUEUE ANY QUEUE.
    // DEQUEUE ANY QUEUE and UPDATE ANY TABLE are the two here that the window leaves out when it
    // grants everything.
    QStringList privileges = {"ALTER SESSION", "CREATE SESSION", "CREATE TABLE", "DEQUEUE ANY QUEUE",
                              "SELECT ANY TABLE", "UPDATE ANY TABLE"};
    QMap<QString, QStringList> userPrivileges = {{"ANA", {"CREATE SESSION"}}};

    // The answers capture this object and read its fields when a query arrives, not when it is
    // scripted. A test can therefore add or remove a user first and let the window's next read
    // show it.
    void script(ScriptedServer& server)
    {
        server.onPattern("from session_privs").answers([this](const Call&) {
            return oneColumn("PRIVILEGE", privileges);
        });
        server.onPattern("^select role from dba_roles$").answers([this](const Call&) {
            return oneColumn("ROLE", roles);
        });
        server.onPattern("from dba_tablespaces").returns({{"TABLESPACE_NAME"}},
                                                         {{"SYSTEM"}, {"TEMP"}, {"USERS"}, {"VESK_PR"}, {"VESK_TEMP"}});
        server.onPattern("from dba_users au").answers([this](const Call& call) {
            // The binds are LIKE patterns ending in "%", which is cut off to leave a prefix:
            // "CONN%" becomes "CONN". A plain "%" becomes empty, and every name starts with that.
            const QString prefix = call.binds.value("UPOR").toString().chopped(1);
            const QString role = call.binds.value("GRUPA").toString().chopped(1);
            Response response;
            response.columns = {{"USERNAME"}, {"CREATED", FieldType::Date}, {"DEFAULT_TABLESPACE"},
                                {"TEMPORARY_TABLESPACE"}};
            for (const User& user : users) {
                if (!user.name.startsWith(prefix))
                    continue;
                const QStringList held = userRoles.value(user.name);
                // Without the role bind nobody is filtered out. With it, a user stays when at
                // least one held role starts with the prefix, so "CONN" keeps ANA and SCOTT.
                if (call.binds.contains("GRUPA") &&
                    std::none_of(held.begin(), held.end(), [&](const QString& r) { return r.startsWith(role); }))
                    continue;
                response.rows.append(Row{user.name, QDateTime(QDate(2024, 3, 1), QTime(8, 0)), user.defaultTs,
                                         user.temporaryTs});
            }
            return response;
        });
        server.onPattern("from dba_role_privs where grantee=:UserName").answers([this](const Call& call) {
            return oneColumn("ROLE", userRoles.value(call.binds.value("USERNAME").toString()));
        });
        server.onPattern("from dba_sys_privs").answers([this](const Call& call) {
            Response response = oneColumn("PRIVILEGE", userPrivileges.value(call.binds.value("USERNAME").toString()));
            // The rows come with the privilege alone, so each needs a second value to fit the
            // added column.
            response.columns.append({"ADMIN_OPTION"});
            for (Row& row : response.rows)
                row.append("NO");
            return response;
        });
        server.onPattern("from dba_objects").returns({{"OBJECT_TYPE"}, {"OBJECT_NAME"}}, {{"TABLE", "T1"}});
        // These rules let changes succeed without rows. A test can script a failure or a block for
        // the same words with once(): that rule is used first, and the next statement falls back
        // to the one here.
        for (const char* ddl : {"^CREATE USER", "^ALTER USER", "^GRANT", "^REVOKE", "^DROP USER", "^CREATE ROLE",
                                "^DROP ROLE"})
            server.onPattern(ddl);
    }

    static Response oneColumn(const QString& name, const QStringList& values)
    {
        Response response;
        response.columns = {{name}};
        for (const QString& value : values)
            response.rows.append(Row{value});
        return response;
    }
};

class AdminWindow : public ::testing::Test {
protected:
    // The scripts must be in place before the logon, which already queries the server. The calls
    // are cleared last, so that a test sees just the statements of its own window.
    AdminWindow()
    {
        f.scriptLogon();
        dictionary.script(*f.server);
        f.logOnAtStart();
        registerWindowOpeners(*f.window);
        f.server->clearCalls();
    }
    // The debug hook captures this fixture and would outlive it, so it is taken away here.
    ~AdminWindow() override { oracle::setDebugHook({}); }

    // Opens the window from the menu, as a user does.
    TfmAdmin* open(QAction* item = nullptr)
    {
        (item ? item : f.window->mnUserGroup)->trigger();
        // The window just opened is the last one in the list. The activation is run by hand, and
        // the wait lets its first reads finish before a test looks at anything.
        auto* window = qobject_cast<TfmAdmin*>(f.window->mdiArea()->subWindowList().last());
        window->FormActivate();
        settle(window);
        return window;
    }

    // Waits for the window's statements and the steps chained on their answers.
    static void settle(TfmAdmin* w) { ASSERT_TRUE(fixtures::answered(*w->paWait)); }

    // Returns what was sent since the last clearCalls, in order and without the queries. An empty
    // list therefore means that nothing was changed.
    QStringList ddl() const
    {
        QStringList sent;
        for (const QString& sql : f.server->statements()) {
            if (!sql.startsWith("select", Qt::CaseInsensitive))
                sent.append(sql);
        }
        return sent;
    }

    // Moves the user list to the row of that name and waits until the page shows the data read for
    // it. Tests that must act during the read call locate directly instead.
    static void goTo(TfmAdmin* w, const QString& user)
    {
        ASSERT_TRUE(w->quUpor->locate("USERNAME", user));
        settle(w);
    }

    // Insists on exactly one item with this text, so a misspelt or doubled name fails here and not
    // later in a puzzling statement.
    static void check(QListWidget* list, const QString& text, bool on)
    {
        const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        items.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    // Sends key presses instead of setting the text, so the field's handling of typed input runs
    // too: "readers" ends up as READERS.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // Every text the user or the debug display could see.
    QStringList shownTexts() const { return f.prompts->messages + f.prompts->errors + f.prompts->questions + debugShown; }

    // Keeps the text of each statement handed to the debug display, without its variables. Call it
    // before the action under test, since earlier statements are not recorded.
    void captureDebug()
    {
        oracle::setDebugHook([this](const QString& sql, const QList<oracle::Variables::Variable>&) {
            debugShown.append(sql);
        });
    }

    MonitorFixture f;
    Dictionary dictionary;
    QStringList debugShown;
};

TEST_F(AdminWindow, OpensOnTheRolesOfTheFirstUserWithTheRoleFilterOfTheSettings)
{
    // Set before opening, because the window takes its role filter from here.
    f.window->currRole = "CONN";
    TfmAdmin* w = open();
    EXPECT_EQ(w->windowTitle(), "Users,roles,rights");
    EXPECT_EQ(w->pcGlavni->currentIndex(), TfmAdmin::tabRolePage);
    EXPECT_EQ(w->laAkcija->text(), "UPORABNIKOVE ROLE");
    EXPECT_TRUE(w->paImpExp->isHidden());
    EXPECT_EQ(w->edSQLGrupa->text(), "CONN");
    // Finds the first query of the user list. If none was sent, an empty Call comes back and the
    // checks below fail instead of reading past the list.
    const Call list = [this] {
        for (const Call& call : f.server->executed())
            if (call.sql.contains("dba_users au"))
                return call;
        return Call{};
    }();
    EXPECT_TRUE(list.sql.contains("granted_role like :grupa"));
    EXPECT_EQ(list.binds.value("UPOR"), "%");
    EXPECT_EQ(list.binds.value("GRUPA"), "CONN%");
    // ANA and SCOTT hold CONNECT.
    EXPECT_EQ(w->quUpor->recordCount(), 2);
    EXPECT_EQ(w->edAddIme->text(), "ANA");
    EXPECT_EQ(w->edRoleDefTS->text(), "USERS");
    QStringList checked;
    for (int row = 0; row < w->cbAddRole->count(); ++row)
        if (w->cbAddRole->item(row)->checkState() == Qt::Checked)
            checked.append(w->cbAddRole->item(row)->text());
    EXPECT_EQ(checked, QStringList({"CONNECT", "PLV"}));
    EXPECT_EQ(w->cbSysPrivs->count(), dictionary.privileges.size());
    EXPECT_EQ(w->cbDefTS->count(), 6); // an empty choice and the five tablespaces

    // An empty filter and a bare "%" both mean no filter. The role condition must then be missing
    // from the query, or users without roles, such as SYSTEM, would drop out; all four have to
    // appear.
    for (const QString& filter : {QString(), QString("%")}) {
        w->edSQLGrupa->setText(filter);
        f.server->clearCalls();
        w->btSQLRefresh->click();
        settle(w);
        const Call all = f.server->executed().first();
        EXPECT_FALSE(all.sql.contains("granted_role")) << filter.toStdString();
        EXPECT_FALSE(all.binds.contains("GRUPA"));
        EXPECT_EQ(w->quUpor->recordCount(), 4);
    }
}

TEST_F(AdminWindow, ThePagesShowTheirHintsAndFollowTheCurrentUser)
{
    TfmAdmin* w = open();
    goTo(w, "SCOTT");
    EXPECT_EQ(w->edAddIme->text(), "SCOTT");
    // The position in this list is the number of the page, so a moved page shows up as a wrong
    // hint.
    const QStringList hints = {"Kreiranje novega uporabnika", "USER ROLES", "CHANGE PASSWORD", "Brisanje uporabnika",
                               "DEFAULT TABLESPACE", "SISTEMSKI PRIVILEGI", "SYSTEM ROLES"};
    for (int page = 0; page < hints.size(); ++page) {
        w->pcGlavni->setCurrentIndex(page);
        settle(w);
        EXPECT_EQ(w->laAkcija->text(), hints[page]);
    }
    w->pcGlavni->setCurrentIndex(TfmAdmin::tabSysPrivsPage);
    settle(w);
    goTo(w, "ANA");
    // The privileges page is in front when the user changes, so SysPrivs is set for ANA while
    // Roles is not.
    EXPECT_FALSE(w->recTabZe.Roles);
    EXPECT_TRUE(w->recTabZe.SysPrivs);
    EXPECT_EQ(w->cbSysPrivs->item(1)->text(), "CREATE SESSION");
    EXPECT_EQ(w->cbSysPrivs->item(1)->checkState(), Qt::Checked);
    // The tablespace page has to show ANA as well, though another page was open when she was
    // chosen.
    w->pcGlavni->setCurrentIndex(TfmAdmin::tabDefTSPage);
    settle(w);
    EXPECT_EQ(w->edDefTSName->text(), "ANA");
    EXPECT_EQ(w->cbDefTS->currentText(), "USERS");
    EXPECT_EQ(w->cbTempTS->currentText(), "TEMP");
}

TEST_F(AdminWindow, ANewUserIsCreatedWithAQuotedPasswordThatIsNeverShown)
{
    f.window->debugFlag = true;
    TfmAdmin* w = open();
    // Leaving the window and coming back makes it pick up the debug flag, without which there
    // would be no debug text to check.
    f.window->mdiArea()->setActiveSubWindow(nullptr);
    f.window->mdiArea()->setActiveSubWindow(w);
    captureDebug();
    w->pcGlavni->setCurrentIndex(TfmAdmin::tabNovPage);
    settle(w);
    type(w->edIme, "bob");
    type(w->edGeslo1, "Tajno geslo");
    type(w->edGeslo2, "Tajno geslo");
    w->cbNewDefTS->setCurrentText("USERS");
    check(w->cbGrupa, "CONNECT", true);
    check(w->cbGrupa, "PLV", true);
    // The first attempt fails with a scripted error and the second one succeeds, so both the error
    // box and the debug display are tested for the password.
    f.server->onPattern("^CREATE USER").fails(1920, "user name 'BOB' conflicts with another user or role name").once();
    f.server->clearCalls();
    w->btShraniNov->click();
    settle(w);
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_EQ(f.prompts->errors.first(),
              "SQL ERROR:CREATE USER BOB IDENTIFIED BY \"********\" DEFAULT TABLESPACE USERS\r\n\r\n"
              "ORA-01920: user name 'BOB' conflicts with another user or role name\r\n\r\nHINT: USER EXISTS or CHECK RIGHTS");
    // The server does get the real password, in upper case and in quotes, which let it hold a
    // blank. Just the shown text is masked. After the failure no GRANT follows.
    EXPECT_EQ(ddl(), QStringList{"CREATE USER BOB IDENTIFIED BY \"TAJNO GESLO\" DEFAULT TABLESPACE USERS"});

    // The user is added before the click, so that the list read after the creation contains BOB
    // and can move to him.
    dictionary.users.insert(1, {"BOB", "USERS", "TEMP"});
    f.server->clearCalls();
    w->btShraniNov->click();
    settle(w);
    EXPECT_EQ(ddl(), QStringList({"CREATE USER BOB IDENTIFIED BY \"TAJNO GESLO\" DEFAULT TABLESPACE USERS",
                                  "GRANT CONNECT,PLV TO BOB"}));
    EXPECT_EQ(w->quUpor->field(0)->asString(), "BOB");
    EXPECT_TRUE(w->edGeslo1->text().isEmpty());
    EXPECT_TRUE(w->edIme->text().isEmpty());
    EXPECT_FALSE(w->btShraniNov->isEnabled());
    EXPECT_TRUE(debugShown.contains("CREATE USER BOB IDENTIFIED BY \"********\" DEFAULT TABLESPACE USERS"));
    EXPECT_TRUE(debugShown.contains("GRANT CONNECT,PLV TO BOB"));
    // The comparison ignores case, because the password was typed in mixed case but sent in upper
    // case; either form would count as shown.
    for (const QString& text : shownTexts())
        EXPECT_FALSE(text.contains("TAJNO", Qt::CaseInsensitive)) << text.toStdString();
    // The data set that ran the statement must not keep the password in its text either.
    EXPECT_FALSE(w->quDyn->sqlText().contains("TAJNO"));
}

TEST_F(AdminWindow, TypedNamesAndPasswordsThatCannotGoIntoAStatementAreRefused)
{
    TfmAdmin* w = open();
    w->pcGlavni->setCurrentIndex(TfmAdmin::tabNovPage);
    settle(w);
    // Each case breaks one rule: a character not allowed in a name, no name at all, and a quote
    // that would end the quoted password early.
    const struct {
        const char* name;
        const char* password;
        const char* message;
    } cases[] = {{"BOB;DROP", "X", "User \"BOB;DROP\" is not a valid name"},
                 {"", "X", "User \"\" is not a valid name"},
                 {"BOB", "A\"B", "A password cannot hold a double quotation mark"}};
    for (const auto& c : cases) {
        f.prompts->messages.clear();
        w->edIme->setText(c.name);
        w->edGeslo1->setText(c.password);
        w->edGeslo2->setText(c.password);
        w->btShraniNov->click();
        settle(w);
        ASSERT_EQ(f.prompts->messages.size(), 1);
        EXPECT_TRUE(f.prompts->messages.first().startsWith(c.message)) << f.prompts->messages.first().toStdString();
    }
    // The first password field still holds the quote from the last case, yet the message is about
    // the two fields being different.
    w->edGeslo2->setText("other");
    w->btShraniNov->click();
    settle(w);
    EXPECT_EQ(f.prompts->messages.last(), "GESLO NI OK");
    w->pcGlavni->setCurrentIndex(TfmAdmin::tabSysRolePage);
    settle(w);
    type(w->edNewRole, "MY ROLE");
    w->btNewRoleSave->click();
    settle(w);
    EXPECT_TRUE(f.prompts->messages.last().startsWith("Role \"MY ROLE\" is not a valid name"));
    // Covers all attempts of this test: each refusal has to come before anything is sent.
    EXPECT_TRUE(ddl().isEmpty());
}

TEST_F(AdminWindow, VeskGetsEveryRoleTheProposedTablespacesAndThenEveryPrivilegeButFive)
{
    TfmAdmin* w = open();
    w->pcGlavni->setCurrentIndex(TfmAdmin::tabNovPage);
    settle(w);
    // Setting the text does not leave the field, so the exit handler is called by hand; it
    // proposes the tablespaces for this name.
    w->edIme->setText("VESK");
    w->edImeExit();
    EXPECT_EQ(w->cbNewDefTS->currentText(), "VESK_PR");
    EXPECT_EQ(w->cbNewTempTS->currentText(), "VESK_TEMP");
    w->edGeslo1->setText("X");
    w->edGeslo2->setText("X");
    w->btShraniNov->click();
    settle(w);
    // No role was checked by the test, yet all four are granted. Of the six privileges in the
    // dictionary, DEQUEUE ANY QUEUE and UPDATE ANY TABLE are left out, so four remain in a third
    // statement.
    EXPECT_EQ(ddl(), QStringList({"CREATE USER VESK IDENTIFIED BY \"X\" DEFAULT TABLESPACE VESK_PR TEMPORARY "
                                  "TABLESPACE VESK_TEMP",
                                  "GRANT CONNECT,DBA,PLV,RESOURCE TO VESK",
                                  "GRANT ALTER SESSION,CREATE SESSION,CREATE TABLE,SELECT ANY TABLE TO VESK"}));

    f.server->clearCalls();
    type(w->edIme, "OTHER");
    w->edImeExit();
    // Each check is set outright, so the result does not depend on what the user before left in
    // the list. Row 0 is CONNECT.
    for (int row = 0; row < w->cbGrupa->count(); ++row)
        w->cbGrupa->item(row)->setCheckState(row == 0 ? Qt::Checked : Qt::Unchecked);
    w->edGeslo1->setText("X");
    w->edGeslo2->setText("X");
    w->btShraniNov->click();
    settle(w);
    // Another name gets two statements, the creation and the roles; the grant of privileges is not
    // repeated for it.
    ASSERT_EQ(ddl().size(), 2);
    EXPECT_EQ(ddl().last(), "GRANT CONNECT TO OTHER");
}

TEST_F(AdminWindow, RolesAreGrantedAndRevokedAsChangedAndSysIsRefused)
{
    TfmAdmin* w = open();
    goTo(w, "SCOTT");
    // SCOTT holds CONNECT and RESOURCE. DBA and PLV are new and go into one GRANT, RESOURCE goes
    // into the REVOKE after it, and CONNECT, left as it was, is in neither.
    check(w->cbAddRole, "DBA", true);
    check(w->cbAddRole, "PLV", true);
    check(w->cbAddRole, "RESOURCE", false);
    EXPECT_TRUE(w->btShraniRole->isEnabled());
    w->btShraniRole->click();
    settle(w);
    EXPECT_EQ(ddl(), QStringList({"GRANT DBA,PLV TO SCOTT", "REVOKE RESOURCE FROM SCOTT"}));
    EXPECT_FALSE(w->btShraniRole->isEnabled());

    f.server->clearCalls();
    // Oracle reads an unquoted name as upper case, so without the quotes this grant would go to a
    // user named TEST.
    goTo(w, "test");
    check(w->cbAddRole, "DBA", true);
    w->btShraniRole->click();
    settle(w);
    EXPECT_EQ(ddl(), QStringList{"GRANT DBA TO \"test\""});

    f.server->clearCalls();
    goTo(w, "SYSTEM");
    check(w->cbAddRole, "DBA", true);
    w->btShraniRole->click();
    settle(w);
    EXPECT_EQ(f.prompts->messages, QStringList{"AKCIJA NA SYSTEM NI DOVOLJENA!"});
    EXPECT_TRUE(ddl().isEmpty());
}

TEST_F(AdminWindow, PasswordsAreConfirmedQuotedAndEmptiedEitherWay)
{
    f.window->debugFlag = true;
    TfmAdmin* w = open();
    f.window->mdiArea()->setActiveSubWindow(nullptr);
    f.window->mdiArea()->setActiveSubWindow(w);
    captureDebug();
    goTo(w, "test");
    w->pcGlavni->setCurrentIndex(TfmAdmin::tabGesloPage);
    settle(w);
    EXPECT_EQ(w->edGesloIme->text(), "test");
    // The two entries differ in the last letter. They are refused without a statement, and the
    // field is emptied so that the password has to be typed again.
    type(w->edGesloGeslo1, "abc");
    type(w->edGesloGeslo2, "abd");
    w->btGesloShrani->click();
    settle(w);
    EXPECT_EQ(f.prompts->messages, QStringList{"WRONG PASSWORD"});
    EXPECT_TRUE(w->edGesloGeslo1->text().isEmpty());
    EXPECT_FALSE(w->btGesloShrani->isEnabled());
    type(w->edGesloGeslo1, "a b;c");
    type(w->edGesloGeslo2, "a b;c");
    EXPECT_TRUE(w->btGesloShrani->isEnabled());
    // With the first statement failing, the test can check that the error text is masked on this
    // page too.
    f.server->onPattern("^ALTER USER").fails(1031, "insufficient privileges").once();
    w->btGesloShrani->click();
    settle(w);
    // The name keeps its lower case because it exists that way, while the password is put in upper
    // case. Inside the quotes a blank and a semicolon are allowed.
    EXPECT_EQ(ddl(), QStringList{"ALTER USER \"test\" IDENTIFIED BY \"A B;C\""});
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors.first().startsWith("SQL ERROR:ALTER USER \"test\" IDENTIFIED BY \"********\""));
    EXPECT_TRUE(f.prompts->errors.first().endsWith("HINT: RESTRICTED RIGHTS"));
    for (const QString& text : shownTexts())
        EXPECT_FALSE(text.contains("A B;C")) << text.toStdString();
}

TEST_F(AdminWindow, DroppingAUserIsAskedAndSysAndSystemAreRefused)
{
    TfmAdmin* w = open();
    goTo(w, "test");
    w->pcGlavni->setCurrentIndex(TfmAdmin::TabBrisiPage);
    settle(w);
    w->cbDelUserCascade->setChecked(true);
    // The question shows the exact statement, including CASCADE from the check box. After a no,
    // nothing may be sent.
    f.prompts->answer = false;
    w->btBrisiIme->click();
    settle(w);
    EXPECT_EQ(f.prompts->questions, QStringList{"DROP USER \"test\" CASCADE"});
    EXPECT_TRUE(ddl().isEmpty());
    EXPECT_TRUE(w->DBGUserObjekti->isHidden());
    f.prompts->answer = true;
    // Removes "test", the last entry, before the yes. The list read after the drop then lacks him,
    // and the page falls to the first user, ANA.
    dictionary.users.removeLast();
    w->btBrisiIme->click();
    settle(w);
    EXPECT_EQ(ddl(), QStringList{"DROP USER \"test\" CASCADE"});
    EXPECT_EQ(w->edBrisiIme->text(), "ANA");

    f.server->clearCalls();
    goTo(w, "SYSTEM");
    w->btBrisiIme->click();
    settle(w);
    EXPECT_EQ(f.prompts->messages, QStringList{"AKCIJA NA UPORABNIKU SYSTEM NI DOVOLJENA!"});
    w->pcGlavni->setCurrentIndex(TfmAdmin::tabDefTSPage);
    settle(w);
    // The same refusal guards the tablespace page, so changing SYSTEM there sends nothing either.
    w->btDefTSSave->click();
    settle(w);
    EXPECT_EQ(f.prompts->messages.last(), "AKCIJA NA UPORABNIKU SYSTEM NI DOVOLJENA!");
    EXPECT_TRUE(ddl().isEmpty());
}

TEST_F(AdminWindow, AUserNamedByAReservedWordIsChangedAndDroppedUnderItsQuotedName)
{
    // The name is in upper case and made of plain letters, so it would pass without quotes if it
    // were not a reserved word. Both statements below must quote it.
    dictionary.users.append({"SELECT", "USERS", "TEMP"});
    TfmAdmin* w = open();
    goTo(w, "SELECT");
    w->pcGlavni->setCurrentIndex(TfmAdmin::tabDefTSPage);
    settle(w);
    w->cbDefTS->setCurrentText("VESK_PR");
    w->btDefTSSave->click();
    settle(w);
    // Chosen again before the drop, so that the test does not depend on the row the list is left
    // on after the save.
    goTo(w, "SELECT");
    w->pcGlavni->setCurrentIndex(TfmAdmin::TabBrisiPage);
    settle(w);
    w->btBrisiIme->click();
    settle(w);
    EXPECT_EQ(ddl(), QStringList({"ALTER USER \"SELECT\" DEFAULT TABLESPACE VESK_PR TEMPORARY TABLESPACE TEMP",
                                  "DROP USER \"SELECT\""}));
}

TEST_F(AdminWindow, TablespacesOfAUserAreChanged)
{
    TfmAdmin* w = open();
    goTo(w, "ANA");
    w->pcGlavni->setCurrentIndex(TfmAdmin::tabDefTSPage);
    settle(w);
    // Just the default tablespace is changed, but the statement names both; the temporary one goes
    // along with its present value.
    w->cbDefTS->setCurrentText("VESK_PR");
    w->btDefTSSave->click();
    settle(w);
    EXPECT_EQ(ddl(), QStringList{"ALTER USER ANA DEFAULT TABLESPACE VESK_PR TEMPORARY TABLESPACE TEMP"});
    EXPECT_FALSE(w->btDefTSSave->isEnabled());
}

TEST_F(AdminWindow, SystemPrivilegesAreGrantedAndRevokedAsClicked)
{
    TfmAdmin* w = open();
    goTo(w, "ANA");
    w->pcGlavni->setCurrentIndex(TfmAdmin::tabSysPrivsPage);
    settle(w);
    // ANA holds CREATE SESSION alone. The two new privileges share one GRANT and the unchecked one
    // is revoked. The admin option belongs to the GRANT and must not appear in the REVOKE.
    check(w->cbSysPrivs, "ALTER SESSION", true);
    check(w->cbSysPrivs, "CREATE TABLE", true);
    check(w->cbSysPrivs, "CREATE SESSION", false);
    w->cbWithAdmin->setChecked(true);
    w->btSysPrivsSave->click();
    settle(w);
    EXPECT_EQ(ddl(), QStringList({"GRANT ALTER SESSION,CREATE TABLE TO ANA WITH ADMIN OPTION",
                                  "REVOKE CREATE SESSION FROM ANA"}));
    EXPECT_FALSE(w->btSysPrivsSave->isEnabled());

    // All twice leaves nothing to do; All once on a user without privileges grants all but the five.
    f.server->clearCalls();
    // Turned off again, since the last GRANT of this test is expected without the admin option.
    w->cbWithAdmin->setChecked(false);
    goTo(w, "SCOTT");
    w->btAll->click();
    settle(w);
    w->btAll->click();
    settle(w);
    w->btSysPrivsSave->click();
    settle(w);
    EXPECT_TRUE(ddl().isEmpty());
    // The button switches between checking and unchecking. After two clicks SCOTT's list was back
    // to nothing, as held, so Save had nothing to send; this third click checks the privileges
    // again.
    w->btAll->click();
    settle(w);
    EXPECT_EQ(w->cbSysPrivs->item(3)->checkState(), Qt::Unchecked); // DEQUEUE ANY QUEUE
    w->btSysPrivsSave->click();
    settle(w);
    EXPECT_EQ(ddl(), QStringList{"GRANT ALTER SESSION,CREATE SESSION,CREATE TABLE,SELECT ANY TABLE TO SCOTT"});
}

TEST_F(AdminWindow, SystemsPrivilegesAreChangedOnlyWhenSystemLoggedOn)
{
    TfmAdmin* w = open();
    goTo(w, "SYSTEM");
    w->pcGlavni->setCurrentIndex(TfmAdmin::tabSysPrivsPage);
    settle(w);
    // The check stays set through the refusal, so the second Save below has the same change to
    // send.
    check(w->cbSysPrivs, "CREATE TABLE", true);
    w->btSysPrivsSave->click();
    settle(w);
    EXPECT_EQ(f.prompts->messages, QStringList{"AKCIJA NA UPORABIKU SYSTEM NI DOVOLJENA !"});
    EXPECT_TRUE(ddl().isEmpty());
    // The name is given in lower case and must still count as SYSTEM. Now that SYSTEM is the one
    // logged on, the same change goes through.
    f.window->logUser = "system";
    w->btSysPrivsSave->click();
    settle(w);
    EXPECT_EQ(ddl(), QStringList{"GRANT CREATE TABLE TO SYSTEM"});
}

TEST_F(AdminWindow, RolesOfTheDatabaseAreCreatedAndDroppedButNotTheProtectedOnes)
{
    TfmAdmin* w = open();
    w->pcGlavni->setCurrentIndex(TfmAdmin::tabSysRolePage);
    settle(w);
    type(w->edNewRole, "readers");
    EXPECT_EQ(w->edNewRole->text(), "READERS");
    // Added before Save, so that the roles read after the creation include it: four roles become
    // five.
    dictionary.roles.append("READERS");
    w->btNewRoleSave->click();
    settle(w);
    EXPECT_EQ(ddl(), QStringList{"CREATE ROLE READERS"});
    EXPECT_EQ(w->cbAddRole->count(), 5);
    EXPECT_FALSE(w->btNewRoleSave->isEnabled());

    f.server->clearCalls();
    // CONNECT is refused before any question is asked, which is why the list of questions further
    // down holds just the one for DBA.
    ASSERT_TRUE(w->quRole->locate("ROLE", "CONNECT"));
    w->btNewRoleDelete->click();
    settle(w);
    EXPECT_EQ(f.prompts->messages, QStringList{"CANNOT DROP SYSTEM ROLE!"});
    ASSERT_TRUE(w->quRole->locate("ROLE", "DBA"));
    w->btNewRoleDelete->click();
    settle(w);
    EXPECT_EQ(f.prompts->questions, QStringList{"DROP ROLE :DBA"});
    EXPECT_EQ(ddl(), QStringList{"DROP ROLE DBA"});
}

TEST_F(AdminWindow, TheDebugSwitchReachesEveryDataSetOnActivation)
{
    TfmAdmin* w = open();
    EXPECT_FALSE(w->quDyn->debug());
    f.window->debugFlag = true;
    // The flag is set after the window was opened, so it has no effect until the window is
    // activated. Activating a window that is already active may do nothing, hence the step through
    // no window at all.
    f.window->mdiArea()->setActiveSubWindow(nullptr);
    f.window->mdiArea()->setActiveSubWindow(w);
    // Looks up the queries among the window's children, so one added later is checked without
    // changing this test.
    for (oracle::Query* query : w->findChildren<oracle::Query*>())
        EXPECT_TRUE(query->debug()) << query->objectName().toStdString();
}

// A user's roles are read in the background: the window answers meanwhile, a user chosen meanwhile is shown
// after the answer, and a broken read leaves nothing that Save could take as held.
TEST_F(AdminWindow, RolesAreReadInTheBackgroundAndABrokenReadRevokesNothing)
{
    TfmAdmin* w = open();
    // The next read of roles hangs until it is broken, which holds the window in the running state
    // for the checks that follow. Later reads are answered normally.
    f.server->onPattern("from dba_role_privs where grantee=:UserName").blocksUntilBreak().once();
    f.server->clearCalls();
    // Not goTo, which would wait for an answer that cannot come before the break.
    ASSERT_TRUE(w->quUpor->locate("USERNAME", "SCOTT"));
    ASSERT_TRUE(f.server->waitForBlockedCall());
    EXPECT_TRUE(w->paWait->running());
    // Save is off because the roles on the screen do not yet belong to the chosen user. The filter
    // text can still be edited.
    EXPECT_FALSE(w->btShraniRole->isEnabled());
    EXPECT_FALSE(w->btSQLRefresh->isEnabled());
    EXPECT_TRUE(w->edSQLUpor->isEnabled());
    // Goes to ANA and back while the read hangs. Only the user chosen at the end counts, so ANA's
    // roles must not be read at all.
    ASSERT_TRUE(w->quUpor->locate("USERNAME", "ANA"));
    ASSERT_TRUE(w->quUpor->locate("USERNAME", "SCOTT"));
    w->paWait->breakButton()->click();
    settle(w);
    // A break is the user's own wish and must not show an error box.
    EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
    // SCOTT was chosen again while his roles were read: they are read once more after the break.
    QStringList readFor;
    for (const Call& call : f.server->executed())
        if (call.sql.contains("dba_role_privs"))
            readFor.append(call.binds.value("USERNAME").toString());
    EXPECT_EQ(readFor, QStringList({"SCOTT", "SCOTT"}));
    EXPECT_EQ(w->edAddIme->text(), "SCOTT");

    // Broken again: no role is shown as held, so Save grants what is checked and revokes nothing.
    f.server->onPattern("from dba_role_privs where grantee=:UserName").blocksUntilBreak().once();
    ASSERT_TRUE(w->quUpor->locate("USERNAME", "ANA"));
    ASSERT_TRUE(f.server->waitForBlockedCall());
    w->paWait->breakRun();
    settle(w);
    EXPECT_EQ(w->edAddIme->text(), "ANA");
    // ANA holds CONNECT and PLV in the dictionary, but the broken read could not tell. Unchecked
    // here means not known, so the Save below must not turn it into a REVOKE of these two.
    for (int row = 0; row < w->cbAddRole->count(); ++row)
        EXPECT_EQ(w->cbAddRole->item(row)->checkState(), Qt::Unchecked) << row;
    f.server->clearCalls();
    check(w->cbAddRole, "DBA", true);
    w->btShraniRole->click();
    settle(w);
    EXPECT_EQ(ddl(), QStringList{"GRANT DBA TO ANA"});
}

// Save's statements run one after another; Break ends them with no box, and a window closed while one runs
// goes at once.
TEST_F(AdminWindow, BreakOrClosingEndsAChangeOfRights)
{
    // Both rounds start from the same data, since the dictionary still gives SCOTT the roles
    // CONNECT and RESOURCE after the first.
    for (const bool closeWhileRunning : {false, true}) {
        SCOPED_TRACE(closeWhileRunning ? "closed while running" : "broken");
        TfmAdmin* w = open();
        goTo(w, "SCOTT");
        // The GRANT hangs with the REVOKE of RESOURCE waiting behind it, so a REVOKE in the list
        // at the end would mean that the chain went on after the break.
        f.server->onPattern("^GRANT DBA TO SCOTT").blocksUntilBreak().once();
        check(w->cbAddRole, "DBA", true);
        check(w->cbAddRole, "RESOURCE", false);
        f.server->clearCalls();
        // The count runs on through both rounds, so each compares with its own start: one break is
        // expected, whether it comes from the user or from closing.
        const int breaks = f.server->breaks();
        w->btShraniRole->click();
        ASSERT_TRUE(f.server->waitForBlockedCall());
        EXPECT_FALSE(w->btSysPrivsSave->isEnabled());
        if (closeWhileRunning) {
            // Becomes null when the window is destroyed, which shows that closing deletes it and
            // does not just hide it.
            QPointer<TfmAdmin> alive(w);
            w->close();
            // Deletion is put off to the event loop, which does not run by itself in a test, so
            // the pending deletes are delivered by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull());
            // The window is gone, but the session may still be busy ending the broken statement.
            // Waiting here makes sure that the counts below are final.
            ASSERT_TRUE(fixtures::processEventsUntil([this] { return !f.window->osOracle->busyElsewhere(); }));
            QCoreApplication::processEvents();
        } else {
            w->paWait->breakRun();
            settle(w);
            EXPECT_TRUE(w->btSysPrivsSave->isEnabled());
            w->close();
        }
        EXPECT_EQ(ddl(), QStringList{"GRANT DBA TO SCOTT"}) << "no REVOKE after the break";
        EXPECT_EQ(f.server->breaks(), breaks + 1);
        EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
    }
}

} // namespace
