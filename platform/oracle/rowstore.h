#pragma once

#include "platform/oracle/decimal.h"
#include "platform/oracle/field.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace oracle {

// Compact store of fetched rows: one 16-byte cell per value, numbers and dates in the cell, texts and
// bytes in chunks of their own addressed by offset and length. An exact decimal (NUMBER) of up to 18
// significant digits sits in its cell as a 64-bit mantissa and a decimal exponent; a longer one keeps its
// digits in the byte chunks, two to a byte. Rows are appended in batches by drivers and
// read by row and column (the grid model reads it directly). Cells, texts and bytes live in chunks of a
// fixed size and a full chunk never moves, so appending never copies what is stored; only the first chunk
// grows, by doubling, up to the chunk size, so small results stay small. Not thread-safe; its owner
// serialises access. Not copyable: it owns its chunks.
class RowStore {
public:
    enum class CellKind : quint8 { Null, Integer, Float, Date, Text, Bytes, Number };

    RowStore() = default;
    explicit RowStore(const QList<ColumnInfo>& columns);
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Exchanges the columns and rows of two stores without copying them.
    void swap(RowStore& other) noexcept
    {
        std::swap(m_columns, other.m_columns);
        std::swap(m_columnCount, other.m_columnCount);
        std::swap(m_cellChunks, other.m_cellChunks);
        std::swap(m_cellCount, other.m_cellCount);
        std::swap(m_cellRoom, other.m_cellRoom);
        std::swap(m_text, other.m_text);
        std::swap(m_bytes, other.m_bytes);
    }

    // Moves every row of `other`, whose columns are this store's, to the end of this one and leaves `other`
    // without rows (rows fetched in the background). Texts and bytes keep their chunks, which move over
    // whole; only the cells are copied.
    void takeRowsOf(RowStore& other);

    // Drops every row and sets the columns.
    void reset(const QList<ColumnInfo>& columns);
    void clearRows();

    const QList<ColumnInfo>& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_columnCount == 0 ? 0 : int(m_cellCount / m_columnCount); }
    // Sizes the chunk being filled for this many rows in all, up to the chunk size (saves the first
    // chunk's doublings when the size is known).
    void reserveRows(int rows);

    // Appending a row: call one append per column, in column order. A row is complete when every column
    // has a value; rowCount() counts complete rows only.
    void appendNull();
    void appendInteger(qint64 value);
    void appendFloat(double value);
    void appendDate(const QDateTime& value);
    void appendDateParts(int year, int month, int day, int hour, int minute, int second, int msec = 0);
    void appendText(QStringView value);
    // UTF-8 text decoded straight into the store, as QString::fromUtf8 decodes it (a leading byte-order mark
    // dropped, an invalid sequence replaced by U+FFFD), without building a QString first.
    void appendUtf8(QByteArrayView value);
    void appendBytes(QByteArrayView value);
    void appendNumber(const Decimal& value);
    // The exact decimal mantissa x 10^exponent, without building its digits (the fast way for drivers that
    // read numbers of up to 18 digits). Raises OracleError when it is beyond NUMBER's range.
    void appendNumber(qint64 mantissa, int exponent);
    // By the QVariant's type; invalid/null QVariant is NULL. In a column of type Number, texts and numbers
    // become Number cells (raises OracleError for a text that is no number).
    void appendValue(const QVariant& value);

    CellKind kind(int row, int column) const { return cell(row, column).kind; }
    bool isNull(int row, int column) const { return cell(row, column).kind == CellKind::Null; }
    qint64 integer(int row, int column) const;   // Integer cells (Float truncated, Number rounded)
    double real(int row, int column) const;      // Float, Integer or Number cells
    Decimal number(int row, int column) const;   // Number cells
    QDateTime dateTime(int row, int column) const;
    // Date cells: the day and the time of day as stored, without building a QDateTime.
    struct DateParts {
        qint64 julianDay = 0;
        int msecsOfDay = 0;
    };
    DateParts dateParts(int row, int column) const;
    QStringView textView(int row, int column) const; // Text cells; valid until the store changes
    QString text(int row, int column) const;
    QByteArray bytes(int row, int column) const;
    QVariant value(int row, int column) const;   // null QVariant for NULL; a Number as its text

    // Editing (data sets): replace one cell, copy a row, insert an empty row, remove a row.
    void setValue(int row, int column, const QVariant& value);
    QVariantList rowValues(int row) const;
    void setRowValues(int row, const QVariantList& values);
    void insertRow(int row);   // all NULL
    void removeRow(int row);

    // Releases the room reserved for further rows (called when the last row has been fetched): only the
    // unused tail of the last chunks, so it costs no more than copying one chunk.
    void squeeze();

    // Memory held, for the figures of the benchmarks.
    qint64 cellBytes() const { return qint64(m_cellRoom) * qint64(sizeof(Cell)); }
    qint64 textBytes() const { return m_text.bytesHeld() + m_bytes.bytesHeld(); }

    static constexpr int cellChunkShift = 16;                          // 64 Ki cells, 1 MiB a chunk
    static constexpr std::size_t cellChunkSize = std::size_t(1) << cellChunkShift;
    static constexpr std::size_t textChunkSize = std::size_t(1) << 17; // UTF-16 units, 256 KiB a chunk
    static constexpr std::size_t bytesChunkSize = std::size_t(1) << 18;

