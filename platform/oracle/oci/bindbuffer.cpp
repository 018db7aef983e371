#include "platform/oracle/oci/bindbuffer.h"

#include "platform/oracle/conversion.h"
#include "platform/oracle/oci/numberform.h"
#include "platform/oracle/oracleerror.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

namespace oracle::oci {

namespace {

ub2 externalTypeOf(VariableType type, const QVariant& value)
{
    switch (type) {
    case VariableType::String:
        return SQLT_CHR;
    case VariableType::LongString:
        return SQLT_LNG;
    case VariableType::Integer:
        return SQLT_INT;
    case VariableType::Float:
        return SQLT_FLT;
    case VariableType::Number:
        return SQLT_VNU;
    case VariableType::Date:
        return SQLT_ODT;
    case VariableType::Raw:
        return value.toByteArray().size() > BindBuffer::rawLimit ? SQLT_LBI : SQLT_BIN;
    case VariableType::Cursor:
        return SQLT_RSET;
    }
    return SQLT_CHR;
}

}  // namespace

Date toOciDate(const QDateTime& value)
{
    const auto d = serverDateParts(value.date());
    const QTime t = value.time();
    return Date{sb2(d.year), ub1(d.month), ub1(d.day), ub1(t.hour()), ub1(t.minute()), ub1(t.second())};
}

QDateTime fromOciDate(const Date& value)
{
    return serverDateTime(serverDate(value.year, value.month, value.day), QTime(value.hour, value.minute, value.second));
}

BindBuffer::BindBuffer(VariableType type, BindDirection direction, const QVariant& value, BindRole role,
                       CharsetForm form)
    : m_type(type), m_direction(direction), m_role(role), m_form(form), m_externalType(externalTypeOf(type, value))
{
    if (type == VariableType::Cursor) {
        // The handle goes in as a cursor to open; the server reports one left closed as NULL.
        m_indicator = OCI_IND_NOTNULL;
        return;
    }
    store(direction == BindDirection::Out || role == BindRole::Returning ? QVariant() : value);
}

sb4 BindBuffer::sendNothing(void*, Bind*, ub4, ub4, void** buffer, ub4* length, ub1* piece, void** indicator)
{
    static sb2 nullIndicator = OCI_IND_NULL;
    *buffer = nullptr;
    *length = 0;
    *piece = OCI_ONE_PIECE;
    *indicator = &nullIndicator;
    return OCI_CONTINUE;
}

sb4 BindBuffer::receiveReturned(void* context, Bind*, ub4, ub4, void** buffer, ub4** length, ub1* piece,
                                void** indicator, ub2** returnCode)
{
    // Every returned row lands in the same buffer: a statement that returns several rows keeps the last.
    auto* self = static_cast<BindBuffer*>(context);
    self->m_length = ub4(self->m_data.size());
    *buffer = self->m_data.data();
    *length = &self->m_length;
    *piece = OCI_ONE_PIECE;
    *indicator = &self->m_indicator;
    *returnCode = &self->m_returnCode;
    return OCI_CONTINUE;
}

void BindBuffer::store(const QVariant& value)
{
    const bool isNull = !value.isValid() || value.isNull();
    const bool returns =
        m_role == BindRole::Returning || (m_role == BindRole::PlSql && m_direction != BindDirection::In);
    QByteArray bytes;
    switch (m_type) {
    case VariableType::String:
    case VariableType::LongString:
        bytes = isNull ? QByteArray() : value.toString().toUtf8();
        break;
    case VariableType::Raw:
        bytes = isNull ? QByteArray() : value.toByteArray();
        break;
    case VariableType::Integer: {
        const qint64 number = isNull ? 0 : value.toLongLong();
        bytes = QByteArray(reinterpret_cast<const char*>(&number), sizeof number);
        break;
    }
    case VariableType::Float: {
        const double number = isNull ? 0.0 : value.toDouble();
        bytes = QByteArray(reinterpret_cast<const char*>(&number), sizeof number);
        break;
    }
    case VariableType::Number: {
        bytes = QByteArray(qsizetype(numberFormSize), '\0');
        if (!isNull) {
            const auto number = Decimal::fromText(value.toString());
            if (!number)
                throw OracleError::client(QStringLiteral("\"%1\" is not a valid number").arg(value.toString()));
            encodeNumber(*number, reinterpret_cast<ub1*>(bytes.data()));
        }
        break;
    }
    case VariableType::Date: {
        const Date date = isNull ? Date{} : toOciDate(value.toDateTime());
        bytes = QByteArray(reinterpret_cast<const char*>(&date), sizeof date);
        break;
    }
    case VariableType::Cursor:
        break;
    }
    m_length = ub4(bytes.size());
    m_indicator = isNull ? OCI_IND_NULL : OCI_IND_NOTNULL;
    sb8 capacity = std::max<sb8>(bytes.size(), 1);
    if (returns && m_type == VariableType::String)
        capacity = std::max(capacity, stringCapacity);
    else if (returns && (m_type == VariableType::LongString || m_type == VariableType::Raw))
        capacity = std::max(capacity, longCapacity);
    m_data = bytes;
    m_data.resize(qsizetype(capacity), '\0');
}

QVariant BindBuffer::value() const
{
    if (m_indicator == OCI_IND_NULL)
        return QVariant();
    const char* raw = m_data.constData();
    switch (m_type) {
    case VariableType::String:
    case VariableType::LongString:
        return QString::fromUtf8(raw, qsizetype(std::min<ub4>(m_length, ub4(m_data.size()))));
    case VariableType::Raw:
        return QByteArray(raw, qsizetype(std::min<ub4>(m_length, ub4(m_data.size()))));
    case VariableType::Integer: {
        qint64 number = 0;
        std::memcpy(&number, raw, sizeof number);
        return number;
    }
    case VariableType::Float: {
        double number = 0;
        std::memcpy(&number, raw, sizeof number);
        return number;
    }
    case VariableType::Number: {
        bool negativeInfinity = false;
        if (const auto number = decodeNumber(reinterpret_cast<const ub1*>(raw), &negativeInfinity))
            return number->toString();
        return negativeInfinity ? QStringLiteral("-~") : QStringLiteral("~");
    }
    case VariableType::Date: {
        Date date{};
        std::memcpy(&date, raw, sizeof date);
        return fromOciDate(date);
    }
    case VariableType::Cursor:
        break;
    }
    return QVariant();
}

}  // namespace oracle::oci
