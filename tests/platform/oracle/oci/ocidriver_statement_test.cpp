#include "standin_fixture.h"

#include "platform/oracle/oci/columnbuffer.h"

#include <QDateTime>

using namespace ocitest;
using namespace oracle::oci;
using oracle::BindDirection;
using oracle::ColumnInfo;
using oracle::FieldType;
using oracle::OracleError;
using oracle::RowStore;
using oracle::StatementKind;
using oracle::VariableType;

namespace {

class OciStatementTest : public StandInTest {
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        logOn();
    }

    std::unique_ptr<oracle::DriverStatement> prepare(const char* sql, StatementKind kind)
    {
        return connection->prepare(QString::fromUtf8(sql), kind);
    }
};

standin::Result employees(int rows)
{
    standin::Result result;
    result.columns = {{"EMPNO", SQLT_NUM, 22, 0, 4, 0, false},
                      {"SAL", SQLT_NUM, 22, 0, 7, 2},
                      {"ENAME", SQLT_CHR, 40, 10},
                      {"HIREDATE", SQLT_DAT, 7},
                      {"TAG", SQLT_BIN, 2}};
    for (int i = 0; i < rows; ++i) {
        const bool odd = i % 2 == 1;
        result.rows.push_back({std::to_string(i), odd ? standin::Value() : standin::Value("1250.5"),
                               "Čeh " + std::to_string(i), odd ? standin::Value() : "1981-02-20 13:45:07",
                               std::string("\x01\xff", 2)});
    }
    return result;
}

}  // namespace

TEST_F(OciStatementTest, SelectIsDescribedAndFetchedInArraysUntilNoData)
{
    standin::onStatement("from emp", employees(600));
    auto query = prepare("select * from emp", StatementKind::Select);
    query->execute();
    const QList<ColumnInfo> columns = query->describe();
    ASSERT_EQ(columns.size(), 5);
    EXPECT_EQ(columns[0], (ColumnInfo{QStringLiteral("EMPNO"), FieldType::Integer, 22, 4, 0, false}));
    EXPECT_EQ(columns[1], (ColumnInfo{QStringLiteral("SAL"), FieldType::Number, 22, 7, 2, true}));
    EXPECT_EQ(columns[2], (ColumnInfo{QStringLiteral("ENAME"), FieldType::String, 10, 0, 0, true}));
    EXPECT_EQ(columns[3].type, FieldType::Date);
    EXPECT_EQ(columns[4].type, FieldType::Raw);

    RowStore store(columns);
    EXPECT_EQ(query->fetch(store, 100), 100);
    EXPECT_EQ(query->fetch(store, 1000), 500);
    EXPECT_EQ(query->fetch(store, 1000), 0);
    EXPECT_EQ(query->rowsProcessed(), 600);
    ASSERT_EQ(store.rowCount(), 600);
    EXPECT_EQ(store.integer(599, 0), 599);
    EXPECT_EQ(store.number(0, 1).toString(), QStringLiteral("1250.5"));
    EXPECT_TRUE(store.isNull(1, 1));
    EXPECT_EQ(store.text(7, 2), QStringLiteral("Čeh 7"));
    EXPECT_EQ(store.dateTime(0, 3), QDateTime(QDate(1981, 2, 20), QTime(13, 45, 7)));
    EXPECT_TRUE(store.isNull(1, 3));
    EXPECT_EQ(store.bytes(5, 4), QByteArray("\x01\xff", 2));

    const auto calls = standin::calls();
    EXPECT_TRUE(inOrder(calls, {"OCIAttrSet prefetch=256", "OCIStmtExecute iters=0", "OCIDefineByPos2 1 type=3 size=8",
                                "OCIDefineByPos2 2 type=6 size=22", "OCIDefineByPos2 3 type=1 size=160",
                                "OCIDefineByPos2 4 type=156 size=8", "OCIDefineByPos2 5 type=23 size=2",
                                "OCIStmtFetch2 rows=100", "OCIStmtFetch2 rows=256", "OCIStmtFetch2 rows=256"}));
    // The batch that comes back short ends the cursor; no further round trip is made.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.starts_with("OCIStmtFetch2"); }),
              3);
}

