/*
 * Declares string variables on data sets and opens lists in sequence, each step starting from the
 * answer to the one before.
 */
#include "monitor/sessions/sistemparts.h"

#include "common/prompts.h"
#include "common/windowwait.h"

#include "monitor/sessions/sistem.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"

namespace sistemparts {

void declareStrings(oracle::DataSet& dataSet, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        dataSet.declareVariable(QString::fromLatin1(name), oracle::VariableType::String);
}

// Each call takes one list off the front and its answer handles the rest: A, B becomes B, then
// empty, when `then` runs. A failure ends the chain without `then`. The wait and prompts are held
// by reference and must outlive it.
void openInBackground(WindowWait& wait, Prompts& prompts, QList<oracle::DataSet*> lists, std::function<void()> then)
{
    if (wait.running())
        return;
    if (lists.isEmpty()) {
        if (then)
            then();
        return;
    }
    oracle::DataSet* list = lists.takeFirst();
    oracle::RunOptions options;
    options.callTimeLimitMs = TfmSistem::kListCallLimitMs;
    wait.open(*list, [&wait, &prompts, lists, then](const oracle::RunAnswer& answer) {
        if (!answer.failed())
            openInBackground(wait, prompts, lists, then);
        else if (!(answer.breakPressed && answer.broken()))
            prompts.error(nullptr, answer.error->text());
    }, options);
}

} // namespace sistemparts
