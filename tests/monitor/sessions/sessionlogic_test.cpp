#include "monitor/sessions/sessionlogic.h"

#include <gtest/gtest.h>

namespace {

using namespace sessionlogic;

TEST(SessionSql, RewrittenLinesFollowTheUserSwitchAndTheOrder)
{
    QStringList sql = sessionSql();
    ASSERT_EQ(sql.size(), 20);
    EXPECT_EQ(sql.at(kOrderLine), "ORDER BY  USERNAME");
    EXPECT_EQ(sql.at(11), " from v$session");
    EXPECT_EQ(columnsLine(false), "substr(username,1,25) i_USERNAME,SID,substr(osUser,1,25) i_OSUSER,");
    EXPECT_EQ(columnsLine(true), "substr(username,1,25) i_USERNAME,log.log_ipluser, log.log_datefrom,SID,"
                                 "substr(osUser,1,25) i_OSUSER,");
    EXPECT_TRUE(joinLine(false).isEmpty());
    EXPECT_EQ(joinLine(true), " left outer join vesk.isec_log log on log.log_station = terminal and log.log_conn = "
                              "sid and log_dateto is null");
    EXPECT_EQ(orderLine("SID"), "ORDER BY SID");
    EXPECT_TRUE(orderLine("").isEmpty());
}

TEST(SessionSql, FiltersBecomeBindsNeverText)
{
    const struct {
        const char *user, *osUser, *program;
        bool active;
        const char *upor, *osUpor, *prog, *activeBind;
    } cases[] = {
        {"", "", "", false, "ALL", "ALL", "ALL", "ALL"},
        {"SC", "", "EXCEL", true, "SC%", "ALL", "%EXCEL%", "ACTIVE"},
        {"O'NEIL", "X' OR '1'='1", "", false, "O'NEIL%", "X' OR '1'='1%", "ALL", "ALL"},
    };
    for (const auto& c : cases) {
        const SessionBinds b = sessionBinds(c.user, c.osUser, c.program, c.active);
        EXPECT_EQ(b.upor, c.upor);
        EXPECT_EQ(b.OSupor, c.osUpor);
        EXPECT_EQ(b.prog, c.prog);
        EXPECT_EQ(b.active, c.activeBind);
    }
}

TEST(SessionOrder, AllowsOnlyTheListsColumns)
{
    const struct {
        const char* order;
        bool showUser;
        std::optional<QString> result;
    } cases[] = {
        {"SID", false, "SID"},
        {"username desc", false, "USERNAME DESC"},
        {" i_username ,  sid  asc", false, "I_USERNAME, SID ASC"},
        {"SERIAL#,LAST_CALL_ET DESC", false, "SERIAL#, LAST_CALL_ET DESC"},
        {"LOG_IPLUSER", true, "LOG_IPLUSER"},
        {"LOG_IPLUSER", false, std::nullopt},
        {"SID; drop table x", false, std::nullopt},
        {"(select 1 from dual)", false, std::nullopt},
        {"SID DESC NULLS FIRST", false, std::nullopt},
        {"PASSWORD", false, std::nullopt},
        {"SID,", false, std::nullopt},
        {"", false, std::nullopt},
        {"1", false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkedOrder(c.order, c.showUser), c.result) << c.order;
}

TEST(SessionOrder, TitleClickDropsTheLeadingPrefix)
{
    EXPECT_EQ(orderOfTitle("I_USERNAME"), "USERNAME");
    EXPECT_EQ(orderOfTitle("i_osuser"), "OSUSER");
    EXPECT_EQ(orderOfTitle("SERIAL#"), "SERIAL#");
    EXPECT_EQ(orderOfTitle("LOG_IPLUSER"), "LOG_IPLUSER");
    EXPECT_EQ(orderOfTitle("I_" + QString(60, 'X')), QString(50, 'X'));
}

TEST(SessionKill, StatementOnlyForWholeNumbers)
{
    EXPECT_EQ(killStatement("57", "1234", true), "ALTER SYSTEM KILL SESSION '57,1234' IMMEDIATE");
    EXPECT_EQ(killStatement(" 57 ", "1234", false), "ALTER SYSTEM KILL SESSION '57,1234'");
    for (const auto& [sid, serial] : {std::pair{"", "1"}, std::pair{"57", ""}, std::pair{"5 7", "1"},
                                      std::pair{"57", "1' IMMEDIATE --"}, std::pair{"-1", "2"}, std::pair{"SCOTT", "3"}})
        EXPECT_EQ(killStatement(sid, serial, true), std::nullopt) << sid << "," << serial;
}

TEST(SessionTrace, ProcessIdLosesLeadingZeros)
{
    const struct {
        const char *spid, *expected;
    } cases[] = {{"000345", "345"}, {"345", "345"}, {"000", "0"}, {"0", "0"}, {"", ""}, {"1020", "1020"}};
    for (const auto& c : cases)
        EXPECT_EQ(withoutLeadingZeros(c.spid), c.expected) << c.spid;
}

TEST(LockReport, RowsAndCellsAreTakenWhole)
{
    const QString longCell = QString(300, 'x');
    const QString longRow = [] {
        QString row;
        for (int i = 0; i < 3000; ++i)
            row += QStringLiteral("cell%1#*").arg(i);
        return row;
    }();
    const struct {
        const char* name;
        QString report;
        QList<QStringList> rows;
    } cases[] = {
        {"two rows", "X#*Y#*##Z#*##", {{"X", "Y"}, {"Z"}}},
        {"no row end", "X#*Y#*", {}},
        {"empty", "", {}},
        {"trailing text ignored", "A#*##tail#*", {{"A"}}},
        {"blanks trimmed right", "  A  #*B \t#*##", {{"  A", "B"}}},
        {"last cell without end", "A#*B##", {{"A", "B"}}},
        {"empty row", "##A#*##", {{}, {"A"}}},
        {"long cell kept", "A#*" + longCell + "#*B#*##", {{"A", longCell, "B"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseLockReport(c.report), c.rows) << c.name;

    // A report far beyond a few thousand characters keeps every row and cell.
    QString big;
    for (int r = 0; r < 50; ++r)
        big += longRow + "##";
    const QList<QStringList> rows = parseLockReport(big);
    ASSERT_EQ(rows.size(), 50);
    EXPECT_EQ(rows.last().size(), 3000);
    EXPECT_EQ(rows.last().last(), "cell2999");
}

} // namespace

#include "monitor/sessions/infobinds.h"

namespace {

TEST(InformationBinds, SqlAreaLimitsFallBackAndAnEmptyTextMeansEverything)
{
    const struct {
        const char *text, *exec, *proc, *textBind;
        qint64 execBind, procBind;
    } cases[] = {
        {"", "1000", "0", "CEL_TEXT", 1000, 0}, {"SELECT", "0", "-5", "SELECT%", 1, 10},
        {"x", "abc", "", "x%", 1, 10},          {"", " 25 ", "7", "CEL_TEXT", 25, 7},
    };
    for (const auto& c : cases) {
        const infobinds::SqlAreaBinds b = infobinds::sqlAreaBinds(c.text, c.exec, c.proc);
        EXPECT_EQ(b.text, c.textBind) << c.exec;
        EXPECT_EQ(b.exec, c.execBind) << c.exec;
        EXPECT_EQ(b.proc, c.procBind) << c.proc;
    }
}

TEST(InformationBinds, ObjectCacheWithAllAndNoOwnerListsEveryTypeOfEveryOwnerButSys)
{
    const struct {
        const char *owner, *object, *type, *tip, *upor, *ime;
    } cases[] = {{"", "", "ALL", "", "NIL", ""},
                 {"SCOTT", "EMP", "TABLE", "TABLE", "SCOTT%", "EMP%"},
                 {"", "PCK", "PACKAGE BODY", "PACKAGE BODY", "NIL", "PCK%"}};
    for (const auto& c : cases) {
        const infobinds::ObjCacheBinds b = infobinds::objCacheBinds(c.owner, c.object, c.type);
        EXPECT_EQ(b.tip, c.tip);
        EXPECT_EQ(b.upor, c.upor);
        EXPECT_EQ(b.imeTabele, c.ime);
    }
    EXPECT_EQ(infobinds::prefix("SC"), "SC%");
    EXPECT_TRUE(infobinds::schedulerJobsSql().join(' ').contains("failure_count, nls_env"));
}

} // namespace