TEST_F(OciStatementTest, InBindsReachTheServerInTheirExternalForm)
{
    standin::Result inserted;
    inserted.rowsProcessed = 1;
    standin::onStatement("insert into emp", inserted);
    auto insert = prepare("insert into emp values (:EMPNO, :ENAME, :SAL, :HIRED, :BONUS, :NOTE, :PHOTO)",
                          StatementKind::Dml);
    const QString longText(40000, QLatin1Char('x'));
    insert->bind(QStringLiteral("EMPNO"), VariableType::Integer, BindDirection::In, qint64(9007199254740993));
    insert->bind(QStringLiteral("ENAME"), VariableType::String, BindDirection::In, QStringLiteral("Žan"));
    insert->bind(QStringLiteral("SAL"), VariableType::Float, BindDirection::In, 0.1);
    insert->bind(QStringLiteral("HIRED"), VariableType::Date, BindDirection::In,
                 QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
    insert->bind(QStringLiteral("BONUS"), VariableType::Integer, BindDirection::In, QVariant());
    insert->bind(QStringLiteral("NOTE"), VariableType::LongString, BindDirection::In, longText);
    insert->bind(QStringLiteral("PHOTO"), VariableType::Raw, BindDirection::In, QByteArray(3000, '\x7f'));
    insert->execute();
    EXPECT_EQ(insert->rowsProcessed(), 1);

    const auto executions = standin::executions();
    ASSERT_EQ(executions.size(), 1u);
    const standin::Execution& e = executions[0];
    auto bound = [&](const char* name) {
        const standin::Bound* b = e.bind(name);
        return b ? *b : standin::Bound();
    };
    EXPECT_EQ(bound(":EMPNO").type, SQLT_INT);
    EXPECT_EQ(bound(":EMPNO").value, "9007199254740993");
    EXPECT_EQ(bound(":ENAME").type, SQLT_CHR);
    EXPECT_EQ(bound(":ENAME").value, "Žan");
    EXPECT_EQ(bound(":SAL").value, "0.1");
    EXPECT_EQ(bound(":HIRED").type, SQLT_ODT);
    EXPECT_EQ(bound(":HIRED").value, "2024-12-31 23:59:58");
    EXPECT_EQ(bound(":BONUS").value, std::nullopt);
    EXPECT_EQ(bound(":NOTE").type, SQLT_LNG);
    EXPECT_EQ(bound(":NOTE").value, longText.toStdString());
    EXPECT_EQ(bound(":PHOTO").type, SQLT_LBI);
    EXPECT_EQ(bound(":PHOTO").value->size(), 3000u);
}

TEST_F(OciStatementTest, ReturningIntoValuesArriveThroughCallbacks)
{
    standin::Result inserted;
    inserted.rowsProcessed = 1;
    inserted.outs[":RID"] = "AAAR3sAAEAAAACXAAA";
    standin::onStatement("returning rowid", inserted);
    // The layer binds every variable of a DML statement as IN OUT.
    auto insert = prepare("insert into emp (ename) values (:ENAME) returning rowid into :RID", StatementKind::Dml);
    insert->bind(QStringLiteral("ENAME"), VariableType::String, BindDirection::InOut, QStringLiteral("MILLER"));
    insert->bind(QStringLiteral("RID"), VariableType::String, BindDirection::InOut, QVariant());
    insert->execute();
    EXPECT_EQ(insert->outValue(QStringLiteral("RID")), QVariant(QStringLiteral("AAAR3sAAEAAAACXAAA")));
    EXPECT_EQ(insert->outValue(QStringLiteral("ENAME")), QVariant(QStringLiteral("MILLER")));
    EXPECT_TRUE(inOrder(standin::calls(), {"OCIBindByName2 :ENAME type=1 size=6", "OCIBindByName2 :RID type=1 size=32767 at-exec",
                                           "OCIBindDynamic :RID", "OCIStmtExecute iters=1"}));
}

TEST_F(OciStatementTest, OutAndInOutBindsOfABlockAreReadBack)
{
    standin::Result block;
    block.action = [](standin::Execution& e) {
        // IN OUT: the block appends to what it was given.
        e.answer.outs[":NAME"] = *e.bind(":NAME")->value + " Novak";
        e.answer.outs[":COUNT"] = "42";
        e.answer.outs[":WHEN"] = "2001-09-11 08:46:00";
        e.answer.outs[":NOTHING"] = std::nullopt;
        e.answer.outs[":BIG"] = std::string(32767, 'b');
    };
    standin::onStatement("begin", block);
    auto call = prepare("begin get_it(:NAME, :COUNT, :WHEN, :NOTHING, :BIG); end;", StatementKind::PlSqlBlock);
    call->bind(QStringLiteral("NAME"), VariableType::String, BindDirection::InOut, QStringLiteral("Ana"));
    call->bind(QStringLiteral("COUNT"), VariableType::Integer, BindDirection::Out, QVariant());
    call->bind(QStringLiteral("WHEN"), VariableType::Date, BindDirection::Out, QVariant());
    call->bind(QStringLiteral("NOTHING"), VariableType::String, BindDirection::Out, QVariant());
    call->bind(QStringLiteral("BIG"), VariableType::String, BindDirection::Out, QVariant());
    call->execute();
    EXPECT_EQ(call->outValue(QStringLiteral("NAME")), QVariant(QStringLiteral("Ana Novak")));
    EXPECT_EQ(call->outValue(QStringLiteral("COUNT")), QVariant(qint64(42)));
    EXPECT_EQ(call->outValue(QStringLiteral("WHEN")), QVariant(QDateTime(QDate(2001, 9, 11), QTime(8, 46))));
    EXPECT_TRUE(call->outValue(QStringLiteral("NOTHING")).isNull());
    EXPECT_EQ(call->outValue(QStringLiteral("BIG")).toString().size(), 32767);
    // Out strings get room for the largest PL/SQL value, whatever they held going in.
    EXPECT_EQ(standin::executions()[0].bind(":NAME")->capacity, 32767);
    EXPECT_EQ(standin::executions()[0].bind(":NOTHING")->capacity, 32767);
}

TEST_F(OciStatementTest, RefCursorOfABlockIsFetchedWithoutExecuteAndAClosedOneIsNull)
{
    standin::Result block;
    block.cursors[":RC"] = std::make_shared<standin::Result>(employees(3));
    standin::onStatement("open_emp", block);
    auto call = prepare("begin open_emp(:RC, :NONE); end;", StatementKind::PlSqlBlock);
    call->bind(QStringLiteral("RC"), VariableType::Cursor, BindDirection::Out, QVariant());
    call->bind(QStringLiteral("NONE"), VariableType::Cursor, BindDirection::Out, QVariant());
    call->execute();
    EXPECT_EQ(standin::executions()[0].bind(":RC")->type, SQLT_RSET);
    EXPECT_EQ(call->takeCursor(QStringLiteral("NONE")), nullptr);
    auto cursor = call->takeCursor(QStringLiteral("RC"));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->kind(), StatementKind::Select);
    RowStore store(cursor->describe());
    EXPECT_EQ(cursor->fetch(store, 10), 3);
    EXPECT_EQ(store.text(2, 2), QStringLiteral("Čeh 2"));
    EXPECT_EQ(countOf(standin::calls(), "OCIStmtExecute iters=1"), 1);
    call.reset();
    // The cursor outlives the block that opened it.
    EXPECT_EQ(cursor->fetch(store, 10), 0);
}

