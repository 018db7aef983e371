/*
 * Finds the statements in a text as offset ranges and prepares them for sending and showing.
 * StatementText scans once for separators; findSeparator searches that ascending list, and the
 * current statement, the steps to the next or previous one and the ranges of a whole run are all
 * built on its two directions.
 */
#include "sqleditor/core/querywindows/sqlpartstatements.h"

#include <algorithm>

StatementText::StatementText(QString text)
    : m_text(std::move(text))
{
    for (qsizetype i = 1; i < m_text.size(); ++i) {
        if (m_text.at(i) == u'/' && m_text.at(i - 1) == u'\n')
            m_separators.push_back(int(i));
    }
}

int findSeparator(const StatementText& text, int caret, ScanDirection direction)
{
    // With "A\n/\nB" the separator is at 2: caret 0 gives 0 backward and 1 forward, caret 4 gives
    // 3 backward and 5, the text's length, forward.
    caret = std::clamp(caret, 0, text.length());
    const std::vector<int>& separators = text.separators();
    if (direction == ScanDirection::Backward) {
        // The last separator whose "/" lies before the caret.
        const auto after = std::lower_bound(separators.begin(), separators.end(), caret);
        return after == separators.begin() ? 0 : *std::prev(after) + 1;
    }
    const auto next = std::lower_bound(separators.begin(), separators.end(), caret);
    return next == separators.end() ? text.length() : *next - 1;
}

StatementRange selectCurrentStatement(const StatementText& text, int caret)
{
    const int start = findSeparator(text, caret, ScanDirection::Backward);
    const int end = findSeparator(text, std::max(caret, start), ScanDirection::Forward);
    return {start, std::max(start, end)};
}

int moveToStatement(const StatementText& text, int caret, ScanDirection direction)
{
    if (direction == ScanDirection::Forward)
        return std::min(findSeparator(text, caret, ScanDirection::Forward) + 2, text.length());
    return std::max(findSeparator(text, caret, ScanDirection::Backward) - 2, 0);
}

QList<StatementRange> executeAllRanges(const StatementText& text, int caret)
{
    QList<StatementRange> ranges;
    int lastPosition = -1;
    for (;;) {
        ranges.append(selectCurrentStatement(text, caret));
        const int next = moveToStatement(text, caret, ScanDirection::Forward);
        // Reaching the end of the text stops the walk, so a closing "/" with nothing after it adds
        // no empty range.
        if (next == caret || next == lastPosition || text.length() <= next)
            break;
        lastPosition = next;
        caret = next;
    }
    return ranges;
}

bool selectionIsStatement(const QString& selected)
{
    const qsizetype lineBreaks = selected.count(u'\n');
    // Each line break is already counted once in size(), so adding the breaks again makes it two:
    // 16 characters including 2 breaks reach 18.
    return selected.size() + lineBreaks >= 18;
}

QString statementToSend(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    // A text of blanks alone gives an empty string.
    return text.sliced(first);
}

QStringList errorBlock(const QString& message, const QString& statement)
{
    const QString dashes(53, u'-');
    QStringList lines{QStringLiteral("ERROR:"), dashes};
    lines += message.split(u'\n');
    lines += {QString(), QStringLiteral("STATEMENT:"), dashes};
    lines += statement.split(u'\n');
    return lines;
}

QString rowsHeaderLine(const QStringList& labels)
{
    QString line;
    for (const QString& label : labels)
        line += label + QStringLiteral("   ");
    return line;
}
