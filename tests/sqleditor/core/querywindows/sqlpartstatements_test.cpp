/*
 * Checks how a script is cut into statements at lines that start with "/", and what is then
 * selected, walked through or sent. A text becomes a StatementText, a caret offset picks a
 * StatementRange in it, and the text under that range goes through statementToSend to give what
 * would be sent. Expected values are offsets and texts with their line breaks, because the breaks
 * around a separator are part of the rules. The functions are called directly, without a window or
 * a server.
 */
#include "sqleditor/core/querywindows/sqlpartstatements.h"

#include <gtest/gtest.h>

namespace {

QString statementAt(const QString& text, int caret)
{
    const StatementText statements(text);
    const StatementRange range = selectCurrentStatement(statements, caret);
    return text.mid(range.start, range.length());
}

// selected is the range exactly as cut, so it can begin with the line break or blank that follows
// the "/". sent is that text after statementToSend, which drops the leading break or blank and
// keeps a trailing one: "\nB\n" becomes "B\n".
struct StatementCase {
    const char* what;
    QString text;
    int caret;
    QString selected;
    QString sent;
};

TEST(SqlPartStatements, TheStatementAtTheCaretRunsBetweenSeparatorLines)
{
    const QString twoLines = QStringLiteral("A\n/\nB");
    // The first statement takes offsets 0 to 17, its line break is 18, the "/" is 19 and the blank
    // after it is 20. Carets 19 and 20 therefore stand on either side of the same separator.
    const QString query = QStringLiteral("select 1 from dual\n/ select 2\nfrom dual\n/\nbegin null; end;\n");
    const StatementCase cases[] = {
        {"caret in B after a separator line", twoLines, 5, "\nB", "B"},
        {"caret in A before it", twoLines, 1, "A", "A"},
        {"trailing line break stays with the last statement", "A\n/\nB\n", 4, "\nB\n", "B\n"},
        {"text after the \"/\" starts the next statement", query, 30, " select 2\nfrom dual", "select 2\nfrom dual"},
        {"a caret just before a separator's \"/\" belongs to the statement above", query, 19, "select 1 from dual",
         "select 1 from dual"},
        {"a caret just after the \"/\" belongs to the statement below", query, 20, " select 2\nfrom dual",
         "select 2\nfrom dual"},
        {"PL/SQL block keeps its \";\"", query, int(query.size()) - 2, "\nbegin null; end;\n", "begin null; end;\n"},
        {"a \"/\" on the first line is no separator", "/x\nA", 4, "/x\nA", "/x\nA"},
        {"a \"/\" inside a line is no separator", "select 4/2 from dual", 3, "select 4/2 from dual",
         "select 4/2 from dual"},
        {"a caret beyond the end is taken at the end", twoLines, 99, "\nB", "B"},
        {"two separators in a row enclose an empty statement", "A\n/\n/\nB", 4, "", ""},
    };
    for (const StatementCase& c : cases) {
        const QString selected = statementAt(c.text, c.caret);
        EXPECT_EQ(selected, c.selected) << c.what;
        EXPECT_EQ(statementToSend(selected), c.sent) << c.what;
    }
}

TEST(SqlPartStatements, NextAndPreviousStepFromStatementToStatement)
{
    //                          0123 4567 8901 23
    const StatementText text(QStringLiteral("AA\n/\nBB\n/\nCC"));
    // Forward lands just after the next "/" (4, then 9) and, in the last statement, at the end of
    // the text (12). Backward lands at the end of the statement above, before the line break ahead
    // of the "/" (7, then 2), and in the first statement at 0.
    struct Step {
        int caret;
        ScanDirection direction;
        int expected;
        QString statement; // the statement selected at the new caret
    };
    const Step steps[] = {
        {0, ScanDirection::Forward, 4, "\nBB"},
        {4, ScanDirection::Forward, 9, "\nCC"},
        {9, ScanDirection::Forward, 12, "\nCC"},     // the last statement: Next stays in it
        {12, ScanDirection::Forward, 12, "\nCC"},
        {12, ScanDirection::Backward, 7, "\nBB"},
        {7, ScanDirection::Backward, 2, "AA"},
        {2, ScanDirection::Backward, 0, "AA"},       // the first statement: Previous stays in it
    };
    for (const Step& step : steps) {
        const int caret = moveToStatement(text, step.caret, step.direction);
        EXPECT_EQ(caret, step.expected) << "from " << step.caret;
        const StatementRange range = selectCurrentStatement(text, caret);
        EXPECT_EQ(text.text().mid(range.start, range.length()), step.statement) << "from " << step.caret;
    }
}

TEST(SqlPartStatements, ExecuteAllRunsFromTheStatementAtTheCaretToTheLast)
{
    const QString script = QStringLiteral("A\n/\nB\n/\nC");
    auto run = [](const QString& text, int caret) {
        QStringList sent;
        const StatementText statements(text);
        for (const StatementRange& range : executeAllRanges(statements, caret))
            sent.append(statementToSend(text.mid(range.start, range.length())));
        return sent;
    };
    EXPECT_EQ(run(script, 0), (QStringList{"A", "B", "C"}));
    // Offset 5 is the end of B, just before its line break, so the run starts with B and leaves A
    // out.
    EXPECT_EQ(run(script, 5), (QStringList{"B", "C"}));
    EXPECT_EQ(run(script, script.size()), (QStringList{"C"})) << "the caret in the last statement runs only that one";
    EXPECT_EQ(run(QStringLiteral("A\n/\nB\n/\n"), 0), (QStringList{"A", "B", ""}))
        << "a script that ends with a separator line leaves an empty statement after it";
    // With no line break after the last "/", no empty statement follows it, unlike in the script
    // above. An empty text still counts as one empty statement.
    EXPECT_EQ(run(QStringLiteral("A\n/"), 0), (QStringList{"A"}));
    EXPECT_EQ(run(QString(), 0), (QStringList{""}));
}

TEST(SqlPartStatements, ASelectionRunsAsItStandsFrom18Characters)
{
    EXPECT_FALSE(selectionIsStatement(QString(17, u'x')));
    EXPECT_TRUE(selectionIsStatement(QString(18, u'x')));
    // With the break counted as two, this text has 8 + 2 + 8 = 18 characters and reaches the
    // limit. The next one has 7 + 2 + 8 = 17 and stays below it.
    EXPECT_TRUE(selectionIsStatement(QStringLiteral("12345678\n12345678"))) << "a line break counts as CR LF";
    EXPECT_FALSE(selectionIsStatement(QStringLiteral("1234567\n12345678")));
}

TEST(SqlPartStatements, TheErrorBlockAndRowsAsTextHaveTheirLayout)
{
    const QString dashes(53, u'-');
    // Both the message and the statement are split at their line breaks, so "select *\nfrom x"
    // takes two lines of the block.
    EXPECT_EQ(errorBlock(QStringLiteral("ORA-00942: table or view does not exist"), QStringLiteral("select *\nfrom x")),
              (QStringList{"ERROR:", dashes, "ORA-00942: table or view does not exist", "", "STATEMENT:", dashes,
                           "select *", "from x"}));
    // Three blanks follow the last name too, so the line ends in blanks.
    EXPECT_EQ(rowsHeaderLine({"ID", "NAME"}), QStringLiteral("ID   NAME   "));
    EXPECT_EQ(rowsHeaderLine({}), QString());
}

} // namespace
