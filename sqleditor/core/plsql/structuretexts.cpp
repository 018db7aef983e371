#include "sqleditor/core/plsql/structuretexts.h"

#include <QSet>

#include <utility>

namespace {

qsizetype skipBlanks(const QString& text, qsizetype at)
{
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at;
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

ReferencesWalk::ReferencesWalk(const QString& owner, const QString& table) : visited_{table}
{
    levels_.push_back(Level{owner, table, true, {}, std::nullopt, {}, false, {}, 0, false});
}

std::optional<ReferencesWalk::Read> ReferencesWalk::next() const
{
    if (levels_.empty())
        return std::nullopt;
    const Level& level = levels_.back();
    if (!level.keys)
        return Read{Read::Kind::ForeignKeys, level.owner, level.table, level.top};
    const ForeignKey& key = level.keys->at(level.entries.size());
    return Read{level.tableRead ? Read::Kind::ConstraintColumns : Read::Kind::ConstraintTable, key.rOwner,
                key.rConstraintName, false};
}

void ReferencesWalk::foreignKeysRead(const QList<ForeignKey>& keys)
{
    levels_.back().keys = keys;
    settle();
}

void ReferencesWalk::constraintTableRead(const Table& table)
{
    Level& level = levels_.back();
    level.referenced = table;
    level.tableRead = true;
}

void ReferencesWalk::constraintColumnsRead(const QString& columns)
{
    Level& level = levels_.back();
    Entry entry;
    entry.constraint = level.keys->at(level.entries.size()).rConstraintName;
    entry.referenced = level.referenced;
    entry.columns = columns;
    entry.mark = visited_.contains(entry.referenced.name) ? QStringLiteral("*") : QStringLiteral(" ");
    visited_.insert(entry.referenced.name);
    level.entries.append(entry);
    level.tableRead = false;
    settle();
}

// Places the items of a level whose keys are all read, then goes down to the next entry to follow, or up
// when the level has none left.
void ReferencesWalk::settle()
{
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (!level.keys || level.entries.size() < level.keys->size())
            return;
        if (!level.placed) {
            QList<ReferenceItem>* into = &items_;
            for (int at : std::as_const(level.path))
                into = &(*into)[at].children;
            for (const Entry& entry : std::as_const(level.entries))
                into->append({entry.mark + QLatin1Char(' ') + entry.constraint + QLatin1String("   ") +
                                  entry.referenced.name + QLatin1String(" (") + entry.referenced.owner +
                                  QLatin1String(")  ") + entry.columns,
                              {}});
            level.placed = true;
        }
        while (level.followed < level.entries.size() && level.entries.at(level.followed).mark != QLatin1String(" "))
            ++level.followed;
        if (level.followed == level.entries.size()) {
            levels_.pop_back();
            continue;
        }
        const Entry entry = level.entries.at(level.followed);
        QList<int> path = level.path;
        path.append(int(level.followed));
        ++level.followed;
        levels_.push_back(Level{entry.referenced.owner, entry.referenced.name, false, path, std::nullopt, {}, false, {},
                                0, false});
    }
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
