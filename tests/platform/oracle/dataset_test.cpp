/*
 * Runs DataSet and its fields against a scripted server, so navigation, fetching, editing, cached
 * updates, master-detail links and query by example are checked without a database. A test first
 * registers answers for exact SQL text, then drives the data set, then compares field values,
 * signals and the statements and binds the server recorded. Because answers are keyed by SQL text,
 * the expected statements double as a specification of the SQL that DataSet generates. Rules must
 * be in place before the call that sends their statement, and a later rule for the same text
 * answers before an earlier one.
 */
#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "tests/fixtures/scriptedtest.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace oracle;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Row;

namespace {

// The rowid column comes first, so generated bind names count from it: ROWID is 1, EMPNO 2, ENAME
// 3, SAL 4 and HIRED 5. That is why the updates below bind ENAME as V3 and SAL as V4.
const QString empSql = QStringLiteral("select rowid, e.* from emp e");

// The column order must match the values in empRows() and the numbers in the V and QBE_ bind
// names; moving a column here breaks the expected SQL in several tests.
QList<Column> empColumns()
{
    return {{"ROWID", FieldType::RowId, 18}, {"EMPNO", FieldType::Integer, 22, 4}, {"ENAME", FieldType::String, 10},
            {"SAL", FieldType::Float, 22}, {"HIRED", FieldType::Date, 7}};
}

// Values derive from the one-based row number, so a test can predict them from a record number.
// Row 2 is AAA2, 2, EMP2, 201.0 and 3 January 2020, and sits at recNo 1. The modulo keeps the day
// between 1 and 28, valid in January for whatever count is asked.
QList<Row> empRows(int count)
{
    QList<Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("AAA%1").arg(i), i, QStringLiteral("EMP%1").arg(i), i * 100.5,
                     QDateTime(QDate(2020, 1, i % 28 + 1), QTime(0, 0))});
    return rows;
}

// Gives the tests a closed data set over five employee rows. The member emp is initialised from
// session during construction, before SetUp() runs, so the base class must have the session ready
// by then; as a member of the derived class, emp is also destroyed before the base's members.
class DataSetTest : public fixtures::ScriptedSessionTest {
protected:
    void SetUp() override
    {
        server->on(empSql).returns(empColumns(), empRows(5));
        emp.setSQL(empSql);
    }

    // Turns an expected exception into text that can be compared. The marker returned when nothing
    // is thrown makes a missing error show up as a plain mismatch, while exceptions other than
    // OracleError pass through and fail the test.
    QString errorText(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const OracleError& error) {
            return error.text();
        }
        return QStringLiteral("<no error>");
    }

    DataSet emp{session.get()};
};

} // namespace

TEST_F(DataSetTest, NavigationMovesAndReportsTheEnds)
{
    // The spy is attached before open(), because the first row of the table expects the scroll
    // signal that opening itself emits.
    QSignalSpy scrolled(&emp, &DataSet::afterScroll);
    emp.open();
    // The steps share one cursor, so each starts where the previous one ended and their order
    // matters. Record numbers are zero-based: the last of five rows is 4. Reaching the last record
    // by last() already sets eof, without a further next().
    const struct {
        const char* step;
        std::function<void()> move;
        int recNo;
        bool bof;
        bool eof;
        int scrolls; // afterScroll signals: one per move to another record, none when it stays
    } steps[] = {
        {"open", [] {}, 0, true, false, 1},
        {"next", [&] { emp.next(); }, 1, false, false, 1},
        {"last", [&] { emp.last(); }, 4, false, true, 1},
        {"next at end", [&] { emp.next(); }, 4, false, true, 0},
        {"prior", [&] { emp.prior(); }, 3, false, false, 1},
        {"first", [&] { emp.first(); }, 0, true, false, 1},
        {"prior at start", [&] { emp.prior(); }, 0, true, false, 0},
        {"recNo 2", [&] { emp.setRecNo(2); }, 2, false, false, 1},
        {"recNo 2 again", [&] { emp.setRecNo(2); }, 2, false, false, 0},
    };
    for (const auto& s : steps) {
        s.move();
        EXPECT_EQ(emp.recNo(), s.recNo) << s.step;
        EXPECT_EQ(emp.bof(), s.bof) << s.step;
        EXPECT_EQ(emp.eof(), s.eof) << s.step;
        // EMPNO is one more than the zero-based record number, which proves that the field reads
        // the current row and not merely that the counter moved.
        EXPECT_EQ(emp.fieldByName("EMPNO")->asInteger(), s.recNo + 1) << s.step;
        EXPECT_EQ(scrolled.count(), s.scrolls) << s.step;
        // Without clearing, signals of earlier steps would add to the count of the next one.
        scrolled.clear();
    }
}

