#pragma once

#include <QString>
#include <QStringList>

namespace oracle {

// Aliases defined by the text of a tnsnames.ora file: every name before "=" at parenthesis depth 0,
// including several names of one entry ("A, B = (...)", also over lines after a ","); "#" comments are
// skipped, IFILE is ignored. A line that begins with a name in its first column starts a new entry, so stray
// text and stray ")" between entries never join the next alias. Aliases are returned upper-cased in order of
// appearance, each once.
QStringList parseTnsAliases(const QString& text);

// The tnsnames.ora to use: TNS_ADMIN/tnsnames.ora, else ORACLE_HOME/network/admin/tnsnames.ora; empty
// when neither exists.
QString tnsNamesPath();

} // namespace oracle