TEST_F(OciStatementTest, LobAndLongContentsAreReadInFull)
{
    standin::Result docs;
    docs.columns = {{"BODY", SQLT_CLOB, 4000}, {"IMAGE", SQLT_BLOB, 4000}, {"SOURCE", SQLT_LNG, 0}};
    const std::string text = "Šumnik ščž in emoji \xF0\x9F\x98\x80 " + std::string(70000, 'z');
    docs.rows = {{text, std::string("\0\1\2", 3), "create view v as select 1 from dual"},
                 {std::nullopt, std::string(), std::nullopt}};
    standin::onStatement("from docs", docs);
    auto query = prepare("select body, image, source from docs", StatementKind::Select);
    query->execute();
    RowStore store(query->describe());
    EXPECT_EQ(store.columns()[0].type, FieldType::Clob);
    EXPECT_EQ(store.columns()[2].type, FieldType::Long);
    ASSERT_EQ(query->fetch(store, 100), 2);
    EXPECT_EQ(store.text(0, 0), QString::fromStdString(text));
    EXPECT_EQ(store.bytes(0, 1), QByteArray("\0\1\2", 3));
    EXPECT_EQ(store.text(0, 2), QStringLiteral("create view v as select 1 from dual"));
    EXPECT_TRUE(store.isNull(1, 0));
    EXPECT_TRUE(store.bytes(1, 1).isEmpty());
    EXPECT_TRUE(store.isNull(1, 2));
    // A select with a LONG fetches one row per round trip.
    EXPECT_TRUE(inOrder(standin::calls(), {"OCIStmtFetch2 rows=1", "OCILobGetLength2", "OCILobRead2 offset=1",
                                           "OCIStmtFetch2 rows=1", "OCIStmtFetch2 rows=1"}));
}

