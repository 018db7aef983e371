#include "sqleditor/core/plsql/structuretexts.h"

#include <QSet>

namespace {

qsizetype skipBlanks(const QString& text, qsizetype at)
{
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at;
}

// One level of the walk: every key of the table is read before any is followed.
QList<ReferenceItem> walkLevel(const ReferenceDictionary& dictionary, const QString& owner, const QString& table,
                               bool top, QSet<QString>& visited)
{
    struct Entry {
        QString mark;
        QString constraint;
        ReferenceDictionary::Table referenced;
        QString columns;
    };
    QList<Entry> entries;
    for (const ReferenceDictionary::ForeignKey& key : dictionary.foreignKeys(owner, table, top)) {
        Entry entry;
        entry.constraint = key.rConstraintName;
        entry.referenced = dictionary.constraintTable(key.rOwner, key.rConstraintName);
        entry.columns = dictionary.constraintColumns(key.rOwner, key.rConstraintName);
        entry.mark = visited.contains(entry.referenced.name) ? QStringLiteral("*") : QStringLiteral(" ");
        visited.insert(entry.referenced.name);
        entries.append(entry);
    }
    QList<ReferenceItem> items;
    for (const Entry& entry : entries) {
        ReferenceItem item;
        item.text = entry.mark + QLatin1Char(' ') + entry.constraint + QLatin1String("   ") + entry.referenced.name +
                    QLatin1String(" (") + entry.referenced.owner + QLatin1String(")  ") + entry.columns;
        if (entry.mark == QLatin1String(" "))
            item.children = walkLevel(dictionary, entry.referenced.owner, entry.referenced.name, false, visited);
        items.append(std::move(item));
    }
    return items;
}

} // namespace

QList<ColumnList> groupColumns(const QList<QPair<QString, QString>>& rows)
{
    QList<ColumnList> lists;
    for (const auto& [name, column] : rows) {
        if (lists.isEmpty() || lists.last().name != name)
            lists.append(ColumnList{name, column});
        else
            lists.last().columns += QLatin1Char(',') + column;
    }
    return lists;
}

QString columnsOf(const QList<ColumnList>& lists, const QString& name)
{
    for (const ColumnList& list : lists)
        if (list.name == name)
            return list.columns;
    return {};
}

QString triggerItem(const QString& owner, const QString& trigger)
{
    return owner + QLatin1Char('.') + trigger;
}

QString constraintItem(const QString& type, const QString& owner, const QString& name, const QString& columns,
                       const QString& searchCondition, const QString& rConstraintName, const QString& deleteRule)
{
    const QString qualified = owner + QLatin1Char('.') + name;
    switch (type.isEmpty() ? QChar().unicode() : type.at(0).unicode()) {
    case 'C':
        return qualified + QString(8, QLatin1Char(' ')) + searchCondition;
    case 'P':
        return qualified + QLatin1String("    (") + columns + QLatin1Char(')');
    case 'R':
        return qualified + QLatin1String("      (") + columns + QLatin1String(")   ") + rConstraintName +
               QLatin1String("  (") + deleteRule + QLatin1Char(')');
    case 'U':
        return qualified + QLatin1String("  (") + columns + QLatin1Char(')');
    default:
        return {};
    }
}

QString indexItem(const QString& owner, const QString& name, const QString& uniqueness, const QString& columns)
{
    return owner + QLatin1Char('.') + name + QLatin1String("  ") + uniqueness + QLatin1String("  (") + columns +
           QLatin1Char(')');
}

QList<ReferenceItem> referencesWalk(const ReferenceDictionary& dictionary, const QString& owner,
                                    const QString& table)
{
    QSet<QString> visited{table};
    return walkLevel(dictionary, owner, table, true, visited);
}

QString dependenceItem(const QString& owner, const QString& constraint, const QString& columns)
{
    return constraint + QLatin1String(" (") + owner + QLatin1String(")   ") + columns;
}

QStringList sourceLines(const QStringList& dictionaryLines)
{
    QStringList lines;
    lines.reserve(dictionaryLines.size());
    for (QString line : dictionaryLines) {
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.append(line);
    }
    return lines;
}

QStringList triggerSourceLines(const QString& description, const QString& body)
{
    QString text = QStringLiteral("CREATE OR REPLACE TRIGGER ") + description;
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text += body;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString createFirstLine(const QString& line, const QString& owner)
{
    const QString upper = line.toUpper();
    if (upper.startsWith(QLatin1String("CREATE")))
        return upper;
    const qsizetype start = skipBlanks(upper, 0);
    qsizetype typeEnd = start;
    while (typeEnd < upper.size() && !upper.at(typeEnd).isSpace())
        ++typeEnd;
    qsizetype name = skipBlanks(upper, typeEnd);
    if (upper.mid(name, 4) == QLatin1String("BODY"))
        name = skipBlanks(upper, name + 4);
    return QStringLiteral("CREATE OR REPLACE  ") + upper.mid(start, name - start) + owner.toUpper() + QLatin1Char('.') +
           upper.mid(name);
}
