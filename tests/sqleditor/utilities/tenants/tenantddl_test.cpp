/*
 * Checks, without a database, the rules that turn tenant numbers and names into user names,
 * passwords and Oracle statements. Statements come as chains of steps, and each step has one text
 * to send and one to show, with the password masked. runChains passes the steps to a callback that
 * answers nullopt for success or an error text. The record it returns is then read by allOk,
 * recordLines and deleteOutcome. PostTracker carries state from one post to the next, so the order
 * of its calls decides which chains a post yields.
 */
#include "sqleditor/utilities/tenants/tenantddl.h"

#include <gtest/gtest.h>

namespace {

using namespace tenants;

TEST(TenantNames, NewRowFollowsTheLargestNumberAndInstance)
{
    // 4 is the largest number in use, so the new row gets 5; the instance is taken over unchanged.
    const NewTenant row = newTenantDefaults(4, QStringLiteral("PROD2"));
    EXPECT_EQ(row.userIndex, 5);
    EXPECT_EQ(row.instance, "PROD2");
    EXPECT_EQ(row.userName, "IKOR5");
    EXPECT_EQ(row.userVesk, "IKOR5");
    EXPECT_EQ(row.userRuzivi, "FKOR5");
    // Both users of a tenant share one role: IKOR5 and FKOR5 differ only in the first letter,
    // which becomes G.
    EXPECT_EQ(roleOf(row.userVesk), "GKOR5");
    EXPECT_EQ(roleOf(row.userRuzivi), "GKOR5");

    // With no tenant yet there is no largest number, and the numbering starts at 1.
    const NewTenant first = newTenantDefaults(std::nullopt, QString());
    EXPECT_EQ(first.userIndex, 1);
    EXPECT_EQ(first.userVesk, "IKOR1");
}

TEST(TenantNames, CopiedIsecUsersAreCheckedNames)
{
    // The name is "I", the tenant number and the trimmed, upper-cased source name, 30 characters
    // at most. With "I5" in front, 28 characters still fit and 29 do not. Names that are empty or
    // contain a blank or a quote give nullopt.
    const struct {
        int tenant;
        const char* isec;
        std::optional<QString> expected;
    } cases[] = {
        {5, "ana", QStringLiteral("I5ANA")},
        {5, " Ana ", QStringLiteral("I5ANA")},
        {12, "b_2$", QStringLiteral("I12B_2$")},
        {5, "", std::nullopt},
        {5, "x y", std::nullopt},
        {5, "ana\"; drop user vesk", std::nullopt},
        {5, "abcdefghijklmnopqrstuvwxyz123", std::nullopt},  // 31 characters with "I5": too long
        {5, "abcdefghijklmnopqrstuvwxyz12", QStringLiteral("I5ABCDEFGHIJKLMNOPQRSTUVWXYZ12")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(copiedUserName(c.tenant, QString::fromUtf8(c.isec)), c.expected) << c.isec;
}

TEST(TenantDdl, NewTenantCreatesEachFilledPairWithItsGrantsAndShowsNoPassword)
{
    // The lower-case "ikor5" comes out in upper case in every statement.
    const QList<Chain> chains = newTenantChains({{"ikor5", "Secret1"}, {"FKOR5", ""}});
    ASSERT_EQ(chains.size(), 1);  // no RUZIVI password: only the VESK user
    const Chain& vesk = chains.first();
    ASSERT_EQ(vesk.size(), 3);
    EXPECT_EQ(vesk[0].sql,
              "CREATE USER IKOR5 IDENTIFIED BY \"Secret1\" default tablespace vesk_pr  temporary tablespace temp");
    EXPECT_EQ(vesk[0].shown,
              "CREATE USER IKOR5 IDENTIFIED BY \"********\" default tablespace vesk_pr  temporary tablespace temp");
    EXPECT_EQ(vesk[1].sql, "GRANT CONNECT,PLV,DBA TO IKOR5");
    EXPECT_EQ(vesk[2].sql,
              "GRANT EXECUTE ANY PROCEDURE,SELECT ANY DICTIONARY,SELECT ANY TABLE,UNLIMITED TABLESPACE,"
              "UPDATE ANY TABLE,DELETE ANY TABLE,INSERT ANY TABLE,CREATE SEQUENCE,DROP ANY SEQUENCE TO IKOR5");
    // The grants are searched too, since every shown text may end up before the user's eyes.
    for (const Step& step : vesk)
        EXPECT_FALSE(step.shown.contains("Secret1"));
}

TEST(TenantDdl, AccountsWithBadNamesOrPasswordsAreRefused)
{
    // accountProblem returns the problem as text, or nullopt when there is none. A blank is fine
    // in the password, which stands in quotes in the statement, but not in the name, which stands
    // there bare.
    EXPECT_FALSE(accountProblem({"IKOR5", "ok pass"}));
    EXPECT_FALSE(accountProblem({"", "whatever"}));  // an empty pair is simply not created
    EXPECT_TRUE(accountProblem({"IKOR5 x", "p"}));
    EXPECT_TRUE(accountProblem({"IKOR5\"", "p"}));
    // A quote would end the quoted password early in IDENTIFIED BY. The message must not repeat
    // the password it refuses.
    const auto quote = accountProblem({"IKOR5", "a\"b"});
    ASSERT_TRUE(quote);
    EXPECT_FALSE(quote->contains("a\"b"));
}

TEST(TenantDdl, AChainStopsAtItsFirstFailureAndTheNextChainRuns)
{
    const QList<Chain> chains = newTenantChains({{"IKOR5", "a"}, {"FKOR5", "b"}});
    QStringList sent;
    // Stands in for the session: the first CREATE USER fails and all other steps succeed. Of the
    // six steps, the two grants for IKOR5 are left out, so 1 + 3 = 4 are sent and recorded.
    const auto record = runChains(chains, [&](const Step& step) -> std::optional<QString> {
        sent.append(step.sql);
        if (step.sql.startsWith("CREATE USER IKOR5"))
            return QStringLiteral("ORA-01920: user name 'IKOR5' conflicts with another user or role name");
        return std::nullopt;
    });
    // The existing IKOR5 gets no DBA grant; FKOR5 is set up whole.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_TRUE(sent[1].startsWith("CREATE USER FKOR5"));
    ASSERT_EQ(record.size(), 4);
    EXPECT_FALSE(record[0].ok());
    EXPECT_FALSE(allOk(record));
    const QStringList lines = recordLines(record);
    EXPECT_TRUE(lines[0].startsWith("NAPAKA: CREATE USER IKOR5 IDENTIFIED BY \"********\""));
    EXPECT_TRUE(lines[0].endsWith("ORA-01920: user name 'IKOR5' conflicts with another user or role name"));
    EXPECT_TRUE(lines[3].startsWith("OK: GRANT EXECUTE ANY PROCEDURE"));
    // The passwords are searched with their quotes, because a bare a or b could match other text
    // in the line.
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains("\"a\""));
        EXPECT_FALSE(line.contains("\"b\""));
    }
}

TEST(TenantPostStates, InsertEditAndDeleteDecideWhatAPostRuns)
{
    PostTracker tracker;
    EXPECT_EQ(stateName(tracker.state()), "NONE");
    EXPECT_TRUE(tracker.posted({{"IKOR5", "a"}, {"FKOR5", "b"}}).chains.isEmpty());

    tracker.inserted();
    EXPECT_EQ(stateName(tracker.state()), "INSERT");
    // Posting an insert yields one chain per user, asks for the group rights and returns the state
    // to None, so the next post does not create the users again.
    const auto inserted = tracker.posted({{"IKOR5", "a"}, {"FKOR5", "b"}});
    EXPECT_EQ(inserted.chains.size(), 2);
    EXPECT_TRUE(inserted.groupRights);
    EXPECT_EQ(tracker.state(), PostState::None);

    // Only the RUZIVI password changed: one ALTER USER for FKOR5.
    tracker.editStarted({"a", "b"});
    // The post is compared with the passwords given to editStarted: "a" is unchanged, "b" became
    // "c". Unlike an insert, an edit stays open after the post.
    const auto edited = tracker.posted({{"IKOR5", "a"}, {"FKOR5", "c"}});
    ASSERT_EQ(edited.chains.size(), 1);
    EXPECT_EQ(edited.chains[0][0].sql, "ALTER USER FKOR5 IDENTIFIED BY \"c\"");
    EXPECT_EQ(edited.chains[0][0].shown, "ALTER USER FKOR5 IDENTIFIED BY \"********\"");
    EXPECT_FALSE(edited.groupRights);
    EXPECT_EQ(stateName(tracker.state()), "EDIT");
    // Posting again without a change runs nothing: the posted passwords are the remembered ones now.
    EXPECT_TRUE(tracker.posted({{"IKOR5", "a"}, {"FKOR5", "c"}}).chains.isEmpty());
    // An emptied password is not sent.
    EXPECT_TRUE(tracker.posted({{"IKOR5", ""}, {"FKOR5", "c"}}).chains.isEmpty());

    tracker.deleted();
    EXPECT_EQ(stateName(tracker.state()), "NONE");
}

TEST(TenantUsers, InitialPasswordIsNotTheNameAndExpires)
{
    for (const char* name : {"I5ANA", "A", "I12BOSS"}) {
        const QString user = QString::fromLatin1(name);
        const QString password = initialPassword(user, 5);
        // Compared without regard to case, so the name in lower case would not pass either.
        EXPECT_NE(password.compare(user, Qt::CaseInsensitive), 0);
        EXPECT_FALSE(password.contains('"'));
        // Two steps: the user is created with an expired password, then gets CONNECT and nothing
        // more.
        const Chain chain = tenantUserChain(user, 5);
        ASSERT_EQ(chain.size(), 2);
        EXPECT_TRUE(chain[0].sql.endsWith("temporary tablespace temp PASSWORD EXPIRE")) << chain[0].sql.toStdString();
        EXPECT_TRUE(chain[0].sql.contains("\"" + password + "\""));
        EXPECT_FALSE(chain[0].shown.contains(password));
        EXPECT_EQ(chain[1].sql, "GRANT CONNECT TO " + user);
    }
    EXPECT_NE(initialPassword("I5ANA", 5), initialPassword("I5ANA", 6));
    // The tenant number follows the "T", and after the underscore comes the user name reversed in
    // lower case: I5ANA gives ana5i.
    EXPECT_EQ(initialPassword("I5ANA", 5), "T5_ana5i");  // the rule the README gives
}

} // namespace

