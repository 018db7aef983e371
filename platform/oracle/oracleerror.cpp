#include "platform/oracle/oracleerror.h"

namespace oracle {

OracleError::OracleError(int code, const QString& text, int offset)
    : m_code(code), m_text(text), m_offset(offset), m_what(text.toUtf8())
{
}

OracleError OracleError::server(int code, const QString& message, int offset)
{
    return OracleError(code, QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(message), offset);
}

OracleError OracleError::client(const QString& text)
{
    return OracleError(ClientError, text);
}

bool OracleError::isConnectionLostCode(int code)
{
    return code == EndOfFileOnChannel || code == NotConnected || code == ConnectionLostContact;
}

bool OracleError::isConnectionLost() const
{
    return isConnectionLostCode(m_code);
}

} // namespace oracle
