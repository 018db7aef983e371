/*
 * Checks how an install script is cut into statements and made ready for sending. Script lines go
 * to splitStatements, a single statement's text goes to TrimStatement, and isDropStatement tells
 * whether a statement is a drop. Each test calls one function with literal input, so there is no
 * server or shared state and the tests can run in any order.
 */
#include "monitor/install/installscript.h"

#include <gtest/gtest.h>

namespace {

using namespace installscript;

// The result has one entry more than there are separator lines, so callers must expect empty
// statements: no lines at all give one empty string, and two lone slashes give three.
TEST(InstallScript, SlashLinesEndStatements)
{
    const struct {
        QStringList lines;
        // The lines of a statement are joined again with "\n" and keep their indentation; no line
        // break is left at the end.
        QStringList statements;
    } cases[] = {
        {{"CREATE TABLE A (X NUMBER)", "/", "CREATE TABLE B (Y NUMBER)"},
         {"CREATE TABLE A (X NUMBER)", "CREATE TABLE B (Y NUMBER)"}},
        // A trailing "/" line adds an empty statement, which trims to nothing.
        {{"BEGIN", "  NULL;", "END;", "  /  "}, {"BEGIN\n  NULL;\nEND;", ""}},
        // Only a line that is "/" alone ends a statement.
        {{"SELECT 4 / 2 FROM DUAL", "//", "/", ""}, {"SELECT 4 / 2 FROM DUAL\n//", ""}},
        {{}, {""}},
        {{"/", "/"}, {"", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitStatements(c.lines), c.statements) << c.lines.join("|").toStdString();
}

// Plain SQL loses its closing semicolons, a PL/SQL unit keeps exactly one, and a unit that came
// without one gets none added. The keyword must be a whole word: CREATE TYPE is a unit, CREATE
// TYPES_LOG is not. EDITIONABLE in front of VIEW does not make the view a unit.
TEST(InstallScript, TrimStatementKeepsTheSemicolonOfPlSqlUnitsOnly)
{
    const struct {
        const char* statement;
        // Only the ends are trimmed; a "\r\n" inside the statement stays as it is.
        const char* sent;
    } cases[] = {
        {"CREATE TABLE T (A NUMBER);", "CREATE TABLE T (A NUMBER)"},
        {"  \r\n BEGIN\r\n  NULL;\r\nEND;  \r\n\r\n  ", "BEGIN\r\n  NULL;\r\nEND;"},
        {"SELECT 1 FROM DUAL;;", "SELECT 1 FROM DUAL"},
        {"SELECT 1 FROM DUAL ; ; \n", "SELECT 1 FROM DUAL"},
        // A named END keeps its ";", a word that only ends in END loses it.
        {"CREATE OR REPLACE PACKAGE BODY P AS\nEND P;", "CREATE OR REPLACE PACKAGE BODY P AS\nEND P;"},
        {"CREATE OR REPLACE VIEW V AS SELECT LEGEND FROM T WHERE 1=1 AND X='LEGEND';",
         "CREATE OR REPLACE VIEW V AS SELECT LEGEND FROM T WHERE 1=1 AND X='LEGEND'"},
        {"UPDATE T SET LEGEND = 1 WHERE C = 'THE END';", "UPDATE T SET LEGEND = 1 WHERE C = 'THE END'"},
        {"create or replace trigger TR before insert on T begin null; end;;", "create or replace trigger TR before insert on T begin null; end;"},
        {"declare x number; begin x := 1; end;", "declare x number; begin x := 1; end;"},
        {"-- the type\nCREATE TYPE T_ROW AS OBJECT (A NUMBER);", "-- the type\nCREATE TYPE T_ROW AS OBJECT (A NUMBER);"},
        {"CREATE OR REPLACE FUNCTION F RETURN NUMBER IS BEGIN RETURN 1; END", "CREATE OR REPLACE FUNCTION F RETURN NUMBER IS BEGIN RETURN 1; END"},
        {"CREATE TYPES_LOG (A NUMBER);", "CREATE TYPES_LOG (A NUMBER)"},
        {"\tGRANT SELECT ON T TO PUBLIC;\t", "GRANT SELECT ON T TO PUBLIC"},
        // Units as the server's own DDL writes them.
        {"CREATE OR REPLACE EDITIONABLE PACKAGE BODY P AS\nEND P;\n", "CREATE OR REPLACE EDITIONABLE PACKAGE BODY P AS\nEND P;"},
        {"create or replace noneditionable procedure P is begin null; end;;", "create or replace noneditionable procedure P is begin null; end;"},
        {"CREATE EDITIONABLE TRIGGER TR BEFORE INSERT ON T BEGIN NULL; END;", "CREATE EDITIONABLE TRIGGER TR BEFORE INSERT ON T BEGIN NULL; END;"},
        {"CREATE OR REPLACE NONEDITIONABLE TYPE T_ROW FORCE AS OBJECT (A NUMBER);", "CREATE OR REPLACE NONEDITIONABLE TYPE T_ROW FORCE AS OBJECT (A NUMBER);"},
        {"CREATE OR REPLACE TYPE T_ROW FORCE AS OBJECT (A NUMBER);", "CREATE OR REPLACE TYPE T_ROW FORCE AS OBJECT (A NUMBER);"},
        {"CREATE OR REPLACE EDITIONING VIEW V AS SELECT A FROM T;", "CREATE OR REPLACE EDITIONING VIEW V AS SELECT A FROM T"},
        {"CREATE OR REPLACE EDITIONABLE VIEW V AS SELECT A FROM T;", "CREATE OR REPLACE EDITIONABLE VIEW V AS SELECT A FROM T"},
        {" ; \r\n ; ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimStatement(QString::fromUtf8(c.statement)), QString::fromUtf8(c.sent)) << c.statement;
}

// Leading blanks and line breaks are skipped and case is ignored, but the word must stand apart
// and be followed by something, so DROPTABLE and a bare DROP are both refused.
TEST(InstallScript, DropStatementsAreKnownByTheirFirstWord)
{
    EXPECT_TRUE(isDropStatement("DROP TABLE X"));
    EXPECT_TRUE(isDropStatement("  drop sequence S"));
    EXPECT_TRUE(isDropStatement("\r\nDrop package P"));
    EXPECT_FALSE(isDropStatement("DROPTABLE X"));
    EXPECT_FALSE(isDropStatement("CREATE TABLE DROP_LOG (A NUMBER)"));
    EXPECT_FALSE(isDropStatement("DROP"));
}

} // namespace
