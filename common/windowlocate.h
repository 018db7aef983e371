#pragma once

#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"

#include <functional>

class WindowWait;

// Making a remembered record current again after a list is read anew (the session a user had chosen, the
// user just created): the records fetched so far are searched first; when none matches and rows remain on
// the server, they are fetched in the background through the window's wait (Break ends it) and searched on
// the answer, so the window's thread never fetches. `then` gets the fetch's answer (empty when nothing was
// fetched; a failed start of the fetch comes as its error) and whether a record was found and made current;
// a failure or a break leaves the current record as it was. A data set closed or reopened meanwhile finds
// nothing.
namespace windowlocate {

using Found = std::function<void(const oracle::RunAnswer& answer, bool found)>;

void locate(WindowWait& wait, oracle::DataSet& dataSet, const QString& fieldNames, const QVariantList& values,
            oracle::LocateOptions options, Found then);

} // namespace windowlocate
