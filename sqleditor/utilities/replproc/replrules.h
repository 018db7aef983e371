#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The replacement procedure: a script that moves every reference of one key value to another, over the key
// column of a table and every column that refers to it; and the rule file ("<owner>_<table>.rpl") that keeps
// the user's corrections to the list of columns.
namespace replproc {

// One column of a table.
struct ColumnRef {
    QString owner;
    QString table;
    QString column;

    friend bool operator==(const ColumnRef&, const ColumnRef&) = default;
};

// A column found by the listing query, with its type and its precision (or length).
struct Candidate {
    ColumnRef ref;
    QString type;
    QString length;
};

// The user's corrections: columns left out of the list and columns added to it.
struct ReplRules {
    QList<ColumnRef> excluded;
    QList<ColumnRef> added;

    friend bool operator==(const ReplRules&, const ReplRules&) = default;
};

// A rule file's rules; lines with fewer than three names are named in `problems` ("line N: text").
ReplRules readRules(const QStringList& lines, QStringList* problems = nullptr);

// The lines of a rule file: excluded columns first, then added ones.
class RulesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Throws RulesError naming a column whose names the file cannot hold (empty, or holding a blank).
QStringList writeRules(const ReplRules& rules);

// The rule file's name for a table.
QString rulesFileName(const QString& owner, const QString& table);

// The key of the table: its column, type and precision (or length).
struct ReplKey {
    QString owner;
    QString table;
    QString column;
    QString type;
    QString length;
};

// The listed owners as the listing query's bind: the table's owner and the further owners, each between
// commas, so a name matches only whole (",ZIVI," is not found in ",RUZIVI,").
QString ownersBind(const QString& owner, const QString& furtherOwners);

// The listing query: foreign-key columns that refer to the key constraint, and columns named like the key
// column in the listed owners, each with its type and precision (or length).
QString listingSql();

// The columns to update: candidates of the key's type family and length, outside the key's own table and not
// excluded, then every added column not yet in the list.
QList<ColumnRef> selectColumns(const ReplKey& key, const QList<Candidate>& candidates, const ReplRules& rules);

// Whether a candidate fits the key (type family and length) and lies outside the key's own table.
bool fitsKey(const ReplKey& key, const Candidate& candidate);

// The script, or throws RulesError with the reason: no key column, a type the script cannot declare, or a value
// that is no literal of the key's type. The script sets every occurrence of the "New:" value to the "Old :"
// value.
QStringList replaceScript(const ReplKey& key, const QString& oldValue, const QString& newValue,
                          const QList<ColumnRef>& columns);

} // namespace replproc
