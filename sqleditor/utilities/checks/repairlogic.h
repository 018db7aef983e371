#pragma once

#include <QString>
#include <QStringList>

// The COPY method of the table repair: finding the first record that cannot be read and moving the rows
// that can into a new table, each row copied and deleted together or not at all.
namespace repair {

// Finds the first unreadable record among `records` by halving: each probe reads the first probe() rows
// (a count over "rownum <= n"); answer() says whether that read worked. It ends after at most
// log2(records + 1) + 1 probes, also when every record reads or the very first does not.
class Bisection {
public:
    explicit Bisection(qint64 records) : records_(records < 0 ? 0 : records), failing_(records_ + 1) {}
    bool done() const { return failing_ - readable_ <= 1; }
    qint64 probe() const { return readable_ + (failing_ - readable_) / 2; }
    void answer(bool readable);
    // The first unreadable record (from 1); 0 when every record reads.
    qint64 firstUnreadable() const { return failing_ > records_ ? 0 : failing_; }
    int probes() const { return probes_; }

private:
    qint64 records_;
    qint64 readable_ = 0; // the first this many records read
    qint64 failing_;      // reading this many fails (records + 1: no failure seen)
    int probes_ = 0;
};

// A typed whole number of records from 1 up, or 0 when the text is not one.
qint64 positiveCount(const QString& typed);

QString existsStatement(const QString& owner, const QString& table);
QString countStatement(const QString& owner, const QString& table);
// The count read through the key's index, for a table whose blocks a full scan cannot read.
QString indexCountStatement(const QString& owner, const QString& table, const QString& index);
// The count of the first :n rows.
QString probeStatement(const QString& owner, const QString& table);
// An empty table of the same columns.
QString createEmptyCopyStatement(const QString& owner, const QString& table, const QString& newTable);
// Moves the first :n - 1 rows, whose ROWIDs it reads once, into the new table and deletes them from the old
// one by the same ROWIDs; :copied and :deleted give the counts. A difference raises, which undoes the block.
QString moveHeadBlock(const QString& owner, const QString& table, const QString& newTable);
// Moves every row reachable through `index` (whose leading column is `firstKeyColumn`) into the new table, each
// row copied and deleted by its ROWID under a savepoint of its own: a row that cannot be read, copied or
// deleted stays where it was. :copied and :skipped give the counts.
QString moveRestBlock(const QString& owner, const QString& table, const QString& newTable, const QString& index,
                      const QString& firstKeyColumn);

// The DBMS_REPAIR method (its tables are made for SYS). Owner and table go in as the binds :upor and :tabela.
extern const char* const kAdminTablesBlock;
// Checks the table's blocks into REPAIR_TABLE; the number of damaged blocks in :napak.
extern const char* const kCheckObjectBlock;
// Marks the blocks REPAIR_TABLE names as damaged; their number in :popravljeno.
extern const char* const kFixCorruptBlocksBlock;
// After a fix: the free lists rebuilt, later scans told to skip the marked blocks.
extern const char* const kAfterFixBlock;

} // namespace repair
