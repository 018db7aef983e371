#pragma once

#include "platform/oracle/variables.h"

#include <QList>
#include <QString>

namespace oracle {

// Shows a text through the debug hook (setDebugHook) as a query whose debug flag is on shows its statement.
// A statement whose text must not be shown (one holding a password) runs with its debug flag off, and its
// window shows a display text in its place through this.
void showDebugText(const QString& text, const QList<Variables::Variable>& variables = {});

} // namespace oracle
