#pragma once

#include <QString>
#include <QStringList>

// The tool schema's install script: plain text lines in which a line that is "/" (blanks around it allowed)
// ends a statement.
namespace installscript {

// The statements of a script, in order: the lines before each "/" line (back to the previous one or the
// start) joined with line breaks, and the text after the last "/" line. Empty statements are kept; the
// runner skips them once trimmed.
QStringList splitStatements(const QStringList& lines);

// The statement as it is sent: blanks, tabs and line breaks cut at both ends. Trailing ";" are cut too, except
// the one that ends a PL/SQL unit (a DECLARE or BEGIN block, CREATE [OR REPLACE] [EDITIONABLE |
// NONEDITIONABLE] PROCEDURE, FUNCTION, PACKAGE, TRIGGER or TYPE), which the compiler needs: that unit keeps
// exactly one.
QString TrimStatement(const QString& statement);

// Whether a trimmed statement is a DROP, whose failure the installation passes over.
bool isDropStatement(const QString& statement);

} // namespace installscript
