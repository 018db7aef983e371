#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Texts of the structure and source browsers that depend on no window.

// A constraint or an index with its columns joined by "," in order.
struct ColumnList {
    QString name;
    QString columns;
};
// Groups consecutive rows of one name (name, column) into column lists, in row order.
QList<ColumnList> groupColumns(const QList<QPair<QString, QString>>& rows);
// The columns of the first list of that name; empty when there is none.
QString columnsOf(const QList<ColumnList>& lists, const QString& name);

// The items of the table-content tree.
QString triggerItem(const QString& owner, const QString& trigger);
// The item of a constraint row by the first character of its type (C, P, R, U); empty for other types.
QString constraintItem(const QString& type, const QString& owner, const QString& name, const QString& columns,
                       const QString& searchCondition, const QString& rConstraintName, const QString& deleteRule);
QString indexItem(const QString& owner, const QString& name, const QString& uniqueness, const QString& columns);

// One item of the references tree.
struct ReferenceItem {
    QString text;
    QList<ReferenceItem> children;
};

// The chain of tables that a table references through its foreign keys, followed down, read one dictionary
// read at a time so that each read can run in the background and the walk go on with its answer. The reads
// come in the order of the walk: a table's foreign keys, then for each key the referenced table and the key's
// columns; every key of a table is read before any is followed, and the keys are followed depth first.
// Each item is the mark, a blank, the referenced key, three blanks, the referenced table, " (", its owner,
// ")  " and the key's columns. A table met before in the walk (by name only) is marked "*" and not followed
// again, which ends cycles and self-references; others are marked " " and followed.
class ReferencesWalk {
public:
    struct ForeignKey {
        QString rOwner;
        QString rConstraintName;
    };
    struct Table {
        QString owner;
        QString name;
    };
    struct Read {
        enum class Kind { ForeignKeys, ConstraintTable, ConstraintColumns };
        Kind kind = Kind::ForeignKeys;
        QString owner;
        QString name;     // the table (foreign keys) or the constraint
        bool top = false; // the foreign keys of the table the walk starts from
    };

    ReferencesWalk(const QString& owner, const QString& table);

    // The read the walk waits for; none when the walk is done.
    std::optional<Read> next() const;
    // The answer to the read `next()` named: the table's foreign keys, the constraint's table (empty texts
    // when it is not found), the constraint's columns joined by ",".
    void foreignKeysRead(const QList<ForeignKey>& keys);
    void constraintTableRead(const Table& table);
    void constraintColumnsRead(const QString& columns);

    // The items of every table whose keys have all been read; a walk ended early keeps them.
    const QList<ReferenceItem>& items() const { return items_; }

private:
    struct Entry {
        QString mark;
        QString constraint;
        Table referenced;
        QString columns;
    };
    struct Level {
        QString owner;
        QString table;
        bool top = false;
        QList<int> path; // where its items go in the tree
        std::optional<QList<ForeignKey>> keys;
        QList<Entry> entries;
        bool tableRead = false; // the key being read has its table
        Table referenced;
        qsizetype followed = 0; // the next entry to follow once the items are placed
        bool placed = false;
    };
    void settle();

    std::vector<Level> levels_;
    QSet<QString> visited_;
    QList<ReferenceItem> items_;
};

// The top item of the dependences tree: the primary key, its owner and its columns.
QString dependenceItem(const QString& owner, const QString& constraint, const QString& columns);

// The source lines of a stored unit, as the dictionary gives them (each line ending in a line break), as
// editor lines.
QStringList sourceLines(const QStringList& dictionaryLines);
// The source of a trigger: its CREATE line and its body.
QStringList triggerSourceLines(const QString& description, const QString& body);

// The first line of a stored unit's source made into the first line of a CREATE OR REPLACE statement
// for the owner: "CREATE OR REPLACE  " + the type, the owner, "." and the rest of the line, upper-cased.
// A line that begins with "CREATE" (a trigger's) is only upper-cased.
QString createFirstLine(const QString& line, const QString& owner);
