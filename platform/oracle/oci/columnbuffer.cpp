#include "platform/oracle/oci/columnbuffer.h"

#include "platform/oracle/oci/numberform.h"

#include <algorithm>

namespace oracle::oci {

namespace {

// UTF-8 takes at most four bytes for a character of any database character set.
constexpr sb8 utf8Expansion = 4;
constexpr sb8 rowIdTextSize = 4000;
constexpr sb8 otherTextSize = 4000;
// A TIMESTAMP WITH TIME ZONE as text: date, time with nine digits of fraction and the longest region name.
constexpr sb8 timestampZoneTextSize = 200;

}  // namespace

bool isObjectType(ub2 externalType)
{
    return externalType == SQLT_NTY || externalType == SQLT_REF;
}

namespace {

ColumnShape shapeFor(FieldType type, ub2 externalType, sb8 elementSize, ub4 descriptorType = 0)
{
    ColumnShape shape;
    shape.type = type;
    shape.externalType = externalType;
    shape.elementSize = elementSize;
    shape.descriptorType = descriptorType;
    return shape;
}

bool isXmlType(const DescribedColumn& column)
{
    return column.typeName.compare(QLatin1String("XMLTYPE"), Qt::CaseInsensitive) == 0 &&
           (column.schemaName.isEmpty() || column.schemaName.compare(QLatin1String("SYS"), Qt::CaseInsensitive) == 0);
}

ColumnShape placeholderShape(ub2 externalType, ub4 descriptorType, const QString& text)
{
    ColumnShape shape = shapeFor(FieldType::String, externalType, sizeof(void*), descriptorType);
    shape.placeholder = QLatin1Char('(') + text + QLatin1Char(')');
    shape.readOnly = true;
    return shape;
}

}  // namespace

ColumnShape shapeOf(const DescribedColumn& column)
{
    const sb8 textSize = std::max<sb8>(std::max(column.dataSize, column.charSize), 1) * utf8Expansion;
    switch (column.sqlType) {
    case SQLT_CHR:
    case SQLT_AFC:
        return shapeFor(FieldType::String, SQLT_CHR, textSize);
    case SQLT_NUM:
        if (column.scale == 0 && column.precision > 0 && column.precision <= 18)
            return shapeFor(FieldType::Integer, SQLT_INT, sizeof(sb8));
        return shapeFor(FieldType::Number, SQLT_VNU, numberFormSize);
    case SQLT_IBFLOAT:
        return shapeFor(FieldType::Float, SQLT_BFLOAT, sizeof(float));
    case SQLT_IBDOUBLE:
        return shapeFor(FieldType::Float, SQLT_BDOUBLE, sizeof(double));
    case SQLT_DAT:
        return shapeFor(FieldType::Date, SQLT_ODT, sizeof(Date));
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_CODE:
        return shapeFor(FieldType::Date, SQLT_TIMESTAMP, sizeof(void*), OCI_DTYPE_TIMESTAMP);
    case SQLT_TIMESTAMP_TZ:
    case SQLT_TIMESTAMP_TZ_CODE:
        // The server writes it in the session's own format with its zone (a region or an offset), which a
        // date-time would drop; the same text reads back as the same instant in the same zone.
        return shapeFor(FieldType::String, SQLT_CHR, timestampZoneTextSize);
    case SQLT_TIMESTAMP_LTZ:
    case SQLT_TIMESTAMP_LTZ_CODE:
        return shapeFor(FieldType::Date, SQLT_TIMESTAMP_LTZ, sizeof(void*), OCI_DTYPE_TIMESTAMP_LTZ);
    case SQLT_RDD:
    case SQLT_RID:
        return shapeFor(FieldType::RowId, SQLT_CHR, rowIdTextSize);
    case SQLT_BIN:
        return shapeFor(FieldType::Raw, SQLT_BIN, std::max(column.dataSize, 1));
    case SQLT_LNG:
        return shapeFor(FieldType::Long, SQLT_LNG, longValueLimit);
    case SQLT_LBI:
        return shapeFor(FieldType::LongRaw, SQLT_LBI, longValueLimit);
    case SQLT_CLOB:
        return shapeFor(FieldType::Clob, SQLT_CLOB, sizeof(void*), OCI_DTYPE_LOB);
    case SQLT_JSON:
        return shapeFor(FieldType::Clob, SQLT_CLOB, sizeof(void*), OCI_DTYPE_LOB);
    case SQLT_BOL:
        return shapeFor(FieldType::String, SQLT_BOL, sizeof(boolean));
    case SQLT_BLOB:
        return shapeFor(FieldType::Blob, SQLT_BLOB, sizeof(void*), OCI_DTYPE_LOB);
    case SQLT_NTY:
    case SQLT_NCO: {
        if (isXmlType(column)) {
            ColumnShape shape = shapeFor(FieldType::Clob, SQLT_CLOB, sizeof(void*), OCI_DTYPE_LOB);
            shape.readOnly = true;
            return shape;
        }
        return placeholderShape(SQLT_NTY, 0, column.typeName.isEmpty() ? QStringLiteral("OBJECT") : column.typeName);
    }
    case SQLT_REF:
        return placeholderShape(SQLT_REF, 0, column.typeName.isEmpty() ? QStringLiteral("REF")
                                                                        : QLatin1String("REF ") + column.typeName);
    case SQLT_BFILE:
        return placeholderShape(SQLT_BFILE, OCI_DTYPE_FILE, QStringLiteral("BFILE"));
    case SQLT_RSET:
        return placeholderShape(SQLT_RSET, 0, QStringLiteral("CURSOR"));
    default:
        return shapeFor(FieldType::String, SQLT_CHR, std::max(textSize, otherTextSize));
    }
}

ColumnBuffer::ColumnBuffer(const Environment& environment, const ColumnShape& shape, ub1 charsetForm, int rows)
    : m_environment(environment),
      m_shape(shape),
      m_charsetForm(charsetForm),
      m_indicators(std::size_t(rows), OCI_IND_NULL),
      m_lengths(std::size_t(rows), 0),
      m_returnCodes(std::size_t(rows), 0)
{
    if (isObjectType(shape.externalType)) {
        // The client allocates the instances; a null pointer asks it to.
        m_descriptors.assign(std::size_t(rows), nullptr);
        m_objectIndicators.assign(std::size_t(rows), nullptr);
    } else if (shape.externalType == SQLT_RSET) {
        // Each row's cursor arrives in a statement handle of its own.
        m_descriptors.reserve(std::size_t(rows));
        try {
            for (int i = 0; i < rows; ++i)
                m_descriptors.push_back(m_environment.allocHandle(OCI_HTYPE_STMT));
        } catch (const OracleError&) {
            for (void* handle : m_descriptors)
                m_environment.fn().handleFree(handle, OCI_HTYPE_STMT);
            throw;
        }
    } else if (usesDescriptors()) {
        m_descriptors.reserve(std::size_t(rows));
        try {
            for (int i = 0; i < rows; ++i)
                m_descriptors.push_back(m_environment.allocDescriptor(shape.descriptorType));
        } catch (const OracleError&) {
            for (void* descriptor : m_descriptors)
                m_environment.fn().descriptorFree(descriptor, shape.descriptorType);
            throw;
        }
    } else {
        m_data.reset(new char[std::size_t(shape.elementSize) * std::size_t(rows)]);
    }
}

ColumnBuffer::~ColumnBuffer()
{
    if (isObjectType(m_shape.externalType))
        return;  // freed by freeObjects, with an error handle of the connection
    for (void* handle : m_descriptors) {
        if (m_shape.externalType == SQLT_RSET)
            m_environment.fn().handleFree(handle, OCI_HTYPE_STMT);
        else
            m_environment.fn().descriptorFree(handle, m_shape.descriptorType);
    }
}

void ColumnBuffer::freeObjects(Error* err) noexcept
{
    if (!isObjectType(m_shape.externalType))
        return;
    for (std::size_t row = 0; row < m_descriptors.size(); ++row) {
        if (m_descriptors[row])
            m_environment.fn().objectFree(m_environment.env(), err, m_descriptors[row], OCI_OBJECTFREE_FORCE);
        m_descriptors[row] = nullptr;
        m_objectIndicators[row] = nullptr;
    }
}

}  // namespace oracle::oci
