/*
 * Pins down the SQL texts and choices behind tenant maintenance: status sets, sort columns, the
 * side of a tenant, object sources, compile statements, log names and the filter for deleting
 * scripts. These tests compare returned values and need no database. The last one builds up a
 * folder step by step, since reading the special scripts depends on which files are there.
 */
#include "sqleditor/utilities/tenants/maintenance.h"

#include "platform/text/textfile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tenants;

TEST(TenantMaintenance, StatusSetsAndOrderColumns)
{
    // Each flag adds its letter in the fixed order X, E, N, and no flags give an empty set.
    EXPECT_EQ(statusSet(false, true, false), "E");
    EXPECT_EQ(statusSet(false, false, false), "");
    EXPECT_EQ(statusSet(true, true, true), "XEN");
    EXPECT_EQ(statusSet(true, false, true), "XN");
    EXPECT_EQ(orderColumn("INDEX"), "UserIndex");
    EXPECT_EQ(orderColumn("UPORABNIK"), "userName");
    EXPECT_EQ(orderColumn("ZADNJA SKRIPTA"), "LastScriptDate");
    EXPECT_EQ(orderColumn("INSTANCA"), "Instance");
    // A heading that is not known falls back to UserIndex, so its text does not become part of the
    // column name.
    EXPECT_EQ(orderColumn("x; drop table t"), "UserIndex");
}

TEST(TenantMaintenance, ATenantsSideGivesTheOwnerAndTheContext)
{
    // The two records differ in every field, so each expected value shows which of them it came
    // from.
    const TenantUsers row{"IKOR5", "v5", "FKOR5", "r5"};
    const TenantUsers before{"IKOR1", "v1", "FKOR1", "r1"};
    const SideChoice vesk = chooseTenantSide(row, Side::Vesk, before);
    EXPECT_EQ(vesk.owner, "IKOR5");
    EXPECT_EQ(QStringList({vesk.context.userVesk, vesk.context.passVesk, vesk.context.userRuzivi, vesk.context.passRuzivi}),
              QStringList({"IKOR5", "v5", "FKOR5", "r5"}));
    const SideChoice ruzivi = chooseTenantSide(row, Side::Ruzivi, before);
    // On this side userVesk comes from the row, but passVesk keeps the earlier v1; both Ruzivi
    // values come from the row.
    EXPECT_EQ(ruzivi.owner, "FKOR5");
    EXPECT_EQ(QStringList({ruzivi.context.userVesk, ruzivi.context.passVesk, ruzivi.context.userRuzivi,
                           ruzivi.context.passRuzivi}),
              QStringList({"IKOR5", "v1", "FKOR5", "r5"}));
    EXPECT_EQ(recreationSide("FKOR5", "IKOR5"), Side::Ruzivi);
    EXPECT_EQ(recreationSide("IKOR5", "IKOR5"), Side::Vesk);
}

TEST(TenantMaintenance, SourceLinesEndInOneLineBreakEach)
{
    // The three lines end in LF, CR LF and nothing, and each comes out with exactly one CR LF. No
    // lines give an empty text, not a lone CREATE OR REPLACE.
    EXPECT_EQ(sourceFromLines({"PACKAGE P IS\n", "  X NUMBER;\r\n", "END;"}),
              "CREATE OR REPLACE PACKAGE P IS\r\n  X NUMBER;\r\nEND;\r\n");
    EXPECT_EQ(sourceFromLines({}), "");
    EXPECT_EQ(viewSource("v x", "select 1 from dual"), "CREATE OR REPLACE VIEW \"v x\" AS select 1 from dual");
}

