#pragma once

#include "platform/oracle/oci/ocidefs.h"
#include "platform/oracle/driver.h"
#include "platform/oracle/variables.h"

#include <QByteArray>
#include <QVariant>

namespace oracle::oci {

// Where a bind sits: an input of plain SQL (sized to its value, so a short string is never sent as a LONG), a
// variable of a PL/SQL block (Out and InOut ones get room for the largest value of their type, 32767 bytes
// for strings, so the answer is never cut), or a target of a DML statement's RETURNING INTO clause (handed
// over at execute through callbacks, as the client requires for returned values).
enum class BindRole { SqlInput, PlSql, Returning };

// The memory one bind variable lends to the client: the value in its external form, with indicator, length
// and return code. Cursor binds hold a statement handle that the server opens.
class BindBuffer {
public:
    // Capacity of an Out or InOut string: the largest PL/SQL VARCHAR2.
    static constexpr sb8 stringCapacity = 32767;
    // Capacity of an Out or InOut long string or raw.
    static constexpr sb8 longCapacity = 1024 * 1024;
    // Raw values above this length are bound as LONG RAW, so they can fill BLOB and LONG RAW columns.
    static constexpr int rawLimit = 2000;

    BindBuffer(VariableType type, BindDirection direction, const QVariant& value, BindRole role, CharsetForm form);

    VariableType type() const { return m_type; }
    BindDirection direction() const { return m_direction; }
    BindRole role() const { return m_role; }
    CharsetForm form() const { return m_form; }

    ub2 externalType() const { return m_externalType; }
    void* data() { return m_type == VariableType::Cursor ? static_cast<void*>(&cursor) : m_data.data(); }
    sb8 capacity() const { return m_type == VariableType::Cursor ? 0 : sb8(m_data.size()); }
    sb2* indicator() { return &m_indicator; }
    ub4* length() { return m_type == VariableType::Cursor ? nullptr : &m_length; }
    ub2* returnCode() { return &m_returnCode; }

    // The value the server left after execute (null QVariant for NULL).
    QVariant value() const;

    // The callbacks of a RETURNING INTO bind; the context is the buffer.
    static sb4 sendNothing(void* context, Bind* bind, ub4 iteration, ub4 index, void** buffer, ub4* length,
                           ub1* piece, void** indicator);
    static sb4 receiveReturned(void* context, Bind* bind, ub4 iteration, ub4 index, void** buffer, ub4** length,
                               ub1* piece, void** indicator, ub2** returnCode);

    // Cursor binds: the statement handle the server opens (allocated and freed by the owner of the buffer).
    Stmt* cursor = nullptr;

private:
    void store(const QVariant& value);

    VariableType m_type;
    BindDirection m_direction;
    BindRole m_role;
    CharsetForm m_form;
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
