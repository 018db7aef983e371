#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The foreign keys of the table structure browser: the references tree walked one table at a time, the
// dependencies statements, and the scripts that disable (or drop) and restore the keys pointing at a table.
namespace structure {

// One row of the references statement: a foreign key of the table and a column of the key it refers to.
struct ReferenceRow {
    QString constraint;      // the foreign key
    QString rOwner;          // owner of the referenced key
    QString rConstraint;     // the referenced key
    QString targetOwner;     // the referenced table's owner
    QString targetTable;
    QString column;          // a column of the referenced key, in position order
};

// A node of the references tree: mark ("*" for a table already expanded elsewhere), key, table, columns.
struct ReferenceNode {
    int parent = -1; // index of the parent node, -1 at the top
    QString mark;
    QString constraint;
    QString owner;
    QString table;
    QString columns;
    QString text() const;
};

// The references statement of one table: its foreign keys with the referenced table and key columns.
QString referencesSql();

// Walks the tables the current one refers to, depth first, each table expanded once (a cycle ends);
// visited tables are told apart by owner and name. The window runs the statement for each request.
class ReferenceWalk {
public:
    struct Request {
        QString owner;
        QString table;
        int parent = -1; // the node whose children the answer gives
    };

    void start(const QString& owner, const QString& table);
    // The next table to read, false when the walk is done.
    bool next(Request& request) const;
    // The rows of the table last requested: adds its nodes and the tables still to expand.
    void answer(const QList<ReferenceRow>& rows);

    const QList<ReferenceNode>& nodes() const { return nodes_; }

private:
    QList<Request> pending_; // a stack: the last one is read next
    QSet<QString> visited_;
    QList<ReferenceNode> nodes_;
};

// The dependencies: the table's primary key with its columns, and the tables whose keys refer to it.
QString primaryKeySql();
QString dependentsSql();
QString primaryKeyNodeText(const QString& constraint, const QString& owner, const QStringList& columns);
// A referencing table; another owner's is named with its owner.
QString dependentNodeText(const QString& keyOwner, const QString& owner, const QString& table);

// One row of the statement of the keys that point at a table: one row per key column in position order.
struct ForeignKeyRow {
    QString owner;
    QString table;
    QString constraint;
    QString column;
    QString deleteRule; // "CASCADE", "SET NULL" or "NO ACTION"
};

QString allForeignKeysSql();

struct ReferenceScripts {
    QStringList disable; // each statement followed by a "/" line
    QStringList restore;
};

// The scripts over the keys pointing at `owner`.`table`: disable and enable them, or with `drop` drop and
// re-create them with all their columns and their delete rule.
ReferenceScripts referenceScripts(const QList<ForeignKeyRow>& rows, const QString& owner, const QString& table,
                                  bool drop);

// The restoring script as saved: a first comment line naming the table, then the script.
QStringList restoreFileLines(const QString& owner, const QString& table, const QStringList& restore);
// The file the restoring script of a table is saved in: the whole table name, in the comments folder.
QString restoreFileName(const QString& folder, const QString& table);
// The table named by a saved restoring script's first line ("OWNER.TABLE"), empty when it names none.
QString restoreFileTable(const QStringList& lines);

// The statements of a script memo: the lines that are not "/" lines.
QStringList scriptStatements(const QStringList& lines);

} // namespace structure
