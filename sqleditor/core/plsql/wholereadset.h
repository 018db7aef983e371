#pragma once

#include "platform/oracle/dataset.h"
#include "platform/oracle/variables.h"

#include <QLatin1String>
#include <QObject>
#include <QStringList>

#include <initializer_list>

// A read-only data set of the PL/SQL browsers with its string variables, read whole on the worker: its rows are
// walked afterwards without a fetch.
inline oracle::DataSet* wholeReadSet(oracle::Session* session, QObject* parent, const QStringList& sql,
                                     std::initializer_list<const char*> variables)
{
    auto* query = new oracle::DataSet(session, parent);
    query->setSQL(sql);
    for (const char* name : variables)
        query->declareVariable(QLatin1String(name), oracle::VariableType::String);
    query->setReadOnly(true);
    query->setQueryAllRecords(true);
    return query;
}
