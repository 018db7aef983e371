#pragma once

#include "platform/oracle/oci/ocidefs.h"
#include "platform/oracle/variables.h"

#include <QByteArray>
#include <QVariant>

namespace oracle::oci {

// The memory one bind variable lends to the client: the value in its external form, with indicator, length
// and return code. Out and InOut binds of a PL/SQL block get the capacity the largest value of their type
// needs (32767 bytes for strings), so the block's answer is never cut; in plain SQL every bind is an input
// sized to its value, so a short string is never sent as a LONG. Cursor binds hold a statement handle that
// the server opens.
class BindBuffer {
public:
    // Capacity of an Out or InOut string: the largest PL/SQL VARCHAR2.
    static constexpr sb8 stringCapacity = 32767;
    // Capacity of an Out or InOut long string or raw.
    static constexpr sb8 longCapacity = 1024 * 1024;
    // Raw values above this length are bound as LONG RAW, so they can fill BLOB and LONG RAW columns.
    static constexpr int rawLimit = 2000;

    BindBuffer(VariableType type, BindDirection direction, const QVariant& value, bool inPlSql);

    VariableType type() const { return m_type; }
    BindDirection direction() const { return m_direction; }
    bool returnsValue() const { return m_returns; }

    ub2 externalType() const { return m_externalType; }
    void* data() { return m_type == VariableType::Cursor ? static_cast<void*>(&cursor) : m_data.data(); }
    sb8 capacity() const { return m_type == VariableType::Cursor ? 0 : sb8(m_data.size()); }
    sb2* indicator() { return &m_indicator; }
    ub4* length() { return m_type == VariableType::Cursor ? nullptr : &m_length; }
    ub2* returnCode() { return &m_returnCode; }

    // The value the server left after execute (null QVariant for NULL).
    QVariant value() const;

    // Cursor binds: the statement handle the server opens (allocated and freed by the owner of the buffer).
    Stmt* cursor = nullptr;

private:
    void store(const QVariant& value);

    VariableType m_type;
    BindDirection m_direction;
    bool m_returns;
    ub2 m_externalType = SQLT_CHR;
    QByteArray m_data;
    sb2 m_indicator = OCI_IND_NULL;
    ub4 m_length = 0;
    ub2 m_returnCode = 0;
};

// The SQLT_ODT date structure and back; the date-time's own fields, no time zone conversion.
Date toOciDate(const QDateTime& value);
QDateTime fromOciDate(const Date& value);

}  // namespace oracle::oci