TEST_F(DataSetTest, MoveByReturnsTheDistanceMoved)
{
    emp.open();
    // Moves are cut off at the ends and the result is the signed distance really covered. From
    // record 2, a move by 10 gets only 2 further to record 4 and sets eof; from record 1, a move
    // by -5 returns -1 and sets bof. Moving by 0 leaves both position and flags alone.
    const struct {
        int by;
        int moved;
        int recNo;
        bool eof;
        bool bof;
    } cases[] = {{2, 2, 2, false, false}, {10, 2, 4, true, false}, {-3, -3, 1, false, false},
                 {-5, -1, 0, false, true}, {0, 0, 0, false, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(emp.moveBy(c.by), c.moved) << c.by;
        EXPECT_EQ(emp.recNo(), c.recNo) << c.by;
        EXPECT_EQ(emp.eof(), c.eof) << c.by;
        EXPECT_EQ(emp.bof(), c.bof) << c.by;
    }
}

TEST_F(DataSetTest, EmptyResultHasNoRecord)
{
    // The answer has a column but no rows, so the field exists and reads as null or an empty
    // string although there is no current record.
    server->on("select * from nothing").returns({{"A"}});
    DataSet empty(session.get());
    empty.setSQL("select * from nothing");
    empty.open();
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recNo(), -1);
    EXPECT_EQ(empty.moveBy(3), 0);
    EXPECT_TRUE(empty.field(0)->isNull());
    EXPECT_EQ(empty.field(0)->asString(), "");
}

TEST_F(DataSetTest, FetchesAReadBufferAtATimeOrEverything)
{
    // With 250 rows and a default batch of 100, reading takes two full batches and a final one of
    // 50.
    server->on("select * from big").returns({{"N", FieldType::Integer}}, [] {
        QList<Row> rows;
        for (int i = 0; i < 250; ++i)
            rows.append(Row{i});
        return rows;
    }());
    DataSet big(session.get());
    big.setSQL("select * from big");
    QSignalSpy resets(&big, &DataSet::reset);
    QSignalSpy fetched(&big, &DataSet::rowsFetched);
    big.open();
    EXPECT_EQ(big.recordCount(), 100);
    EXPECT_TRUE(big.canFetchMore());
    EXPECT_EQ(resets.count(), 1); // a model learns of the first rows from the reset alone
    EXPECT_TRUE(fetched.isEmpty());
    big.fetchMore();
    ASSERT_EQ(fetched.count(), 1);
    // Opening brought rows 0 to 99, so this batch begins at index 100 and adds another 100 rows.
    EXPECT_EQ(fetched.at(0), (QVariantList{100, 100}));
    // Record 150 lies within the 200 rows already read, so the count stays at 200. Only last() has
    // to read the remaining 50.
    big.moveBy(150); // navigation fetches what it needs
    EXPECT_EQ(big.recordCount(), 200);
    EXPECT_EQ(big.field(0)->asInteger(), 150);
    big.last();
    EXPECT_EQ(big.recordCount(), 250);
    EXPECT_FALSE(big.canFetchMore());

    big.close();
    big.setReadBuffer(30);
    big.open();
    EXPECT_EQ(big.recordCount(), 30);
    big.close();
    // The read buffer of 30 is still set, yet opening now reads the full 250 rows: this option
    // takes precedence over the batch size.
    big.setQueryAllRecords(true);
    big.open();
    EXPECT_EQ(big.recordCount(), 250);
}

