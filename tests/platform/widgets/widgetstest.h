#pragma once

#include "platform/oracle/dataset.h"
#include "platform/widgets/datasource.h"
#include "tests/fixtures/scriptedtest.h"

#include <memory>

namespace widgetstest {

// An editable EMP data set on the scripted server: ROWID, EMPNO (integer), ENAME (text), SAL (float),
// HIRED (date), COMM (always NULL); employee i (from 1) is "EMP<i>" earning i * 100.5.
inline const QString empSql = QStringLiteral("select rowid, e.* from emp e");

inline QList<oracle::scripted::Column> empColumns()
{
    using oracle::FieldType;
    return {{"ROWID", FieldType::RowId, 18}, {"EMPNO", FieldType::Integer, 22, 4}, {"ENAME", FieldType::String, 10},
            {"SAL", FieldType::Float, 22},   {"HIRED", FieldType::Date, 7},         {"COMM", FieldType::Float, 22}};
}

inline QList<oracle::scripted::Row> empRows(int count)
{
    QList<oracle::scripted::Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("AAA%1").arg(i), i, QStringLiteral("EMP%1").arg(i), i * 100.5,
                     QDateTime(QDate(2020, 1, i % 28 + 1), i % 2 ? QTime(0, 0) : QTime(8, 30)), QVariant()});
    return rows;
}

class EmpTest : public fixtures::ScriptedSessionTest {
protected:
    void openEmp(int rows, int readBuffer = 100)
    {
        server->on(empSql).returns(empColumns(), empRows(rows));
        emp.setSQL(empSql);
        emp.setReadBuffer(readBuffer);
        emp.setRefreshAfterPost(false);
        emp.open();
    }

    // The first statement sent that starts with `start` (case ignored), or an empty call.
    oracle::scripted::Call sent(const QString& start) const
    {
        for (const auto& call : server->executed())
            if (call.sql.startsWith(start, Qt::CaseInsensitive))
                return call;
        return {};
    }

    oracle::DataSet emp{session.get()};
    widgets::DataSource source{&emp};
};

} // namespace widgetstest
