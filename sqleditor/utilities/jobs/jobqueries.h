/*
 * Creates the queries of the job windows in one call, so that name, SQL and variables are set
 * together before a window uses them.
 */
#pragma once

#include "platform/oracle/query.h"
#include "platform/oracle/variables.h"

#include <QLatin1String>
#include <QObject>
#include <QString>

#include <initializer_list>
#include <utility>

// A named statement of a job window on `session`, with its variables declared.
inline oracle::Query* jobQuery(oracle::Session* session, QObject* owner, const char* name, const QString& sql,
                               std::initializer_list<std::pair<const char*, oracle::VariableType>> variables = {})
{
    auto* result = new oracle::Query(session, owner);
    result->setObjectName(QLatin1String(name));
    result->setSQL(sql);
    // The default list is empty, so a statement without variables skips this loop.
    for (const auto& [variable, type] : variables)
        result->declareVariable(QLatin1String(variable), type);
    return result;
}
