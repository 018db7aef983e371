#pragma once

#include <QString>

#include <exception>

namespace oracle {

// The one error type of the Oracle layer. Server errors carry their ORA code, the server's message
// ("ORA-00942: table or view does not exist") and, for parse errors, the 0-based character offset of the
// failing token in the statement text. Errors raised by the layer itself (an undeclared variable, a field
// name not in the select, a value that does not convert) have code 0 and a message that names the
// variable or field.
class OracleError : public std::exception {
public:
    enum Code : int {
        ClientError = 0,           // raised by the layer, not by the server
        NotAllVariablesBound = 1008,
        UserCancelled = 1013,      // the running call was broken
        ResourceBusy = 54,         // select ... for update nowait found the row locked
        SessionKilled = 28,
        NotLoggedOn = 1012,
        EndOfFileOnChannel = 3113, // connection lost
        NotConnected = 3114,       // connection lost
        ConnectionLostContact = 3135,
        NoDataFound = 1403,
        SessionBusy = -1           // raised by the layer: another thread's call runs on the session
    };

    OracleError() = default;
    OracleError(int code, const QString& text, int offset = 0);

    // A server error whose text is built as "ORA-<5 digits>: <message>".
    static OracleError server(int code, const QString& message, int offset = 0);
    // An error raised by the layer itself (code 0).
    static OracleError client(const QString& text);
    // The error of a user-interface call that found the session running another thread's statement;
    // `runningIn` names what runs ("WorkSheet (SCOTT@PROD)").
    static OracleError sessionBusy(const QString& runningIn);
    // The text of that error in the program's interface language: "%1" stands for what runs. Set by the
    // user-interface thread when the language is chosen; the English text stands until then.
    static void setSessionBusyText(const QString& format);

    int code() const { return m_code; }
    QString text() const { return m_text; }
    int offset() const { return m_offset; }

    // True when the session is gone: one of the codes that say so (ORA-00028 session killed, 01012 not
    // logged on, 03113 end-of-file on channel, ...), or an error the driver marked after the client reported
    // the server connection broken.
    bool isConnectionLost() const;
    bool isSessionBusy() const { return m_code == SessionBusy; }
    static bool isConnectionLostCode(int code);
    // The same error, known to have ended the session whatever its code.
    OracleError withConnectionLost() const;

    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_code = 0;
    QString m_text;
    int m_offset = 0;
    bool m_connectionLost = false;
    QByteArray m_what;
};

} // namespace oracle
