/*
 * Converts between the lines of a selection file, the statistic numbers in them and the comma list
 * that callers search. Reading runs from readStatistics through parse and entryNumber to
 * numberList; entryText and write make the lines for the opposite way. Nothing is kept between
 * calls. Bad lines are collected and reported while the good ones still count.
 */
#include "monitor/perf/statfile.h"

#include "platform/text/textfile.h"

#include <QDir>

namespace statfile {

QString entryText(qint64 number, const QString& name)
{
    // The name is filled in last, so a "%1" inside it stays plain text.
    return QStringLiteral("%1  %2").arg(number, 3).arg(name);
}

qint64 entryNumber(const QString& entry)
{
    qsizetype at = 0;
    while (at < entry.size() && entry.at(at) == QLatin1Char(' '))
        ++at;
    const qsizetype start = at;
    // Stops after 15 digits, which always fit a qint64. A 16th digit is then found where a blank
    // is required, and the entry gives -1.
    while (at < entry.size() && entry.at(at) >= QLatin1Char('0') && entry.at(at) <= QLatin1Char('9') && at - start < 15)
        ++at;
    if (at == start)
        return -1;
    // A number runs up to a blank or the end of the entry.
    if (at < entry.size() && entry.at(at) != QLatin1Char(' '))
        return -1;
    return entry.mid(start, at - start).toLongLong();
}

Selection parse(const QStringList& lines)
{
    Selection selection;
    if (lines.isEmpty())
        return selection;
    selection.comment = lines.constFirst();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        const qint64 number = entryNumber(line);
        if (number < 0)
            selection.badLines.append(QStringLiteral("line %1: %2").arg(i + 1).arg(line.left(60)));
        else
            selection.numbers.append(number);
    }
    return selection;
}

QStringList write(const QString& comment, const QStringList& entries)
{
    QString oneLine = comment;
    // The pair goes first so that it becomes one blank, not two.
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList lines{oneLine};
    lines += entries;
    return lines;
}

QString numberList(const QList<qint64>& numbers)
{
    QString list = QStringLiteral(",");
    for (qint64 number : numbers)
        list += QString::number(number) + QLatin1Char(',');
    return list;
}

bool listHolds(const QString& list, qint64 number)
{
    // The commas on both sides keep 1 from being found in ",12,".
    return list.contains(QLatin1Char(',') + QString::number(number) + QLatin1Char(','));
}

ReadResult readStatistics(const QString& folder, const QString& fileName)
{
    ReadResult result;
    if (fileName.isEmpty())
        return result;
    const QString path = QDir(folder).filePath(fileName);
    Selection selection;
    try {
        selection = parse(TextFile::load(path).lines);
    } catch (const TextFileError& error) {
        result.problem = QString::fromUtf8(error.what());
        return result;
    }
    result.list = numberList(selection.numbers);
    result.comment = selection.comment;
    if (!selection.badLines.isEmpty())
        result.problem = QStringLiteral("The statistics file %1 has lines without a statistic number; they were "
                                        "skipped:\n%2")
                             .arg(path, selection.badLines.mid(0, 10).join(QLatin1Char('\n')));
    return result;
}

} // namespace statfile
