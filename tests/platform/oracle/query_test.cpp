/*
 * Runs queries, data sets and package calls against a scripted server and checks both ends of each
 * exchange. A test registers a statement with its reply, lets the client object execute it, then
 * compares what the client reads back with the text and binds that the server recorded in
 * executed(). A rule has to be registered before the statement it answers is executed. Mistakes
 * caught on the client are told apart from server errors by that same record, which then stays
 * empty.
 */
#include "platform/oracle/dataset.h"
#include "platform/oracle/package.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "tests/fixtures/scriptedtest.h"

#include <gtest/gtest.h>

using namespace oracle;
using oracle::scripted::Column;

namespace {

class QueryTest : public fixtures::ScriptedSessionTest {};

// Returns the text of the OracleError that the action throws, so a message can be checked in one
// line. Exceptions of other types pass through.
QString errorText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const OracleError& error) {
        return error.text();
    }
    // A marker rather than an empty string, so an action that wrongly succeeds shows plainly in
    // the failed comparison.
    return QStringLiteral("<no error>");
}

} // namespace

TEST_F(QueryTest, BindsDeclaredVariablesOncePerNameAndEmptyTextAsNull)
{
    // The rule is one line and the query three: line breaks and runs of blanks do not matter to
    // the match.
    server->on("update emp set ename = :name, job = :job where ename = :name").rowsProcessed(2);
    Query query(session.get());
    query.setSQL(QStringList{"update emp set ename = :name,", "job = :job", "where ename = :name"});
    query.declareVariable("name", VariableType::String);
    // A name may be declared with or without its colon and in either case. Binds are keyed by the
    // bare upper-case name, so "NAME" below sets the variable declared as "name".
    query.declareVariable(":JOB", VariableType::String);
    query.setVariable("NAME", "KING");
    query.setVariable("job", "");
    query.execute();
    EXPECT_EQ(query.rowsProcessed(), 2);
    const auto calls = server->executed();
    ASSERT_EQ(calls.size(), 1);
    // Three placeholders give two binds, because :name occurs twice in the text.
    EXPECT_EQ(calls[0].binds.keys(), (QStringList{"JOB", "NAME"}));
    EXPECT_EQ(calls[0].binds.value("NAME"), QVariant("KING"));
    // Oracle treats an empty string as NULL, so the bind must be null and not an empty text.
    EXPECT_TRUE(calls[0].binds.value("JOB").isNull());
    EXPECT_TRUE(server->inTransaction());
}

TEST_F(QueryTest, VariableMisuseIsReportedByName)
{
    Query query(session.get());
    query.setSQL("select * from emp where deptno = :dept and ename = :nme");
    query.declareVariable("dept", VariableType::Integer);
    EXPECT_EQ(errorText([&] { query.setVariable("depth", 10); }), "Variable :DEPTH is not declared");
    EXPECT_EQ(errorText([&] { query.getVariable("x"); }), "Variable :X is not declared");
    // The value is checked against the declared type when it is set, not when the statement runs.
    EXPECT_EQ(errorText([&] { query.setVariable("dept", "ten"); }), "Variable :DEPT: \"ten\" is not a valid integer");
    EXPECT_EQ(errorText([&] { query.execute(); }), "Variable :NME is not declared");
    // The undeclared :nme stops execute() on the client, so the server has recorded nothing.
    EXPECT_TRUE(server->executed().isEmpty());
    // The query stays usable once the text is right.
    server->on("select * from emp where deptno = :dept").returns({{"ENAME"}}, {{"KING"}});
    // Replacing the text keeps the declarations: dept is given a value below without being
    // declared again.
    query.setSQL("select * from emp where deptno = :dept");
    query.setVariable("dept", 10);
    query.execute();
    EXPECT_EQ(query.fieldByName("ename")->asString(), "KING");
}

TEST_F(QueryTest, PlSqlBlockReadsOutValuesBackAndOpensCursors)
{
    server->on("begin pck.get(:id, :name, :born, :rows, :c); end;")
        .out("name", "Ana")
        .out("born", QDateTime(QDate(1990, 4, 5), QTime(0, 0)))
        .out("rows", 3)
        .cursor("c", {{"N", oracle::FieldType::Integer}}, {{1}, {2}});
    // Declared before the query, so it is still alive when the query that was handed its address
    // is destroyed.
    DataSet cursorRows(session.get());
    Query query(session.get());
    query.setSQL("begin pck.get(:id, :name, :born, :rows, :c); end;");
    query.declareVariable("id", VariableType::Integer);
    query.declareVariable("name", VariableType::String);
    query.declareVariable("born", VariableType::Date);
    query.declareVariable("rows", VariableType::Float);
    query.setCursorVariable("c", &cursorRows);
    // 2^40 does not fit in 32 bits, which shows that an Integer variable carries a 64-bit value to
    // the server.
    query.setVariable("id", qint64(1) << 40);
    query.execute();
    EXPECT_EQ(server->executed().at(0).binds.value("ID"), QVariant(qint64(1) << 40));
    EXPECT_EQ(query.getVariable("name"), QVariant("Ana"));
    EXPECT_EQ(query.getVariable("born").toDateTime().date(), QDate(1990, 4, 5));
    EXPECT_EQ(query.getVariable("rows"), QVariant(3.0));
    ASSERT_TRUE(cursorRows.active());
    // recordCount() counts the rows fetched so far, so the cursor is moved to the last row before
    // counting.
    cursorRows.last();
    EXPECT_EQ(cursorRows.recordCount(), 2);
    EXPECT_EQ(cursorRows.field(0)->asInteger(), 2);
}

