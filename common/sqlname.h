#pragma once

#include <QString>

// A name as a double-quoted identifier, its double quotes doubled: the server takes it exactly as written.
QString quotedIdentifier(const QString& name);
