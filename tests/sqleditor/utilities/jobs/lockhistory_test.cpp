/*
 * Checks the text and value handling behind a lock history: typed filters become a statement with
 * separate bind values, logged messages split on # into their pieces, a replay of the log gives
 * the locks still open, and the rows turn into a printable list and per-minute totals. Most tests
 * are tables of cases run through one function. Input errors are expected as a thrown InputError
 * whose field tells which input was unusable. Dates and the current day are fixed values, so
 * results do not depend on when the tests run.
 */
#include "sqleditor/utilities/jobs/lockhistory.h"

#include "platform/oracle/conversion.h"
#include "platform/oracle/rowstore.h"

#include <gtest/gtest.h>

namespace {

using namespace lockhistory;

// Blanks around an item are trimmed unless double quotes enclose it, and a doubled quote inside
// quotes stands for one. A single quote is ordinary text, so a'b stays whole.
TEST(LockHistory, ListsSplitAsTypedAndDropEmptyItems)
{
    const QList<QPair<QString, QStringList>> cases = {
        {"12,15", {"12", "15"}},
        {"12, 15", {"12", "15"}},
        {"12,,15", {"12", "15"}},
        {"a'b", {"a'b"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"", {}},
        {" , ", {}},
    };
    for (const auto& [text, items] : cases)
        EXPECT_EQ(splitList(text), items) << text.toStdString();
}

// A filter that builds without error. Tests change only the fields they are about, so an error can
// be traced to that change. The end time is left unset, which means no upper bound.
HistoryFilter filter()
{
    HistoryFilter f;
    f.codes = {"Z#", "O#", "D#"};
    f.date = "13.12.2026";
    f.timeFrom = "9:05";
    return f;
}

// An unbound name yields an invalid QVariant, so the comparison in the test fails instead of
// reading past the list.
QVariant bind(const Statement& s, const QString& name)
{
    for (const auto& [bound, value] : s.binds) {
        if (bound == name)
            return value;
    }
    return {};
}

TEST(LockHistory, TheStatementBindsEveryFilterAndOrdersOnlyTheLastMonth)
{
    const QDate today(2026, 12, 13);
    HistoryFilter f = filter();
    f.connections = "12, 'x";
    f.users = "SCOTT";
    f.type = "Z";
    f.timeTo = "10:00";
    Statement s = historyStatement(f, today);
    ASSERT_EQ(s.lines.size(), 12);
    // One placeholder is numbered per list item, so "12, 'x" gives :conn0 and :conn1, with the odd
    // second item carried only as a bound value.
    EXPECT_EQ(s.lines.at(5), " lockConn in (:conn0,:conn1) and");
    EXPECT_EQ(bind(s, "conn1"), "'x");
    EXPECT_EQ(s.lines.at(10), " and lockUser in (:upor0)");
    EXPECT_EQ(bind(s, "vrsta"), "Z#O#D#");
    // 2 is the length of a code such as Z#. With alarms set the bind is 3, as long as a code like
    // AI#.
    EXPECT_EQ(bind(s, "dol"), 2);
    EXPECT_EQ(bind(s, "tip"), "#Z#");
    EXPECT_EQ(bind(s, "vred"), "*");
    EXPECT_EQ(bind(s, "traja"), 0);
    EXPECT_EQ(bind(s, "datumOd").toDateTime(), QDateTime(today, QTime(9, 5)));
    EXPECT_EQ(bind(s, "datumDo").toDateTime(), QDateTime(today, QTime(10, 0)));
    EXPECT_TRUE(s.lines.at(8).contains(":datumDo"));
    EXPECT_EQ(s.lines.at(11), " order by LockDate desc, lockmess");
    EXPECT_FALSE(s.lines.join(' ').contains("'x")) << "nothing typed reaches the text";

    f = filter();
    f.alarms = true;
    // No codes selected binds * in place of the joined codes, the same mark an unset value filter
    // gets above.
    f.codes.clear();
    f.date = "1.11.2026";
    s = historyStatement(f, today);
    EXPECT_EQ(bind(s, "vrsta"), "*");
    EXPECT_EQ(bind(s, "dol"), 3);
    EXPECT_TRUE(s.lines.at(5).isEmpty());
    EXPECT_TRUE(s.lines.at(10).isEmpty());
    EXPECT_FALSE(s.lines.at(8).contains(":datumDo"));
    // 1.11. lies 42 days before the given day, so the sort gives way to a condition that is always
    // true and the statement still has its last line.
    EXPECT_EQ(s.lines.at(11), " and 1=1");
}

// Each case spoils exactly one field, so the expected error does not depend on the order in which
// fields are checked. 31.02.2024 is well formed but no calendar day, and 9:75 has an impossible
// minute.
TEST(LockHistory, UnusableFieldsAreNamed)
{
    struct Case {
        const char* date;
        const char* from;
        const char* to;
        const char* duration;
        InputError::Field field;
    };
    const QList<Case> cases = {
        {"", "9:00", "", "0", InputError::Date},
        {"31.02.2024", "9:00", "", "0", InputError::Date},
        {"13.12.2026", "", "", "0", InputError::TimeFrom},
        {"13.12.2026", "9:75", "", "0", InputError::TimeFrom},
        {"13.12.2026", "9:00", "25:00", "0", InputError::TimeTo},
        {"13.12.2026", "9:00", "", "x", InputError::Duration},
    };
    for (const Case& c : cases) {
        HistoryFilter f = filter();
        f.date = c.date;
        f.timeFrom = c.from;
        f.timeTo = c.to;
        f.duration = c.duration;
        try {
            historyStatement(f, QDate(2026, 12, 13));
            // Reached only when nothing was thrown; without it an accepted bad field would pass
            // unnoticed.
            ADD_FAILURE() << c.date << " " << c.from << " " << c.duration;
        } catch (const InputError& error) {
            EXPECT_EQ(error.field, c.field) << c.date << " " << c.from << " " << c.duration;
        }
    }
}

// Kind and value are counted back from the last #: the value lies between the last two, the kind
// before it. Text after the last # is ignored, so dropping the closing # from the first message
// shifts the result from ORDERS and 4711 to 7 and ORDERS. A value is cut at 200 characters.
TEST(LockHistory, MessagesSplitIntoKindAndValue)
{
    const QList<QStringList> cases = {
        {"Z#LOCK12#SCOTT#7#ORDERS#4711#", "ORDERS", "4711"},
        {"Z#LOCK12#SCOTT#7#ORDERS#4711", "7", "ORDERS"},
        {"no hash at all", "", ""},
        {"#", "", ""},
        {"value#", "", "value"},
        {"AI#ALARM3#HR#x#KIND#" + QString(250, 'v') + "#", "KIND", QString(200, 'v')},
    };
    for (const QStringList& c : cases) {
        const LockMess split = SplitLockMess(c.at(0));
        EXPECT_EQ(split.kind, c.at(1)) << c.at(0).toStdString();
        EXPECT_EQ(split.value, c.at(2)) << c.at(0).toStdString();
    }
}

LogRow row(int minute, const QString& message)
{
    const QDateTime at(QDate(2026, 12, 13), QTime(9, minute));
    return {at, at.toString("dd.MM.yyyy HH:mm:ss"), message, "OK"};
}

// An expected line holds the lock's time, user(connection), value, then the next connection on
// that value with its time, or () if none followed. An entry that already names a follower stays
// listed after its own unlock, as the two cases with several connections show.
TEST(LockHistory, ReplayFindsTheLocksLeftOpenInEitherListOrder)
{
    struct Case {
        const char* name;
        QList<LogRow> rows; // oldest first
        QStringList open;
    };
    const QList<Case> cases = {
        {"a lock and its unlock", {row(1, "Z#LOCK12#SCOTT#1#T#A#"), row(2, "O#LOCK12#SCOTT#1#T#A#")}, {}},
        {"an immediate unlock", {row(1, "Z#LOCK12#SCOTT#1#T#A#"), row(2, "D#LOCK12#SCOTT#1#T#A#")}, {}},
        {"relocked after its unlock",
         {row(1, "Z#LOCK12#SCOTT#1#T#A#"), row(2, "O#LOCK12#SCOTT#1#T#A#"), row(3, "Z#LOCK12#SCOTT#1#T#A#")},
         {"13.12.2026 09:03:00 \tSCOTT(12)  \tA  \t()  "}},
        {"a second connection on the same value",
         {row(1, "Z#LOCK12#SCOTT#1#T#A#"), row(2, "Z#LOCK15#HR#1#T#A#"), row(3, "O#LOCK12#SCOTT#1#T#A#")},
         {"13.12.2026 09:01:00 \tSCOTT(12)  \tA  \tHR(15)  13.12.2026 09:02:00",
          "13.12.2026 09:02:00 \tHR(15)  \tA  \t()  "}},
        {"a user too long for the ten characters",
         {row(1, "Z#LOCK1234#LONGUSER#1#T#B#")},
         {"13.12.2026 09:01:00 \t(1234)  \tB  \t()  "}},
        {"other codes are ignored", {row(1, "S#LOCK12#SCOTT#1#T#A#"), row(2, "AI#ALARM12#SCOTT#1#T#A#")}, {}},
        {"three connections on one value, the first coming back",
         {row(1, "Z#LOCK12#SCOTT#1#T#A#"), row(2, "Z#LOCK15#HR#1#T#A#"), row(3, "Z#LOCK17#X#1#T#A#"),
          row(4, "O#LOCK15#HR#1#T#A#"), row(5, "Z#LOCK12#SCOTT#1#T#A#")},
         {"13.12.2026 09:01:00 \tSCOTT(12)  \tA  \tHR(15)  13.12.2026 09:02:00",
          "13.12.2026 09:02:00 \tHR(15)  \tA  \tX(17)  13.12.2026 09:03:00",
          "13.12.2026 09:03:00 \tX(17)  \tA  \tSCOTT(12)  13.12.2026 09:05:00",
          "13.12.2026 09:05:00 \tSCOTT(12)  \tA  \t()  "}},
        {"a released slot is taken by the next lock",
         {row(1, "Z#LOCK12#SCOTT#1#T#A#"), row(2, "Z#LOCK15#HR#1#T#B#"), row(3, "O#LOCK12#SCOTT#1#T#A#"),
          row(4, "Z#LOCK17#X#1#T#C#")},
         {"13.12.2026 09:04:00 \tX(17)  \tC  \t()  ", "13.12.2026 09:02:00 \tHR(15)  \tB  \t()  "}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(openLocks(c.rows), c.open) << c.name << " (oldest first)";
        // The same rows reversed must give the identical list, so the replay has to work out the
        // direction itself.
        const QList<LogRow> newestFirst(c.rows.crbegin(), c.rows.crend());
        EXPECT_EQ(openLocks(newestFirst), c.open) << c.name << " (newest first)";
    }
}

// Each lock has its own value and second, so none follows another and the order is unambiguous.
// The row number serves as the time text, which lets the first and last lines be recognised.
TEST(LockHistory, ReplayHasNoLimitOnOpenLocks)
{
    QList<LogRow> rows;
    for (int i = 0; i < 2500; ++i)
        rows.append({QDateTime(QDate(2026, 12, 13), QTime(0, 0).addSecs(i)), QString::number(i),
                     QStringLiteral("Z#LOCK%1#U#1#T#V%1#").arg(i), "OK"});
    const QStringList open = openLocks(rows);
    ASSERT_EQ(open.size(), 2500);
    EXPECT_TRUE(open.first().startsWith("0 \tU(0)"));
    EXPECT_TRUE(open.last().startsWith("2499 \tU(2499)"));
}

// Pieces are counted from the front here: O#LOC#U# leaves kind and value blank, and a missing
// closing # does not shift them. The user comes from the message, so the constant SCOTT in
// LOCKUSER must not show up in the HR lines.
TEST(LockHistory, PrintableListIsWrittenStraightFromTheFetchedRows)
{
    // The history's columns in another order than the list's, with one the list does not read.
    oracle::RowStore rows({{"LOCKRESP"}, {"LOCKUSER"}, {"LOCKMESS"}, {"LOCKDATE", oracle::FieldType::Date}});
    // The 750 milliseconds must vanish from the printed time.
    const QDateTime at(QDate(2026, 12, 13), QTime(9, 1, 0, 750));
    struct Case {
        const char* name;
        QVariant date;
        QVariant message;
        QVariant response;
        QString line;
    };
    const QList<Case> cases = {
        {"a lock", at, "Z#LOCK12#SCOTT#7#ORDERS#4711#", "OK",
         "13.12.2026 09:01:00\t\tLock  \t12 \tSCOTT \tORDERS \t4711 \t \t\tOK"},
        {"an alarm without a code text", at, "AA#ALARM3#HR#x#K#V#", "OK", "13.12.2026 09:01:00\t\t \t3 \tHR \tK \tV \t \t\tOK"},
        {"an alarm", at, "AI#ALARM45#HR#x#K#V#", "NOK", "13.12.2026 09:01:00\t\tNotify Interest \t45 \tHR \tK \tV \t \t\tNOK"},
        {"a message without #", at, "garbage", "OK", "13.12.2026 09:01:00\t\t \t \t \t \t \t \t\tOK"},
        {"a pipe too short for a connection", at, "O#LOC#U#", "OK", "13.12.2026 09:01:00\t\tUnlock  \t \tU \t \t \t \t\tOK"},
        {"nulls", QVariant(), QVariant(), QVariant(), "\t\t \t \t \t \t \t \t\t"},
        {"blanks a CHAR column pads with", at, "Z#LOCK1#U#x#K#V  ", "OK   ",
         "13.12.2026 09:01:00\t\tLock  \t1 \tU \tK \tV \t \t\tOK"},
        {"a value over 200 characters", at, "Z#LOCK1#U#x#K#" + QString(250, 'v') + "#", "OK",
         "13.12.2026 09:01:00\t\tLock  \t1 \tU \tK \t" + QString(200, 'v') + " \t \t\tOK"},
        {"national letters and a character beyond two bytes", at, QString::fromUtf8("D#LOCK7#ŽAN#x#ŠIFRA#Čšž€😀#"),
         QString::fromUtf8("Že"),
         QString::fromUtf8("13.12.2026 09:01:00\t\tUnlock Immediate \t7 \tŽAN \tŠIFRA \tČšž€😀 \t \t\tŽe")},
        {"a year of three digits, in the server's calendar", oracle::serverDateTime(oracle::serverDate(987, 6, 5), QTime(4, 3, 2)),
         "K#LOCK1#U#", "OK", "05.06.0987 04:03:02\t\tSemaphor END \t1 \tU \t \t \t \t\tOK"},
    };
    QStringList lines = {"DATE    \t\t\tTYPE\tCONN\tUSER\tKIND\tVALUE\t\t\t\tRESPONSE", QString(220, '-')};
    for (const Case& c : cases) {
        // Cells are appended in the order the columns were declared: response, user, message,
        // date.
        rows.appendValue(c.response);
        rows.appendText(u"SCOTT");
        rows.appendValue(c.message);
        rows.appendValue(c.date);
        lines.append(c.line);
    }
    // The indexes name the date, message and response columns. Splitting also proves there is no
    // closing line break, since that would add an empty element and fail the size check.
    const QStringList printed = QString::fromUtf8(printableList(rows, 3, 2, 0)).split('\n');
    ASSERT_EQ(printed.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(printed.at(i), lines.at(i)) << (i < 2 ? "header" : cases.at(i - 2).name);
    EXPECT_EQ(QString::fromUtf8(printableList(oracle::RowStore({{"LOCKDATE", oracle::FieldType::Date}, {"LOCKMESS"}, {"LOCKRESP"}}), 0, 1, 2)),
              lines.at(0) + '\n' + lines.at(1))
        << "an empty history prints the header alone";
}

// A blank line follows the tenth minute, so eleven entries give 11 + 1 lines plus three closing
// ones: blank, rule and total. The counts 1 to 11 add up to 66.
TEST(LockHistory, StatisticsLines)
{
    QList<QPair<QString, qint64>> minutes;
    for (int i = 0; i < 11; ++i)
        minutes.append({QStringLiteral("13.12.2026 09:%1").arg(i, 2, 10, QLatin1Char('0')), i + 1});
    const QStringList memo = statisticsMemo(minutes);
    ASSERT_EQ(memo.size(), 11 + 1 + 3);
    EXPECT_EQ(memo.at(0), "13.12.2026 09:00\t\t\t1");
    EXPECT_TRUE(memo.at(10).isEmpty());
    EXPECT_EQ(memo.last(), "  SKUPAJ : 66");
    EXPECT_EQ(statisticsMemo({}), (QStringList{"", QString(42, '_'), "  SKUPAJ : 0"}));
}

// Single digits are padded, so 9 and 5 become 09:05, while hour 24 and minute 75 are refused under
// their own field names.
TEST(LockHistory, MinuteBoundsAreTwoDigitsOrNamed)
{
    EXPECT_EQ(minuteBound("1.2.2026", "9", "5"), "01.02.2026 09:05");
    for (const auto& [hour, minute, field] : QList<std::tuple<QString, QString, InputError::Field>>{
             {"24", "00", InputError::Hour}, {"x", "00", InputError::Hour}, {"9", "75", InputError::Minute}}) {
        try {
            minuteBound("1.2.2026", hour, minute);
            ADD_FAILURE() << hour.toStdString();
        } catch (const InputError& error) {
            EXPECT_EQ(error.field, field);
        }
    }
}

} // namespace
