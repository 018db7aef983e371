/*
 * Compares two structure scripts section by section and converts the resulting differences to file
 * lines and back. CompareStructures splits both scripts with parseSfg, pairs sections by their
 * whole header line and calls compareTable only for table bodies that differ. The pass follows the
 * reference, so a section present only in the current script yields no entry. differencesFileLines
 * and readDifferencesFile depend on one layout: an unindented line opens an entry and six leading
 * spaces mark its text.
 */
#include "sqleditor/utilities/compare/structurecompare.h"

#include <QHash>

namespace structure {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isHeader(const QString& line)
{
    return line.startsWith(QLatin1String("###"));
}

QString trimLeading(const QString& text)
{
    qsizetype at = 0;
    while (at < text.size() && (text.at(at).isSpace() || text.at(at).unicode() < 32))
        ++at;
    return text.mid(at);
}

// Only the start of the joined body is trimmed, so leading blank lines never count as a difference
// while trailing ones do.
QString bodyText(const QStringList& body)
{
    QString text;
    for (const QString& line : body)
        text += line + kCrLf;
    return trimLeading(text);
}

// A primary key's line compares without its trailing "UNIQUE".
QString comparable(const QString& line)
{
    QString text = trimLeading(line);
    // Seven characters go: the six of "UNIQUE" and the one before it, so "PK_EMP ID UNIQUE"
    // compares as "PK_EMP ID".
    if (text.startsWith(QLatin1String("PK_")) && text.endsWith(QLatin1String("UNIQUE")))
        text.chop(std::min<qsizetype>(7, text.size()));
    return text;
}

// Cuts "###TABLE#EMP#" into type "TABLE" and name "EMP". Without a "#" after the type, the name
// stays empty.
void typeAndName(const QString& header, QString& type, QString& name)
{
    const QString rest = header.mid(3, 300);
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    type = hash < 0 ? rest : rest.left(hash);
    name = hash < 0 ? QString() : rest.mid(hash + 1, 100);
    const qsizetype end = name.indexOf(QLatin1Char('#'));
    if (end >= 0)
        name = name.left(end);
}

// Works from reference to current: lines found only in the current table are not reported, and an
// empty result means nothing to report.
QString compareTable(const QStringList& reference, const QStringList& current, const CompareTexts& texts)
{
    QStringList remaining;
    for (const QString& line : current)
        remaining.append(comparable(line));
    QStringList parts;
    QString prefix;
    for (const QString& raw : reference) {
        const QString line = comparable(raw);
        if (line.isEmpty())
            continue;
        // The prefix stays in force for the lines that follow, until the other heading replaces
        // it.
        if (line.startsWith(QLatin1String("#CON")))
            prefix = QStringLiteral("CNS:");
        else if (line.startsWith(QLatin1String("#IND")))
            prefix = QStringLiteral("IDX:");
        // Oracle generates SYS_ names itself, so they can differ between schemas holding the same
        // structure.
        if (line.startsWith(QLatin1String("SYS_")))
            continue;
        const qsizetype same = remaining.indexOf(line);
        if (same >= 0) {
            // Each match uses up one current line, so a line repeated in the reference needs as
            // many copies in the current table.
            remaining.removeAt(same);
            continue;
        }
        // No exact match: look for a line with the same first word. "ENAME VARCHAR2(10)" searches
        // for "ENAME " and may pair with "ENAME VARCHAR2(20)"; the blank kept in the word stops
        // "ENAME2" from matching.
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString word = blank < 0 ? line : line.left(blank + 1);
        const QString wanted = blank < 0 ? line + QLatin1Char(' ') : word;
        QString found;
        bool exists = false;
        for (const QString& candidate : std::as_const(remaining)) {
            if (candidate.startsWith(wanted) || (blank < 0 && candidate == line)) {
                found = candidate;
                exists = true;
                break;
            }
        }
        if (exists)
            parts.append(prefix + line + QStringLiteral("  -->  ") + found);
        else
            parts.append(prefix + (blank < 0 ? line + QLatin1Char(' ') : word) + QLatin1Char(' ') + texts.notExists);
    }
    return parts.join(kCrLf);
}

} // namespace

const QStringList& structureTypes()
{
    // "PACKAGE BODY" must come before "PACKAGE": readDifferencesFile takes the first prefix that
    // fits, and would otherwise read "PACKAGE BODY UTIL" as a package named "BODY UTIL".
    static const QStringList types{QStringLiteral("PACKAGE BODY"), QStringLiteral("TABLE"), QStringLiteral("TRIGGER"),
                                   QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE"),
                                   QStringLiteral("SEQUENCE"), QStringLiteral("INDEX")};
    return types;
}