// A handler may close the data set while fetchMore() is still running. The call must still return
// the 50 rows it read (150 less the first 100), and the data set is closed and empty by the time
// it returns.
TEST_F(DataSetTest, ClosingFromAFetchHandlerWaitsForTheFetchToEnd)
{
    server->on("select * from big").returns({{"N", FieldType::Integer}}, [] {
        QList<Row> rows;
        for (int i = 0; i < 150; ++i)
            rows.append(Row{i});
        return rows;
    }());
    DataSet big(session.get());
    big.setSQL("select * from big");
    big.open();
    QObject::connect(&big, &DataSet::rowsFetched, &big, [&] { big.close(); });
    EXPECT_EQ(big.fetchMore(), 50);
    EXPECT_FALSE(big.active());
    EXPECT_EQ(big.recordCount(), 0);
    // The handler has to go before the data set is used again, or a later fetch would close it
    // once more. The reopen then shows that the close left no pending state behind.
    QObject::disconnect(&big, &DataSet::rowsFetched, nullptr, nullptr);
    big.open();
    EXPECT_EQ(big.recordCount(), 100);
}

TEST_F(DataSetTest, FieldValuesConvertOrNameTheField)
{
    // The second row holds the awkward values: text that is no number, date or Boolean, and nulls.
    // The binary value is given an explicit length, as bytes do not follow string termination
    // rules.
    server->on("select * from v").returns(
        {{"TXT"}, {"NUM", FieldType::Float}, {"FLAG"}, {"WHEN", FieldType::Date}, {"BIN", FieldType::Blob}},
        {{"  12  ", 2.5, "Y", QDateTime(QDate(2024, 2, 29), QTime(13, 5)), QByteArray("\x01\x02", 2)},
         {"abc", QVariant(), "maybe", QVariant(), QVariant()}});
    DataSet v(session.get());
    v.setSQL("select * from v");
    v.open();
    // Trailing blanks are dropped from the text but leading ones stay, whereas the integer
    // conversion ignores both.
    EXPECT_EQ(v.fieldByName("TXT")->asString(), "  12");
    EXPECT_EQ(v.fieldByName("TXT")->asInteger(), 12);
    EXPECT_EQ(v.fieldByName("NUM")->asString(), "2.5");
    // Converting 2.5 to an integer rounds to 3; it does not cut the fraction off.
    EXPECT_EQ(v.fieldByName("NUM")->asInteger(), 3);
    EXPECT_TRUE(v.fieldByName("FLAG")->asBoolean());
    EXPECT_EQ(v.fieldByName("WHEN")->displayText(), "29.02.2024 13:05:00");
    EXPECT_EQ(v.fieldByName("BIN")->asBytes(), QByteArray("\x01\x02", 2));
    v.next();
    EXPECT_EQ(errorText([&] { v.fieldByName("TXT")->asInteger(); }), "Field TXT: \"abc\" is not a valid integer");
    EXPECT_EQ(errorText([&] { v.fieldByName("TXT")->asDateTime(); }), "Field TXT: \"abc\" is not a valid date");
    EXPECT_EQ(errorText([&] { v.fieldByName("FLAG")->asBoolean(); }), "Field FLAG: \"maybe\" is not a valid Boolean");
    // Here the lookup itself throws, so callers never get a null field to test for.
    EXPECT_EQ(errorText([&] { v.fieldByName("MISSING"); }), "Field MISSING not found");
    EXPECT_TRUE(v.fieldByName("NUM")->isNull());
    // A null number reads as zero without an error, so isNull() is the way to tell it from a
    // stored 0.
    EXPECT_EQ(v.fieldByName("NUM")->asFloat(), 0.0);
    EXPECT_EQ(v.recNo(), 1); // the data set stays where it was
}

TEST_F(DataSetTest, OpeningANonSelectExecutesIt)
{
    // The rule returns no columns, which leaves the data set inactive after open(). The statement
    // list then proves the block was sent exactly once.
    server->on("begin refresh_all; end;");
    DataSet block(session.get());
    block.setSQL("begin refresh_all; end;");
    block.open();
    EXPECT_FALSE(block.active());
    EXPECT_EQ(server->statements(), QStringList{"begin refresh_all; end;"});
}