private:
    struct FreeMemory {
        void operator()(void* memory) const { std::free(memory); }
    };

    // Values of variable length (texts, bytes) in chunks; a value never spans two chunks. Small values
    // fill the open chunk one after another; a value larger than a sixteenth of a chunk that does not
    // fit the open chunk gets a chunk of its own size. A value is addressed by its chunk's index in the
    // high 32 bits of the offset and its position in the chunk in the low 32 bits.
    template<typename T>
    class ValueChunks {
    public:
        explicit ValueChunks(std::size_t chunkSize) : m_chunkSize(chunkSize) {}
        qint64 append(const T* data, std::size_t length); // the offset of the value
        // Places a value of at most `maxLength` units: `fill` writes it at the pointer it is given and returns
        // how many units it wrote (`written`). Returns the offset of the value.
        template<typename Fill>
        qint64 appendFilled(std::size_t maxLength, Fill fill, std::size_t& written);
        const T* at(qint64 offset) const
        {
            return m_chunks[std::size_t(quint64(offset) >> 32)].data.get() + (quint64(offset) & 0xffffffffu);
        }
        void clear();
        void squeeze();
        // Moves the chunks of `other` after this one's, leaving `other` empty; returns by how many chunks the
        // offsets of `other`'s values move.
        std::size_t takeChunksOf(ValueChunks& other);
        qint64 bytesHeld() const { return qint64(m_held * sizeof(T)); }

    private:
        struct Chunk {
            std::unique_ptr<T[], FreeMemory> data;
            std::size_t capacity = 0;
        };
        static constexpr std::size_t none = std::size_t(-1);
        void resizeOpen(std::size_t capacity);

        std::size_t m_chunkSize;
        std::vector<Chunk> m_chunks;
        std::size_t m_open = none; // the chunk taking small values
        std::size_t m_openUsed = 0;
        std::size_t m_held = 0;    // units allocated in every chunk
    };

    struct Cell {
        union {
            qint64 integer; // also the mantissa of a short Number
            double real;
            qint64 msecs;  // dates: Julian day * 86400000 + milliseconds of the day, no time zone
            qint64 offset; // texts (in m_text), bytes and the digit pairs of a long Number (in m_bytes)
        };
        quint32 length;    // a short Number has length 0
        CellKind kind;
        quint8 negative;   // a long Number
        qint16 exponent;   // Number: mantissa x 10^exponent (short), 0.<digits> x 10^exponent (long, even)
    };
    static_assert(sizeof(Cell) == 16, "a cell stays at 16 bytes");

    static constexpr std::size_t cellChunkMask = cellChunkSize - 1;

    Cell* cellAt(std::size_t index) const
    {
        return m_cellChunks[index >> cellChunkShift].get() + (index & cellChunkMask);
    }
    std::size_t cellIndex(int row, int column) const { return std::size_t(row) * m_columnCount + std::size_t(column); }
    const Cell& cell(int row, int column) const { return *cellAt(cellIndex(row, column)); }
    Cell& cell(int row, int column) { return *cellAt(cellIndex(row, column)); }
    Cell makeCell(const QVariant& value, std::size_t column);
    Cell numberCell(const Decimal& value);
    void push(const Cell& cell)
    {
        if (m_cellCount == m_cellRoom)
            growCells();
        *cellAt(m_cellCount++) = cell;
    }
    void growCells();
    void resizeLastCellChunk(std::size_t capacity);
    std::size_t lastCellChunkStart() const { return (m_cellChunks.size() - 1) << cellChunkShift; }
    void moveCellsTowardEnd(std::size_t from, std::size_t to, std::size_t count);
    void moveCellsTowardStart(std::size_t from, std::size_t to, std::size_t count);

    QList<ColumnInfo> m_columns;
    std::size_t m_columnCount = 0;
    std::vector<std::unique_ptr<Cell[], FreeMemory>> m_cellChunks; // every chunk but the last one is full
    std::size_t m_cellCount = 0;
    std::size_t m_cellRoom = 0; // cells that fit in the chunks held
    ValueChunks<char16_t> m_text{textChunkSize};
    ValueChunks<char> m_bytes{bytesChunkSize};
};

} // namespace oracle
