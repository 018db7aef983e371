#pragma once

#include <QString>
#include <QStringList>

// The worksheet's handling of one statement text, apart from any window: what is sent to the server,
// the DESC shortcut, the statement kind, the error display with its marker line and the elapsed time.

// The lines of the editor's text: CR LF, a lone CR and a lone LF each end a line, so that text from the
// editor, the history and files counts its lines as the server does once it is sent with uniform line ends.
// A line end at the very end starts no further line; an empty text is one empty line.
QStringList worksheetLines(const QString& editorText);

// The editor's lines as one text, each line ended by CR LF.
QString worksheetText(const QStringList& editorLines);

// The statement sent for an editor text: leading blanks, line ends (CR LF, or a lone CR or LF) and whole
// comment lines ("--") removed, nothing else changed (a closing ";" is kept). `skippedLines` is the number of editor lines
// removed in front and `skippedColumns` the blanks removed from the front of the first kept line, so that
// the server's line and position (counted in the text sent) map back onto the editor's text.
struct PreparedStatement {
    QString text;
    int skippedLines = 0;
    int skippedColumns = 0;

    bool isEmpty() const { return text.isEmpty(); }
    // The editor line (from 1) and column (from 1) of a line and position of the text sent.
    int editorLine(int line) const { return line + skippedLines; }
    int editorPosition(int line, int position) const { return line == 1 ? position + skippedColumns : position; }
};
PreparedStatement prepareStatement(const QString& text);

// True when the text holds something besides blanks and control characters.
bool hasStatementText(const QString& text);

// "DESC <table>" and "DESC <owner>.<table>": the description query of the table's columns. The names are
// bound (OWNER only when given, TABELA always), never pasted into the text.
struct DescribeQuery {
    QStringList sql;
    QString owner; // empty: the logon user
    QString table;
};
bool isDescribe(const QString& statement);
DescribeQuery describeQuery(const QString& statement);

// The kind of a statement by its first six characters.
struct StatementKind6 {
    bool select = false;
    bool update = false;
    bool remove = false;
    bool insert = false;
};
StatementKind6 statementKind6(const QString& statement);

// The error display: the editor's lines with a marker line of asterisks after line `line` under the token
// at `position` (both from 1; no marker when both are 0), then the message split at its line feeds.
QStringList errorDisplay(const QStringList& editorLines, int line, int position, const QString& message);
// The marker line under the token that starts at `position` (from 1) of `editorLine`.
QString markerLine(const QString& editorLine, int position);

// Elapsed time "HH:MM:SS" with the hours and minutes only when they are not 0, and ":ms" for the final
// time after a run; every part has at least two digits.
QString elapsedText(qint64 milliseconds, bool withMilliseconds);

// The lookup of compilation errors of the logon user's stored code changed since :trenCas, by the server's
// major version ("7" and below read the old dictionary columns).
QStringList compileErrorSql(const QString& majorVersion);