TEST_F(DataSetTest, BookmarksAndLocate)
{
    emp.open();
    emp.setRecNo(3);
    const DataSet::Bookmark mark = emp.bookmark();
    emp.first();
    emp.gotoBookmark(mark);
    EXPECT_EQ(emp.recNo(), 3);

    // A hit moves the cursor and a miss leaves it where it was, so each expected recNo depends on
    // the case before. The first option flag accepts a partial value and the second ignores case.
    // Searching "EMP" from record 3 lands on record 0, so the search does not begin at the current
    // record. With several fields, the values must match on the same record: 5 with EMP4 finds
    // nothing.
    const struct {
        const char* fields;
        QVariantList values;
        LocateOptions options;
        bool found;
        int recNo;
    } cases[] = {
        {"ENAME", {"EMP2"}, {}, true, 1},
        {"ename", {"emp4"}, {false, true}, true, 3},
        {"ENAME", {"emp4"}, {}, false, 3},
        {"ENAME", {"EMP"}, {true, false}, true, 0},
        {"EMPNO;ENAME", {5, "EMP5"}, {}, true, 4},
        {"EMPNO;ENAME", {5, "EMP4"}, {}, false, 4},
        {"SAL", {"301.5"}, {}, true, 2},
        {"HIRED", {QDateTime(QDate(2020, 1, 3), QTime(0, 0))}, {}, true, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(emp.locate(c.fields, c.values, c.options), c.found) << c.fields;
        EXPECT_EQ(emp.recNo(), c.recNo) << c.fields;
    }
    // An unknown field name is an error, unlike a value that is not found, which just returns
    // false.
    EXPECT_EQ(errorText([&] { emp.locate("NOPE", QVariant(1)); }), "Field NOPE not found");
}

TEST_F(DataSetTest, EditPostsChangedColumnsByRowIdAndReadsTheRecordAgain)
{
    // Only the two columns that change appear in the update; the row is identified by its rowid
    // alone.
    server->on("update emp set ENAME = :V3, SAL = :V4 where rowid = :ROWID_").rowsProcessed(1);
    // The reread wraps the original query, so it returns the same columns. Its name and salary
    // differ from the posted ones on purpose, to reveal whether the record shows the server's
    // values.
    server->on("select * from (\n" + empSql + "\n) where rowid = :ROWID_")
        .returns(empColumns(), {{"AAA2", 2, "SERVER", 999.0, QDateTime(QDate(2020, 1, 3), QTime(0, 0))}});
    emp.open();
    emp.next();
    QSignalSpy states(&emp, &DataSet::stateChanged);
    QSignalSpy before(&emp, &DataSet::beforePost);
    QSignalSpy after(&emp, &DataSet::afterPost);
    emp.edit();
    emp.fieldByName("ENAME")->setAsString("BLAKE");
    emp.fieldByName("SAL")->setAsString("1250.5");
    EXPECT_EQ(emp.fieldByName("ENAME")->asString(), "BLAKE");
    emp.post();
    // One change into edit mode and one back to browsing.
    EXPECT_EQ(states.count(), 2);
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(after.count(), 1);
    // Index 0 is the select sent by open(), so the update is at index 1. V4 is bound as the number
    // 1250.5 although the field was set from text.
    const Call update = server->executed().at(1);
    EXPECT_EQ(update.binds.value("ROWID_"), QVariant("AAA2"));
    EXPECT_EQ(update.binds.value("V3"), QVariant("BLAKE"));
    EXPECT_EQ(update.binds.value("V4"), QVariant(1250.5));
    EXPECT_EQ(emp.fieldByName("ENAME")->asString(), "SERVER"); // refreshed after post
    // Posting leaves the transaction open; committing is a separate step.
    EXPECT_TRUE(session->inTransaction());
}

TEST_F(DataSetTest, InsertTakesTheNewRowIdAndDeleteRemovesTheRecord)
{
    // With the reread switched off, the ROWID checked after the post can only come from the
    // statement's output bind. The explicit table name replaces the one found in the query, and
    // the insert lists just the two fields that were set.
    emp.setRefreshAfterPost(false);
    emp.setUpdatingTable("SCOTT.EMP");
    server->on("insert into SCOTT.EMP (EMPNO, ENAME) values (:V2, :V3) returning rowid into :ROWID_").out("ROWID_", "NEWROW").rowsProcessed(1);
    server->on("delete from SCOTT.EMP where rowid = :ROWID_").rowsProcessed(1);
    emp.open();
    QSignalSpy newRecord(&emp, &DataSet::newRecord);
    emp.append();
    EXPECT_EQ(newRecord.count(), 1);
    EXPECT_EQ(emp.recNo(), 5);
    emp.fieldByName("EMPNO")->setAsInteger(77);
    emp.fieldByName("ENAME")->setAsString("NEW");
    emp.post();
    EXPECT_EQ(emp.fieldByName("ROWID")->asString(), "NEWROW");
    EXPECT_EQ(emp.recordCount(), 6);
    // The delete must use the rowid the insert returned. Removing record 5, the last of six, moves
    // the cursor back to record 4.
    emp.deleteRecord();
    EXPECT_EQ(server->executed().last().binds.value("ROWID_"), QVariant("NEWROW"));
    EXPECT_EQ(emp.recordCount(), 5);
    EXPECT_EQ(emp.recNo(), 4);

    emp.insert(); // cancelled inserts leave nothing behind
    emp.cancel();
    EXPECT_EQ(emp.recordCount(), 5);
}

TEST_F(DataSetTest, BadEditsGiveClearErrorsAndKeepTheDataSetUsable)
{
    // The query selects no rowid, so an edited record cannot be addressed. The failed post keeps
    // the edit state, which lets the user copy or cancel the input; cancel() then brings KING
    // back.
    server->on("select ename from emp").returns({{"ENAME"}}, {{"KING"}});
    DataSet noRowId(session.get());
    noRowId.setSQL("select ename from emp");
    noRowId.open();
    noRowId.edit();
    noRowId.field(0)->setAsString("QUEEN");
    EXPECT_EQ(errorText([&] { noRowId.post(); }), "Cannot post to emp: no ROWID was found for the record");
    EXPECT_EQ(noRowId.state(), DataSet::State::Edit);
    noRowId.cancel();
    EXPECT_EQ(noRowId.field(0)->asString(), "KING");

    emp.open();
    EXPECT_EQ(errorText([&] { emp.fieldByName("ENAME")->setAsString("X"); }),
              "Field ENAME cannot be modified: the data set is not in edit or insert mode");
    emp.edit();
    // A value of the wrong type is refused when it is set, not later at the post.
    EXPECT_EQ(errorText([&] { emp.fieldByName("EMPNO")->setAsString("abc"); }), "Field EMPNO: \"abc\" is not a valid integer");
    emp.cancel();
    EXPECT_EQ(emp.fieldByName("EMPNO")->asInteger(), 1);

    emp.setRecNo(2);
    emp.insert();
    EXPECT_EQ(errorText([&] { emp.post(); }), "Nothing to insert into emp: no field of the new record is set");
    // Dropping the new record makes record 2 (EMPNO 3) current again, and the move then goes one
    // further to EMPNO 4.
    emp.next(); // leaving the untouched new record drops it
    EXPECT_EQ(emp.state(), DataSet::State::Browse);
    EXPECT_EQ(emp.recordCount(), 5);
    EXPECT_EQ(emp.fieldByName("EMPNO")->asInteger(), 4);
}

TEST_F(DataSetTest, ImmediateLockingLocksTheRowOnEdit)
{
    // The first rule is the lasting answer and the second overrides it once. So the first edit()
    // meets error 54 and stays in browse mode, and the second one gets the lock.
    server->on("select * from emp where rowid = :ROWID_ for update nowait").returns(empColumns());
    server->on("select * from emp where rowid = :ROWID_ for update nowait")
        .fails(54, "resource busy and acquire with NOWAIT specified or timeout expired")
        .once(); // later rules answer first
    emp.setLockingMode(DataSet::LockingMode::Immediate);
    emp.open();
    try {
        emp.edit();
        FAIL() << "edited a locked row";
    } catch (const OracleError& error) {
        EXPECT_EQ(error.code(), 54);
    }
    EXPECT_EQ(emp.state(), DataSet::State::Browse);
    emp.edit();
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    // The row lock already opens a transaction, before anything has been posted.
    EXPECT_TRUE(session->inTransaction());
}

TEST_F(DataSetTest, RefreshRecordReadsTheRowAgainOrDropsIt)
{
    const QString again = "select * from (\n" + empSql + "\n) where rowid = :ROWID_";
    // The rules are used in reverse: the first refresh gets the renamed row, the second gets no
    // row. The vanished record is then removed locally, leaving four, and its successor EMP2
    // becomes current.
    server->on(again).returns(empColumns()).once(); // the row is gone
    server->on(again).returns(empColumns(), {{"AAA1", 1, "RENAMED", 1.0, QVariant()}}).once();
    emp.open();
    emp.refreshRecord();
    EXPECT_EQ(emp.fieldByName("ENAME")->asString(), "RENAMED");
    EXPECT_TRUE(emp.fieldByName("HIRED")->isNull());
    emp.refreshRecord();
    EXPECT_EQ(emp.recordCount(), 4);
    EXPECT_EQ(emp.fieldByName("ENAME")->asString(), "EMP2");
}

TEST_F(DataSetTest, RefreshReopensAtTheSameRecord)
{
    emp.open();
    emp.setRecNo(3);
    emp.refresh();
    EXPECT_EQ(emp.recNo(), 3);
    // The same select is sent twice, so the position is restored on newly read rows.
    EXPECT_EQ(server->statements(), (QStringList{empSql, empSql}));
}

TEST_F(DataSetTest, CachedUpdatesOfTwoDataSetsApplyWithOneCommit)
{
    server->on("select rowid, d.* from dept d")
        .returns({{"ROWID", FieldType::RowId}, {"DEPTNO", FieldType::Integer}, {"DNAME"}}, {{"D1", 10, "ACCOUNTING"}});
    server->on("update emp set ENAME = :V3 where rowid = :ROWID_").rowsProcessed(1);
    server->on("delete from emp where rowid = :ROWID_").rowsProcessed(1);
    server->on("update dept set DNAME = :V3 where rowid = :ROWID_").rowsProcessed(1);
    DataSet dept(session.get());
    dept.setSQL("select rowid, d.* from dept d");
    emp.setCachedUpdates(true);
    dept.setCachedUpdates(true);
    emp.open();
    dept.open();
    emp.edit();
    emp.fieldByName("ENAME")->setAsString("A");
    emp.post();
    emp.last();
    emp.deleteRecord();
    dept.edit();
    dept.fieldByName("DNAME")->setAsString("SALES");
    dept.post();
    // The two calls are the opening selects; posts and deletes have stayed in memory.
    EXPECT_EQ(server->executed().size(), 2); // nothing sent yet
    EXPECT_TRUE(emp.updatesPending());

    // Data sets are applied in list order, here emp before dept, between one savepoint and one
    // commit. The server counts commits apart from statements, which is why none shows in the
    // list.
    session->applyUpdates({&emp, &dept});
    const QStringList sent = server->statements().mid(2);
    EXPECT_EQ(sent, (QStringList{"savepoint mivo_apply_updates", "update emp set ENAME = :V3 where rowid = :ROWID_",
                                 "delete from emp where rowid = :ROWID_",
                                 "update dept set DNAME = :V3 where rowid = :ROWID_"}));
    EXPECT_EQ(server->commits(), 1);
    EXPECT_FALSE(emp.updatesPending());
    EXPECT_FALSE(dept.updatesPending());
    EXPECT_EQ(emp.recordCount(), 4);
}

TEST_F(DataSetTest, FailedApplyTakesBackOnlyItsOwnRowsAndKeepsThePendingUpdates)
{
    server->on("update emp set ENAME = :V3 where rowid = :ROWID_").fails(1, "unique constraint (SCOTT.PK) violated");
    server->on("update bonus set x = 1").rowsProcessed(1);
    // This query shares the session and leaves an uncommitted update. A full rollback on failure
    // would take it along, so applyUpdates() must go back only to its own savepoint.
    Query otherWindow(session.get());
    otherWindow.setSQL("update bonus set x = 1");
    otherWindow.execute();
    emp.setCachedUpdates(true);
    emp.open();
    emp.edit();
    emp.fieldByName("ENAME")->setAsString("DUP");
    emp.post();
    // Forgets the opening select and the bonus update, so the list below holds just what
    // applyUpdates() sends.
    server->clearCalls();
    EXPECT_THROW(session->applyUpdates({&emp}), OracleError);
    EXPECT_EQ(server->statements(),
              (QStringList{"savepoint mivo_apply_updates", "update emp set ENAME = :V3 where rowid = :ROWID_",
                           "rollback to savepoint mivo_apply_updates"}));
    EXPECT_EQ(server->rollbacks(), 0);
    EXPECT_EQ(server->commits(), 0);
    EXPECT_TRUE(session->inTransaction()) << "the other window's update stays";
    EXPECT_TRUE(emp.updatesPending());

    // A commit the server refuses (a deferred constraint) keeps the rows to post again.
    server->on("update emp set ENAME = :V3 where rowid = :ROWID_").rowsProcessed(1);
    // The update now succeeds and the commit fails instead. That ends the transaction, so the
    // pending changes must survive in the data set or they would be lost.
    server->refuseNextCommit(OracleError::server(2091, "transaction rolled back"));
    EXPECT_THROW(session->applyUpdates({&emp}), OracleError);
    EXPECT_TRUE(emp.updatesPending());
    EXPECT_FALSE(session->inTransaction());
    emp.cancelUpdates();
    EXPECT_EQ(emp.fieldByName("ENAME")->asString(), "EMP1");
    EXPECT_FALSE(emp.updatesPending());
}

TEST_F(DataSetTest, CancelUpdatesRestoresDeletedAndDropsInsertedRecords)
{
    emp.setCachedUpdates(true);
    emp.open();
    // The record is edited and then deleted, so cancelling must reach back past the edit to the
    // value first read, EMP2, and not restore "CHANGED FIRST".
    emp.setRecNo(1);
    emp.edit();
    emp.fieldByName("ENAME")->setAsString("CHANGED FIRST");
    emp.post();
    emp.deleteRecord();
    emp.append();
    emp.fieldByName("ENAME")->setAsString("NEW");
    emp.post();
    // One delete and one append leave the count at 5, the same as after cancelling. The count
    // alone proves little, so the loop below compares names and order too.
    EXPECT_EQ(emp.recordCount(), 5);
    emp.cancelUpdates();
    ASSERT_EQ(emp.recordCount(), 5);
    for (int i = 0; i < 5; ++i) {
        emp.setRecNo(i);
        EXPECT_EQ(emp.fieldByName("ENAME")->asString(), QStringLiteral("EMP%1").arg(i + 1));
    }
    EXPECT_EQ(server->executed().size(), 1);
}

TEST_F(DataSetTest, DetailFollowsTheMastersCurrentRecord)
{
    server->on("select * from dept").returns({{"DEPTNO", FieldType::Integer}, {"DNAME"}}, {{10, "A"}, {20, "B"}});
    // The answer is built from the bind value, so the detail text shows which master record the
    // query ran for. The bind is looked up as DEPTNO although the variable was declared in lower
    // case.
    server->on("select * from emp where deptno = :deptno").answers([](const Call& call) {
        scripted::Response response;
        response.columns = {{"ENAME"}};
        response.rows = {{QStringLiteral("EMP OF %1").arg(call.binds.value("DEPTNO").toInt())}};
        return response;
    });
    DataSet dept(session.get());
    dept.setSQL("select * from dept");
    DataSet detail(session.get());
    detail.setSQL("select * from emp where deptno = :deptno");
    detail.declareVariable("deptno", VariableType::Integer);
    detail.setMaster(&dept);

    // The detail is never opened directly: opening, moving and closing the master drive it through
    // setMaster().
    dept.open();
    ASSERT_TRUE(detail.active());
    EXPECT_EQ(detail.field(0)->asString(), "EMP OF 10");
    dept.next();
    EXPECT_EQ(detail.field(0)->asString(), "EMP OF 20");
    dept.close();
    EXPECT_FALSE(detail.active());
    // The detail already depends on dept, so this link would close a circle in which each waits
    // for the other; indirect loops are refused as well.
    EXPECT_EQ(errorText([&] { dept.setMaster(&detail); }), "A data set cannot be its own master");
}

TEST_F(DataSetTest, QueryByExampleBindsEveryCondition)
{
    // Conditions become numbered binds by column position, and the original query is wrapped, not
    // edited. Text such as O'BRIEN% therefore needs no quoting, ">= 1000" is split into the
    // operator and the number 1000.0, and a bare date is compared with equals.
    const QString filtered = "select * from (\n" + empSql + "\n) where \"ENAME\" like :QBE_3 and \"SAL\" >= :QBE_4 and \"HIRED\" = :QBE_5";
    server->on(filtered).returns(empColumns(), empRows(1));
    emp.open();
    emp.enterQuery();
    EXPECT_EQ(emp.state(), DataSet::State::Query);
    // In query mode the single record is the blank form that takes the conditions, not a row of
    // the result.
    EXPECT_EQ(emp.recordCount(), 1);
    emp.fieldByName("ENAME")->setAsString("O'BRIEN%");
    emp.fieldByName("SAL")->setAsString(">= 1000");
    emp.fieldByName("HIRED")->setAsString("01.02.2020");
    emp.executeQuery();
    EXPECT_EQ(emp.state(), DataSet::State::Browse);
    EXPECT_EQ(emp.recordCount(), 1);
    const Call call = server->executed().last();
    EXPECT_EQ(call.sql, filtered);
    EXPECT_EQ(call.binds.value("QBE_3"), QVariant("O'BRIEN%"));
    EXPECT_EQ(call.binds.value("QBE_4"), QVariant(1000.0));
    EXPECT_EQ(call.binds.value("QBE_5"), QVariant(QDateTime(QDate(2020, 2, 1), QTime(0, 0))));

    emp.enterQuery();
    EXPECT_EQ(emp.fieldByName("SAL")->asString(), ">= 1000"); // the last conditions are offered again
    emp.fieldByName("SAL")->setAsString("lots");
    EXPECT_EQ(errorText([&] { emp.executeQuery(); }), "Field SAL: \"lots\" is not a valid number");
    emp.cancelQuery();
    EXPECT_EQ(emp.state(), DataSet::State::Browse);
}

TEST_F(DataSetTest, LongAndLobContentsAreReadAndWritten)
{
    // Both sizes exceed 65535, so a length kept in 16 bits anywhere on the way would cut the
    // contents.
    const QString longText(70000, QLatin1Char('L'));
    const QByteArray picture(100000, '\x7f');
    server->on("select rowid, d.* from docs d")
        .returns({{"ROWID", FieldType::RowId}, {"BODY", FieldType::Clob}, {"NOTES", FieldType::Long}, {"IMG", FieldType::Blob}},
                 {{"R1", longText, "old notes", picture}});
    // NOTES is column 3 and stays unchanged, so V3 is absent from the update.
    server->on("update docs set BODY = :V2, IMG = :V4 where rowid = :ROWID_").rowsProcessed(1);
    DataSet docs(session.get());
    // Without a reread the update is the last statement executed, and the 70001 characters read
    // back at the end come from the posted record itself.
    docs.setRefreshAfterPost(false);
    docs.setSQL("select rowid, d.* from docs d");
    docs.open();
    EXPECT_EQ(docs.fieldByName("BODY")->asString(), longText);
    EXPECT_EQ(docs.fieldByName("NOTES")->asString(), "old notes");
    EXPECT_EQ(docs.fieldByName("IMG")->asBytes(), picture);
    docs.edit();
    docs.fieldByName("BODY")->setAsString(longText + "!");
    docs.fieldByName("IMG")->setAsBytes(QByteArray("\x01\x02", 2));
    docs.post();
    const Call update = server->executed().last();
    EXPECT_EQ(update.binds.value("V2").toString().size(), 70001);
    EXPECT_EQ(update.binds.value("V4"), QVariant(QByteArray("\x01\x02", 2)));
    EXPECT_EQ(docs.fieldByName("BODY")->asString().size(), 70001);
}
