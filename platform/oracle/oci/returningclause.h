#pragma once

#include <QSet>
#include <QString>

namespace oracle::oci {

// Names (upper-cased, without the colon) of the binds that receive the values of a DML statement's
// "RETURNING ... INTO" clause. Quoted strings, quoted identifiers and comments are skipped.
QSet<QString> returningBindNames(const QString& sql);

}  // namespace oracle::oci
