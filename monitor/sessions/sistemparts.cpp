#include "monitor/sessions/sistemparts.h"

#include "monitor/sessions/sistem.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"

namespace sistemparts {

void declareStrings(oracle::DataSet& dataSet, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        dataSet.declareVariable(QString::fromLatin1(name), oracle::VariableType::String);
}

void openListed(oracle::DataSet& dataSet)
{
    oracle::CallTimeLimit limit(*dataSet.session(), TfmSistem::kListCallLimitMs);
    dataSet.close();
    dataSet.open();
}

} // namespace sistemparts
