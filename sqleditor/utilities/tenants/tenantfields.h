#pragma once

#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"

#include <QLatin1String>
#include <QString>

namespace tenants {

// A field of the current record of a tenant list as text; the field is one its select names.
inline QString fieldText(const oracle::DataSet& dataSet, const char* name)
{
    return dataSet.fieldByName(QLatin1String(name))->asString();
}

} // namespace tenants