TEST_F(OciStatementTest, TemporaryLobsAreFreedOnceRead)
{
    standin::Result ddl;
    standin::Column text{"DDL", SQLT_CLOB, 4000};
    text.temporaryLobs = true;
    ddl.columns = {text};
    ddl.rows = {{"CREATE TABLE A (X NUMBER)"}, {std::nullopt}, {std::string()}, {"CREATE TABLE B (Y DATE)"}};
    standin::onStatement("dbms_metadata.get_ddl", ddl);
    auto query = prepare("select dbms_metadata.get_ddl('TABLE', table_name) from user_tables", StatementKind::Select);
    query->execute();
    RowStore store(query->describe());
    ASSERT_EQ(query->fetch(store, 100), 4);
    EXPECT_EQ(store.text(3, 0), QStringLiteral("CREATE TABLE B (Y DATE)"));
    EXPECT_EQ(standin::temporaryLobs(), 0);
    EXPECT_EQ(countOf(standin::calls(), "OCILobFreeTemporary"), 3);
}

TEST_F(OciStatementTest, BooleanShowsAsItsText)
{
    standin::Result flags;
    flags.columns = {{"ACTIVE", oracle::oci::SQLT_BOL, 1}};
    flags.rows = {{"TRUE"}, {"FALSE"}, {std::nullopt}};
    standin::onStatement("from accounts", flags);
    auto query = prepare("select active from accounts", StatementKind::Select);
    query->execute();
    RowStore store(query->describe());
    ASSERT_EQ(query->fetch(store, 10), 3);
    EXPECT_EQ(store.text(0, 0), QStringLiteral("TRUE"));
    EXPECT_EQ(store.text(1, 0), QStringLiteral("FALSE"));
    EXPECT_TRUE(store.isNull(2, 0));
}

