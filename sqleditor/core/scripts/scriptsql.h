#pragma once

#include <QString>

// The statements of the script store MIVO_UTIL.MIVO_EXS. Names, owners and filters travel as binds.
namespace scriptsql {

// The rows of one script: binds SKRIPTA, STAT, NAPAKA, FILTER, and LASTNIK (the owner, or "*" for every
// owner) when the store is kept per owner.
QString listing(bool perOwner);
// The script names with their row counts; bind UPOR when the store is kept per owner.
QString allScripts(bool perOwner);
// The rows of a script: bind SKRIPTA, and UPOR when the store is kept per owner.
QString count(bool perOwner);
// The rows a whole run executes: binds SKRIPTA, STAT, NAPAKA, FILTER, LASTNIK.
extern const char* const toExecute;
// The script names matching a filter: binds LASTNIK, SKRIPTA, STAT, NAPAKA, FILTER.
extern const char* const filterScripts;
// Whether the store has the optional columns SCRIPT_OWNER and SCRIPT_DATE (the count is 2).
extern const char* const optionalColumns;
// A new statement row: binds SCRIPT_NAME, SCRIPT_COUNTER, SCRIPT_CONT, and SCRIPT_OWNER with the optional
// columns.
QString insert(bool optionalColumns);
// The whole text of a row: bind RID.
extern const char* const longText;
// Locks a row before its outcome is written, failing at once when another session holds it: bind RID.
extern const char* const lockRow;
// A row's outcome: binds STAT, ERR, RID.
extern const char* const writeBack;
// A row's text: binds CONT, RID.
extern const char* const writeText;
// Marks a row deleted or not executed: binds STAT, RID.
extern const char* const writeState;
// Every row of a script back to not executed: bind SKRIPTA, and UPOR when kept per owner.
QString reset(bool perOwner);
// Removes a script: bind SKRIPTA, and UPOR when only the owner's rows go.
QString deleteScript(bool perOwner);
// Removes one row: bind RID.
extern const char* const deleteRow;
// The foreign keys that reference a table's primary key: binds UPOR, TABELA.
extern const char* const referencingKeys;
// The state of the large rollback segment: bind LARGERB.
extern const char* const largeRollbackSegment;
// Search over the whole store: binds SKRIPTE, STAT, NAPAKA, FILTER.
extern const char* const search;
// Rows per script, date and state: bind SKRIPTA, and UPOR when kept per owner.
QString statistics(bool perOwner);

} // namespace scriptsql
