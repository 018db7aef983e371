#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The statements of the multi-statement window, apart from any window. The text holds statements and
// PL/SQL blocks separated by lines whose first character is "/" (on any line but the first); whatever
// follows the "/" on such a line belongs to the next statement. Positions are offsets into the text as the
// editor holds it, lines ending with LF; a caret at offset c stands before the character c.

// The text with the offsets of its separators, found once so that stepping through a long text costs
// nothing per step.
class StatementText {
public:
    explicit StatementText(QString text = {});

    const QString& text() const { return m_text; }
    int length() const { return int(m_text.size()); }
    // Offsets of the separators' "/", ascending.
    const std::vector<int>& separators() const { return m_separators; }

private:
    QString m_text;
    std::vector<int> m_separators;
};

enum class ScanDirection { Backward, Forward };

// A part of the text: the characters from `start` up to, not including, `end`.
struct StatementRange {
    int start = 0;
    int end = 0;
    int length() const { return end - start; }
    friend bool operator==(const StatementRange&, const StatementRange&) = default;
};

// Backward: where the statement holding the caret starts, just after the "/" of the last separator before
// the caret, or 0. Forward: where it ends, at the line break before the first separator at or after the
// caret, or at the end of the text.
int findSeparator(const StatementText& text, int caret, ScanDirection direction);

// The statement holding the caret.
StatementRange selectCurrentStatement(const StatementText& text, int caret);

// The caret of Next (just after the "/" of the next separator; the end of the text when there is none) and
// of Previous (the end of the statement before the current one; the start of the text when there is none).
int moveToStatement(const StatementText& text, int caret, ScanDirection direction);

// The statements that "execute all" runs from the caret: the one holding it and every one after it.
QList<StatementRange> executeAllRanges(const StatementText& text, int caret);

// True when a selection is long enough to be run as it stands instead of the statement at the caret: 18
// characters or more, a line break counting as the two characters it takes in a file.
bool selectionIsStatement(const QString& selected);

// The statement sent to the server: the text without its leading blanks and line breaks. Nothing else is
// changed: SQL statements carry no ";", PL/SQL blocks end with "END;".
QString statementToSend(const QString& text);

// The block shown for a statement that failed: "ERROR:", a dash line, the message, an empty line,
// "STATEMENT:", a dash line and the statement's lines.
QStringList errorBlock(const QString& message, const QString& statement);

// Rows as text: the header line, each column's label followed by three blanks (the row lines: RowLines).
QString rowsHeaderLine(const QStringList& labels);
