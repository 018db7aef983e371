#pragma once

#include "platform/oracle/field.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace oracle {

// Compact store of fetched rows: one 16-byte cell per value, numbers and dates in the cell, texts and
// bytes in one shared buffer addressed by offset and length. Rows are appended in batches by drivers and
// read by row and column (the grid model reads it directly). Not thread-safe; its owner serialises access.
class RowStore {
public:
    enum class CellKind : quint8 { Null, Integer, Float, Date, Text, Bytes };

    RowStore() = default;
    explicit RowStore(const QList<ColumnInfo>& columns);

    // Drops every row and sets the columns.
    void reset(const QList<ColumnInfo>& columns);
    void clearRows();

    const QList<ColumnInfo>& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_columnCount == 0 ? 0 : int(m_cells.size() / m_columnCount); }
    void reserveRows(int rows);

    // Appending a row: call one append per column, in column order. A row is complete when every column
    // has a value; rowCount() counts complete rows only.
    void appendNull();
    void appendInteger(qint64 value);
    void appendFloat(double value);
    void appendDate(const QDateTime& value);
    void appendDateParts(int year, int month, int day, int hour, int minute, int second, int msec = 0);
    void appendText(QStringView value);
    void appendBytes(QByteArrayView value);
    void appendValue(const QVariant& value); // by the QVariant's type; invalid/null QVariant is NULL

    CellKind kind(int row, int column) const { return cell(row, column).kind; }
    bool isNull(int row, int column) const { return cell(row, column).kind == CellKind::Null; }
    qint64 integer(int row, int column) const;   // Integer cells (Float truncated)
    double real(int row, int column) const;      // Float or Integer cells
    QDateTime dateTime(int row, int column) const;
    QStringView textView(int row, int column) const; // Text cells; valid until the store changes
    QString text(int row, int column) const;
    QByteArray bytes(int row, int column) const;
    QVariant value(int row, int column) const;   // null QVariant for NULL

    // Editing (data sets): replace one cell, copy a row, insert an empty row, remove a row.
    void setValue(int row, int column, const QVariant& value);
    QVariantList rowValues(int row) const;
    void setRowValues(int row, const QVariantList& values);
    void insertRow(int row);   // all NULL
    void removeRow(int row);

    // Releases the room reserved for further rows (called when the last row has been fetched).
    void squeeze();

    // Memory held, for the figures of the benchmarks.
    qint64 cellBytes() const { return qint64(m_cells.capacity()) * qint64(sizeof(Cell)); }
    qint64 textBytes() const { return qint64(m_text.capacity()) * 2 + qint64(m_bytes.capacity()); }

private:
    struct Cell {
        union {
            qint64 integer;
            double real;
            qint64 msecs;  // dates: Julian day * 86400000 + milliseconds of the day, no time zone
            qint64 offset; // texts (in m_text) and bytes (in m_bytes)
        };
        quint32 length;
        CellKind kind;
    };
    static_assert(sizeof(Cell) == 16, "a cell stays at 16 bytes");

    const Cell& cell(int row, int column) const { return m_cells[std::size_t(row) * m_columnCount + column]; }
    Cell& cell(int row, int column) { return m_cells[std::size_t(row) * m_columnCount + column]; }
    Cell makeCell(const QVariant& value);
    void push(const Cell& cell)
    {
        if (m_cells.size() == m_cells.capacity()) // grow by half, not double: less room left unused
            m_cells.reserve(m_cells.capacity() + m_cells.capacity() / 2 + 64);
        m_cells.push_back(cell);
    }

    QList<ColumnInfo> m_columns;
    std::size_t m_columnCount = 0;
    std::vector<Cell> m_cells;
    std::vector<char16_t> m_text;
    std::vector<char> m_bytes;
};

} // namespace oracle
