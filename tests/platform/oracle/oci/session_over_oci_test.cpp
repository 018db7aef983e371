#include "standin_fixture.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/fieldtext.h"

#include <QSignalSpy>

#include <deque>

using namespace ocitest;
using oracle::oci::SQLT_CHR;
using oracle::oci::SQLT_IBDOUBLE;
using oracle::oci::SQLT_IBFLOAT;
using oracle::oci::SQLT_NUM;
using oracle::oci::SQLT_RDD;
using oracle::DataSet;
using oracle::OracleError;
using oracle::Query;
using oracle::VariableType;

// The access layer's own session and queries, running on the client driver over the stand-in library.
class SessionOverOci : public StandInTest {
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        session.setDriver(driver);
        session.logOn(QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("ORCL"));
    }

    void TearDown() override
    {
        session.logOff();
        StandInTest::TearDown();
    }

    oracle::Session session;
};

TEST_F(SessionOverOci, QueryWithABindRunsAndReadsItsRows)
{
    standin::Result emp;
    emp.columns = {{"ENAME", SQLT_CHR, 10, 10}, {"SAL", SQLT_NUM, 22, 0, 7, 2}};
    emp.rows = {{"KING", "5000"}, {"CLARK", "2450.5"}};
    standin::onStatement("from emp where deptno", emp);
    Query query(&session);
    query.setSQL(QStringLiteral("select ename, sal from emp where deptno = :deptno"));
    query.declareVariable(QStringLiteral("deptno"), VariableType::Integer);
    query.setVariable(QStringLiteral("deptno"), 10);
    query.execute();
    EXPECT_EQ(query.fieldByName(QStringLiteral("ENAME"))->asString(), QStringLiteral("KING"));
    query.next();
    EXPECT_DOUBLE_EQ(query.fieldByName(QStringLiteral("SAL"))->asFloat(), 2450.5);
    query.next();
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(standin::executions()[0].bind(":DEPTNO")->value, "10");
}

TEST_F(SessionOverOci, DmlBindsAreSizedToTheirValues)
{
    standin::Result updated;
    updated.rowsProcessed = 2;
    standin::onStatement("update emp", updated);
    Query query(&session);
    query.setSQL(QStringLiteral("update emp set job = :job where deptno = :deptno"));
    query.declareVariable(QStringLiteral("job"), VariableType::String);
    query.declareVariable(QStringLiteral("deptno"), VariableType::Integer);
    query.setVariable(QStringLiteral("job"), QStringLiteral("CLERK"));
    query.setVariable(QStringLiteral("deptno"), 20);
    query.execute();
    EXPECT_EQ(query.rowsProcessed(), 2);
    EXPECT_TRUE(session.inTransaction());
    // A VARCHAR2 bind wider than 4000 bytes would reach plain SQL as a LONG.
    EXPECT_EQ(standin::executions()[0].bind(":JOB")->capacity, 5);
    EXPECT_EQ(query.getVariable(QStringLiteral("job")), QVariant(QStringLiteral("CLERK")));
    session.rollback();
}

TEST_F(SessionOverOci, InsertReturnsTheRowIdOfTheNewRow)
{
    standin::Result inserted;
    inserted.rowsProcessed = 1;
    inserted.outs[":RID"] = "AAAR3sAAEAAAACXAAB";
    standin::onStatement("insert into dept", inserted);
    Query query(&session);
    query.setSQL(QStringLiteral("insert into dept (dname) values (:dname) returning rowid into :rid"));
    query.declareVariable(QStringLiteral("dname"), VariableType::String);
    query.declareVariable(QStringLiteral("rid"), VariableType::String);
    query.setVariable(QStringLiteral("dname"), QStringLiteral("RESEARCH"));
    query.execute();
    EXPECT_EQ(query.getVariable(QStringLiteral("rid")), QVariant(QStringLiteral("AAAR3sAAEAAAACXAAB")));
    session.rollback();
}

TEST_F(SessionOverOci, ServerOutputLinesAreReadUntilTheBufferIsEmpty)
{
    auto waiting = std::make_shared<std::deque<std::string>>(std::deque<std::string>{"first", "", "Šest"});
    standin::onStatement("dbms_output.enable", standin::Result{});
    standin::Result getLine;
    getLine.action = [waiting](standin::Execution& e) {
        if (waiting->empty()) {
            e.answer.outs[":LINE"] = std::nullopt;
            e.answer.outs[":STATUS"] = "1";
            return;
        }
        e.answer.outs[":LINE"] = waiting->front().empty() ? standin::Value() : standin::Value(waiting->front());
        e.answer.outs[":STATUS"] = "0";
        waiting->pop_front();
    };
    standin::onStatement("dbms_output.get_line", getLine);
    session.enableServerOutput(100000);
    EXPECT_EQ(standin::executions()[0].bind(":BUFFER_SIZE")->value, "100000");
    EXPECT_EQ(session.serverOutputLines(), (QStringList{"first", "", QStringLiteral("Šest")}));
}

