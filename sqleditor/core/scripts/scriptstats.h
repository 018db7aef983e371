#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One row of the statistics query: the rows of a script stored at one time in one state.
struct ScriptStatRow {
    QString owner; // empty unless the store is kept per owner
    QString name;
    QString date;  // as shown
    QString stat;  // "X", "N", "E" or "D"
    qint64 count = 0;
};

// Which scripts the statistics keep; with none checked every script stays.
struct ScriptStatFilter {
    bool notExecuted = false;
    bool errors = false;
    bool deleted = false;
};

// The statistics grid: one row per script with the cells Script, User, Date (of its newest rows), OK,
// Not Executed, Errors, Deleted. A state's cell adds the counts of every row of that state, whatever its
// date, and stays empty when the script has none; a script listed twice by the query is one grid row.
QList<QStringList> statisticsGrid(const QList<ScriptStatRow>& rows, const ScriptStatFilter& filter);