QList<SfgSection> parseSfg(const QStringList& lines)
{
    QList<SfgSection> sections;
    for (const QString& line : lines) {
        // Tested before isHeader, since the end mark also starts with "###" and would open a
        // section of its own.
        if (line.startsWith(QLatin1String("###END##")))
            break;
        if (isHeader(line))
            sections.append({line, {}});
        else if (!sections.isEmpty())
            sections.last().body.append(line);
    }
    return sections;
}

CompareResult CompareStructures(const QStringList& reference, const QStringList& current, const CompareTexts& texts,
                                int limit)
{
    CompareResult result;
    const QList<SfgSection> currentSections = parseSfg(current);
    // The current sections by header line, built once: the first of a repeated header counts.
    QHash<QString, qsizetype> index;
    index.reserve(currentSections.size());
    // Runs backwards because insert overwrites: with the same header at 2 and 5, index 2 is
    // written last and stays.
    for (qsizetype i = currentSections.size() - 1; i >= 0; --i)
        index.insert(currentSections.at(i).header, i);

    // Returns false once the list is full, which ends the comparison. tooMany is set only by a
    // difference beyond the limit, so exactly `limit` entries leave it false.
    const auto record = [&result, limit](const QString& type, const QString& name, const QString& text) {
        if (result.entries.size() >= limit) {
            result.tooMany = true;
            return false;
        }
        result.entries.append({type, name, text});
        return true;
    };
    for (const SfgSection& section : parseSfg(reference)) {
        QString type;
        QString name;
        typeAndName(section.header, type, name);
        const auto found = index.constFind(section.header);
        if (found == index.constEnd()) {
            if (!record(type, name, texts.notExists))
                break;
            continue;
        }
        const SfgSection& now = currentSections.at(*found);
        const QString b = bodyText(section.body);
        const QString d = bodyText(now.body);
        if (b == d)
            continue;
        QString text;
        if (type == QLatin1String("TABLE"))
            text = compareTable(section.body, now.body, texts);
        else if (type.startsWith(QLatin1String("INDEX")))
            text = b + QStringLiteral("  -->  ") + d;
        else
            text = texts.notEqual + QLatin1Char(' ') + QString::number(b.size()) + QStringLiteral("  ")
                   + QString::number(d.size());
        // A table whose bodies differ only in line order, blank lines or SYS_ lines gives an empty
        // text and no entry.
        if (!text.isEmpty() && !record(type, name, text))
            break;
    }
    return result;
}

QStringList differencesFileLines(const QStringList& head, const QList<StruDifference>& entries)
{
    QStringList lines = head;
    const QString indent(6, QLatin1Char(' '));
    for (const StruDifference& entry : entries) {
        lines.append(entry.ObjType + QLatin1Char(' ') + entry.ObjName + QStringLiteral("  "));
        // Every piece is indented, even an empty one, so that the reader doesn't take it for a new
        // entry.
        for (const QString& piece : entry.Text.split(kCrLf))
            lines.append(indent + piece);
    }
    return lines;
}

// headLines must equal the number of head lines written before the entries, or the entries are
// read from the wrong place; a negative count acts as zero.
QList<StruDifference> readDifferencesFile(const QStringList& lines, int headLines)
{
    QList<StruDifference> entries;
    const QString indent(6, QLatin1Char(' '));
    QStringList text;
    // Text belongs to the last entry, so this has to run before the next entry is appended and
    // once more after the loop.
    const auto finish = [&entries, &text] {
        if (!entries.isEmpty())
            entries.last().Text = text.join(kCrLf);
        text.clear();
    };
    for (qsizetype i = std::max(0, headLines); i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.startsWith(indent) && !entries.isEmpty()) {
            text.append(line.mid(6));
            continue;
        }
        finish();
        StruDifference entry;
        QString rest = line.endsWith(QLatin1String("  ")) ? line.chopped(2) : line;
        for (const QString& type : structureTypes()) {
            if (rest.startsWith(type + QLatin1Char(' '))) {
                entry.ObjType = type;
                break;
            }
        }
        // For a type outside the list, the first word serves as the type.
        if (entry.ObjType.isEmpty()) {
            const qsizetype blank = rest.indexOf(QLatin1Char(' '));
            entry.ObjType = blank < 0 ? rest : rest.left(blank);
        }
        // Skips the type and the blank after it; a line with no blank leaves the name empty.
        entry.ObjName = rest.mid(entry.ObjType.size() + 1);
        entries.append(entry);
    }
    finish();
    return entries;
}

} // namespace structure
