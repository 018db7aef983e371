#include "platform/oracle/updaterun.h"

#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"

namespace oracle {

namespace {

const QString savepointName = QStringLiteral("mivo_apply_updates");

} // namespace

UpdateRun::UpdateRun(Session* session, bool savepoint, bool commit)
    : Query(session), m_savepoint(savepoint), m_commit(commit)
{
}

bool UpdateRun::sendsAnything() const
{
    if (m_commit)
        return true;
    for (const Part& part : m_parts)
        if (!part.statements.empty())
            return true;
    return false;
}

void UpdateRun::execute()
{
    if (!sendsAnything())
        return;
    Session& session = requireSession();
    // One hold of the call lock for the whole run: no other statement comes between the rows and the commit.
    CallLock lock = lockForCall(session);
    send();
    for (Part& part : m_parts) {
        if (part.readBack)
            readBack(part);
    }
}

void UpdateRun::send()
{
    Session& session = requireSession();
    bool anyStatement = false;
    for (const Part& part : m_parts)
        anyStatement = anyStatement || !part.statements.empty();
    const bool savepoint = m_savepoint && anyStatement;
    if (savepoint)
        run(QStringLiteral("savepoint ") + savepointName);
    try {
        for (Part& part : m_parts) {
            for (UpdateStatement& statement : part.statements) {
                std::unique_ptr<DriverStatement> sent = run(statement.sql, statement.binds);
                if (statement.mustHitRow && sent->rowsProcessed() == 0)
                    throw OracleError::client(
                        QStringLiteral("The record of %1 was deleted or changed by another user").arg(statement.table));
                if (statement.returnsRowId)
                    statement.rowId = sent->outValue(rowIdBind).toString();
            }
        }
        // A break pressed while the rows went in still keeps them from being committed.
        if (m_commit && breakRequested()) {
            clearBreak();
            throw OracleError::server(OracleError::UserCancelled, QStringLiteral("user requested cancel of current operation"));
        }
    } catch (const OracleError&) {
        if (savepoint && session.connected()) {
            try {
                run(QStringLiteral("rollback to savepoint ") + savepointName);
            } catch (const OracleError&) {
                // the first error is the one to report
            }
        }
        throw;
    }
    if (m_commit)
        session.commit();
}

void UpdateRun::readBack(Part& part)
{
    // The post stands whatever happens here: a record that cannot be read again keeps the values sent.
    const UpdateStatement& statement = part.statements.front();
    QString rowId = statement.rowId;
    if (!statement.returnsRowId) {
        for (const Variables::Variable& bind : statement.binds)
            if (bind.name == rowIdBind)
                rowId = bind.value.toString();
    }
    if (rowId.isEmpty())
        return;
    QList<Variables::Variable> binds = part.readBinds;
    for (Variables::Variable& bind : binds)
        if (bind.name == rowIdBind)
            bind.value = rowId;
    try {
        std::unique_ptr<DriverStatement> read = run(part.readSql, binds);
        RowStore fresh(part.columns);
        read->fetch(fresh, 1);
        if (fresh.rowCount() > 0)
            part.readValues = fresh.rowValues(0);
        else
            part.readGone = true;
    } catch (const OracleError&) {
        clearBreak();
    }
}

void UpdateRun::handBack(const RunAnswer& answer)
{
    for (Part& part : m_parts) {
        if (DataSet* dataSet = part.dataSet.data())
            dataSet->takeUpdateOf(part, answer.failed(), m_commit);
    }
}

} // namespace oracle