TEST_F(SessionOverOci, ParseErrorPointsAtTheLineAndColumnOfTheFailingToken)
{
    standin::Result failing;
    failing.errorCode = 942;
    failing.errorMessage = "table or view does not exist";
    failing.errorOffset = int(std::string("select *\n  from ").size());
    standin::onStatement("from nothing", failing);
    Query query(&session);
    query.setSQL(QStringList{QStringLiteral("select *"), QStringLiteral("  from nothing")});
    EXPECT_THROW(query.execute(), OracleError);
    EXPECT_EQ(query.errorLine(), 2);
    EXPECT_EQ(query.errorPosition(), 8);
}

TEST_F(SessionOverOci, SessionKilledWhileAWindowIsOpenEndsTheConnection)
{
    standin::Result emp;
    emp.columns = {{"ENAME", SQLT_CHR, 10, 10}};
    emp.rows = {{"KING"}};
    standin::onStatement("from emp", emp);
    DataSet employees(&session);
    employees.setSQL(QStringLiteral("select ename from emp"));
    employees.open();
    QSignalSpy disconnected(&session, &oracle::Session::connectedChanged);
    standin::killSession();
    try {
        employees.refresh();
        ADD_FAILURE() << "a killed session ran a query";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), OracleError::SessionKilled);
    }
    EXPECT_FALSE(session.connected());
    ASSERT_EQ(disconnected.count(), 1);
    EXPECT_FALSE(disconnected[0][0].toBool());
    EXPECT_FALSE(session.inTransaction());
    try {
        employees.open();
        ADD_FAILURE() << "a query ran after the session was gone";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), OracleError::NotLoggedOn);
        EXPECT_TRUE(error.isConnectionLost());
    }
    EXPECT_NO_THROW(session.logOff());
}

