#pragma once

#include <QString>

// A name as a double-quoted identifier, its double quotes doubled: the server takes it exactly as written.
QString quotedIdentifier(const QString& name);

// The server's longest identifier, in bytes (30 before version 12.2).
inline constexpr int kSqlNameMaxBytes = 128;

// Whether a typed name is a simple SQL name: a letter, then letters, digits, "_", "$" or "#", at most
// `maxBytes` bytes in UTF-8. Only such a name goes into a statement from what the user typed.
bool isSimpleSqlName(const QString& name, int maxBytes = kSqlNameMaxBytes);

// The message for a typed `name` that is not a simple SQL name; `what` says what it names ("User").
QString simpleSqlNameMessage(const QString& what, const QString& name, int maxBytes = kSqlNameMaxBytes);

// A name read from the dictionary as it goes into a statement: as it stands when it is a simple SQL name in
// capitals (the server would read it so), else as a quoted identifier, so a user `test` is never taken
// for `TEST`.
QString dictionaryName(const QString& name);

// Whether a name in capitals is one of the server's reserved words, which a statement takes as a name only
// quoted. PUBLIC is left out: a grant to PUBLIC names it unquoted.
bool isReservedWord(const QString& name);

// A user's name read from the dictionary as it goes into a statement on that user: as dictionaryName, and
// quoted also when it is a reserved word, so a user named SELECT can be altered or dropped.
QString dictionaryUserName(const QString& name);

// A name the user typed, as the server reads it: inside double quotes exactly as written (each doubled
// double quote taken once), else trimmed and in capitals. Used as a bind value, or quoted again with
// quotedIdentifier for a statement, so what was typed is never read as SQL.
QString typedSqlName(const QString& typed);