namespace {

using namespace tenants;

TEST(TenantDelete, RowsOfUsersNotDroppedStayAndSoDoesTheTenant)
{
    // Each user gets a chain of its own, so a failed drop does not keep the next user from being
    // tried. "i5 odd" is no plain identifier and must be quoted to keep its case and blank.
    const QStringList users = {"I5ANA", "i5 odd", "I5BOSS", "I5GONE"};
    const QList<Chain> chains = dropUserChains(users);
    ASSERT_EQ(chains.size(), 4);
    EXPECT_EQ(chains[0][0].sql, "DROP USER I5ANA");
    EXPECT_EQ(chains[1][0].sql, "DROP USER \"i5 odd\"");

    // The two errors count differently: a connected user still exists and keeps its row, while a
    // user that does not exist is as good as dropped.
    const auto record = runChains(chains, [](const Step& step) -> std::optional<QString> {
        if (step.sql.contains("I5BOSS"))
            return QStringLiteral("ORA-01940: cannot drop a user that is currently connected");
        if (step.sql.contains("I5GONE"))
            return QStringLiteral("ORA-01918: user 'I5GONE' does not exist");
        return std::nullopt;
    });
    const DeleteOutcome outcome = deleteOutcome(users, record);
    EXPECT_EQ(outcome.dropped, (QStringList{"I5ANA", "i5 odd", "I5GONE"}));
    EXPECT_EQ(outcome.kept, QStringList{"I5BOSS"});
    EXPECT_FALSE(outcome.deleteTenant());

    // Without users there is nothing to keep, so the tenant may go as well.
    const auto allDropped = deleteOutcome({"I5ANA"}, {{"DROP USER I5ANA", {}}});
    EXPECT_TRUE(allDropped.deleteTenant());
    EXPECT_TRUE(deleteOutcome({}, {}).deleteTenant());
}

TEST(TenantUsers, IsecCopySkipsNamesThatCannotBeUsers)
{
    // Skipped names keep the spelling they came with, while the old names of the entries are
    // upper-cased.
    const IsecCopy copy = isecCopy(5, {"ana", "Bor", "x y", "", "abcdefghijklmnopqrstuvwxyz123"});
    ASSERT_EQ(copy.entries.size(), 2);
    EXPECT_EQ(copy.entries[0].oldName, "ANA");
    EXPECT_EQ(copy.entries[0].newName, "I5ANA");
    EXPECT_EQ(copy.entries[1].newName, "I5BOR");
    EXPECT_EQ(copy.skipped, (QStringList{"x y", "", "abcdefghijklmnopqrstuvwxyz123"}));
}

} // namespace
