/*
 * Converts the monitoring parameters between text lines and a Parameters value, leaving the list
 * of statistic numbers to the samples functions. read walks the lines in order, stops at the first
 * one it must refuse and otherwise needs at least one known key; write fills the gaps with
 * defaults. Interval and session text both pass through plainDigits, so one digit rule holds for
 * the file and for callers that check an edit.
 */
#include "monitor/chart/monfile.h"

#include "monitor/chart/samples.h"

namespace monfile {

namespace {

// Eighteen digits give at most 999999999999999999, which fits qint64, so a later toLongLong cannot
// overflow. Signs, points, inner spaces and non-Latin digits fail too.
bool plainDigits(const QString& text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

std::optional<int> intervalValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!plainDigits(trimmed))
        return std::nullopt;
    // The range is tested on the 64-bit value before it is narrowed to int: 172800 passes, 0 and
    // 172801 do not.
    const qint64 value = trimmed.toLongLong();
    if (value < 1 || value > kMaxInterval)
        return std::nullopt;
    return int(value);
}

bool validSession(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || plainDigits(trimmed);
}

ReadResult read(const QStringList& lines)
{
    Parameters parameters;
    bool anyKey = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int number = int(i + 1);
        if (line.contains(QChar(0)))
            return {std::nullopt, QStringLiteral("line %1 holds a NUL character: this is not a text file").arg(number)};
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = line.left(colon);
        const QString value = line.mid(colon + 1, kMaxValueLength);
        if (key == QStringLiteral("INTERVAL")) {
            parameters.interval = intervalValue(value);
            if (!parameters.interval)
                return {std::nullopt, QStringLiteral("line %1: the interval \"%2\" is not a whole number from 1 to %3")
                                          .arg(number)
                                          .arg(value.left(40))
                                          .arg(kMaxInterval)};
        } else if (key == QStringLiteral("SESSION")) {
            if (!validSession(value))
                return {std::nullopt,
                        QStringLiteral("line %1: the session \"%2\" is not a session number").arg(number).arg(value.left(40))};
            parameters.session = value.trimmed();
        } else if (key == QStringLiteral("EACH")) {
            // The value is not trimmed here, so "EACH: YES" reads as false.
            parameters.eachSession = value == QStringLiteral("YES");
        } else if (key == QStringLiteral("CHOICE")) {
            parameters.choice = samples::choiceItems(value);
        } else {
            continue;
        }
        // Reached by the four known keys alone, because other keys have already continued the
        // loop.
        anyKey = true;
    }
    if (!anyKey)
        return {std::nullopt, QStringLiteral("it holds none of the lines INTERVAL:, SESSION:, EACH: and CHOICE:")};
    return {parameters, {}};
}

QStringList write(const Parameters& parameters)
{
    return {QStringLiteral("INTERVAL:") + QString::number(parameters.interval.value_or(2)),
            QStringLiteral("SESSION:") + parameters.session.value_or(QString()),
            parameters.eachSession.value_or(false) ? QStringLiteral("EACH:YES") : QStringLiteral("EACH:NO"),
            QStringLiteral("CHOICE:") + samples::choiceText(parameters.choice.value_or(QList<qint64>()))};
}

} // namespace monfile
