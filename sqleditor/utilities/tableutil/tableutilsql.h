#pragma once

#include <QString>

// The statements and lines of the table-utilities window. Owners and name prefixes travel as binds; a
// table named by the dictionary goes into a count as a quoted identifier.
namespace tableutil {

// The tables of an owner (bind OWNER), with a name prefix (bind TABELA) when withPrefix.
QString tablesSql(bool withPrefix);
// Counts the rows of owner.table.
QString countSql(const QString& owner, const QString& table);
// The tables of an owner by the time of their last change, newest first: binds OWNER, and TABELA.
QString lastUpdatesSql(bool withPrefix);
// Counts every table of VESK and RUZIVI on the server: out binds RETVSEH (the rows, added), RETTABEL (the
// tables) and RETNAPAKE (a line per table that could not be counted, with the server's message).
QString totalsBlock();

// A line of the counts page: the table, three tabs and the count right-aligned in ten characters.
QString countLine(const QString& table, qint64 count);
// The line of a table that could not be counted.
QString failureLine(const QString& table, const QString& error);

} // namespace tableutil
