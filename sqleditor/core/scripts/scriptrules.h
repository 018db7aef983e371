#pragma once

#include <QString>

// The rules of running stored statements, apart from any window.

// What a stored statement asks for when it runs.
struct StoredDirective {
    enum class Kind {
        Statement,   // run the text as it stands
        EnableKeys,  // "#ENABLE#" + table: enable the foreign keys that reference the table's primary key
        DisableKeys, // "#DISABLE#" + table: disable them
        PlsqlFile,   // "#PL/SQL#" + file name: run the file's text
    };
    Kind kind = Kind::Statement;
    QString argument; // the table or file name, trimmed and whole
};

StoredDirective directiveOf(const QString& text);

// The table whose referencing foreign keys a "#ENABLE#" or "#DISABLE#" switches: "T" is the logon user's,
// "OWNER.T" the owner's; both upper-cased.
struct KeyTable {
    QString owner;
    QString table;
};
KeyTable keyTableOf(const QString& argument, const QString& logonUser);

// A name from the dictionary as a quoted identifier.
QString quotedName(const QString& name);

// "alter table "OWNER"."TABLE" ENABLE constraint "NAME"" (mode "ENABLE" or "DISABLE").
QString keySwitchStatement(const QString& owner, const QString& table, const QString& constraint,
                           const QString& mode);

// Whether a failed statement may fail without stopping a run: one that drops a constraint or an index,
// or drops a table whose statement names "TMP_"; a statement that drops any other table never may.
bool toleratedFailure(const QString& statement);

// A PL/SQL file's text with what follows its last ";" cut off, when that ";" ends a block ("END" within
// the 11 characters before it); otherwise unchanged.
QString trimBlockEnd(const QString& text);

// Tries again a statement whose error is passing: ORA-04068 (state of packages discarded) once, ORA-01555
// (snapshot too old) up to four times. One policy per statement.
class RetryPolicy {
public:
    // True when the statement that failed with this message is to be run again.
    bool retry(const QString& message);

private:
    int discarded_ = 0;
    int snapshot_ = 0;
};