TEST(TenantMaintenance, InvalidObjectsCompileInTheirOrderWithQuotedNames)
{
    // Sorted by key, GETSEQUENCE comes first because @ precedes A, then packages, their bodies and
    // the rest. Names are quoted only where needed, for small letters, a blank or a quote, which
    // is doubled. Types other than the package pair leave a blank after COMPILE.
    const struct {
        InvalidObject object;
        const char* key;
        const char* statement;
    } cases[] = {
        {{"IKOR5", "PCKA", "PACKAGE"}, "A", "ALTER PACKAGE IKOR5.PCKA COMPILE PACKAGE"},
        {{"IKOR5", "PCKA", "PACKAGE BODY"}, "B", "ALTER PACKAGE IKOR5.PCKA COMPILE BODY"},
        {{"IKOR5", "GETSEQUENCE", "FUNCTION"}, "@", "ALTER FUNCTION IKOR5.GETSEQUENCE COMPILE "},
        {{"IKOR5", "V1", "VIEW"}, "C", "ALTER VIEW IKOR5.V1 COMPILE "},
        {{"ikor5", "t x", "TRIGGER"}, "C", "ALTER TRIGGER \"ikor5\".\"t x\" COMPILE "},
        {{"IKOR5", "A\"B", "PROCEDURE"}, "C", "ALTER PROCEDURE IKOR5.\"A\"\"B\" COMPILE "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(invalidSortKey(c.object.name, c.object.type), c.key) << c.statement;
        EXPECT_EQ(compileStatement(c.object), c.statement);
    }
}

TEST(TenantMaintenance, ImportLogFilesOfATenant)
{
    EXPECT_EQ(veskLogFile("/logs/", "IKOR3"), "/logs/IKOR3.log");
    // The first letter of the tenant's name is replaced by a small f, so IKOR3 gives fKOR3; the
    // case matters on case-sensitive file systems.
    EXPECT_EQ(ruziviLogFile("/logs/", "IKOR3"), "/logs/fKOR3.log");
}

TEST(TenantMaintenance, ScriptDeletionFilterBindsWhatWasTyped)
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    // A lone percent sign means no condition, so only the first field reaches the WHERE clause.
    const auto below = scriptFilter({"B17", "%", "%"}, format);
    ASSERT_TRUE(below.filter);
    EXPECT_EQ(below.filter->where, " where script_name <= :manjse");
    EXPECT_EQ(below.filter->values, QList<QVariant>{QStringLiteral("B17")});

    const auto all = scriptFilter({"B17'--", "B1", "01.02.2024"}, format);
    ASSERT_TRUE(all.filter);
    // The wildcard is added in the SQL, so B1 is bound as typed. Names and values share one order,
    // and the date is bound as midnight of that day.
    EXPECT_EQ(all.filter->where, " where script_name <= :manjse and script_name like :enaka || '%' and script_date <= :od");
    EXPECT_EQ(all.filter->bindNames, (QStringList{"manjse", "enaka", "od"}));
    EXPECT_EQ(all.filter->values.at(0).toString(), "B17'--");
    EXPECT_EQ(all.filter->values.at(2).toDateTime(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));

    const auto none = scriptFilter({"%", "", "%"}, format);
    // A filter without conditions is still a valid result; callers must tell it from the missing
    // filter of a bad date.
    ASSERT_TRUE(none.filter);
    EXPECT_TRUE(none.filter->isEmpty());

    // February has no 31st. The whole filter is refused, because merely dropping the date
    // condition would match more scripts than were asked for.
    const auto badDate = scriptFilter({"%", "%", "31.02.2024"}, format);
    EXPECT_FALSE(badDate.filter);
    EXPECT_TRUE(badDate.problem.contains("31.02.2024"));

    // Only the first character is kept before the wildcard, and an empty field stays empty instead
    // of matching everything.
    EXPECT_EQ(likeFromBelow("B17"), "B%");
    EXPECT_EQ(likeFromBelow(""), "");
}

TEST(TenantMaintenance, SpecialScriptsAreAllReadBeforeAnyRuns)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    EXPECT_FALSE(readSpecialScripts(folder).problem.isEmpty());  // no list

    // The list mixes a comment, an empty line and a name padded with blanks; only the two trimmed
    // names count as scripts.
    TextFile::save(folder + "mu_proc.LST", {"# the host application's audit scripts", "", "btpr107par.sql", " pckaudit.sql "});
    TextFile::save(folder + "BTPR107PAR.SQL", {"create trigger vesk.btpr107par", "begin null; end;"});
    const SpecialScripts missing = readSpecialScripts(folder);
    EXPECT_TRUE(missing.problem.contains("pckaudit.sql", Qt::CaseInsensitive)) << missing.problem.toStdString();
    // The first script could be read, yet no texts are returned: one missing script holds back all
    // of them.
    EXPECT_TRUE(missing.texts.isEmpty());

    TextFile::save(folder + "pckaudit.sql", {"create package vesk.pckauditserver is end;"});
    const SpecialScripts read = readSpecialScripts(folder);
    EXPECT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
    // Names are reported as the list spells them, although the first file is stored in capitals.
    EXPECT_EQ(read.names, (QStringList{"btpr107par.sql", "pckaudit.sql"}));
    EXPECT_EQ(read.texts.first(), "create trigger vesk.btpr107par\r\nbegin null; end;");

    // The list is found in another spelling too, and one that holds only comments is reported as a
    // problem. The earlier list is removed before reading, so it cannot be picked up instead.
    TextFile::save(folder + "MU_proc.lst", {"# nothing"});
    QFile::remove(folder + "mu_proc.LST");
    EXPECT_FALSE(readSpecialScripts(folder).problem.isEmpty());
}

} // namespace
