#pragma once

#include "common/windowparts.h"

// The monitor's windows build their pages of the shared building blocks; their lists read on the monitor's
// session unless a window names another.
namespace windowparts {

// A read-only data set on the monitor's session with its statement lines.
oracle::DataSet* dataSet(QObject* owner, const QString& name, const QStringList& sql);

} // namespace windowparts
