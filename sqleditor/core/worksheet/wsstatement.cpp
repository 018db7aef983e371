#include "sqleditor/core/worksheet/wsstatement.h"

namespace {

const QString crlf = QStringLiteral("\r\n");

// The length of the line end at i: 2 for CR LF, 1 for a lone CR or LF, 0 when no line ends there.
int lineEndAt(const QString& text, qsizetype i)
{
    if (text.at(i) == QLatin1Char('\n'))
        return 1;
    if (text.at(i) != QLatin1Char('\r'))
        return 0;
    return i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n') ? 2 : 1;
}

QString twoDigits(qint64 value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QStringList worksheetLines(const QString& editorText)
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < editorText.size()) {
        const int end = lineEndAt(editorText, i);
        if (end == 0) {
            ++i;
            continue;
        }
        lines.append(editorText.sliced(start, i - start));
        i += end;
        start = i;
    }
    if (start < editorText.size() || lines.isEmpty())
        lines.append(editorText.sliced(start));
    return lines;
}

QString worksheetText(const QStringList& editorLines)
{
    QString text;
    for (const QString& line : editorLines)
        text += line + crlf;
    return text;
}

PreparedStatement prepareStatement(const QString& text)
{
    PreparedStatement prepared;
    qsizetype i = 0;
    qsizetype lineStart = 0;
    const qsizetype n = text.size();
    auto nextLine = [&](qsizetype lineEnd) {
        i = lineEnd + lineEndAt(text, lineEnd);
        ++prepared.skippedLines;
        lineStart = i;
    };
    for (;;) {
        while (i < n) {
            if (text.at(i) == QLatin1Char(' '))
                ++i;
            else if (lineEndAt(text, i) > 0)
                nextLine(i);
            else
                break;
        }
        if (i >= n || !QStringView(text).sliced(i).startsWith(QLatin1String("--")))
            break;
        qsizetype end = i;
        while (end < n && lineEndAt(text, end) == 0)
            ++end;
        if (end >= n) {
            i = n;
            break;
        }
        nextLine(end);
    }
    if (i >= n)
        return prepared;
    prepared.text = text.sliced(i);
    prepared.skippedColumns = int(i - lineStart);
    return prepared;
}

bool hasStatementText(const QString& text)
{
    for (const QChar c : text) {
        if (c > QLatin1Char(' '))
            return true;
    }
    return false;
}

bool isDescribe(const QString& statement)
{
    return statement.left(4).toUpper() == QLatin1String("DESC");
}

DescribeQuery describeQuery(const QString& statement)
{
    QString name = statement.mid(5, 200);
    while (name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    name = name.toUpper();
    const int cr = int(name.indexOf(crlf));
    if (cr >= 0)
        name.truncate(cr);
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(';')))
        name.chop(1);

    DescribeQuery query;
    QString condition;
    const int dot = int(name.indexOf(QLatin1Char('.')));
    if (dot >= 0) {
        query.owner = name.left(dot);
        query.table = name.mid(dot + 1);
        condition = QStringLiteral("owner=:owner and table_name=:tabela");
    } else {
        query.table = name;
        condition = QStringLiteral("owner=user and table_name=:tabela");
    }
    query.sql = {QStringLiteral("select substr(column_name,1,20) column_name,substr(data_type,1,20) data_type,"
                                "decode(data_type,'NUMBER',data_precision,data_length) data_length,"
                                "decode(data_type,'NUMBER',data_scale,null) data_precision,nullable,data_default "),
                 QStringLiteral(" from all_tab_columns "),
                 QStringLiteral("where ") + condition + QStringLiteral(" order by column_id")};
    return query;
}

StatementKind6 statementKind6(const QString& statement)
{
    const QString head = statement.left(6).toUpper();
    StatementKind6 kind;
    kind.select = head == QLatin1String("SELECT");
    kind.update = head == QLatin1String("UPDATE");
    kind.remove = head == QLatin1String("DELETE");
    kind.insert = head == QLatin1String("INSERT");
    return kind;
}

QString markerLine(const QString& editorLine, int position)
{
    const QString rest = position >= 1 ? editorLine.mid(position - 1, 1000) : QString();
    static const QString stops = QStringLiteral(" ,()+-/*\r\n");
    int k = int(rest.size()) + 1;
    for (int i = 0; i < rest.size(); ++i) {
        if (stops.contains(rest.at(i))) {
            k = i + 1;
            break;
        }
    }
    k = qMin(k, 20);
    return QString(qMax(position - 1, 0), QLatin1Char(' ')) + QString(k - 1, QLatin1Char('*'));
}

QStringList errorDisplay(const QStringList& editorLines, int line, int position, const QString& message)
{
    QStringList shown;
    if (line != 0 || position != 0) {
        for (int i = 0; i < editorLines.size(); ++i) {
            shown.append(editorLines.at(i));
            if (i + 1 == line)
                shown.append(markerLine(editorLines.at(i), position));
        }
        shown.append(QString());
    }
    const QStringList pieces = message.split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < pieces.size(); ++i)
        shown.append(pieces.at(i));
    shown.append(QString());
    if (!pieces.last().isEmpty())
        shown.append(pieces.last());
    return shown;
}

QString elapsedText(qint64 milliseconds, bool withMilliseconds)
{
    const qint64 hours = milliseconds / 3600000;
    const qint64 minutes = milliseconds / 60000 % 60;
    const qint64 seconds = milliseconds / 1000 % 60;
    QString text;
    if (hours > 0)
        text += twoDigits(hours) + QLatin1Char(':');
    if (minutes > 0 || hours > 0)
        text += twoDigits(minutes) + QLatin1Char(':');
    text += twoDigits(seconds);
    if (withMilliseconds)
        text += QLatin1Char(':') + twoDigits(milliseconds % 1000);
    return text;
}

QStringList compileErrorSql(const QString& majorVersion)
{
    const bool current = QString::compare(majorVersion, QStringLiteral("7")) > 0 || majorVersion.size() > 1;
    return {QStringLiteral("select  o.name object, e.line line,") +
                (current ? QStringLiteral("e.position# position") : QStringLiteral("e.position position")) +
                QStringLiteral(",e.text text"),
            QStringLiteral(" from sys.obj$ o, sys.error$ e"),
            QStringLiteral(" where o.obj#=e.obj#"),
            current ? QStringLiteral(" and  o.type# in (4,7,8,9,11,12)") : QStringLiteral(" and  o.type in (4,7,8,9,11,12)"),
            QStringLiteral(" and o.owner#=userenv('SCHEMAID')"),
            QStringLiteral(" and o.mtime >= :trenCas"),
            QStringLiteral(" order by o.name,line")};
}
