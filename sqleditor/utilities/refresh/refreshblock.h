#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The refresh block: one PL/SQL block that brings a destination table into line with a source table, row by
// row, matched on a unique key, and reports its progress over the pipe REFRESH.
namespace refresh {

// One entry of the unique key: a column of the table and the type it was declared with.
struct KeyColumn {
    QString column;
    QString type;

    friend bool operator==(const KeyColumn&, const KeyColumn&) = default;
};

// One row of the column list: the name and type the dictionary gave, and whether the user marked it for
// comparison.
struct ListedColumn {
    QString name;
    QString type;
    bool marked = false;

    friend bool operator==(const ListedColumn&, const ListedColumn&) = default;
};

// Everything the block is built from, as the window holds it.
struct RefreshInput {
    QString sourceOwner;
    QString sourceTable;
    QString link;  // of the source; empty for a local source
    QString destOwner;
    QString destTable;
    QList<KeyColumn> key;
    QList<ListedColumn> columns;
    bool update = true;
    bool deleteMissing = false;
    bool sequence = false;
    QString sequenceColumn;
    QString sequenceName;
    bool procedure = false;
    QString procedureName;
    bool saveErrors = true;
    bool pipeMode = true;
};

// The block's lines, or the messages that refuse it (shown in order, nothing built).
struct RefreshBlock {
    QStringList refusals;
    QStringList lines;
};

// A type as a cursor parameter takes it: without sizes ("TIMESTAMP(6) WITH TIME ZONE" gives
// "TIMESTAMP WITH TIME ZONE"); empty when it is no scalar type a key can have.
QString unsizedKeyType(const QString& type);

// Builds the refresh block. Names go into it checked: the table names and the link as typed when they are
// simple names, quoted when they are other names the dictionary can hold, refused when they hold a double quote
// or a control character; columns as the dictionary gives them, quoted when needed.
class RefreshBlockBuilder {
public:
    static RefreshBlock build(const RefreshInput& input);
};

// What one pipe message changes in the window.
struct ProgressUpdate {
    std::optional<QString> counter;
    std::optional<QString> updated;
    std::optional<QString> inserted;
    std::optional<QString> deleted;
    QStringList errors;  // lines for the error memo; a server error's line breaks are kept as "\n"
    bool end = false;    // the block's final counts

    friend bool operator==(const ProgressUpdate&, const ProgressUpdate&) = default;
};

// Reads one message of the pipe REFRESH. A row error's text is taken whole up to its closing "?", so a key or
// an error that holds "?" sets no counter; a counter is taken only when it is a number.
ProgressUpdate showProgress(const QString& message);

} // namespace refresh
