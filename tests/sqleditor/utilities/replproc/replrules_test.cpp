/*
 * Pins down how column rules are read, written back and applied, and what PL/SQL script is built
 * from the result. Rule lines become a ReplRules value holding an excluded and an included list,
 * selectColumns applies it to the candidates of a key, and replaceScript turns target columns into
 * updates. Names or values that cannot be carried over raise RulesError, while a malformed rule
 * line is only reported as a problem and the other lines are kept.
 */
#include "sqleditor/utilities/replproc/replrules.h"

#include <gtest/gtest.h>

namespace {

using namespace replproc;

TEST(ReplRules, ReadAndWrittenBack)
{
    QStringList problems;
    const ReplRules rules =
        readRules({"-VESK T1 C1", "+RUZIVI   T2  C2  ", "*ZIVI T3 C3", "", "-VESK T1", "+ONLY"}, &problems);
    const ReplRules expected = {{{"VESK", "T1", "C1"}}, {{"RUZIVI", "T2", "C2"}, {"ZIVI", "T3", "C3"}}};
    EXPECT_EQ(rules, expected);
    EXPECT_EQ(problems, QStringList({"line 5: -VESK T1", "line 6: +ONLY"}));
    // Both kinds of inclusion are written as +, so the * is lost from the text while the parsed
    // rules stay equal.
    EXPECT_EQ(writeRules(rules), QStringList({"-VESK T1 C1", "+RUZIVI T2 C2", "+ZIVI T3 C3"}));
    EXPECT_EQ(readRules(writeRules(rules)), rules);
    EXPECT_EQ(rulesFileName("VESK", "PARTNER"), "VESK_PARTNER.rpl");
}

TEST(ReplRules, NamesTheFileCannotHoldAreRefused)
{
    // Blanks separate the names in a rule line, so "MY OWNER", T and C would read back as four
    // words, and an empty table as two.
    for (const ColumnRef& bad : QList<ColumnRef>{{"MY OWNER", "T", "C"}, {"O", "", "C"}, {"O", "T", " C"}}) {
        EXPECT_THROW(writeRules({{}, {bad}}), RulesError) << bad.owner.toStdString();
    }
}

TEST(ReplRules, ListingTakesColumnsOfTheKeysFamilyAndTheRules)
{
    const ReplKey key{"VESK", "PARTNER", "SIFRA", "VARCHAR2", "10"};
    const QList<Candidate> candidates = {
        {{"VESK", "PARTNER", "SIFRA"}, "VARCHAR2", "10"},    // the key itself
        {{"VESK", "RACUN", "SIFRA"}, "CHAR", "10"},          // CHAR of the length: taken
        {{"VESK", "NAROCILO", "SIFRA"}, "VARCHAR2", "12"},   // other length
        {{"VESK", "STARO", "SIFRA"}, "VARCHAR2", "10"},      // excluded by rule
        {{"ZIVI", "DOBAVA", "SIFRA"}, "NUMBER", "10"},       // other type
        {{"ZIVI", "PARTNER", "SIFRA"}, "VARCHAR2", "10"},    // same table name, other owner: taken
    };
    // The second included column is also a matching candidate. It must be listed once, at its
    // candidate position, with the remaining rule columns after the candidates.
    const ReplRules rules = {{{"VESK", "STARO", "SIFRA"}}, {{"RUZIVI", "T2", "C2"}, {"VESK", "RACUN", "SIFRA"}}};
    const QList<ColumnRef> expected = {
        {"VESK", "RACUN", "SIFRA"}, {"ZIVI", "PARTNER", "SIFRA"}, {"RUZIVI", "T2", "C2"}};
    EXPECT_EQ(selectColumns(key, candidates, rules), expected);
}

TEST(ReplRules, OwnersMatchOnlyWhole)
{
    // Commas at both ends make a search for ",ZIVI," miss RUZIVI, which ends in the same letters.
    const QString owners = ownersBind("vesk", " ruzivi, X ,");
    EXPECT_EQ(owners, ",VESK,RUZIVI,X,");
    EXPECT_FALSE(owners.contains(",ZIVI,"));
    EXPECT_TRUE(listingSql().contains("instr(:lastniki, ','||t.owner||',') > 0"));
}

TEST(ReplRules, ScriptSetsTheOldValueWhereTheNewIsFound)
{
    // The second argument lands in noviNiz and the third in stariNiz, so rows holding 9 are set to
    // 7. The target without an owner gets no update.
    const ReplKey key{"VESK", "PARTNER", "ID", "NUMBER", "6"};
    const QStringList script = replaceScript(key, "7", "9", {{"VESK", "RACUN", "PARTNER_ID"}, {"", "X", "Y"},
                                                             {"ZIVI", "order", "ID"}});
    EXPECT_EQ(script, QStringList({"DECLARE", "  stariNiz NUMBER(6):=9;", "  noviNiz  NUMBER(6):=7;", "BEGIN",
                                   "    update VESK.RACUN set PARTNER_ID=NoviNiz where PARTNER_ID=stariNiz;",
                                   "    update ZIVI.\"order\" set ID=NoviNiz where ID=stariNiz;", "END;"}));
}

TEST(ReplRules, ScriptValuesAreLiteralsOfTheKeysType)
{
    struct Case {
        ReplKey key;
        QString oldValue, newValue;
        QString stari, novi;  // the two declarations, or empty when refused
    };
    // A date without a time is completed with 00:00:00, and an apostrophe inside text is doubled.
    // Refusals include four characters for VARCHAR2(3), text for a NUMBER and a date in another
    // notation.
    const QList<Case> cases = {
        {{"O", "T", "C", "VARCHAR2", "10"}, "O'Neil", "AB", "  stariNiz VARCHAR2(10):='AB';",
         "  noviNiz  VARCHAR2(10):='O''Neil';"},
        {{"O", "T", "C", "DATE", "7"}, "2024-01-31", "2024-02-01 10:30:00",
         "  stariNiz DATE:=TO_DATE('2024-02-01 10:30:00','YYYY-MM-DD HH24:MI:SS');",
         "  noviNiz  DATE:=TO_DATE('2024-01-31 00:00:00','YYYY-MM-DD HH24:MI:SS');"},
        {{"O", "T", "C", "NUMBER", "6"}, "AAAAA", "BBBBB", {}, {}},
        {{"O", "T", "C", "NUMBER", "6"}, "1; drop table x", "2", {}, {}},
        {{"O", "T", "C", "VARCHAR2", "3"}, "ABCD", "X", {}, {}},
        {{"O", "T", "C", "DATE", "7"}, "31.1.2024", "2024-01-01", {}, {}},
        {{"O", "T", "*****", "NUMBER", "6"}, "1", "2", {}, {}},
        {{"O", "T", "C", "BLOB", "4000"}, "1", "2", {}, {}},
    };
    for (const Case& c : cases) {
        if (c.stari.isEmpty()) {
            EXPECT_THROW(replaceScript(c.key, c.oldValue, c.newValue, {}), RulesError) << c.oldValue.toStdString();
            continue;
        }
        const QStringList script = replaceScript(c.key, c.oldValue, c.newValue, {});
        // QStringList::value gives an empty string past the end, so a script that is too short
        // fails the comparison instead of reading out of range.
        EXPECT_EQ(script.value(1), c.stari);
        EXPECT_EQ(script.value(2), c.novi);
    }
}

} // namespace
