#include "sqleditor/core/worksheet/wsbuilders.h"

#include <QDateTime>

namespace {

const QString separatorCrLf = QStringLiteral("#$D#$A");
const QString separatorLf = QStringLiteral("#$A");
const QString dateFormat = QStringLiteral("'DD.MM.YYYY'");
const QString indent = QStringLiteral("        ");
constexpr qint64 oneDay = 24LL * 60 * 60 * 1000;

// The text inside a quoted SQL literal.
QString literal(const QString& value)
{
    return QString(value).replace(QLatin1Char('\''), QStringLiteral("''"));
}

bool contains(const QString& text, const char* part)
{
    return text.toUpper().contains(QLatin1String(part));
}

bool isType(const QString& type, const char* name)
{
    return type.toUpper() == QLatin1String(name);
}

// The declaration of the variable of an OUT or IN/OUT argument, after its name.
QString declaration(const ParamRow& row)
{
    if (isType(row.dataType, "VARCHAR2"))
        return QStringLiteral("VARCHAR2(200):='") + literal(row.value) + QStringLiteral("' ");
    if (isType(row.dataType, "CHAR"))
        return row.dataType + QStringLiteral(" :='") + literal(row.value) + QLatin1Char('\'');
    if (isType(row.dataType, "DATE")) {
        if (row.value.isEmpty())
            return row.dataType + QStringLiteral(" :=null");
        return row.dataType + QStringLiteral(" :=to_date('") + literal(row.value) + QStringLiteral("',") + dateFormat +
               QLatin1Char(')');
    }
    return row.dataType + QStringLiteral(" :=") + (row.value.isEmpty() ? QStringLiteral("0") : row.value);
}

// The value passed for a named argument.
QString argumentValue(const ParamRow& row)
{
    if (contains(row.inOut, "OUT"))
        return row.name;
    if (contains(row.dataType, "CHAR"))
        return QLatin1Char('\'') + literal(row.value) + QLatin1Char('\'');
    if (isType(row.dataType, "NUMBER") && row.value.isEmpty())
        return QStringLiteral("NULL");
    if (isType(row.dataType, "DATE"))
        return QStringLiteral("to_date('") + literal(row.value) + QStringLiteral("',") + dateFormat + QLatin1Char(')');
    return row.value;
}

// A piece of a source-code literal without its quotes, a doubled quote inside as one.
QString unquoted(const QString& piece)
{
    return piece.mid(1, piece.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

} // namespace

CallTarget callTarget(const QString& text, const QString& parentText)
{
    CallTarget target;
    const QString& split = parentText.isEmpty() ? text : parentText;
    const qsizetype dot = split.indexOf(QLatin1Char('.'));
    target.valid = dot >= 0;
    if (!target.valid)
        return target;
    target.owner = split.left(dot).toUpper();
    if (parentText.isEmpty()) {
        target.object = split.mid(dot + 1);
        target.package = QStringLiteral("A");
    } else {
        target.package = split.mid(dot + 1);
        target.object = text.toUpper();
    }
    return target;
}

QString calledName(const QString& text, const QString& parentText)
{
    return parentText.isEmpty() ? text : parentText + QLatin1Char('.') + text;
}

QList<ParamRow> parameterRows(const QList<ParamRow>& arguments)
{
    QList<ParamRow> rows;
    for (const ParamRow& argument : arguments) {
        if (argument.name.isEmpty() && argument.inOut == QLatin1String("IN"))
            continue;
        rows.append({argument.name, argument.dataType.toLower(), argument.inOut, QString()});
    }
    return rows;
}

QString callBlock(const QString& name, const QList<ParamRow>& rows, bool gridShown, const QString& newLine)
{
    bool function = false;
    bool toChar = false;
    QString declarations;
    QString arguments;
    if (gridShown) {
        for (const ParamRow& row : rows) {
            if (row.name.isEmpty()) {
                // the function's return value
                function = true;
                toChar = !contains(row.dataType, "CHAR");
                continue;
            }
            if (contains(row.inOut, "OUT")) {
                if (declarations.isEmpty())
                    declarations = QStringLiteral("DECLARE ") + newLine;
                declarations += QStringLiteral("  ") + row.name + QLatin1Char(' ') + declaration(row) +
                                QLatin1Char(';') + newLine;
            }
            arguments += (arguments.isEmpty() ? QString() : QStringLiteral(",")) + newLine + indent + row.name +
                         QStringLiteral("=> ") + argumentValue(row);
        }
    }
    QString call;
    if (function) {
        call = QStringLiteral("dbms_output.put_line( ") + (toChar ? QStringLiteral("to_char(") : QString()) + name +
               QLatin1Char('(') + arguments + QStringLiteral("  ))") + (toChar ? QStringLiteral(")") : QString()) +
               QLatin1Char(';');
    } else if (gridShown) {
        call = name + QLatin1Char('(') + arguments + QStringLiteral(");");
    } else {
        call = name + QStringLiteral("();");
    }
    return QStringLiteral("-- ") + name + newLine + declarations + QStringLiteral("begin ") + newLine +
           QStringLiteral("  ") + call + newLine + QStringLiteral("end;");
}

QString filterCondition(const QString& column, const QString& type, const QString& filter)
{
    if (filter.isEmpty())
        return QString();
    // An operator typed in the filter makes the filter the rest of the condition as it stands.
    QString op = QStringLiteral("=");
    if (filter.contains(QLatin1Char('>')) || filter.contains(QLatin1Char('<')) || filter.contains(QLatin1Char('=')))
        op.clear();
    else if (filter.contains(QLatin1Char('%')))
        op = QStringLiteral(" like ");
    QString left = column;
    const bool quoted = contains(type, "CHAR") || isType(type, "DATE");
    if (isType(type, "DATE"))
        left = QStringLiteral("to_char(") + column + QLatin1Char(',') + dateFormat + QLatin1Char(')');
    if (!quoted)
        return column + op + filter;
    if (op.isEmpty())
        return left + filter;
    return left + op + QLatin1Char('\'') + literal(filter) + QLatin1Char('\'');
}

QStringList selectStatement(const QList<SelectColumn>& columns, const QString& owner, const QString& table,
                            bool live)
{
    const QString prefix = live ? QStringLiteral("xxx.") : QString();
    QStringList items;
    QString line;
    QStringList conditions;
    for (const SelectColumn& column : columns) {
        const QString condition = filterCondition(column.name, column.type, column.filter);
        if (!condition.isEmpty())
            conditions.append(condition);
        if (!column.shown)
            continue;
        const QString item = prefix + column.name.toLower();
        if (line.isEmpty()) {
            line = item;
        } else if (line.size() + 1 + item.size() > selectLineWidth) {
            items.append(line + QLatin1Char(','));
            line = item;
        } else {
            line += QLatin1Char(',') + item;
        }
    }
    if (!line.isEmpty()) {
        items.append(line);
        if (live)
            items.last() += QStringLiteral(",rowid");
    } else {
        items.append(live ? QStringLiteral("xxx.*,rowid") : QStringLiteral("*"));
    }
    QStringList lines = {QStringLiteral("select ")};
    lines += items;
    lines.append(QStringLiteral(" from ") + (owner.isEmpty() ? QString() : owner + QLatin1Char('.')) + table +
                 (live ? QStringLiteral(" xxx") : QString()));
    if (!conditions.isEmpty())
        lines.append(QStringLiteral("where ") + conditions.join(QStringLiteral(" and ")));
    return lines;
}

std::optional<QStringList> delphiStringLines(const QString& text)
{
    if (!text.contains(separatorCrLf))
        return std::nullopt;
    QStringList lines;
    QString rest = text;
    for (;;) {
        const qsizetype crLf = rest.indexOf(separatorCrLf);
        const qsizetype lf = rest.indexOf(separatorLf);
        if (crLf < 0 && lf < 0)
            break;
        const bool takeCrLf = crLf >= 0 && (lf < 0 || crLf < lf);
        const qsizetype at = takeCrLf ? crLf : lf;
        lines.append(unquoted(rest.left(at)));
        rest = rest.mid(at + (takeCrLf ? separatorCrLf.size() : separatorLf.size()));
    }
    qsizetype end = rest.size();
    while (end > 0 && rest.at(end - 1).isSpace())
        --end;
    rest.truncate(end);
    if (rest.startsWith(QLatin1Char('\''))) {
        rest.remove(0, 1);
        if (rest.endsWith(QLatin1Char('\'')))
            rest.chop(1);
        rest.replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    lines.append(rest);
    return lines;
}

QStringList gridText(const QStringList& titles, const QList<QStringList>& rows, const QString& separator)
{
    QString head;
    for (const QString& title : titles)
        head += title + QStringLiteral("   ");
    QStringList lines = {QStringLiteral(">>>"), head, QString(80, QLatin1Char('-'))};
    for (const QStringList& row : rows)
        lines.append(row.join(separator));
    return lines;
}

QString editorLineBreaks(const QString& text)
{
    QString lf = text;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

WorksheetMacroKeys::WorksheetMacroKeys(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

WorksheetMacroKeys::Press WorksheetMacroKeys::press(QChar typed, const QString& keys)
{
    Press result;
    const qsizetype key = keys.indexOf(typed);
    if (key < 0) {
        if (!m_lastKey.isNull() && !m_lastMacro)
            result.before = m_lastKey;
        clear();
        return result;
    }
    result.swallow = true;
    const qint64 now = m_clock();
    if (m_lastKey.isNull()) {
        m_lastKey = typed;
        m_currNow = now;
        m_lastMacro = false;
    } else if (m_lastKey == typed) {
        if (!m_lastMacro && double(now - m_currNow) > holdMilliseconds) {
            result.macro = int(key);
            m_lastMacro = true;
        }
    } else {
        // Another macro key while one is pending: the pending one was typed, and the new one's macro comes
        // at its first repeat.
        if (!m_lastMacro)
            result.before = m_lastKey;
        m_lastKey = typed;
        m_currNow = now - oneDay;
        m_lastMacro = false;
    }
    return result;
}

QString WorksheetMacroKeys::release()
{
    const QString pending = !m_lastKey.isNull() && !m_lastMacro ? QString(m_lastKey) : QString();
    clear();
    return pending;
}

void WorksheetMacroKeys::clear()
{
    m_lastKey = QChar();
    m_currNow = -1;
    m_lastMacro = false;
}
