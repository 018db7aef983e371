#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

// What the references walk reads of the dictionary.
struct ReferenceDictionary {
    struct ForeignKey {
        QString rOwner;
        QString rConstraintName;
    };
    struct Table {
        QString owner;
        QString name;
    };
    // The foreign keys of a table; `top` is true for the table the walk starts from.
    std::function<QList<ForeignKey>(const QString& owner, const QString& table, bool top)> foreignKeys;
    // The table of a constraint (empty texts when it is not found) and its columns joined by ",".
    std::function<Table(const QString& owner, const QString& constraint)> constraintTable;
    std::function<QString(const QString& owner, const QString& constraint)> constraintColumns;
};

// The chain of tables that a table references through its foreign keys, followed down. Each item is the
// mark, a blank, the referenced key, three blanks, the referenced table, " (", its owner, ")  " and the key's
// columns. A table met before in the walk (by name only) is marked "*" and not followed again, which ends
// cycles and self-references; others are marked " " and followed.
QList<ReferenceItem> referencesWalk(const ReferenceDictionary& dictionary, const QString& owner,
                                    const QString& table);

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
