/*
 * Finds a record by field values in two stages: at once among the fetched rows, then again when a
 * background fetch answers. Both stages go through makeCurrent, and the outcome goes to the
 * callback, which can therefore run before locate returns.
 */
#include "common/windowlocate.h"

#include "common/windowwait.h"
#include "platform/oracle/oracleerror.h"

#include <QPointer>

namespace windowlocate {

namespace {

bool makeCurrent(oracle::DataSet& dataSet, const QString& fieldNames, const QVariantList& values,
                 oracle::LocateOptions options)
{
    const int record = dataSet.findFetched(fieldNames, values, options);
    // A negative record number means no match; returning here leaves the current record alone.
    if (record < 0)
        return false;
    dataSet.setRecNo(record);
    return true;
}

} // namespace

void locate(WindowWait& wait, oracle::DataSet& dataSet, const QString& fieldNames, const QVariantList& values,
            oracle::LocateOptions options, Found then)
{
    if (!dataSet.active()) {
        then({}, false);
        return;
    }
    if (makeCurrent(dataSet, fieldNames, values, options)) {
        then({}, true);
        return;
    }
    // A fetch already under way may still bring the row, so only when neither holds is the search
    // over.
    if (!dataSet.canFetchMore() && !dataSet.fetchingInBackground()) {
        then({}, false);
        return;
    }
    // The data set may be destroyed before the answer comes; the guarded pointer is then null.
    const QPointer<oracle::DataSet> guarded(&dataSet);
    const auto answered = [guarded, fieldNames, values, options, then](const oracle::RunAnswer& answer) {
        if (answer.failed() || !guarded || !guarded->active()) {
            then(answer, false);
            return;
        }
        then(answer, makeCurrent(*guarded, fieldNames, values, options));
    };
    try {
        wait.fetch(dataSet, 0, 0, answered);
    } catch (const oracle::OracleError& error) {
        oracle::RunAnswer refused;
        refused.error = error;
        then(refused, false);
    }
}

} // namespace windowlocate