// Columns of types the grid cannot show as values open with the rest of the select: each cell shows its type's
// name, XMLType and JSON arrive as their whole text, and every instance the client allocated is given back.
TEST_F(OciStatementTest, NamedTypesCursorsAndFilesOpenShownByTheirTypeName)
{
    standin::Result shapes;
    standin::Column geometry{"SHAPE", SQLT_NTY, 2000};
    geometry.typeName = "SDO_GEOMETRY";
    geometry.schemaName = "MDSYS";
    standin::Column phones{"PHONES", SQLT_NTY, 2000};
    phones.typeName = "PHONE_LIST";
    phones.schemaName = "SCOTT";
    standin::Column owner{"OWNER", SQLT_REF, 40};
    owner.typeName = "PERSON_T";
    owner.schemaName = "SCOTT";
    standin::Column document{"DOC", SQLT_NTY, 2000};
    document.typeName = "XMLTYPE";
    document.schemaName = "SYS";
    shapes.columns = {{"ID", SQLT_NUM, 22, 0, 5, 0, false}, geometry, phones, owner, {"SCAN", SQLT_BFILE, 530},
                      {"ITEMS", SQLT_RSET, 8}, document, {"META", SQLT_JSON, 8200}};
    const std::string xml = "<doc>" + std::string(9000, 'x') + "</doc>";
    for (int i = 0; i < 300; ++i) {
        const bool odd = i % 2 == 1;
        shapes.rows.push_back({std::to_string(i), odd ? standin::Value() : "SDO_GEOMETRY(2001, NULL, NULL)",
                               "PHONE_LIST('555')", odd ? standin::Value() : "REF", "BFILENAME('DIR', 'a.png')",
                               "CURSOR", odd ? standin::Value() : standin::Value(xml), "{\"a\":1}"});
    }
    standin::onStatement("from parcels", shapes);
    auto query = prepare("select * from parcels", StatementKind::Select);
    query->execute();
    const QList<ColumnInfo> columns = query->describe();
    ASSERT_EQ(columns.size(), 8);
    for (int c : {1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(columns[c].readOnly) << c;
    EXPECT_FALSE(columns[0].readOnly);
    EXPECT_FALSE(columns[7].readOnly);
    EXPECT_EQ(columns[6].type, FieldType::Clob);
    EXPECT_EQ(columns[7].type, FieldType::Clob);

    RowStore store(columns);
    ASSERT_EQ(query->fetch(store, 1000), 300);
    EXPECT_EQ(store.text(0, 1), QStringLiteral("(SDO_GEOMETRY)"));
    EXPECT_TRUE(store.isNull(1, 1));
    EXPECT_EQ(store.text(299, 2), QStringLiteral("(PHONE_LIST)"));
    EXPECT_EQ(store.text(0, 3), QStringLiteral("(REF PERSON_T)"));
    EXPECT_TRUE(store.isNull(1, 3));
    EXPECT_EQ(store.text(5, 4), QStringLiteral("(BFILE)"));
    EXPECT_EQ(store.text(5, 5), QStringLiteral("(CURSOR)"));
    EXPECT_EQ(store.text(0, 6), QString::fromStdString(xml));
    EXPECT_TRUE(store.isNull(1, 6));
    EXPECT_EQ(store.text(1, 7), QStringLiteral("{\"a\":1}"));

    // The converted XMLType and JSON values are temporary LOBs, freed once read; the object instances of
    // each fetch are freed before the next one, so the object cache holds none of them afterwards.
    EXPECT_EQ(standin::temporaryLobs(), 0);
    EXPECT_EQ(standin::liveHandles(standin::objectInstanceType), 0);
    const auto calls = standin::calls();
    EXPECT_TRUE(inOrder(calls, {"OCIDefineByPos2 2 type=108 size=8", "OCITypeByName MDSYS.SDO_GEOMETRY",
                                "OCIDefineObject type=108", "OCITypeByName SCOTT.PHONE_LIST",
                                "OCIDefineObject type=108", "OCIDefineByPos2 4 type=110 size=8",
                                "OCIDefineObject type=110", "OCIDefineByPos2 5 type=114 size=8",
                                "OCIDefineByPos2 6 type=116 size=8", "OCIDefineByPos2 7 type=112 size=8",
                                "OCIDefineByPos2 8 type=112 size=8"}));
    query.reset();
    EXPECT_EQ(countOf(standin::calls(), "OCIObjectUnpin MDSYS.SDO_GEOMETRY"), 1);
}

TEST_F(OciStatementTest, TimestampKeepsItsTimeAndMilliseconds)
{
    standin::Result audit;
    audit.columns = {{"EVENT_TIME", SQLT_TIMESTAMP, 11, 0, 0, 6}};
    audit.rows = {{"2026-12-12 14:45:03.250000"}, {std::nullopt}};
    standin::onStatement("from audit", audit);
    auto query = prepare("select event_time from audit", StatementKind::Select);
    query->execute();
    RowStore store(query->describe());
    EXPECT_EQ(store.columns()[0].type, FieldType::Date);
    ASSERT_EQ(query->fetch(store, 10), 2);
    EXPECT_EQ(store.dateTime(0, 0), QDateTime(QDate(2026, 12, 12), QTime(14, 45, 3, 250)));
    EXPECT_TRUE(store.isNull(1, 0));
}

TEST_F(OciStatementTest, ServerErrorCarriesCodeTextAndCharacterOffset)
{
    standin::Result failing;
    failing.errorCode = 904;
    failing.errorMessage = "\"NAPAKA\": invalid identifier";
    const std::string sql = "select 'ščž' , napaka from dual";
    failing.errorOffset = int(sql.find("napaka"));
    standin::onStatement("napaka", failing);
    auto query = prepare(sql.c_str(), StatementKind::Select);
    try {
        query->execute();
        ADD_FAILURE() << "execute succeeded";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), 904);
        EXPECT_EQ(error.text(), QStringLiteral("ORA-00904: \"NAPAKA\": invalid identifier"));
        EXPECT_EQ(error.offset(), QString::fromUtf8(sql.c_str()).indexOf(QStringLiteral("napaka")));
    }
}

