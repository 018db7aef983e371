#pragma once

#include "platform/oracle/field.h"
#include "platform/oracle/oci/environment.h"

#include <QString>

#include <memory>
#include <vector>

namespace oracle::oci {

// How a select-list column is fetched: the field type the layer sees, the external type and the size of one
// element of the define buffer.
struct ColumnShape {
    FieldType type = FieldType::String;
    ub2 externalType = SQLT_CHR;
    sb8 elementSize = 0;
    ub4 descriptorType = 0;  // LOBs, BFILEs and timestamps are fetched into one descriptor per row
    // A value the grid cannot show (an object, a collection, a REF, a BFILE, a cursor): it is fetched into
    // what the client requires for its type and shown as this text, read-only.
    QString placeholder;
    bool readOnly = false;
};

// What the describe reports of a select-list column.
struct DescribedColumn {
    ub2 sqlType = SQLT_CHR;
    int dataSize = 0;
    int charSize = 0;
    int precision = 0;
    int scale = 0;
    QString typeName;    // named types (objects, collections, XMLType) and REFs
    QString schemaName;
};

// A LONG or LONG RAW value longer than this fails the fetch with ORA-01406 instead of arriving cut.
constexpr sb8 longValueLimit = 16 * 1024 * 1024;

// The shape for a column as the describe reports it: NUMBER with scale 0 and 1..18 digits as 64-bit
// integers, other NUMBERs in the client's number form (exact), BINARY_FLOAT and BINARY_DOUBLE in their own
// widths, DATE as the date structure, TIMESTAMPs through datetime descriptors
// (converting them to a DATE would drop their time), RAW as bytes, ROWID and every other type as text in a
// buffer wide enough for any character set conversion to UTF-8, BOOLEAN as its own type (shown as TRUE or
// FALSE), LOBs through locators. XMLType and JSON come as CLOBs (their whole text; XMLType read-only, as a
// CLOB is not turned back into one); objects, collections and REFs through the object cache, BFILEs through
// file locators and CURSOR expressions through statement handles, each shown as its type's name in
// parentheses, read-only.
ColumnShape shapeOf(const DescribedColumn& column);

// True for the named types fetched as objects (defined with OCIDefineObject).
bool isObjectType(ub2 externalType);

// The define buffers of one column for an array of rows: values, indicators, returned lengths and codes, and
// for LOB and timestamp columns one descriptor per row.
class ColumnBuffer {
public:
    ColumnBuffer(const Environment& environment, const ColumnShape& shape, ub1 charsetForm, int rows);
    ~ColumnBuffer();

    // Gives back the object instances of the last fetch to the object cache, so that the next fetch allocates
    // new ones and the cache does not grow with the rows read.
    void freeObjects(Error* err) noexcept;

    ColumnBuffer(const ColumnBuffer&) = delete;
    ColumnBuffer& operator=(const ColumnBuffer&) = delete;

    const ColumnShape& shape() const { return m_shape; }
    ub1 charsetForm() const { return m_charsetForm; }
    bool usesDescriptors() const { return m_shape.descriptorType != 0; }
    bool isLob() const { return m_shape.descriptorType == OCI_DTYPE_LOB; }
    bool isPlaceholder() const { return !m_shape.placeholder.isEmpty(); }

    void* values()
    {
        return m_data ? static_cast<void*>(m_data.get()) : static_cast<void*>(m_descriptors.data());
    }
    // Objects and REFs: the instance pointers and null structures the client fills at each fetch.
    void** objects() { return m_descriptors.data(); }
    void** objectIndicators() { return m_objectIndicators.data(); }
    sb8 valueSize() const { return m_shape.elementSize; }
    sb2* indicators() { return m_indicators.data(); }
    ub4* lengths() { return m_lengths.data(); }
    ub2* returnCodes() { return m_returnCodes.data(); }

    // An object's null structure begins with the indicator of the whole object.
    bool isNull(int row) const
    {
        if (m_shape.externalType == SQLT_NTY) {
            const void* nulls = m_objectIndicators[std::size_t(row)];
            return !nulls || *static_cast<const sb2*>(nulls) == OCI_IND_NULL;
        }
        return m_indicators[std::size_t(row)] == OCI_IND_NULL;
    }
    bool isTruncated(int row) const { return m_indicators[std::size_t(row)] > 0 || m_indicators[std::size_t(row)] == -2; }
    const char* value(int row) const { return m_data.get() + std::size_t(row) * std::size_t(m_shape.elementSize); }
    ub4 length(int row) const { return m_lengths[std::size_t(row)]; }
    LobLocator* locator(int row) const { return static_cast<LobLocator*>(m_descriptors[std::size_t(row)]); }
    DateTime* dateTime(int row) const { return static_cast<DateTime*>(m_descriptors[std::size_t(row)]); }

private:
    const Environment& m_environment;
    ColumnShape m_shape;
    ub1 m_charsetForm;
    std::unique_ptr<char[]> m_data;
    std::vector<sb2> m_indicators;
    std::vector<ub4> m_lengths;
    std::vector<ub2> m_returnCodes;
    std::vector<void*> m_descriptors;  // descriptors, statement handles or object instances, one per row
    std::vector<void*> m_objectIndicators;
};

}  // namespace oracle::oci
