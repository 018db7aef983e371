/*
 * Builds the layer's errors and decides which of them mean that the session is gone, either by a
 * fixed list of codes or by a mark set on the error itself.
 */
#include "platform/oracle/oracleerror.h"

#include <algorithm>
#include <iterator>

namespace oracle {

// what() returns a pointer into m_what, so the UTF-8 bytes are kept with the error and stay valid
// as long as it does.
OracleError::OracleError(int code, const QString& text, int offset)
    : m_code(code), m_text(text), m_offset(offset), m_what(text.toUtf8())
{
}

OracleError OracleError::server(int code, const QString& message, int offset)
{
    // Width 5 with zero fill turns 942 into 00942.
    return OracleError(code, QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(message), offset);
}

OracleError OracleError::client(const QString& text)
{
    return OracleError(ClientError, text);
}

namespace {

QString& sessionBusyFormat()
{
    // Built on first use and returned by reference, so setSessionBusyText replaces the text that
    // later errors use.
    static QString format = QStringLiteral("A statement is running in %1; wait for it or break it.");
    return format;
}

} // namespace

OracleError OracleError::sessionBusy(const QString& runningIn)
{
    return OracleError(SessionBusy, sessionBusyFormat().arg(runningIn));
}

void OracleError::setSessionBusyText(const QString& format)
{
    sessionBusyFormat() = format;
}

bool OracleError::isConnectionLostCode(int code)
{
    static constexpr int gone[] = {22,   28,   31,   45,    378,   602,   603,   609,   1012,
                                   1041, 1043, 1089, 1092,  2396,  3113,  3114,  3122,  3135,
                                   12153, 12537, 12547, 12570, 12583, 27146, 28511, 56600};
    return std::find(std::begin(gone), std::end(gone), code) != std::end(gone);
}

bool OracleError::isConnectionLost() const
{
    return m_connectionLost || isConnectionLostCode(m_code);
}

OracleError OracleError::withConnectionLost() const
{
    OracleError error = *this;
    error.m_connectionLost = true;
    return error;
}

} // namespace oracle
