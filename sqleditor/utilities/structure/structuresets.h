#pragma once

#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"

#include <QLatin1String>
#include <QObject>
#include <QString>

namespace structure {

// A read-only list of the structure browser, read whole on the worker; `sql` may be set later.
inline oracle::DataSet* listSet(oracle::Session* session, QObject* parent, const QString& sql = {})
{
    auto* dataSet = new oracle::DataSet(session, parent);
    dataSet->setReadOnly(true);
    dataSet->setQueryAllRecords(true);
    if (!sql.isEmpty())
        dataSet->setSQL(sql);
    return dataSet;
}

// A field of the current record as text; empty when the select has no such field.
inline QString fieldText(const oracle::DataSet& dataSet, const char* name)
{
    const oracle::Field* field = dataSet.findField(QLatin1String(name));
    return field ? field->asString() : QString();
}

} // namespace structure
