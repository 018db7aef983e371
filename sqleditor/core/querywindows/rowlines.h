#pragma once

#include <QString>
#include <QStringList>

namespace oracle {
class DataSet;
class RowStore;
}

// The row lines of "rows as text": a fetched row of a data set with its cells as the fields show them
// (`Field::displayText`), joined by the export separator. Rows are read in place from the data set's row
// store, so the record cursor stays where it is and no value or date-time is built for a cell.
class RowLines {
public:
    RowLines(const oracle::DataSet& dataSet, const QString& separator);

    // The line of fetched row `row` into `line`, which is emptied first and keeps its room.
    void write(int row, QString& line) const;

private:
    const oracle::RowStore& m_rows;
    QString m_separator;
    QStringList m_dateFormats; // each field's display format
};