// Every value goes from the server to the grid and back unchanged: shown exactly, left alone when another
// column of its row is edited, and sent back in full when it is typed again.
TEST_F(SessionOverOci, NumbersTravelExactlyFromFetchToDisplayToPost)
{
    const struct {
        const char* what;
        oracle::oci::ub2 type;
        int precision;
        int scale;
        std::string stored;  // as the server holds it
        QString shown;
        std::string sent;    // as the server reads the bind
    } cases[] = {
        {"NUMBER, 20 digits", SQLT_NUM, 0, -127, "12345678901234567890", "12345678901234567890",
         "12345678901234567890"},
        {"NUMBER, a decimal no double holds", SQLT_NUM, 0, -127, "0.1", "0.1", "0.1"},
        {"NUMBER(38,0), 38 digits, negative", SQLT_NUM, 38, 0, "-12345678901234567890123456789012345678",
         "-12345678901234567890123456789012345678", "-12345678901234567890123456789012345678"},
        {"NUMBER(38,9), 38 digits", SQLT_NUM, 38, 9, "12345678901234567890123456789.012345678",
         "12345678901234567890123456789.012345678", "12345678901234567890123456789.012345678"},
        {"NUMBER(10,2)", SQLT_NUM, 10, 2, "-0.05", "-0.05", "-0.05"},
        {"NUMBER(18,0) as a 64-bit integer", SQLT_NUM, 18, 0, "-999999999999999999", "-999999999999999999",
         "-999999999999999999"},
        {"NUMBER, largest magnitude", SQLT_NUM, 0, -127, "1e125", "1E+125", "1" + std::string(125, '0')},
        {"NUMBER, smallest magnitude", SQLT_NUM, 0, -127, "-1e-130", "-1E-130",
         "-0." + std::string(129, '0') + "1"},
        {"FLOAT", SQLT_NUM, 126, -127, "3.14159265358979323846264338327950288", "3.14159265358979323846264338327950288",
         "3.14159265358979323846264338327950288"},
        {"BINARY_DOUBLE", SQLT_IBDOUBLE, 0, 0, "0.1", "0.1", "0.1"},
        {"BINARY_DOUBLE, largest", SQLT_IBDOUBLE, 0, 0, "1.7976931348623157e+308", "1.7976931348623157e+308",
         "1.7976931348623157e+308"},
        {"BINARY_DOUBLE, negative zero", SQLT_IBDOUBLE, 0, 0, "-0", "-0", "-0"},
        {"BINARY_FLOAT", SQLT_IBFLOAT, 0, 0, "0.1", "0.1", "0.1"},
        {"BINARY_FLOAT, negative zero", SQLT_IBFLOAT, 0, 0, "-0", "-0", "-0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        standin::reset();
        standin::Result table;
        table.columns = {{"ROWID", SQLT_RDD, 10}, {"N", c.type, 22, 0, c.precision, c.scale},
                         {"NOTE", SQLT_CHR, 20, 20}};
        table.rows = {{"AAAR3sAAEAAAACXAAA", c.stored, "before"}};
        standin::onStatement("from t", table);
        standin::Result updated;
        updated.rowsProcessed = 1;
        standin::onStatement("update t", updated);

        DataSet data(&session);
        data.setSQL(QStringLiteral("select rowid, t.n, t.note from t"));
        data.open();
        oracle::Field* n = data.fieldByName(QStringLiteral("N"));
        EXPECT_EQ(n->asString(), c.shown);
        EXPECT_EQ(n->displayText(), c.shown);
        EXPECT_EQ(widgets::cellText(data.rows(), 0, 1), c.shown);

        data.edit();
        data.fieldByName(QStringLiteral("NOTE"))->setAsString(QStringLiteral("after"));
        data.post();
        auto lastUpdate = [] {
            const std::vector<standin::Execution> all = standin::executions();
            return *std::find_if(all.rbegin(), all.rend(), [](const auto& e) { return e.sql.starts_with("update"); });
        };
        const standin::Execution noteOnly = lastUpdate();
        EXPECT_EQ(noteOnly.sql, "update t set NOTE = :V3 where rowid = :ROWID_");
        EXPECT_EQ(noteOnly.bind(":V2"), nullptr);
        EXPECT_EQ(n->asString(), c.shown);

        data.edit();
        n->setAsString(n->asString());
        data.post();
        const standin::Execution number = lastUpdate();
        EXPECT_EQ(number.sql, "update t set N = :V2 where rowid = :ROWID_");
        ASSERT_NE(number.bind(":V2"), nullptr);
        EXPECT_EQ(number.bind(":V2")->value, c.sent);
        session.rollback();
    }
}

// A cell opened in the grid and left with Enter without typing changes nothing: no edit starts, nothing is
// locked and nothing is posted, whatever its text loses of the value it shows.
TEST_F(SessionOverOci, ACellOpenedAndLeftWithoutTypingSendsNothing)
{
    standin::Result table;
    table.columns = {{"ROWID", SQLT_RDD, 10},
                     {"N", SQLT_NUM, 22, 0, 0, -127},
                     {"D", SQLT_IBDOUBLE, 8},
                     {"HIRED", oracle::oci::SQLT_DAT, 7},
                     {"AT", oracle::oci::SQLT_TIMESTAMP, 11},
                     {"NAME", oracle::oci::SQLT_AFC, 10, 10},
                     {"NOTE", SQLT_CHR, 20, 20}};
    table.rows = {{"AAAR3sAAEAAAACXAAA", "12345678901234567890.5", "-0", "2020-01-02 00:00:00",
                   "2020-01-02 08:30:15.123456", "KING      ", std::nullopt}};
    standin::onStatement("from t", table);
    DataSet data(&session);
    data.setSQL(QStringLiteral("select rowid, t.* from t"));
    data.setLockingMode(DataSet::LockingMode::Immediate);
    data.open();
    widgets::DataSetModel model;
    model.setDataSet(&data);
    for (int column = 1; column < model.columnCount(); ++column) {
        SCOPED_TRACE(model.fieldName(column).toStdString());
        const QModelIndex cell = model.index(0, column);
        ASSERT_TRUE(cell.flags().testFlag(Qt::ItemIsEditable));
        EXPECT_TRUE(model.setData(cell, cell.data(Qt::EditRole)));
        EXPECT_EQ(data.state(), DataSet::State::Browse);
    }
    data.post();
    ASSERT_EQ(standin::executions().size(), 1u);

    const QModelIndex note = model.index(0, model.columnOfField(QStringLiteral("NOTE")));
    EXPECT_TRUE(model.setData(note, QStringLiteral("typed")));
    EXPECT_EQ(data.state(), DataSet::State::Edit);
}

// The server counts days before 15 October 1582 in the Julian calendar: such a date is shown with the fields
// the server holds, and the same text typed back sends the same date.
TEST_F(SessionOverOci, DatesBeforeTheGregorianCalendarKeepTheServersFields)
{
    const struct {
        std::string stored;
        QString shown;
        qint64 julianDay;
    } cases[] = {
        {"1000-02-29 00:00:00", "29.02.1000", 2086367},
        {"1582-10-04 23:59:59", "04.10.1582 23:59:59", 2299160},
        {"1582-10-15 00:00:00", "15.10.1582", 2299161},
        {"-4712-01-01 00:00:00", "01.01.-4712", 366},
        {"2024-02-29 12:00:00", "29.02.2024 12:00:00", 2460370},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        standin::reset();
        standin::Result table;
        table.columns = {{"ROWID", SQLT_RDD, 10}, {"D", oracle::oci::SQLT_DAT, 7}};
        table.rows = {{"AAAR3sAAEAAAACXAAA", c.stored}};
        standin::onStatement("from t", table);
        standin::Result updated;
        updated.rowsProcessed = 1;
        standin::onStatement("update t", updated);

        DataSet data(&session);
        data.setSQL(QStringLiteral("select rowid, t.d from t"));
        data.open();
        oracle::Field* d = data.fieldByName(QStringLiteral("D"));
        EXPECT_EQ(d->displayText(), c.shown);
        EXPECT_EQ(widgets::cellText(data.rows(), 0, 1), c.shown);
        EXPECT_EQ(d->asDateTime().date().toJulianDay(), c.julianDay);

        data.edit();
        d->setAsString(c.shown);
        data.post();
        const std::vector<standin::Execution> all = standin::executions();
        const standin::Execution update =
            *std::find_if(all.rbegin(), all.rend(), [](const auto& e) { return e.sql.starts_with("update"); });
        ASSERT_EQ(update.sql, "update t set D = :V2 where rowid = :ROWID_");
        EXPECT_EQ(update.bind(":V2")->value, c.stored);
        session.rollback();
    }
}

// A timestamp shows its fraction of a second, takes one typed, and goes back as a timestamp read from a fixed
// format, never as a date (which has no fraction); a DATE column beside it is still bound as a date.
TEST_F(SessionOverOci, TimestampsKeepTheirFractionOnTheWayBack)
{
    standin::Result table;
    table.columns = {{"ROWID", SQLT_RDD, 10}, {"AT", oracle::oci::SQLT_TIMESTAMP, 11}, {"D", oracle::oci::SQLT_DAT, 7}};
    table.rows = {{"AAAR3sAAEAAAACXAAA", "2020-01-02 08:30:15.123", "2020-01-02 08:30:15"}};
    standin::onStatement("from t", table);
    standin::Result updated;
    updated.rowsProcessed = 1;
    standin::onStatement("update t", updated);
    DataSet data(&session);
    data.setSQL(QStringLiteral("select rowid, t.at, t.d from t"));
    data.open();
    widgets::DataSetModel model;
    model.setDataSet(&data);
    const QModelIndex at = model.index(0, 1);
    EXPECT_EQ(at.data().toString(), QStringLiteral("02.01.2020 08:30:15.123"));
    EXPECT_EQ(at.data(Qt::EditRole).toString(), QStringLiteral("02.01.2020 08:30:15.123"));
    EXPECT_EQ(data.fieldByName(QStringLiteral("AT"))->asString(), QStringLiteral("02.01.2020 08:30:15.123"));

    ASSERT_TRUE(model.setData(at, QStringLiteral("02.01.2020 08:30:15.124")));
    ASSERT_TRUE(model.setData(model.index(0, 2), QStringLiteral("03.01.2020 08:30:15")));
    data.post();
    const standin::Execution update = standin::executions()[1];
    ASSERT_EQ(update.sql,
              "update t set AT = to_timestamp(:V2, 'SYYYY-MM-DD HH24:MI:SS.FF3'), D = :V3 where rowid = :ROWID_");
    EXPECT_EQ(update.bind(":V2")->type, SQLT_CHR);
    EXPECT_EQ(update.bind(":V2")->value, "2020-01-02 08:30:15.124");
    EXPECT_EQ(update.bind(":V3")->type, oracle::oci::SQLT_ODT);
    EXPECT_EQ(update.bind(":V3")->value, "2020-01-03 08:30:15");
    session.rollback();
}

// A timestamp with a time zone keeps its zone (a region or an offset) and its whole fraction: it shows as the
// server wrote it and goes back as that text read as a timestamp with a zone; unchanged, it is not sent.
TEST_F(SessionOverOci, TimestampsWithATimeZoneKeepTheirZoneOnTheWayBack)
{
    standin::Result table;
    table.columns = {{"ROWID", SQLT_RDD, 10},
                     {"AT", oracle::oci::SQLT_TIMESTAMP_TZ, 13},
                     {"AT2", oracle::oci::SQLT_TIMESTAMP_TZ, 13},
                     {"N", SQLT_NUM, 22, 0, 10, 0}};
    table.rows = {{"AAAR3sAAEAAAACXAAA", "02-JAN-20 08.30.15.123456789 AM EUROPE/LJUBLJANA",
                   "02-JAN-20 08.30.15.000000 AM +05:30", "1"}};
    standin::onStatement("from t", table);
    standin::Result updated;
    updated.rowsProcessed = 1;
    standin::onStatement("update t", updated);
    DataSet data(&session);
    data.setSQL(QStringLiteral("select rowid, t.at, t.at2, t.n from t"));
    data.open();
    widgets::DataSetModel model;
    model.setDataSet(&data);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("02-JAN-20 08.30.15.123456789 AM EUROPE/LJUBLJANA"));
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("02-JAN-20 08.30.15.000000 AM +05:30"));

    ASSERT_TRUE(model.setData(model.index(0, 2), QStringLiteral("02-JAN-20 09.30.15.000000 AM +05:30")));
    ASSERT_TRUE(model.setData(model.index(0, 3), QStringLiteral("2")));
    data.post();
    const standin::Execution update = standin::executions()[1];
    ASSERT_EQ(update.sql, "update t set AT2 = to_timestamp_tz(:V3), N = :V4 where rowid = :ROWID_");
    EXPECT_EQ(update.bind(":V3")->type, SQLT_CHR);
    EXPECT_EQ(update.bind(":V3")->value, "02-JAN-20 09.30.15.000000 AM +05:30");
    session.rollback();
}

