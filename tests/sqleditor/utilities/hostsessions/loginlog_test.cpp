/*
 * Checks how logins become table rows, how figures are added as text, and how the input of the
 * host session windows becomes binds. A Grouper receives logins one by one and writes rows into a
 * table, either one per login or summed per user or station. LoginRows shows fetched rows straight
 * from the row store, and one test holds it to the same cells as the grouping. Cells are addressed
 * from row 0 here.
 */
#include "sqleditor/utilities/hostsessions/hostsessionsql.h"
#include "sqleditor/utilities/hostsessions/loginlog.h"

#include "platform/oracle/conversion.h"
#include "platform/oracle/rowstore.h"

#include <gtest/gtest.h>

namespace {

using loginlog::Grouping;
using loginlog::Login;

Login login(const QString& user, const QString& station, const QString& terminate, const QString& time,
            const QString& gets, const QString& counter)
{
    Login l;
    l.iplUser = user;
    l.osUser = user.toLower();
    l.station = station;
    l.dateFrom = "01.12.2026 08:00";
    // The counter doubles as the minutes, so the end time in a summed row tells which login it
    // came from.
    l.dateTo = "01.12.2026 09:" + counter;
    l.terminate = terminate;
    l.module = "FIN";
    l.version = "7.1";
    l.time = time;
    l.loginFrom = "01.12.2026 08:00:00";
    // Block gets come first and are the one figure that varies; the other four are constant.
    l.figures = {gets, "1", "2", "3", "4"};
    l.conn = "17";
    l.counter = counter;
    return l;
}

// The package's rows ordered by user: ANA twice logged out and once still logged in, then BOJAN.
const QList<Login> kLogins = {
    login("ANA", "PC1", "O", "1.5", "100", "10"),
    login("ANA", "PC2", "P", "0.25", "7", "11"),
    login("ANA", "PC1", "K", "2.25", "50", "12"),
    login("BOJAN", "PC2", "X", "3", "", "13"),
};

QStringList row(const loginlog::Table& table, int r)
{
    QStringList cells;
    for (int c = 0; c < loginlog::Table::columns; ++c)
        cells.append(table.cell(r, c));
    return cells;
}

TEST(LoginGrouping, PerLoginEveryRowStandsAloneAndLoggedInRowsShowNoFigures)
{
    loginlog::Table table;
    // The grouper writes into the table it is given, so the table is created first and read after
    // the last add().
    loginlog::Grouper grouper(Grouping::Login, table);
    for (const Login& l : kLogins)
        grouper.add(l);
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(row(table, 0), (QStringList{"1", "ANA", "ana", "PC1", "01.12.2026 08:00", "01.12.2026 09:10", "O", "FIN  7.1",
                                          "1.5", "01.12.2026 08:00:00", "100", "1", "2", "3", "4", "17", "10"}));
    EXPECT_EQ(table.cell(1, 6), "P");
    // Columns 10 to 14 are the five figures; ANA's second login has 7 block gets, which must not
    // appear.
    for (int c = 10; c <= 14; ++c)
        EXPECT_TRUE(table.cell(1, c).isEmpty()) << "a login still on has no final figures";
    EXPECT_TRUE(grouper.badRows().isEmpty());
}

TEST(LoginGrouping, SumsPerUserOrStationLeaveOutLoggedInRowsAndAddExactly)
{
    struct Case {
        Grouping grouping;
        QList<QStringList> expected; // count, user, os user, station, date to, status, module, time, block gets
    };
    // A summed row shows the end time of its last counted login: 09:12 comes from counter 12. In
    // the station case ANA's PC2 login lies between her two on PC1, and these still make one row
    // because a login with status P is left out. BOJAN has no block gets, so the sum stays empty
    // rather than 0.
    const QList<Case> cases = {
        {Grouping::User,
         {{"2", "ANA", "ana", "", "01.12.2026 09:12", "", "", "3.75", "150"},
          {"1", "BOJAN", "bojan", "", "01.12.2026 09:13", "", "", "3", ""}}},
        {Grouping::Station,
         {{"2", "", "", "PC1", "01.12.2026 09:12", "", "", "3.75", "150"}, // ANA on PC1 twice (PC2 logged in)
          {"1", "", "", "PC2", "01.12.2026 09:13", "", "", "3", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.grouping));
        loginlog::Table table;
        loginlog::Grouper grouper(c.grouping, table);
        for (const Login& l : kLogins)
            grouper.add(l);
        ASSERT_EQ(table.rowCount(), c.expected.size());
        for (int r = 0; r < table.rowCount(); ++r) {
            const QStringList cells = row(table, r);
            // Columns 4 and 9, the start and the logon time, are left out of the comparison.
            EXPECT_EQ((QStringList{cells[0], cells[1], cells[2], cells[3], cells[5], cells[6], cells[7], cells[8], cells[10]}),
                      c.expected.at(r));
        }
        EXPECT_TRUE(grouper.badRows().isEmpty());
    }
}

TEST(LoginGrouping, AFigureThatIsNoNumberNamesItsRowOnceAndTheSumGoesOn)
{
    loginlog::Table table;
    loginlog::Grouper grouper(Grouping::User, table);
    grouper.add(login("ANA", "PC1", "O", "1", "10", "1"));
    // Two bad figures in one login, yet its row is named once.
    grouper.add(login("ANA", "PC1", "O", "x", "n/a", "2"));
    grouper.add(login("ANA", "PC1", "O", "2", "5", "3"));
    grouper.add(login("BOJAN", "PC1", "O", "1", "1", "4"));
    grouper.add(login("BOJAN", "PC1", "O", "1", "bad", "5"));
    // Rows are numbered from 1, as in the count column: ANA's sum is 1 and BOJAN's is 2. The bad
    // figures are skipped, giving 1 + 2 = 3 and 10 + 5 = 15, but the login still counts, so the
    // count is 3.
    EXPECT_EQ(grouper.badRows(), (QList<int>{1, 2}));
    EXPECT_EQ(table.cell(0, 8), "3");
    EXPECT_EQ(table.cell(0, 10), "15");
    EXPECT_EQ(table.cell(0, 0), "3");
}

TEST(LoginGrouping, FiguresAddExactly)
{
    struct Case {
        const char* sum;
        const char* figure;
        const char* expected; // "": not a number
    };
    // An empty text adds nothing. 0.1 + 0.2 would not come out exactly in binary floating point,
    // and the twenty nines exceed 64 bits. A decimal comma is accepted, an exponent is not, and
    // trailing zeros are dropped: 10.50 + 0.50 gives 11.
    const Case cases[] = {
        {"", "12", "12"},
        {"12", "", "12"},
        {"0.1", "0.2", "0.3"},
        {"12.5", "3", "15.5"},
        {"99999999999999999999", "1", "100000000000000000000"},
        {"-1.25", "0.25", "-1"},
        {"0.5", "-0.75", "-0.25"},
        {"0.05", "0", "0.05"},
        {"10.50", "0.50", "11"},
        {"1,5", "1", "2.5"},
        {"-0.001", "0", "-0.001"},
        {"1", "1e3", ""},
        {"1", "x", ""},
        {"x", "1", ""},
    };
    for (const Case& c : cases) {
        const auto total = loginlog::addFigures(c.sum, c.figure);
        if (*c.expected)
            EXPECT_EQ(total.value_or("?"), c.expected) << c.sum << " + " << c.figure;
        else
            EXPECT_FALSE(total) << c.sum << " + " << c.figure;
    }
}

TEST(LoginGrouping, OneRowPerLoginIsReadFromTheFetchedRowsAsTheGroupingWouldWriteIt)
{
    // The package's columns in another order than the list reads them, with values of every kind a
    // cursor may give: texts a CHAR column pads, exact numbers, whole numbers, dates, NULL.
    QList<oracle::ColumnInfo> columns;
    loginlog::LoginColumns at{};
    // Builds the store's columns backwards: the last of the 17 becomes column 0, so at[16] is 0
    // and at[0] is 16. Code that ignored the mapping would read the wrong values.
    for (int i = int(loginlog::kLoginColumns.size()) - 1; i >= 0; --i) {
        at[std::size_t(i)] = int(columns.size());
        columns.append({loginlog::kLoginColumns[std::size_t(i)]});
    }
    auto store = std::make_unique<oracle::RowStore>(columns);
    const QDateTime logon = oracle::serverDateTime(QDate(2026, 12, 1), QTime(8, 0));
    const QList<QVariantList> logins = {
        // user, os user, station, from, to, status, module, version, time, logon, five figures, conn, counter
        {"ANA  ", "ana", "PC1", "01.12.2026 08:00", "01.12.2026 09:10", "O", "FIN", "7.1", "1.50", logon,
         "100", "1", "2", "3", "4", "17", 10},
        {"ANA", "ana", "PC2", logon, logon.addMSecs(250), "P", "FIN", QVariant(), "0.25", logon, "7", "1", "2", "3", "4",
         "17", 11},
        {"BOJAN", QVariant(), "PC2", logon, QVariant(), "X", QVariant(), QVariant(), "-3", logon, QVariant(),
         "0.000001", "12345678901234567890.5", "0", "4", 17, 12},
    };
    for (const QVariantList& values : logins) {
        // The store is filled column by column, so the values go in backwards to match the
        // reversed columns.
        for (int c = int(values.size()) - 1; c >= 0; --c) {
            const QVariant& value = values.at(c);
            // The time and the five figures are stored as exact numbers. NULL has no text to
            // convert and goes in as a plain value.
            if ((c == 8 || (c >= 10 && c <= 14)) && value.isValid())
                store->appendNumber(*oracle::Decimal::fromText(value.toString()));
            else
                store->appendValue(value);
        }
    }
    loginlog::Table table;
    loginlog::Grouper grouper(Grouping::Login, table);
    // One object serves all rows, so readLogin has to set each field even for NULL; otherwise the
    // third login would show the second one's end time.
    loginlog::Login read;
    for (int r = 0; r < store->rowCount(); ++r) {
        loginlog::readLogin(*store, r, at, read);
        grouper.add(read);
    }
    // The store moves into LoginRows, so the reading loop above has to come first.
    loginlog::LoginRows shown(std::move(store), at);
    ASSERT_EQ(shown.rowCount(), 3);
    for (int r = 0; r < shown.rowCount(); ++r)
        for (int c = 0; c < loginlog::Table::columns; ++c)
            EXPECT_EQ(shown.cell(r, c), table.cell(r, c)) << "row " << r << ", column " << c;
    // The blanks after "ANA" are gone, 1.50 shows as 1.5, and the logon date appears as text with
    // seconds.
    EXPECT_EQ(row(table, 0), (QStringList{"1", "ANA", "ana", "PC1", "01.12.2026 08:00", "01.12.2026 09:10", "O",
                                          "FIN  7.1", "1.5", "01.12.2026 08:00:00", "100", "1", "2", "3", "4", "17", "10"}));
    // Milliseconds appear only when there are some: the same logon time without the 250 ends at
    // the seconds.
    EXPECT_EQ(shown.cell(1, 5), "01.12.2026 08:00:00.250");
    EXPECT_EQ(shown.cell(1, 10), "") << "a login still on shows no figures";
    EXPECT_EQ(shown.cell(2, 12), "12345678901234567890.5");
    // Module and version are both NULL, which leaves just the two blanks between them.
    EXPECT_EQ(shown.cell(2, 7), "  ");

    // The fetched row still holds 7 block gets. Once its status is K it no longer looks like a
    // login still on, and the figures must stay blank all the same.
    shown.setCell(1, 6, "K");
    EXPECT_EQ(shown.cell(1, 6), "K");
    EXPECT_EQ(shown.cell(1, 10), "") << "a mark leaves the figures as they were listed";
    EXPECT_EQ(shown.cell(0, 6), "O");
}

TEST(HostSessionInput, PipeFiltersAndTheLongLoginTime)
{
    // An empty filter becomes "*", a typed one gets "%" added, and the flag turns "*" into "N".
    const hostsessions::PipeBinds any = hostsessions::pipeBinds("", "", false);
    EXPECT_EQ(any.upor, "*");
    EXPECT_EQ(any.pipa, "*");
    EXPECT_EQ(any.allPipes, "*");
    const hostsessions::PipeBinds some = hostsessions::pipeBinds("SCO", "LOCK", true);
    EXPECT_EQ(some.upor, "SCO%");
    EXPECT_EQ(some.pipa, "LOCK%");
    EXPECT_EQ(some.allPipes, "N");

    // Day, hour and minute are padded to two digits.
    EXPECT_EQ(hostsessions::longLoginsTime("1.12.2026", "7", "5").value_or("?"), "01.12.2026 07:05");
    EXPECT_EQ(hostsessions::longLoginsTime("13.12.2026", "23", "59").value_or("?"), "13.12.2026 23:59");
    // Each case breaks one rule: hour 24, minute 60, a day February lacks, no date, and an hour
    // that is no number.
    for (const auto& [date, hour, minute] : {std::tuple{"13.12.2026", "24", "00"}, std::tuple{"13.12.2026", "23", "60"},
                                             std::tuple{"31.02.2026", "10", "00"}, std::tuple{"", "10", "00"},
                                             std::tuple{"13.12.2026", "x", "00"}})
        EXPECT_FALSE(hostsessions::longLoginsTime(date, hour, minute)) << date << " " << hour << ":" << minute;
}

} // namespace
