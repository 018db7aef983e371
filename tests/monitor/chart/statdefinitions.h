#pragma once

#include "platform/oracle/field.h"
#include "platform/oracle/scripted/scriptedserver.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>
#include <QVariant>

// The columns of the monitor's statistics definitions as the server lists them.
inline const QList<oracle::scripted::Column> kDefinitionColumns = {
    {"ROWID", oracle::FieldType::RowId}, {"STATNRX0", oracle::FieldType::Integer}, {"URARODX0"}, {"URARDOX0"},
    {"INTMR_X0", oracle::FieldType::Integer}, {"URANODX0"}, {"URANDOX0"}, {"INTMN_X0", oracle::FieldType::Integer},
    {"JOBNR_X0", oracle::FieldType::Integer}, {"NASL__X0", oracle::FieldType::Date}, {"STAT__X0"}, {"DNEVI_X0"}};

// A definition of statistic `number` with its job (null when none) and the statistics it samples.
inline oracle::scripted::Row definition(const char* rowid, int number, const QVariant& job, const char* statistics)
{
    return {rowid, number, "07:00", "09:00", 5, "09:00", "17:00", 30, job,
            QDateTime(QDate(2004, 3, 12), QTime(8, 0)), statistics, "PO,TO,SR"};
}