TEST_F(SessionOverOci, NumbersThatDoNotFitAreRefusedNamingTheField)
{
    standin::Result table;
    table.columns = {{"ROWID", SQLT_RDD, 10}, {"BIG", SQLT_NUM, 22, 0, 0, -127}, {"ID", SQLT_NUM, 22, 0, 38, 0},
                     {"PRICE", SQLT_NUM, 22, 0, 10, 2}};
    table.rows = {{"AAAR3sAAEAAAACXAAA", "12345678901234567890", "7", "1.5"}};
    standin::onStatement("from t", table);
    DataSet data(&session);
    data.setSQL(QStringLiteral("select rowid, t.* from t"));
    data.open();
    auto failure = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const OracleError& error) {
            return error.text();
        }
        return QStringLiteral("<no error>");
    };
    EXPECT_EQ(failure([&] { data.fieldByName(QStringLiteral("BIG"))->asInteger(); }),
              QStringLiteral("Field BIG: \"12345678901234567890\" is not a valid 64-bit integer"));
    EXPECT_DOUBLE_EQ(data.fieldByName(QStringLiteral("BIG"))->asFloat(), 12345678901234567890.0);
    data.edit();
    EXPECT_EQ(failure([&] { data.fieldByName(QStringLiteral("ID"))->setAsString(QStringLiteral("12a")); }),
              QStringLiteral("Field ID: \"12a\" is not a valid number"));
    EXPECT_EQ(failure([&] {
                  data.fieldByName(QStringLiteral("ID"))->setAsString(QStringLiteral("1234567890123456789012345678901234567890"));
              }),
              QStringLiteral("Field ID: 1234567890123456789012345678901234567890 does not fit NUMBER(38,0)"));
    EXPECT_EQ(failure([&] { data.fieldByName(QStringLiteral("PRICE"))->setAsString(QStringLiteral("1,234")); }),
              QStringLiteral("Field PRICE: 1.234 does not fit NUMBER(10,2)"));
    EXPECT_FALSE(data.modified());
    data.post();
    // Nothing the user did not type reached the server.
    EXPECT_EQ(standin::executions().size(), 1u);
}

