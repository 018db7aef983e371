#include "platform/oracle/oci/columnbuffer.h"

#include "platform/oracle/oci/numberform.h"

#include <algorithm>

namespace oracle::oci {

namespace {

// UTF-8 takes at most four bytes for a character of any database character set.
constexpr sb8 utf8Expansion = 4;
constexpr sb8 rowIdTextSize = 4000;
constexpr sb8 otherTextSize = 4000;

}  // namespace

ColumnShape shapeOf(ub2 sqlType, int dataSize, int charSize, int precision, int scale)
{
    const sb8 textSize = std::max<sb8>(std::max(dataSize, charSize), 1) * utf8Expansion;
    switch (sqlType) {
    case SQLT_CHR:
    case SQLT_AFC:
        return {FieldType::String, SQLT_CHR, textSize};
    case SQLT_NUM:
        if (scale == 0 && precision > 0 && precision <= 18)
            return {FieldType::Integer, SQLT_INT, sizeof(sb8)};
        return {FieldType::Number, SQLT_VNU, numberFormSize};
    case SQLT_IBFLOAT:
        return {FieldType::Float, SQLT_BFLOAT, sizeof(float)};
    case SQLT_IBDOUBLE:
        return {FieldType::Float, SQLT_BDOUBLE, sizeof(double)};
    case SQLT_DAT:
        return {FieldType::Date, SQLT_ODT, sizeof(Date)};
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_CODE:
        return {FieldType::Date, SQLT_TIMESTAMP, sizeof(void*), OCI_DTYPE_TIMESTAMP};
    case SQLT_TIMESTAMP_TZ:
    case SQLT_TIMESTAMP_TZ_CODE:
        return {FieldType::Date, SQLT_TIMESTAMP_TZ, sizeof(void*), OCI_DTYPE_TIMESTAMP_TZ};
    case SQLT_TIMESTAMP_LTZ:
    case SQLT_TIMESTAMP_LTZ_CODE:
        return {FieldType::Date, SQLT_TIMESTAMP_LTZ, sizeof(void*), OCI_DTYPE_TIMESTAMP_LTZ};
    case SQLT_RDD:
    case SQLT_RID:
        return {FieldType::RowId, SQLT_CHR, rowIdTextSize};
    case SQLT_BIN:
        return {FieldType::Raw, SQLT_BIN, std::max(dataSize, 1)};
    case SQLT_LNG:
        return {FieldType::Long, SQLT_LNG, longValueLimit};
    case SQLT_LBI:
        return {FieldType::LongRaw, SQLT_LBI, longValueLimit};
    case SQLT_CLOB:
        return {FieldType::Clob, SQLT_CLOB, sizeof(void*), OCI_DTYPE_LOB};
    case SQLT_BOL:
        return {FieldType::String, SQLT_BOL, sizeof(boolean)};
    case SQLT_BLOB:
        return {FieldType::Blob, SQLT_BLOB, sizeof(void*), OCI_DTYPE_LOB};
    default:
        return {FieldType::String, SQLT_CHR, std::max(textSize, otherTextSize)};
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
    if (usesDescriptors()) {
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
    for (void* descriptor : m_descriptors)
        m_environment.fn().descriptorFree(descriptor, m_shape.descriptorType);
}

}  // namespace oracle::oci