TEST_F(QueryTest, ServerErrorLocatesItsLineAndPosition)
{
    // offset 19 is the "frm" of the third line
    server->on("select a,\n b from\n frm").fails(923, "FROM keyword not found where expected", 19);
    Query query(session.get());
    query.setSQL(QStringList{"select a,", " b from", " frm"});
    try {
        query.execute();
        FAIL() << "no error";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), 923);
        // The message is prefixed with the code padded to five digits, 923 becoming ORA-00923.
        EXPECT_EQ(error.text(), "ORA-00923: FROM keyword not found where expected");
    }
    // Line and position count from one. With their line breaks the first two lines take 10 and 8
    // characters, so the third starts at offset 18 and offset 19 is its second character.
    EXPECT_EQ(query.errorLine(), 3);
    EXPECT_EQ(query.errorPosition(), 2);
}

TEST_F(QueryTest, SelectReadsForwardWithUniqueFieldNames)
{
    QList<oracle::scripted::Row> rows;
    for (int i = 0; i < 250; ++i)
        rows.append({i, QStringLiteral("name %1   ").arg(i), i});
    server->on("select id, name, id from t").returns({{"ID", FieldType::Integer}, {"NAME"}, {"ID", FieldType::Integer}}, rows);
    Query query(session.get());
    query.setSQL("select id, name, id from t");
    query.execute();
    ASSERT_EQ(query.fieldCount(), 3);
    // The second ID column gets a suffix, which leaves fieldByName("ID") with a single match, the
    // first column.
    EXPECT_EQ(query.field(2)->fieldName(), "ID_1");
    int seen = 0;
    for (; !query.eof(); query.next(), ++seen) {
        ASSERT_EQ(query.fieldByName("ID")->asInteger(), seen);
        // The scripted names end in three blanks, which asString() drops.
        ASSERT_EQ(query.fieldByName("name")->asString(), QStringLiteral("name %1").arg(seen));
    }
    EXPECT_EQ(seen, 250);
    EXPECT_EQ(errorText([&] { query.fieldByName("SALARY"); }), "Field SALARY not found");
}

TEST_F(QueryTest, LongStringsBindAsLongAndSqlLinesAreReplaceable)
{
    // Patterns ignore case: this one is in capitals and the statement is not.
    server->onPattern("^INSERT INTO DOCS").rowsProcessed(1);
    Query query(session.get());
    query.setSQL("insert into docs (body)");
    // Lines count from zero, and setting the one just past the end appends it.
    query.setSqlLine(1, "values (:body)");
    EXPECT_EQ(query.sql(), (QStringList{"insert into docs (body)", "values (:body)"}));
    query.declareVariable("body", VariableType::String);
    const QString body(40000, QLatin1Char('x'));
    query.setVariable("body", body);
    query.execute();
    EXPECT_EQ(server->executed().at(0).binds.value("BODY").toString().size(), 40000);
}

TEST_F(QueryTest, DebugHookSeesTheStatementAndItsVariablesFirst)
{
    QStringList shown;
    setDebugHook([&](const QString& sql, const QList<Variables::Variable>& variables) {
        shown.append(sql + " | " + variables.at(0).name + "=" + variables.at(0).value.toString());
    });
    server->on("delete from t where id = :id").rowsProcessed(1);
    Query query(session.get());
    query.setSQL("delete from t where id = :id");
    query.declareVariable("id", VariableType::Integer);
    query.setVariable("id", 7);
    query.execute();
    // An installed hook is not called until the query's own debug flag is set, so the first run
    // leaves no entry.
    EXPECT_TRUE(shown.isEmpty());
    query.setDebug(true);
    query.execute();
    // The hook is set through a free function and captures the local list by reference, so it has
    // to be cleared before the list goes out of scope.
    setDebugHook(nullptr);
    EXPECT_EQ(shown, QStringList{"delete from t where id = :id | ID=7"});
}

TEST_F(QueryTest, PackageCallsBindEveryArgument)
{
    // Arguments are bound by position as P1, P2 and so on, and a function's result as RESULT, so
    // the scripted blocks must use these names.
    server->on("begin VESK.PCKLOGPARAM.INITPARAM(:P1); end;");
    server->on("begin :RESULT := VESK.PCKLOGPARAM.GETUSER; end;").out("RESULT", "HOSTUSER");
    server->on("begin VESK.PCKMIVOLOG.LOGOUT(:P1, :P2); end;").out("P2", "OK");
    Package package(session.get());
    package.setPackageName("VESK.PCKLOGPARAM");
    package.callProcedure("INITPARAM", {Package::in("SCOTT")});
    EXPECT_EQ(package.callFunction("GETUSER", VariableType::String), QVariant("HOSTUSER"));
    package.setPackageName("VESK.PCKMIVOLOG");
    // The returned list holds all arguments in call order: the input 5 comes back unchanged beside
    // the value the server gave for P2.
    const QVariantList values = package.callProcedure("LOGOUT", {Package::in(5, VariableType::Integer), Package::out()});
    EXPECT_EQ(values, (QVariantList{qint64(5), QVariant("OK")}));
    EXPECT_EQ(server->executed().at(0).binds.value("P1"), QVariant("SCOTT"));
}
