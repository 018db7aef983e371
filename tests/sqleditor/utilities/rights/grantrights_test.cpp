/*
 * Checks the grant logic without a window or a server, as plain functions over values and strings.
 * readForm turns typed text into a request or a problem, ownOwner tells whether the request
 * concerns the connected user, blockText builds the PL/SQL for either case, and answerOf or
 * blockFailed turns the result into a GrantOutcome. The checks on the block compare fragments of
 * its text, so rewording the PL/SQL means changing them too.
 */
#include "sqleditor/utilities/rights/grantrights.h"

#include <gtest/gtest.h>

namespace {

using namespace grantrights;

TEST(GrantRights, TheFormIsReadIntoNamesAndPrivilegeWordsOrRefused)
{
    // A null owner marks a form that must be refused. Only the start of the problem is compared
    // then, and the other expected fields stay unused.
    const struct {
        GrantForm form;
        const char* owner;   // nullptr: refused
        const char* grantee;
        const char* rights;
        const char* types;
        const char* action;
        const char* problem; // the start of the message when refused
    } cases[] = {
        {{"vesk", "%", "TABLE,PROCEDURE", "ALL", "PLV", false}, "VESK", "PLV", "ALL", ",TABLE,PROCEDURE,", "GRANT", nullptr},
        {{"VESK", "", " table , package  body ", "select,insert, Select", "public", true},
         "VESK", "PUBLIC", "SELECT, INSERT", ",TABLE,PACKAGE BODY,", "REVOKE", nullptr},
        {{"\"Mixed\"", "%", "TABLE", "on commit refresh", "\"a b\"", false},
         "Mixed", "a b", "ON COMMIT REFRESH", ",TABLE,", "GRANT", nullptr},
        {{"VESK", "%", "TABLE", "ALL; DROP", "PLV", false}, nullptr, nullptr, nullptr, nullptr, nullptr, "Rights \"ALL; DROP\""},
        {{"VESK", "%", "TABLE", "ALL TO PUBLIC", "PLV", false}, nullptr, nullptr, nullptr, nullptr, nullptr, "Rights"},
        {{"VESK", "%", "TABLE", "", "PLV", false}, nullptr, nullptr, nullptr, nullptr, nullptr, "Rights"},
        {{"VESK", "%", "TABLE", "UPDATE(col)", "PLV", false}, nullptr, nullptr, nullptr, nullptr, nullptr, "Rights"},
        {{"x.dodelipravice(''); drop user y; --", "%", "TABLE", "ALL", "PLV", false},
         nullptr, nullptr, nullptr, nullptr, nullptr, "Owner \"x.dodelipravice"},
        {{"VESK", "%", "TABLE", "ALL", "PLV with grant option", false}, nullptr, nullptr, nullptr, nullptr, nullptr, "Grantee"},
        {{"", "%", "TABLE", "ALL", "PLV", false}, nullptr, nullptr, nullptr, nullptr, nullptr, "Owner"},
        {{"VESK", "%", " , ", "ALL", "PLV", false}, nullptr, nullptr, nullptr, nullptr, nullptr, "Give at least one"},
    };
    // Unquoted names are upper-cased, while quoted ones lose their quotes and keep their case.
    // Repeated rights are dropped whatever their case, so "select,insert, Select" gives "SELECT,
    // INSERT". Several words may form one privilege, as in ON COMMIT REFRESH, yet ALL TO PUBLIC is
    // refused, so the words themselves decide and not the blanks. A type list of only blanks and
    // commas counts as empty.
    for (const auto& c : cases) {
        const ReadForm read = readForm(c.form);
        const std::string label = (c.form.owner + "|" + c.form.rights + "|" + c.form.grantee).toStdString();
        if (!c.owner) {
            EXPECT_FALSE(read.request.has_value()) << label;
            EXPECT_TRUE(read.problem.startsWith(QString::fromUtf8(c.problem))) << label << ": " << read.problem.toStdString();
            continue;
        }
        // Stops the test here, because the lines below dereference the optional.
        ASSERT_TRUE(read.request.has_value()) << label << ": " << read.problem.toStdString();
        EXPECT_EQ(read.request->owner, QString::fromUtf8(c.owner)) << label;
        EXPECT_EQ(read.request->grantee, QString::fromUtf8(c.grantee)) << label;
        EXPECT_EQ(read.request->rights, QString::fromUtf8(c.rights)) << label;
        EXPECT_EQ(read.request->typeList, QString::fromUtf8(c.types)) << label;
        EXPECT_EQ(read.request->action, QString::fromUtf8(c.action)) << label;
    }
}

TEST(GrantRights, TheOwnersProcedureIsNamedQuotedAndTheConnectedUserRunsItsOwnStatements)
{
    // The owner's name becomes part of the PL/SQL text here, so it is quoted and the quote inside
    // it doubled: RUZ"IVI turns into "RUZ""IVI".
    const QString other = blockText(true, "RUZ\"IVI");
    EXPECT_NE(other.indexOf("\"RUZ\"\"IVI\".dodeliPravice(niz);"), -1) << other.toStdString();
    // Keeps the granting procedure itself out of the objects the block collects.
    EXPECT_NE(other.indexOf("object_name <> 'DODELIPRAVICE'"), -1);
    EXPECT_EQ(other.indexOf("dbms_sql"), -1);
    EXPECT_EQ(other.indexOf("XXXXX"), -1);
    const QString own = blockText(false, "VESK");
    EXPECT_NE(own.indexOf("dbms_sql.parse(c, niz"), -1);
    EXPECT_EQ(own.indexOf("dodeliPravice"), -1);
    EXPECT_EQ(own.indexOf("VESK"), -1) << "the owner reaches the connected user's block only as a bind";
    // Every statement quotes the owner, the object and a grantee other than PUBLIC.
    for (const QString& text : {own, other}) {
        EXPECT_NE(text.indexOf("ime(lastnik) || '.' || ime(objekti(i).ime) || toFrom || uporabnik"), -1);
        EXPECT_NE(text.indexOf("uporabnik := ime(:vUporabnik)"), -1);
        EXPECT_NE(text.indexOf("if napake > 50 then"), -1);
    }

    GrantRequest request;
    request.owner = "VESK";
    // The comparison ignores case: the request holds VESK and the session user is given as vesk.
    EXPECT_TRUE(ownOwner(request, "vesk"));
    EXPECT_FALSE(ownOwner(request, "RUZIVI"));
}

TEST(GrantRights, TheAnswerNamesTheFailedObjectsAndABlockFailureKeepsTheServersText)
{
    EXPECT_TRUE(answerOf("OK").ok);
    // Each failed object stands before " - " on its own line. The closing line about more than 50
    // errors has no such separator and must not turn up as a third object.
    const GrantOutcome failed =
        answerOf("T1 - ORA-01917: user or role 'PLV' does not exist\r\nP2 - ORA-00942\r\n VEČ KOT 50 NAPAK\r\n");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.failedObjects, QStringList({"T1", "P2"}));
    // An empty answer is a failure; only an explicit OK counts as success.
    EXPECT_FALSE(answerOf("").ok);

    const GrantOutcome missing = blockFailed(true, "RUZIVI", "ORA-06550: PLS-00201: identifier 'RUZIVI.DODELIPRAVICE'");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text, "PROCEDURE RUZIVI.DODELIPRAVICE NE OBSTAJA !\r\nORA-06550: PLS-00201: identifier "
                            "'RUZIVI.DODELIPRAVICE'");
    // The connected user's block calls no procedure of another owner, so its failure gets a
    // general heading instead of the one naming a missing procedure.
    EXPECT_TRUE(blockFailed(false, "VESK", "ORA-01031").text.startsWith("NAPAKA PRI KLICANJU PROCEDURE"));
}

} // namespace
