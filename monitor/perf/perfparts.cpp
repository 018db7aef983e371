/*
 * Reopens a list synchronously, with the session's call time limit held for the scope.
 */
#include "monitor/perf/perfparts.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"

namespace perfparts {

void openListed(oracle::DataSet& dataSet)
{
    oracle::CallTimeLimit limit(*dataSet.session(), kListCallLimitMs);
    dataSet.close();
    dataSet.open();
}

} // namespace perfparts