// On a database whose character set is not Unicode, only the national form carries these characters.
TEST_F(SessionOverOci, NationalTextKeepsItsCharactersThroughFetchAndPost)
{
    standin::setSingleByteDatabase(true);
    standin::Column name{"NAME", SQLT_CHR, 40, 10};
    name.charsetForm = 2;
    standin::Result table;
    table.columns = {{"ROWID", SQLT_RDD, 10}, name, {"CODE", SQLT_CHR, 10, 10}};
    table.rows = {{"AAAR3sAAEAAAACXAAA", "Čebelica €", "A1"}};
    standin::onStatement("from t", table);
    standin::Result updated;
    updated.rowsProcessed = 1;
    standin::onStatement("update t", updated);
    DataSet data(&session);
    data.setSQL(QStringLiteral("select rowid, t.name, t.code from t"));
    data.open();
    EXPECT_EQ(data.fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("Čebelica €"));
    data.edit();
    data.fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Žabica ß"));
    data.fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("B2"));
    data.post();
    const standin::Execution update = standin::executions()[1];
    ASSERT_EQ(update.sql, "update t set NAME = :V2, CODE = :V3 where rowid = :ROWID_");
    EXPECT_EQ(update.bind(":V2")->value, "Žabica ß");
    EXPECT_EQ(update.bind(":V2")->charsetForm, 2);
    EXPECT_EQ(update.bind(":V3")->charsetForm, 1);
    session.rollback();
}

