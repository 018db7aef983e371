/*
 * Turns the text of a refresh script into the input for the block builder, in three steps and
 * without touching the window or the database. readRefreshScript classifies the lines into events,
 * scriptTables gathers the events into tables, and scriptInput joins one table with its source's
 * columns and primary key. The last step has to wait until those columns are loaded, because
 * FIELDS is checked against them. Nothing is kept between calls: settings that pass from one table
 * to the next travel inside scriptTables, and refusals are appended to the caller's list.
 */
#include "sqleditor/utilities/refresh/refreshscript.h"

namespace refresh {

// Decides which lines count as settings. A key added here also needs its branch in apply, or it
// would be accepted and change nothing.
const QStringList& scriptKeys()
{
    static const QStringList keys = {"DBLD",   "OWNERS", "OWNERD", "TABLES", "TABLED", "COMMIT",
                                     "UPDATE", "DELETE", "FIELDS", "UNIQUE", "SEQUENCE"};
    return keys;
}

QList<ScriptEvent> readRefreshScript(const QStringList& lines)
{
    QList<ScriptEvent> events;
    bool inGroup = false;
    int groupLine = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        // The whole line is put in capitals, values included, so "delete=true" works and names
        // reach the tables in capitals.
        const QString line = lines.at(i).toUpper();
        // The "#" must be the very first character. With a blank before it the line is no closing
        // line but an ignored one, and it opens a group if none is open.
        if (line.startsWith(QLatin1Char('#'))) {
            // Only a "#" that ends a group with at least one non-blank line yields a Run, so
            // several comment lines in a row do not run a table twice.
            if (inGroup)
                events << ScriptEvent{ScriptEvent::Kind::Run, number, {}, {}};
            inGroup = false;
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        // Remembers where the group began, since that is the line an Unclosed event reports.
        if (!inGroup)
            groupLine = number;
        inGroup = true;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? QString() : line.left(eq).trimmed();
        if (eq < 0 || !scriptKeys().contains(key)) {
            events << ScriptEvent{ScriptEvent::Kind::Ignored, number, line, {}};
            continue;
        }
        // "owners = scott" gives the key OWNERS and the value SCOTT. At most 200 characters after
        // the \"=\" are taken, so the tail of a longer FIELDS or UNIQUE list is dropped.
        events << ScriptEvent{ScriptEvent::Kind::Setting, number, key, line.mid(eq + 1, 200).trimmed()};
    }
    if (inGroup)
        events << ScriptEvent{ScriptEvent::Kind::Unclosed, groupLine, {}, {}};
    return events;
}

namespace {

// Writes one setting into the open table. A key given twice in a group replaces the earlier value,
// lists included.
void apply(ScriptTable& table, const QString& key, const QString& value)
{
    ScriptSettings& s = table.settings;
    // Only TRUE switches an option on; anything else, such as YES or 1, switches it off.
    const bool yes = value == QLatin1String("TRUE");
    if (key == QLatin1String("DBLD")) {
        s.link = value;
    } else if (key == QLatin1String("OWNERS")) {
        // OWNERS and TABLES name the destination, OWNERD and TABLED the source. Exchanging them
        // would make the refresh write into the table it should read.
        s.destOwner = value;
    } else if (key == QLatin1String("OWNERD")) {
        s.sourceOwner = value;
    } else if (key == QLatin1String("TABLES")) {
        s.destTable = value;
    } else if (key == QLatin1String("TABLED")) {
        s.sourceTable = value;
    } else if (key == QLatin1String("COMMIT")) {
        s.commit = yes;
    } else if (key == QLatin1String("UPDATE")) {
        s.update = yes;
    } else if (key == QLatin1String("DELETE")) {
        s.deleteMissing = yes;
    } else if (key == QLatin1String("FIELDS")) {
        QStringList fields;
        // Empty parts are skipped: "A,,B" gives A and B.
        for (const QString& field : value.split(QLatin1Char(',')))
            if (!field.trimmed().isEmpty())
                fields << field.trimmed();
        table.fields = fields;
    } else if (key == QLatin1String("UNIQUE")) {
        QList<KeyColumn> key;
        for (const QString& entry : value.split(QLatin1Char(','))) {
            const QString e = entry.trimmed();
            if (e.isEmpty())
                continue;
            const qsizetype blank = e.indexOf(QLatin1Char(' '));
            // "ID NUMBER(10)" gives the column ID and the type NUMBER(10), cut to 30 characters;
            // "ID" alone gives an empty type, which scriptInput refuses.
            key << (blank < 0 ? KeyColumn{e, {}} : KeyColumn{e.left(blank), e.mid(blank + 1).trimmed().left(30)});
        }
        // Even an empty list counts as given: "UNIQUE=" replaces the primary key with no key at
        // all.
        table.unique = key;
    } else if (key == QLatin1String("SEQUENCE")) {
        const qsizetype comma = value.indexOf(QLatin1Char(','));
        // Without a comma the line changes nothing, and the sequence settings carried into the
        // group stay.
        if (comma < 0)
            return;
        // No key switches this off again, so a sequence set for one table also holds for the later
        // ones until another SEQUENCE line replaces it.
        s.sequence = true;
        s.sequenceColumn = value.left(comma).trimmed();
        s.sequenceName = value.mid(comma + 1).trimmed().left(50);
    }
}

} // namespace

QList<ScriptTable> scriptTables(const QList<ScriptEvent>& events, const ScriptSettings& start)
{
    QList<ScriptTable> tables;
    ScriptSettings carried = start;
    std::optional<ScriptTable> open;
    for (const ScriptEvent& event : events) {
        if (event.kind == ScriptEvent::Kind::Run || event.kind == ScriptEvent::Kind::Unclosed) {
            ScriptTable table = open.value_or(ScriptTable{});
            // For an unclosed group closingLine stays 0, and nextScriptTable takes that as the
            // sign not to run it.
            if (event.kind == ScriptEvent::Kind::Run)
                table.closingLine = event.line;
            else
                table.firstLine = event.line;
            // If one table sets DELETE=TRUE, the next also deletes unless it says otherwise. The
            // FIELDS and UNIQUE lists lie outside the settings and so are not carried.
            carried = table.settings;
            tables << table;
            open.reset();
            continue;
        }
        if (!open) {
            open = ScriptTable{};
            open->firstLine = event.line;
            open->settings = carried;
            // Names start empty in each group, so one that forgets TABLES cannot end up writing
            // into the previous group's table.
            open->settings.link.clear();
            open->settings.destOwner.clear();
            open->settings.destTable.clear();
            open->settings.sourceOwner.clear();
            open->settings.sourceTable.clear();
        }
        if (event.kind == ScriptEvent::Kind::Ignored)
            open->ignoredLines << QStringLiteral("line %1: %2").arg(event.line).arg(event.key);
        else
            apply(*open, event.key, event.value);
    }
    return tables;
}

// Fills in what the script and the lists know. The procedure, error and pipe options keep
// RefreshInput's defaults here, and runScriptTable sets them afterwards.
RefreshInput scriptInput(const ScriptTable& table, const QList<ListedColumn>& columns,
                         const QList<KeyColumn>& primaryKey, QStringList& refusals)
{
    const ScriptSettings& s = table.settings;
    RefreshInput in;
    in.link = s.link;
    in.destOwner = s.destOwner;
    in.destTable = s.destTable;
    in.sourceOwner = s.sourceOwner;
    in.sourceTable = s.sourceTable;
    in.update = s.update;
    in.deleteMissing = s.deleteMissing;
    in.sequence = s.sequence;
    in.sequenceColumn = s.sequenceColumn;
    in.sequenceName = s.sequenceName;
    in.columns = columns;
    in.key = primaryKey;
    for (const QString& field : table.fields.value_or(QStringList{})) {
        const auto row = std::find_if(in.columns.begin(), in.columns.end(),
                                      [&](const ListedColumn& c) { return c.name == field; });
        if (row == in.columns.end())
            refusals << QStringLiteral("FIELDS names %1, which is not a column of %2.%3.")
                            .arg(field, s.sourceOwner, s.sourceTable);
        else
            row->marked = true;
    }
    if (table.unique) {
        in.key.clear();
        for (const KeyColumn& entry : *table.unique) {
            const QString type = unsizedKeyType(entry.type);
            if (type.isEmpty())
                refusals << QStringLiteral("UNIQUE entry %1 has no known type.")
                                .arg((entry.column + QLatin1Char(' ') + entry.type).trimmed());
            // The entry is added even when its type was refused, so the window can show the whole
            // key beside the message.
            in.key << KeyColumn{entry.column, type};
        }
    }
    return in;
}

QStringList scriptHelp()
{
    return {"",
            "STRUCTURE OF RFS SCRIPT FILE:",
            "",
            "",
            "#comment",
            "OWNERS=                   Destination Owner Name (the table written)",
            "TABLES=                      Destination Table Name",
            "DBLD=                          Source Database Link",
            "OWNERD=                   Source Owner Name (the table read)",
            "TABLED=                      Source Table Name",
            "FIELDS=field1,field2...   Fields Checked for Update  ",
            "UPDATE=                     True,False",
            "DELETE=                      True,False",
            "UNIQUE= field1 type1,... unique key structure",
            "SEQUENCE=field_name,sequence_name",
            "COMMIT=                     True,False  - Commit After Successful ",
            "                                                           Execution",
            "Keys not given keep the settings of the previous table",
            "(at the start: the window's; the names are emptied for each table).",
            "",
            "#next table",
            ".",
            ".",
            ".",
            "",
            "#                                     Obligatory at the End of File"};
}

} // namespace refresh
