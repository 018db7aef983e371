#include "sqleditor/core/querywindows/mdqfile.h"

namespace {

const QString kEnd = QStringLiteral("#");

const char* const kBlockNames[] = {"master query", "detail query I", "detail query II"};

[[noreturn]] void fail(const QString& fileName, int line, const QString& what)
{
    const QString where = line > 0 ? QStringLiteral("\"%1\", line %2").arg(fileName).arg(line)
                                   : QStringLiteral("\"%1\"").arg(fileName);
    throw MdqError(QStringLiteral("Master-detail file %1: %2").arg(where, what).toStdString());
}

bool holdsLineBreak(const QString& name)
{
    return name.contains(u'\n') || name.contains(u'\r');
}

} // namespace

QStringList writeMdq(const MdqDefinitions& queries, const QString& fileName)
{
    QStringList lines;
    for (int n = 0; n < 3; ++n) {
        const MdqQuery& query = queries[n];
        const QString block = QString::fromLatin1(kBlockNames[n]);
        if (holdsLineBreak(query.owner) || holdsLineBreak(query.masterTable) || holdsLineBreak(query.table))
            fail(fileName, 0, QStringLiteral("a name of the %1 holds a line break").arg(block));
        const QStringList text = query.text.isEmpty() ? QStringList() : query.text.split(u'\n');
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == kEnd)
                fail(fileName, 0, QStringLiteral("line %1 of the %2 holds only \"#\", which would end its block; "
                                                 "the file cannot keep it")
                                      .arg(i + 1)
                                      .arg(block));
        }
        lines << query.owner << query.masterTable << query.table << text << QString() << kEnd;
    }
    return lines;
}

MdqDefinitions readMdq(const QStringList& lines, const QString& fileName)
{
    if (lines.isEmpty())
        fail(fileName, 0, QStringLiteral("the file is empty"));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QChar(0)))
            fail(fileName, i + 1, QStringLiteral("the line holds a NUL character"));
    }
    MdqDefinitions queries;
    int line = 0;
    for (int n = 0; n < 3; ++n) {
        const QString block = QString::fromLatin1(kBlockNames[n]);
        if (line >= lines.size())
            fail(fileName, line, QStringLiteral("the file ends before the %1").arg(block));
        const int blockStart = line;
        for (int k = 0; k < 3; ++k) {
            if (line >= lines.size())
                fail(fileName, line, QStringLiteral("the file ends inside the %1").arg(block));
            if (lines.at(line) == kEnd)
                fail(fileName, line + 1,
                     QStringLiteral("the %1 ends before its owner, master table and table lines").arg(block));
            ++line;
        }
        MdqQuery& query = queries[n];
        query.owner = lines.at(blockStart);
        query.masterTable = lines.at(blockStart + 1);
        query.table = lines.at(blockStart + 2);
        QStringList text;
        while (line < lines.size() && lines.at(line) != kEnd)
            text.append(lines.at(line++));
        if (line >= lines.size())
            fail(fileName, line, QStringLiteral("the %1 has no closing \"#\" line").arg(block));
        ++line;
        // The empty line that closes the text is the file's, not the query's.
        if (!text.isEmpty() && text.last().isEmpty())
            text.removeLast();
        query.text = text.join(u'\n');
    }
    for (; line < lines.size(); ++line) {
        if (!lines.at(line).trimmed().isEmpty())
            fail(fileName, line + 1, QStringLiteral("text follows the third block"));
    }
    return queries;
}
