/*
 * Turns fetched rows into separator-joined text lines; the display formats are read once at
 * construction, and later writes reuse them.
 */
#include "sqleditor/core/querywindows/rowlines.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/rowstore.h"

RowLines::RowLines(const oracle::DataSet& dataSet, const QString& separator)
    : m_rows(dataSet.rows()), m_separator(separator)
{
    for (const oracle::Field* field : dataSet.fields())
        m_dateFormats.append(field->displayFormat());
}

void RowLines::write(int row, QString& line) const
{
    line.resize(0);
    for (int column = 0; column < m_dateFormats.size(); ++column) {
        // The separator stands between cells, so three columns give two separators.
        if (column > 0)
            line.append(m_separator);
        oracle::appendDisplayText(line, m_rows, row, column, m_dateFormats[column]);
    }
}
