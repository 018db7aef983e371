/*
 * Checks the rules behind the users window on plain values: the builders of DDL text, the list of
 * privileges with its pending changes, the comparison of role ticks and the protection of certain
 * users and roles. Names come from two sources: checkedName() refuses or capitalises what was
 * typed, and dictionaryNames() quotes what the database lists where needed. The grant, revoke,
 * drop and create builders then insert names as they get them. Privilege and role changes are
 * first collected as lists of names to grant and to revoke, the form that grant() and revoke()
 * take.
 */
#include "monitor/users/privilegestates.h"
#include "common/userddl.h"

#include <gtest/gtest.h>

namespace {

using namespace userddl;

TEST(UserStatements, BuildTheDdlOfTheWindow)
{
    // The clause starts with its own space and is empty when both tablespaces are, so it can be
    // appended to a statement without a check. It quotes "temp space" itself, while the other
    // builders are given names already quoted.
    const QString clause = tablespaceClause(QStringLiteral("USERS"), QStringLiteral("temp space"));
    const struct {
        QString built;
        const char* expected;
    } cases[] = {
        {clause, " DEFAULT TABLESPACE USERS TEMPORARY TABLESPACE \"temp space\""},
        {tablespaceClause(QString(), QStringLiteral("TEMP")), " TEMPORARY TABLESPACE TEMP"},
        {tablespaceClause(QString(), QString()), ""},
        {grant({QStringLiteral("CONNECT"), QStringLiteral("\"my role\"")}, QStringLiteral("BOB")),
         "GRANT CONNECT,\"my role\" TO BOB"},
        {grant({QStringLiteral("CREATE SESSION")}, QStringLiteral("BOB"), true),
         "GRANT CREATE SESSION TO BOB WITH ADMIN OPTION"},
        {revoke({QStringLiteral("DBA"), QStringLiteral("CONNECT")}, QStringLiteral("\"test\"")),
         "REVOKE DBA,CONNECT FROM \"test\""},
        {dropUser(QStringLiteral("\"test\""), false), "DROP USER \"test\""},
        {dropUser(QStringLiteral("BOB"), true), "DROP USER BOB CASCADE"},
        {alterTablespaces(QStringLiteral("BOB"), clause),
         "ALTER USER BOB DEFAULT TABLESPACE USERS TEMPORARY TABLESPACE \"temp space\""},
        {createRole(QStringLiteral("READERS")), "CREATE ROLE READERS"},
        {dropRole(QStringLiteral("\"Mixed\"")), "DROP ROLE \"Mixed\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, QString::fromUtf8(c.expected));
}

TEST(UserStatements, PasswordsGoInQuotesAndAreMaskedInTheDisplay)
{
    // One call gives two texts: `sql` with the real password for the server, and `display` with a
    // mask of fixed text, which does not show the password's length either.
    const Ddl create = createUser(QStringLiteral("BOB"), QStringLiteral("pass word"),
                                  tablespaceClause(QStringLiteral("USERS"), QString()));
    EXPECT_EQ(create.sql, QStringLiteral("CREATE USER BOB IDENTIFIED BY \"pass word\" DEFAULT TABLESPACE USERS"));
    EXPECT_EQ(create.display, QStringLiteral("CREATE USER BOB IDENTIFIED BY \"********\" DEFAULT TABLESPACE USERS"));
    // Between the double quotes a semicolon is just a character of the password, so the text stays
    // one statement.
    const Ddl alter = alterPassword(QStringLiteral("\"test\""), QStringLiteral("x;DROP USER SYS"));
    EXPECT_EQ(alter.sql, QStringLiteral("ALTER USER \"test\" IDENTIFIED BY \"x;DROP USER SYS\""));
    EXPECT_EQ(alter.display, QStringLiteral("ALTER USER \"test\" IDENTIFIED BY \"********\""));
    // Single quotes, semicolons and spaces are accepted. A double quote would end the quoted
    // password early, so it is a problem.
    EXPECT_FALSE(passwordProblem(QStringLiteral("a'b;c d")).has_value());
    EXPECT_TRUE(passwordProblem(QStringLiteral("a\"b")).has_value());
}

TEST(UserStatements, TypedNamesAreCheckedAndUpperCased)
{
    // Typed names are trimmed and put in capitals, and letters such as "č" are allowed. "1A" fails
    // for its leading digit, and "aǰ" because its last letter becomes "J" and a combining mark in
    // capitals.
    const struct {
        const char* typed;
        const char* sent; // null: refused
    } cases[] = {{"bob", "BOB"}, {" BOB ", "BOB"}, {"čuk_1", "ČUK_1"}, {"", nullptr}, {"A B", nullptr},
                 {"A;B", nullptr}, {"A\"B", nullptr}, {"1A", nullptr}, {"aǰ", nullptr}};
    for (const auto& c : cases) {
        const std::optional<QString> name = checkedName(QString::fromUtf8(c.typed));
        if (c.sent)
            EXPECT_EQ(name, QString::fromUtf8(c.sent)) << c.typed;
        else
            EXPECT_FALSE(name.has_value()) << c.typed;
    }
    // The length is limited as well: 129 letters are refused though each of them is allowed.
    EXPECT_FALSE(checkedName(QString(129, QLatin1Char('A'))).has_value());
    // Oracle reads an unquoted name as capitals, so CONNECT can stay bare, but "test" needs its
    // quotes to mean the same user or role.
    EXPECT_EQ(dictionaryNames({QStringLiteral("CONNECT"), QStringLiteral("test")}),
              QStringList({QStringLiteral("CONNECT"), QStringLiteral("\"test\"")}));
}

using State = PrivilegeStates::State;

// The list is set before the held privileges are shown on it. The tests use its positions: 0 ALTER
// SESSION, 1 CREATE SESSION, 2 CREATE TABLE, 3 DEQUEUE ANY QUEUE, 4 UPDATE ANY TABLE, 5 SELECT ANY
// TABLE.
PrivilegeStates privileges(const QStringList& held)
{
    PrivilegeStates states;
    states.setPrivileges({QStringLiteral("ALTER SESSION"), QStringLiteral("CREATE SESSION"),
                          QStringLiteral("CREATE TABLE"), QStringLiteral("DEQUEUE ANY QUEUE"),
                          QStringLiteral("UPDATE ANY TABLE"), QStringLiteral("SELECT ANY TABLE")});
    states.showHeld(held);
    return states;
}

TEST(PrivilegeStates, ClicksMoveBetweenTheFourStates)
{
    // A held privilege that is not in the list is ignored: it never turns up in toRevoke() below.
    PrivilegeStates states = privileges({QStringLiteral("CREATE TABLE"), QStringLiteral("NOT IN THE LIST")});
    EXPECT_EQ(states.state(2), State::Held);
    EXPECT_TRUE(states.checked(2));
    // N is not held, W to be granted, Y held and D to be revoked. A click switches between N and W
    // or between Y and D, so a second click takes back the first.
    states.click(0); // N -> W
    states.click(1); // N -> W
    states.click(2); // Y -> D
    EXPECT_EQ(states.state(0), State::ToGrant);
    EXPECT_EQ(states.state(2), State::ToRevoke);
    // checked() shows the state as it would be after the change: ticked when to be granted,
    // unticked when to be revoked.
    EXPECT_TRUE(states.checked(0));
    EXPECT_FALSE(states.checked(2));
    EXPECT_EQ(states.toGrant(), QStringList({QStringLiteral("ALTER SESSION"), QStringLiteral("CREATE SESSION")}));
    EXPECT_EQ(states.toRevoke(), QStringList({QStringLiteral("CREATE TABLE")}));
    states.click(0); // W -> N
    states.click(2); // D -> Y
    EXPECT_EQ(states.state(0), State::NotHeld);
    EXPECT_EQ(states.state(2), State::Held);
    // CREATE SESSION was clicked once and is still marked, as the other two clicks do not touch
    // it.
    EXPECT_EQ(states.toGrant(), QStringList({QStringLiteral("CREATE SESSION")}));
    EXPECT_TRUE(states.toRevoke().isEmpty());
    // Showing another user's privileges starts again.
    states.showHeld({});
    EXPECT_TRUE(states.toGrant().isEmpty());
}

TEST(PrivilegeStates, AllLeavesFiveAloneAndTwiceChangesNothing)
{
    PrivilegeStates states = privileges({QStringLiteral("CREATE TABLE")});
    // all() works like a click on each privilege outside the five, so it does not simply grant
    // everything: CREATE TABLE is held and is marked to be revoked.
    states.all();
    EXPECT_EQ(states.toGrant(), QStringList({QStringLiteral("ALTER SESSION"), QStringLiteral("CREATE SESSION"),
                                             QStringLiteral("SELECT ANY TABLE")}));
    EXPECT_EQ(states.toRevoke(), QStringList({QStringLiteral("CREATE TABLE")}));
    EXPECT_EQ(states.state(3), State::NotHeld);
    EXPECT_EQ(states.state(4), State::NotHeld);
    // The second call flips the same entries back, N to W to N and Y to D to Y, so the list equals
    // a fresh one.
    states.all();
    for (int index = 0; index < states.size(); ++index)
        EXPECT_EQ(states.state(index), privileges({QStringLiteral("CREATE TABLE")}).state(index)) << index;
    // The five are found as parts of the text.
    for (const char* name : {"ADMINISTER RESOURCE MANAGER", "DEQUEUE ANY QUEUE", "ENQUEUE ANY QUEUE",
                             "MANAGE ANY QUEUE", "UPDATE ANY TABLE"})
        EXPECT_TRUE(PrivilegeStates::leftAloneByAll(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(PrivilegeStates::leftAloneByAll(QStringLiteral("SELECT ANY TABLE")));
}

TEST(RoleChanges, GrantsWhatWasAddedAndRevokesWhatWasTaken)
{
    const QStringList roles = {QStringLiteral("CONNECT"), QStringLiteral("DBA"), QStringLiteral("PLV"),
                               QStringLiteral("RESOURCE")};
    // The two lists are the ticks before and after, matched to the roles by position. CONNECT
    // stays ticked and yields nothing, DBA and RESOURCE go from false to true and are granted, PLV
    // goes from true to false and is revoked.
    const RoleChanges changes = roleChanges(roles, {true, false, true, false}, {true, true, false, true});
    EXPECT_EQ(changes.grants, QStringList({QStringLiteral("DBA"), QStringLiteral("RESOURCE")}));
    EXPECT_EQ(changes.revokes, QStringList({QStringLiteral("PLV")}));
    const RoleChanges none = roleChanges(roles, {true, false, true, false}, {true, false, true, false});
    EXPECT_TRUE(none.grants.isEmpty());
    EXPECT_TRUE(none.revokes.isEmpty());
}

TEST(UserRefusals, ProtectedUsersAndRoles)
{
    for (const char* role : {"CONNECT", "RESOURCE", "EXP_FULL_DATABASE", "IMP_FULL_DATABASE", "SNMPAGENT"})
        EXPECT_TRUE(isProtectedRole(QString::fromUtf8(role))) << role;
    EXPECT_FALSE(isProtectedRole(QStringLiteral("DBA")));
    EXPECT_TRUE(isProtectedUser(QStringLiteral("SYS")));
    EXPECT_TRUE(isProtectedUser(QStringLiteral("SYSTEM")));
    // The whole name counts, not its beginning: SYSMAN is free although it starts with SYS.
    EXPECT_FALSE(isProtectedUser(QStringLiteral("SYSMAN")));
    // The first name is the user whose privileges would change, the second the one who changes
    // them. A protected user can be changed only under the same name, compared without regard to
    // case, so even SYSTEM may not change SYS. For SCOTT, who is not protected, another user will
    // do.
    EXPECT_FALSE(mayChangePrivilegesOf(QStringLiteral("SYSTEM"), QStringLiteral("SCOTT")));
    EXPECT_TRUE(mayChangePrivilegesOf(QStringLiteral("SYSTEM"), QStringLiteral("system")));
    EXPECT_FALSE(mayChangePrivilegesOf(QStringLiteral("SYS"), QStringLiteral("SYSTEM")));
    EXPECT_TRUE(mayChangePrivilegesOf(QStringLiteral("SCOTT"), QStringLiteral("BOB")));
}

} // namespace
