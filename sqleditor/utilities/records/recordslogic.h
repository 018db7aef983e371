#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// What the installation records, the user comments and the server-file reader compute without a window.
namespace records {

// The installation records' table and how the window posts its columns.
enum class ColumnKind { Text, Date, Long };
struct InstColumn {
    QString name;
    ColumnKind kind;
    bool upperCase; // posted in upper case
    bool required;  // a record without it is not posted
};
const QList<InstColumn>& instColumns();

// The search's bind: the typed text followed by "%", "%" alone when nothing is typed.
QString searchPattern(const QString& typed);

// What an empty "Operating System" page of a record being edited is given to fill in.
QString osTemplate();

// One statement that posts, or deletes, an installation record: its text and its binds by name, the
// record's ROWID as "RID" (an insert returns the new record's ROWID into it).
struct InstStatement {
    QString sql;
    QList<std::pair<QString, QVariant>> binds;
};

// The first required column without a value among `values` (column name -> value), or nothing.
std::optional<QString> missingRequired(const QList<std::pair<QString, QVariant>>& values);

// The insert of a new record with the columns that have a value.
InstStatement insertStatement(const QList<std::pair<QString, QVariant>>& values);
// The update of the changed columns of the record `rowId`; nothing when none changed.
std::optional<InstStatement> updateStatement(const QString& rowId, const QList<std::pair<QString, QVariant>>& before,
                                             const QList<std::pair<QString, QVariant>>& after);
InstStatement deleteStatement(const QString& rowId);

// The host application's log folder on the server.
QString logFolderBlock();
// Reads the server file :datoteka in the folder :direktorij into :retNiz: whole lines, each after a line
// break, below 32000 bytes and then "PREVELIKA DATOTEKA"; "NE MOREM ODPRETI DATOTEKE " when it cannot be
// opened. The file is closed however the reading ends.
QString readFileBlock();
// The text the viewer shows for the block's result (its CR LF line breaks as the viewer's own).
QString viewerText(const QString& retNiz);

// The user's comments file in the comment folder (which ends with a separator).
QString commentsFile(const QString& commentFolder);
// The memo's text as the lines of the file, and back.
QStringList commentLines(const QString& memoText);
QString memoText(const QStringList& lines);

} // namespace records
