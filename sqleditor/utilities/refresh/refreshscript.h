#pragma once

#include "sqleditor/utilities/refresh/refreshblock.h"

#include <QList>
#include <QString>
#include <QStringList>

// Refresh scripts (".RFS"): groups of "KEY=VALUE" lines, each group closed by a line beginning with "#", that
// name the tables to refresh one after the other.
namespace refresh {

// What one line of a script does, in file order. Lines are read in capitals.
struct ScriptEvent {
    enum class Kind {
        Setting,  // a known key and its value
        Ignored,  // a line that sets nothing: an unknown key or no "="; still opens a group
        Run,      // the "#" line closing a group: the table runs
        Unclosed  // the end of the file reached inside a group: that table does not run
    };
    Kind kind = Kind::Setting;
    int line = 0;  // 1-based; not compared
    QString key;   // Setting: the key; Ignored: the line as read
    QString value;

    friend bool operator==(const ScriptEvent& a, const ScriptEvent& b)
    {
        return a.kind == b.kind && a.key == b.key && a.value == b.value;
    }
};

// The keys a script sets; any other key is ignored.
const QStringList& scriptKeys();

// The events of a script's lines. Blank lines do nothing; a "#" line outside a group is a comment.
QList<ScriptEvent> readRefreshScript(const QStringList& lines);

// The settings a script carries from table to table, as the window holds them. The five name boxes are
// emptied at the start of each group; the rest keeps what an earlier group (or the user) set.
struct ScriptSettings {
    QString link;
    QString destOwner;
    QString destTable;
    QString sourceOwner;
    QString sourceTable;
    bool commit = false;
    bool update = true;
    bool deleteMissing = false;
    bool sequence = false;
    QString sequenceColumn;
    QString sequenceName;
};

// One table of a script: its settings at the closing "#" and the group's own column marks and key.
struct ScriptTable {
    int firstLine = 0;
    int closingLine = 0;  // 0: the group has no closing "#" and does not run
    ScriptSettings settings;
    std::optional<QStringList> fields;
    std::optional<QList<KeyColumn>> unique;
    QStringList ignoredLines;  // "line N: text" for lines that set nothing
};

// Splits the events into tables, carrying the settings from `start` on.
QList<ScriptTable> scriptTables(const QList<ScriptEvent>& events, const ScriptSettings& start = {});

// The refresh input of a script table once the source's columns and primary key are loaded: FIELDS marks its
// columns, UNIQUE replaces the primary key. FIELDS naming no listed column and UNIQUE entries without a known
// type are refused, named, in `refusals`; a declared size is dropped ("VARCHAR2(10)" is read as VARCHAR2).
RefreshInput scriptInput(const ScriptTable& table, const QList<ListedColumn>& columns,
                         const QList<KeyColumn>& primaryKey, QStringList& refusals);

// The help of the script format, one line per row.
QStringList scriptHelp();

} // namespace refresh
