#pragma once

#include <QString>

// The storage manager's edit pages as records of texts, and the DDL built from them. "T" and "F" stand for
// true and false. In "Modify" mode only the settings that changed since the page was loaded are sent: every
// field that equals its snapshot is emptied first.
//
// Names: a name the user typed for a new object must be a simple SQL name and goes in upper-cased, as the
// server would read it; a name read from the dictionary goes in through dictionaryName (common/sqlname); a
// file name is a string literal with its quotation marks doubled.
namespace storage {

// A tablespace page.
struct TaTS {
    QString Name, Online, ReadOnly, Permanent, IniSize, NextSize, Inc, Min, Unlimited, Value;
    bool operator==(const TaTS&) const = default;
};

// A data file page. `UseExisting` is "F" when "Use Existing File" is chosen, else "T".
struct TaDF {
    QString Name, Online, TableSpace, UseExisting, FileSize, EnableAuto, Increment, Unlimited, Value;
    bool operator==(const TaDF&) const = default;
};

// A rollback segment page.
struct TaRB {
    QString Name, Online, TableSpace, IniSize, NextSize, OptSize, MinNum, Max;
    bool operator==(const TaRB&) const = default;
};

// "T" or "F".
QString flag(bool on);

// The K/M buttons beside a size.
enum class Unit { K, M };
QString unitText(Unit unit);

// Bytes as whole kilobytes or megabytes, truncated.
QString BytesToUnit(qint64 bytes, Unit unit);
// Blocks of `blockSize` bytes as kilobytes or megabytes, not truncated (1000 blocks of 2 KB are 1.953125 M).
inline constexpr int kDefaultBlockSize = 2048;
QString BlocksToUnit(qint64 blocks, Unit unit, int blockSize = kDefaultBlockSize);

// A file name as a string literal's contents: its quotation marks doubled.
QString fileLiteral(const QString& fileName);

// What one Apply does: a message in place of any statement (`problem`), else the statement (head and
// clause; empty when it need not run) and the status change that follows it (empty when none). `word`
// ends the message of success ("CREATED" or "UPDATED").
struct Plan {
    QString problem;
    QString word;
    QString statement;
    // A second statement on the same object, run after `statement` succeeded (or was not needed): the server
    // takes a data file's new size and its autoextend setting only in separate statements.
    QString followUp;
    QString statusChange;
    bool runsNothing() const { return statement.isEmpty() && followUp.isEmpty() && statusChange.isEmpty(); }
};

// The units chosen on the tablespace page.
struct TablespaceUnits {
    Unit initial = Unit::K;
    Unit next = Unit::K;
};

// "Modify": the fields of `page` that equal the snapshot's emptied.
TaTS changedOnly(TaTS page, const TaTS& snapshot);
TaDF changedOnly(TaDF page, const TaDF& snapshot);
TaRB changedOnly(TaRB page, const TaRB& snapshot);

// The tablespace page's Apply; `dataFileClause` is the data file clause collected for a new tablespace.
Plan tablespacePlan(const TaTS& page, const TaTS& snapshot, bool isNew, const QString& dataFileClause,
                    TablespaceUnits units);

struct DatafileUnits {
    Unit size = Unit::M;
    Unit increment = Unit::M;
    Unit extent = Unit::M;
};

// The data file page's Apply. `forTablespace`: the page was opened from a new tablespace's page, and the
// statement is the clause kept for its CREATE statement (no status change).
Plan datafilePlan(const TaDF& page, const TaDF& snapshot, bool isNew, bool forTablespace, DatafileUnits units);

struct RollbackUnits {
    Unit initial = Unit::K;
    Unit next = Unit::K;
    Unit optimal = Unit::K;
};

Plan rollbackPlan(const TaRB& page, const TaRB& snapshot, bool isNew, RollbackUnits units);

// The drop statements of the tree's Delete (dictionary names).
QString dropTablespace(const QString& name);
QString dropRollbackSegment(const QString& name);

} // namespace storage
