/*
 * Checks the text side of storage administration: plain page structs and unit choices go in, and
 * SQL strings or user messages come out. The builder tests copy a starting page, alter a few
 * fields and hand the edited and the original page to a plan function, which answers with a
 * problem, a statement, a status change and a follow-up. Comparisons are exact, so doubled blanks
 * and the spacing around brackets belong to what is checked. The other tests cover unit
 * conversion, cutting a page down to its changed settings, DROP statements and free-space texts.
 */
#include "common/sqlname.h"
#include "monitor/storage/freespacelogic.h"
#include "monitor/storage/storagelogic.h"

#include <gtest/gtest.h>

namespace {

using namespace storage;

// Bytes are cut down to whole units: 1048575 bytes is one short of 1 M, so it shows as 1023 K and
// as 0 M. Blocks keep their fraction: 1000 blocks of 2048 bytes are 2048000 bytes, which divided
// by 1048576 gives 1.953125 M.
TEST(StorageUnits, BytesAreWholeUnitsAndBlocksAreExactAtTheirBlockSize)
{
    struct Case {
        qint64 value;
        Unit unit;
        int blockSize; // 0: bytes
        QString shown;
    };
    // Some rows go beyond 32 bits on purpose. 4194301 blocks of 2048 bytes are 8589928448 bytes,
    // and the expected 8191.994140625 would also expose a result rounded to fewer digits.
    const Case cases[] = {
        {1048575, Unit::K, 0, "1023"},
        {1048575, Unit::M, 0, "0"},
        {5 * 1048576LL + 1, Unit::M, 0, "5"},
        {40LL * 1024 * 1048576, Unit::M, 0, "40960"},
        {100, Unit::K, 2048, "200"},
        {1000, Unit::M, 2048, "1.953125"},
        {512, Unit::M, 2048, "1"},
        {4194301, Unit::M, 2048, "8191.994140625"},
        {100, Unit::K, 8192, "800"},
        {1000, Unit::M, 8192, "7.8125"},
        {0, Unit::M, 8192, "0"},
    };
    for (const Case& c : cases) {
        const QString shown = c.blockSize == 0 ? BytesToUnit(c.value, c.unit) : BlocksToUnit(c.value, c.unit, c.blockSize);
        EXPECT_EQ(shown, c.shown) << c.value << " " << c.blockSize;
    }
    // Leaving out the block size gives the same answer as 2048 in the table above.
    EXPECT_EQ(BlocksToUnit(1000, Unit::M), "1.953125");
}

// changedOnly takes the edited page first and the original second; a setting that is equal in both
// comes back empty.
TEST(StorageSnapshots, ModifyKeepsOnlyChangedSettings)
{
    const TaTS before{"TS1", "T", "F", "T", "64", "64", "0", "1", "F", "200"};
    TaTS after = before;
    after.NextSize = "128";
    after.Unlimited = "T";
    after.Value = "";
    // The name and the online flag come back although neither changed. Value was cleared by the
    // edit, so it is as empty as an untouched field; the T in Unlimited is what carries that
    // change.
    EXPECT_EQ(changedOnly(after, before), (TaTS{"TS1", "T", "", "", "", "128", "", "", "T", ""}));

    const TaDF file{"/u01/a.dbf", "T", "USERS", "F", "100", "T", "10", "T", ""};
    TaDF resized = file;
    resized.UseExisting = "T";
    resized.FileSize = "200";
    // Name, online flag and tablespace stay although they are unchanged, while the autoextend
    // settings, equal in both pages, are emptied.
    EXPECT_EQ(changedOnly(resized, file), (TaDF{"/u01/a.dbf", "T", "USERS", "T", "200", "", "", "", ""}));

    // The initial size and the minimum number of an existing segment are never sent.
    const TaRB segment{"RBS1", "T", "RBS", "100", "100", "", "2", "100"};
    EXPECT_EQ(changedOnly(segment, segment), (TaRB{"RBS1", "T", "RBS", "", "", "", "", ""}));
}

// One row of a plan table. The plan is computed while the table is built, so a row holds a
// finished result beside the texts expected of it. An empty text means that part must be absent: a
// row with a problem also checks that no SQL comes with it.
struct PlanCase {
    const char* what;
    Plan plan;
    QString problem;
    QString statement;
    QString statusChange;
    // Defaulted so that rows without a second statement can stop after statusChange; expectPlans
    // still demands an empty follow-up for them.
    QString followUp = {};
};

// Uses EXPECT, not ASSERT, so one bad row does not hide the rows after it. All rows fail from the
// same place, and `what` tells them apart.
void expectPlans(const QList<PlanCase>& cases)
{
    for (const PlanCase& c : cases) {
        EXPECT_EQ(c.plan.problem, c.problem) << c.what;
        EXPECT_EQ(c.plan.statement, c.statement) << c.what;
        EXPECT_EQ(c.plan.statusChange, c.statusChange) << c.what;
        EXPECT_EQ(c.plan.followUp, c.followUp) << c.what;
    }
}

// tablespacePlan gets the edited page, the original, whether the tablespace is new, the ready
// DATAFILE clause and the units. A new tablespace yields CREATE, an existing one ALTER with just
// the differing settings, and going online or offline takes a statement of its own.
TEST(StorageBuilders, Tablespace)
{
    const TaTS fresh{"", "T", "F", "T", "", "", "", "", "T", ""};
    // The same text that datafilePlan returns for a new tablespace in the Datafile test; CREATE
    // TABLESPACE takes it in unchanged, leading blank included.
    const QString fileClause = " DATAFILE 'f.dbf'  SIZE 100M  AUTOEXTEND ON  NEXT 10 M MAXSIZE UNLIMITED";
    auto named = [&](const QString& name) {
        TaTS page = fresh;
        page.Name = name;
        return page;
    };
    const TaTS ts1{"TS1", "T", "F", "T", "64", "64", "50", "1", "F", "200"};
    // Edits a copy, so ts1 stays the original that each row is compared with.
    auto changed = [&](auto change) {
        TaTS page = ts1;
        change(page);
        return page;
    };
    // The first unit belongs to the initial size and the second to the next size: with km, 64 and
    // 1 become INITIAL 64 K NEXT 1 M.
    const TablespaceUnits kk{Unit::K, Unit::K};
    const TablespaceUnits km{Unit::K, Unit::M};
    // Typed names are trimmed and put in upper case, so " ts1 " becomes TS1 in both statements.
    // Unlimited alone opens no DEFAULT STORAGE clause for a new tablespace, but once sizes are
    // given it is written as MAXEXTENTS UNLIMITED. A new tablespace is taken OFFLINE, an existing
    // one OFFLINE NORMAL.
    expectPlans({
        {"new", tablespacePlan(named("TS1"), fresh, true, fileClause, kk), "",
         "CREATE TABLESPACE TS1 DATAFILE 'f.dbf'  SIZE 100M  AUTOEXTEND ON  NEXT 10 M MAXSIZE UNLIMITED PERMANENT", ""},
        {"new, typed in lower case and offline",
         tablespacePlan(changed([&](TaTS& p) { p = named(" ts1 "); p.Online = "F"; p.Permanent = "F"; }), fresh, true,
                        fileClause, kk),
         "", "CREATE TABLESPACE TS1" + fileClause + " TEMPORARY", "ALTER TABLESPACE \"TS1\" OFFLINE"},
        {"new, sizes", tablespacePlan(changed([&](TaTS& p) { p = named("TS2"); p.IniSize = "64"; p.NextSize = "1"; p.Min = "1"; p.Inc = "0"; }), fresh, true, fileClause, km),
         "", "CREATE TABLESPACE TS2" + fileClause + " DEFAULT STORAGE ( INITIAL 64 K NEXT 1 M MINEXTENTS 1 MAXEXTENTS UNLIMITED PCTINCREASE 0) PERMANENT", ""},
        {"only the status", tablespacePlan(changed([](TaTS& p) { p.Online = "F"; }), ts1, false, "", kk), "", "",
         "ALTER TABLESPACE \"TS1\" OFFLINE NORMAL"},
        {"back online", tablespacePlan(ts1, changed([](TaTS& p) { p.Online = "F"; }), false, "", kk), "", "",
         "ALTER TABLESPACE \"TS1\" ONLINE"},
        {"only the maximum value", tablespacePlan(changed([](TaTS& p) { p.Value = "300"; }), ts1, false, "", kk), "",
         "ALTER TABLESPACE TS1 DEFAULT STORAGE ( MAXEXTENTS 300)", ""},
        {"to unlimited", tablespacePlan(changed([](TaTS& p) { p.Unlimited = "T"; p.Value = ""; }), ts1, false, "", kk), "",
         "ALTER TABLESPACE TS1 DEFAULT STORAGE ( MAXEXTENTS UNLIMITED)", ""},
        {"next size and contents", tablespacePlan(changed([](TaTS& p) { p.NextSize = "2"; p.Permanent = "F"; }), ts1, false, "", km),
         "", "ALTER TABLESPACE TS1 DEFAULT STORAGE ( NEXT 2 M) TEMPORARY", ""},
        {"a name the server keeps in lower case",
         tablespacePlan(TaTS{"my ts", "F", "F", "T", "", "", "", "", "T", ""}, TaTS{"my ts", "T", "F", "T", "", "", "", "", "T", ""}, false, "", kk),
         "", "", "ALTER TABLESPACE \"my ts\" OFFLINE NORMAL"},
        {"only Read Only", tablespacePlan(changed([](TaTS& p) { p.ReadOnly = "T"; }), ts1, false, "", kk), "", "", ""},
        {"no name", tablespacePlan(fresh, fresh, true, fileClause, kk), "Enter TABLESPACE name", "", ""},
        {"no data file", tablespacePlan(named("TS1"), fresh, true, "", kk), "Define DATAFILE", "", ""},
        {"a name that is no SQL name", tablespacePlan(named("TS1; DROP"), fresh, true, fileClause, kk),
         simpleSqlNameMessage("Tablespace", "TS1; DROP"), "", ""},
        {"a size that is no number", tablespacePlan(changed([](TaTS& p) { p.IniSize = "1O"; }), ts1, false, "", kk),
         "Initial Size is not a whole number: 1O", "", ""},
        {"a count that is no number", tablespacePlan(changed([](TaTS& p) { p.Min = "-1"; }), ts1, false, "", kk),
         "Minimum Number is not a whole number: -1", "", ""},
    });
    // The same plan as the "only Read Only" row, whose texts are all empty; runsNothing has to
    // agree with that.
    EXPECT_TRUE(tablespacePlan(changed([](TaTS& p) { p.ReadOnly = "T"; }), ts1, false, "", kk).runsNothing());
    // The word follows the new-tablespace flag and not the amount of change: an untouched page
    // still says UPDATED.
    EXPECT_EQ(tablespacePlan(ts1, ts1, false, "", kk).word, "UPDATED");
    EXPECT_EQ(tablespacePlan(named("TS1"), fresh, true, fileClause, kk).word, "CREATED");
}

// The two flags of datafilePlan say whether the file is new and whether its tablespace is being
// created too. With both set the result is just a clause to append to CREATE TABLESPACE, with the
// first alone it is ALTER TABLESPACE ... ADD DATAFILE, and with neither it is ALTER DATABASE
// DATAFILE.
TEST(StorageBuilders, Datafile)
{
    // UseExisting works the other way round from its name: rows that set it to T get SIZE or
    // RESIZE, while new files left at F get REUSE.
    const TaDF fresh{"", "T", "", "F", "", "F", "", "F", ""};
    const TaDF file{"/u01/a.dbf", "T", "USERS", "F", "100", "T", "10", "T", ""};
    auto page = [](TaDF base, auto change) {
        change(base);
        return base;
    };
    const DatafileUnits mmm{Unit::M, Unit::M, Unit::M};
    // The third unit belongs to the maximum: with kkm an increment of 512 is written as 512 K and
    // a maximum of 500 as 500M.
    const DatafileUnits kkm{Unit::K, Unit::K, Unit::M};
    // Blanks around a file name are dropped and a quotation mark is doubled inside the SQL
    // literal. A missing tablespace name is a problem when adding to an existing tablespace, but
    // not in the rows for a new one. The file size must be a whole number even where UseExisting
    // is F, as the last row shows.
    expectPlans({
        {"for a new tablespace",
         datafilePlan(page(fresh, [](TaDF& p) { p.Name = "f.dbf"; p.UseExisting = "T"; p.FileSize = "100"; p.EnableAuto = "T"; p.Increment = "10"; p.Unlimited = "T"; }),
                      fresh, true, true, mmm),
         "", " DATAFILE 'f.dbf'  SIZE 100M  AUTOEXTEND ON  NEXT 10 M MAXSIZE UNLIMITED", ""},
        {"added to a tablespace, a quotation mark in its name",
         datafilePlan(page(fresh, [](TaDF& p) { p.Name = " /u01/o'k.dbf "; p.TableSpace = "USERS"; p.UseExisting = "T"; p.FileSize = "50"; p.Online = "F"; }),
                      fresh, true, false, mmm),
         "", "ALTER TABLESPACE USERS ADD DATAFILE '/u01/o''k.dbf'  SIZE 50M AUTOEXTEND OFF",
         "ALTER DATABASE DATAFILE '/u01/o''k.dbf'  OFFLINE"},
        {"to a tablespace of a lower-case name",
         datafilePlan(page(fresh, [](TaDF& p) { p.Name = "/u01/b.dbf"; p.TableSpace = "my ts"; }), fresh, true, false, mmm),
         "", "ALTER TABLESPACE \"my ts\" ADD DATAFILE '/u01/b.dbf'  REUSE AUTOEXTEND OFF", ""},
        // A file that is there already ("Use Existing File") is taken over with REUSE, also for a new tablespace.
        {"an existing file for a new tablespace",
         datafilePlan(page(fresh, [](TaDF& p) { p.Name = "/u01/old.dbf"; p.EnableAuto = "T"; p.Unlimited = "T"; }),
                      fresh, true, true, mmm),
         "", " DATAFILE '/u01/old.dbf'  REUSE  AUTOEXTEND ON  MAXSIZE UNLIMITED", ""},
        // A new size and an autoextend change of one file go in two statements.
        {"resized and autoextended",
         datafilePlan(page(file, [](TaDF& p) { p.UseExisting = "T"; p.FileSize = "200"; p.Increment = "20"; }), file,
                      false, false, mmm),
         "", "ALTER DATABASE DATAFILE '/u01/a.dbf'  RESIZE 200M", "",
         "ALTER DATABASE DATAFILE '/u01/a.dbf'   AUTOEXTEND ON  NEXT 20 M"},
        {"resized, autoextend off",
         datafilePlan(page(file, [](TaDF& p) { p.UseExisting = "T"; p.FileSize = "50"; p.EnableAuto = "F"; p.Increment = ""; p.Unlimited = "F"; }),
                      file, false, false, mmm),
         "", "ALTER DATABASE DATAFILE '/u01/a.dbf'  RESIZE 50M", "", "ALTER DATABASE DATAFILE '/u01/a.dbf'  AUTOEXTEND OFF"},
        {"resized", datafilePlan(page(file, [](TaDF& p) { p.UseExisting = "T"; p.FileSize = "200"; }), file, false, false, mmm),
         "", "ALTER DATABASE DATAFILE '/u01/a.dbf'  RESIZE 200M", ""},
        {"offline", datafilePlan(page(file, [](TaDF& p) { p.Online = "F"; }), file, false, false, mmm), "", "",
         "ALTER DATABASE DATAFILE '/u01/a.dbf'  OFFLINE"},
        {"autoextend off", datafilePlan(page(file, [](TaDF& p) { p.EnableAuto = "F"; p.Increment = ""; p.Unlimited = "F"; }), file, false, false, mmm),
         "", "ALTER DATABASE DATAFILE '/u01/a.dbf'  AUTOEXTEND OFF", ""},
        {"increment", datafilePlan(page(file, [](TaDF& p) { p.Increment = "512"; }), file, false, false, kkm), "",
         "ALTER DATABASE DATAFILE '/u01/a.dbf'   AUTOEXTEND ON  NEXT 512 K", ""},
        {"a maximum", datafilePlan(page(file, [](TaDF& p) { p.Unlimited = "F"; p.Value = "500"; }), file, false, false, kkm), "",
         "ALTER DATABASE DATAFILE '/u01/a.dbf'   AUTOEXTEND ON  MAXSIZE 500M", ""},
        {"unchanged", datafilePlan(file, file, false, false, mmm), "", "", ""},
        {"no name", datafilePlan(fresh, fresh, true, false, mmm), "Enter DATAFILE name", "", ""},
        {"no tablespace", datafilePlan(page(fresh, [](TaDF& p) { p.Name = "/u01/b.dbf"; }), fresh, true, false, mmm),
         "Define TABLESPACE NAME", "", ""},
        {"a size that is no number", datafilePlan(page(file, [](TaDF& p) { p.FileSize = "1.5"; }), file, false, false, mmm),
         "New File Size is not a whole number: 1.5", "", ""},
    });
}

// A new segment goes online through a separate statement, so here the online row has a status
// change and the offline row has none, the reverse of a new tablespace.
TEST(StorageBuilders, RollbackSegment)
{
    const TaRB fresh{"", "T", "", "", "", "", "", ""};
    // The optimal size is empty, which the next-size row turns into OPTIMAL NULL; the unchanged
    // row shows that it causes no statement by itself.
    const TaRB rbs1{"RBS1", "T", "RBS", "100", "100", "", "2", "100"};
    auto page = [](TaRB base, auto change) {
        change(base);
        return base;
    };
    const RollbackUnits kkk{Unit::K, Unit::K, Unit::K};
    // The third unit is that of the optimal size: 1 becomes OPTIMAL 1 M while both other sizes
    // stay in K.
    const RollbackUnits kkm{Unit::K, Unit::K, Unit::M};
    expectPlans({
        {"only the next size", rollbackPlan(page(rbs1, [](TaRB& p) { p.NextSize = "64"; }), rbs1, false, kkk), "",
         "ALTER ROLLBACK SEGMENT RBS1 STORAGE ( NEXT 64 K OPTIMAL NULL )", ""},
        {"only the status", rollbackPlan(page(rbs1, [](TaRB& p) { p.Online = "F"; }), rbs1, false, kkk), "", "",
         "ALTER ROLLBACK SEGMENT \"RBS1\" OFFLINE"},
        {"new", rollbackPlan(TaRB{"rbs2", "T", "RBS", "100", "100", "1", "2", "100"}, fresh, true, kkm), "",
         "CREATE ROLLBACK SEGMENT RBS2 TABLESPACE \"RBS\" STORAGE ( INITIAL 100 K NEXT 100 K OPTIMAL 1 M MINEXTENTS 2 "
         "MAXEXTENTS 100)",
         "ALTER ROLLBACK SEGMENT \"RBS2\" ONLINE"},
        {"new, offline", rollbackPlan(TaRB{"RBS2", "F", "RBS", "", "", "", "", ""}, fresh, true, kkk), "",
         "CREATE ROLLBACK SEGMENT RBS2 TABLESPACE \"RBS\"", ""},
        {"unchanged", rollbackPlan(rbs1, rbs1, false, kkk), "", "", ""},
        {"no name", rollbackPlan(fresh, fresh, true, kkk), "Enter ROLLBACK SEGMENT NAME name", "", ""},
        {"no tablespace", rollbackPlan(TaRB{"RBS2", "T", "", "", "", "", "", ""}, fresh, true, kkk), "Define TABLESPACE NAME", "", ""},
        {"a maximum that is no number", rollbackPlan(page(rbs1, [](TaRB& p) { p.Max = "many"; }), rbs1, false, kkk),
         "Maximum is not a whole number: many", "", ""},
    });
    EXPECT_EQ(rollbackPlan(TaRB{"RBS2", "F", "RBS", "", "", "", "", ""}, fresh, true, kkk).word, "CREATED");
}

// Names from the dictionary are not put in upper case as typed ones are. Oracle folds unquoted
// names to upper case, so a name with small letters or a blank must be quoted to be found, and a
// quotation mark inside it is doubled.
TEST(StorageBuilders, DropsNameDictionaryNamesAsTheServerKeepsThem)
{
    EXPECT_EQ(dropTablespace("TS1"), "DROP TABLESPACE TS1");
    EXPECT_EQ(dropTablespace("my ts"), "DROP TABLESPACE \"my ts\"");
    EXPECT_EQ(dropRollbackSegment("rbs\"x"), "DROP ROLLBACK SEGMENT \"rbs\"\"x\"");
}

// The flag picks the largest segments first; otherwise they go by name and then by size. Each
// index column is followed by a blank, which is why one stands before the closing bracket.
TEST(FreeSpaceTexts, DetailsAndOrder)
{
    EXPECT_EQ(freespace::segmentOrder(true), "order by blocks desc");
    EXPECT_EQ(freespace::segmentOrder(false), "order by segment_name,blocks");
    EXPECT_EQ(freespace::lobMessage("DOCS", "BODY"), "Tabela: DOCS   (BODY)");
    EXPECT_EQ(freespace::indexMessage("EMP", {"ENAME", "DEPTNO"}), "Tabela: EMP    (ENAME DEPTNO )");
    EXPECT_EQ(freespace::notFoundMessage("SCOTT", "SYS_LOB$$"), "Tabela segmenta SCOTT.SYS_LOB$$ ni najdena.");
}

} // namespace