// A column shown by its type's name is read-only everywhere: the grid offers no editor for it, setting it
// raises an error naming the field, and a post sends only what the user changed.
TEST_F(SessionOverOci, ObjectColumnIsShownByItsTypeNameAndNeverWritten)
{
    standin::Column shape{"SHAPE", oracle::oci::SQLT_NTY, 2000};
    shape.typeName = "SDO_GEOMETRY";
    shape.schemaName = "MDSYS";
    standin::Result table;
    table.columns = {{"ROWID", SQLT_RDD, 10}, {"NAME", SQLT_CHR, 20, 20}, shape};
    table.rows = {{"AAAR3sAAEAAAACXAAA", "Park", "SDO_GEOMETRY(2003, NULL, NULL)"}};
    standin::onStatement("from parcels", table);
    standin::Result updated;
    updated.rowsProcessed = 1;
    standin::onStatement("update parcels", updated);
    DataSet data(&session);
    data.setSQL(QStringLiteral("select rowid, p.name, p.shape from parcels p"));
    data.open();
    EXPECT_EQ(data.fieldByName(QStringLiteral("SHAPE"))->asString(), QStringLiteral("(SDO_GEOMETRY)"));
    widgets::DataSetModel model;
    model.setDataSet(&data);
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    data.edit();
    try {
        data.fieldByName(QStringLiteral("SHAPE"))->setAsString(QStringLiteral("(SDO_GEOMETRY)"));
        ADD_FAILURE() << "an object column took a value";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("Field SHAPE cannot be modified: its value is shown, not edited"));
    }
    data.fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Gozd"));
    data.post();
    ASSERT_GE(standin::executions().size(), 2u);
    EXPECT_EQ(standin::executions()[1].sql, "update parcels set NAME = :V2 where rowid = :ROWID_");
    EXPECT_EQ(data.fieldByName(QStringLiteral("SHAPE"))->asString(), QStringLiteral("(SDO_GEOMETRY)"));
    session.rollback();
}

TEST_F(SessionOverOci, SuccessWithInformationIsASuccessThatCarriesItsWarning)
{
    standin::Result created;
    created.warningCode = 24344;
    created.warningMessage = "success with compilation error";
    standin::onStatement("create or replace view", created);
    standin::onStatement("begin null; end;", standin::Result{});
    Query query(&session);
    query.setSQL(QStringLiteral("create or replace view v as select x from nowhere"));
    query.execute();
    ASSERT_TRUE(query.warning().has_value());
    EXPECT_EQ(query.warning()->text(), QStringLiteral("ORA-24344: success with compilation error"));
    EXPECT_TRUE(session.connected());
    query.setSQL(QStringLiteral("begin null; end;"));
    query.execute();
    EXPECT_FALSE(query.warning().has_value());
}

TEST_F(SessionOverOci, ALogonWhosePasswordExpiresSoonSucceedsWithTheWarning)
{
    EXPECT_FALSE(session.logonWarning().has_value());
    standin::setLogonWarning(28002, "the password will expire within 7 days");
    oracle::Session warned;
    warned.setDriver(driver);
    warned.logOn(QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("ORCL"));
    EXPECT_TRUE(warned.connected());
    ASSERT_TRUE(warned.logonWarning().has_value());
    EXPECT_EQ(warned.logonWarning()->text(), QStringLiteral("ORA-28002: the password will expire within 7 days"));
    warned.logOff();
}
