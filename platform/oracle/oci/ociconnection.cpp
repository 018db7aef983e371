#include "platform/oracle/oci/ociconnection.h"

#include "platform/oracle/oci/ocistatement.h"
#include "platform/oracle/rowstore.h"

namespace oracle::oci {

OciConnection::OciConnection(std::shared_ptr<const Environment> environment, const LogonParams& params)
    : m_core(std::make_shared<ConnectionCore>(std::move(environment)))
{
    try {
        logOn(params);
    } catch (const OracleError&) {
        try {
            m_core->close();
        } catch (const OracleError&) {
            // The logon error is the one to report; the half-built connection is freed either way.
        }
        throw;
    }
}

OciConnection::~OciConnection()
{
    try {
        if (m_core->isOpen())
            logOff();
    } catch (const OracleError&) {
        // Nobody to tell from a destructor; the core frees its handles regardless.
    }
}

void OciConnection::logOn(const LogonParams& params)
{
    ConnectionCore& c = *m_core;
    const Environment& env = c.environment();
    const Functions& f = c.fn();
    c.err = static_cast<Error*>(env.allocHandle(OCI_HTYPE_ERROR));
    c.breakErr = static_cast<Error*>(env.allocHandle(OCI_HTYPE_ERROR));
    c.server = static_cast<Server*>(env.allocHandle(OCI_HTYPE_SERVER));

    const QByteArray database = params.database.trimmed().toUtf8();
    c.check(c.call([&] {
        return f.serverAttach(c.server, c.err, reinterpret_cast<const text*>(database.constData()),
                              sb4(database.size()), OCI_DEFAULT);
    }));
    c.attached = true;

    c.svc = static_cast<SvcCtx*>(env.allocHandle(OCI_HTYPE_SVCCTX));
    c.check(f.attrSet(c.svc, OCI_HTYPE_SVCCTX, c.server, 0, OCI_ATTR_SERVER, c.err));
    c.session = static_cast<Session*>(env.allocHandle(OCI_HTYPE_SESSION));

    // No user name means operating-system authentication ("/" and "/ as sysdba").
    const bool external = params.user.trimmed().isEmpty();
    if (!external) {
        setText(c.session, OCI_HTYPE_SESSION, OCI_ATTR_USERNAME, params.user.trimmed());
        setText(c.session, OCI_HTYPE_SESSION, OCI_ATTR_PASSWORD, params.password);
    }
    c.check(f.attrSet(c.svc, OCI_HTYPE_SVCCTX, c.session, 0, OCI_ATTR_SESSION, c.err));
    const ub4 credentials = external ? OCI_CRED_EXT : OCI_CRED_RDBMS;
    const ub4 mode = params.sysdba ? OCI_SYSDBA : OCI_DEFAULT;
    const sword begun = c.call([&] { return f.sessionBegin(c.svc, c.err, c.session, credentials, mode); });
    c.check(begun);
    c.sessionBegun = true;
    // A logon that succeeds with information (the password expires soon, ORA-28002) is a logon.
    if (begun == OCI_SUCCESS_WITH_INFO)
        m_logonWarning = env.errorOf(begun, c.err);
}

void OciConnection::setText(void* handle, ub4 handleType, ub4 attribute, const QString& value)
{
    QByteArray bytes = value.toUtf8();
    m_core->check(m_core->fn().attrSet(handle, handleType, bytes.data(), ub4(bytes.size()), attribute, m_core->err));
}

void OciConnection::logOff()
{
    ConnectionCore& c = *m_core;
    if (!c.isOpen())
        return;
    // Work left open is rolled back, never committed by the end of the session. A lost session has nothing
    // left to roll back, and its end is no error.
    try {
        if (!c.isLost() && inTransaction())
            rollback();
    } catch (const OracleError& error) {
        if (!error.isConnectionLost()) {
            c.close();
            throw;
        }
    }
    c.close();
}

void OciConnection::commit()
{
    ConnectionCore& c = *m_core;
    c.ensureOpen();
    c.check(c.call([&] { return c.fn().transCommit(c.svc, c.err, OCI_DEFAULT); }));
}

void OciConnection::rollback()
{
    ConnectionCore& c = *m_core;
    c.ensureOpen();
    c.check(c.call([&] { return c.fn().transRollback(c.svc, c.err, OCI_DEFAULT); }));
}

bool OciConnection::inTransaction() const
{
    ConnectionCore& c = *m_core;
    c.ensureOpen();
    ub4 inProgress = 0;
    c.check(c.fn().attrGet(c.session, OCI_HTYPE_SESSION, &inProgress, nullptr, OCI_ATTR_TRANSACTION_IN_PROGRESS,
                           c.err));
    return inProgress != 0;
}

QString OciConnection::serverVersion()
{
    ConnectionCore& c = *m_core;
    c.ensureOpen();
    if (!c.fn().serverVersion)
        return bannerFromQuery();
    text banner[1024] = {};
    c.check(c.call([&] {
        return c.fn().serverVersion(c.svc, c.err, banner, sizeof banner, ub1(OCI_HTYPE_SVCCTX));
    }));
    return QString::fromUtf8(reinterpret_cast<const char*>(banner)).trimmed();
}

QString OciConnection::bannerFromQuery()
{
    OciStatement query(m_core, QStringLiteral("select banner from v$version where banner like 'Oracle%'"),
                       StatementKind::Select);
    query.execute();
    RowStore row(query.describe());
    if (query.fetch(row, 1) == 0 || row.isNull(0, 0))
        return {};
    return row.text(0, 0).trimmed();
}

void OciConnection::breakExecution()
{
    m_core->breakRunningCall();
}

void OciConnection::clearBreak()
{
    m_core->clearKeptBreak();
}

bool OciConnection::ping()
{
    ConnectionCore& c = *m_core;
    if (!c.isOpen())
        return false;
    const sword status = c.call([&] { return c.fn().ping(c.svc, c.err, OCI_DEFAULT); });
    if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO)
        return true;
    // Servers older than the ping call answer it with ORA-01010, which still proves the connection alive.
    return c.errorOf(status).code() == 1010;
}

std::unique_ptr<DriverStatement> OciConnection::prepare(const QString& sql, StatementKind kind)
{
    m_core->ensureOpen();
    return std::make_unique<OciStatement>(m_core, sql, kind);
}

}  // namespace oracle::oci