TEST_F(OciStatementTest, UnitCreatedWithCompilationErrorsSucceedsWithItsWarning)
{
    standin::Result created;
    created.warningCode = 24344;
    created.warningMessage = "success with compilation error";
    standin::onStatement("create or replace procedure", created);
    standin::onStatement("update emp", standin::Result{});
    auto ddl = prepare("create or replace procedure p is begin null end;", StatementKind::Ddl);
    ddl->execute();
    ASSERT_TRUE(ddl->warning().has_value());
    EXPECT_EQ(ddl->warning()->code(), 24344);
    EXPECT_EQ(ddl->warning()->text(), QStringLiteral("ORA-24344: success with compilation error"));
    EXPECT_FALSE(ddl->warning()->isConnectionLost());

    // A plain success carries none, also on the statement that warned before.
    auto dml = prepare("update emp set sal = sal", StatementKind::Dml);
    dml->execute();
    EXPECT_FALSE(dml->warning().has_value());
    standin::reset();
    standin::onStatement("create or replace procedure", standin::Result{});
    ddl->execute();
    EXPECT_FALSE(ddl->warning().has_value());
}

TEST_F(OciStatementTest, LongBeyondTheLimitFailsTheFetchInsteadOfArrivingCut)
{
    standin::Result views;
    views.columns = {{"VIEW_NAME", SQLT_CHR, 30, 30}, {"TEXT", SQLT_LNG, 0}};
    views.rows = {{"BIG_VIEW", std::string(std::size_t(longValueLimit) + 1, 's')}};
    standin::onStatement("from user_views", views);
    auto query = prepare("select view_name, text from user_views", StatementKind::Select);
    query->execute();
    RowStore store(query->describe());
    try {
        query->fetch(store, 10);
        ADD_FAILURE() << "a cut LONG was delivered";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), 1406);
    }
    EXPECT_EQ(store.rowCount(), 0);
}
