#include "sqleditor/core/worksheet/worksheetthreads.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"

#include "platform/oracle/session.h"

#include <QWidget>

#include <exception>

TWorkThread::TWorkThread(QObject* receiver, TRunCompletion completion)
    : m_receiver(receiver), m_completion(std::move(completion))
{
    const auto* window = qobject_cast<const QWidget*>(receiver);
    m_runningIn = window ? window->windowTitle() : receiver->objectName();
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TWorkThread::run()
{
    const oracle::RunningIn name(m_runningIn);
    try {
        work();
        m_outcome.napakaT = false;
    } catch (const oracle::OracleError& error) {
        m_outcome.napakaT = true;
        m_outcome.errorMSG = error.text();
    } catch (const std::exception& error) {
        m_outcome.napakaT = true;
        m_outcome.errorMSG = QString::fromLocal8Bit(error.what());
    }
    QMetaObject::invokeMethod(
        m_receiver, [completion = m_completion, outcome = m_outcome] { completion(outcome); }, Qt::QueuedConnection);
}

TSelectThread::TSelectThread(oracle::DataSet* query, QObject* receiver, TRunCompletion completion)
    : TWorkThread(receiver, std::move(completion)), m_query(query)
{
    start();
}

void TSelectThread::work()
{
    try {
        m_query->open();
    } catch (const oracle::OracleError&) {
        m_outcome.errorL = m_query->errorLine();
        m_outcome.errorP = m_query->errorPosition();
        throw;
    }
}

TSQLThread::TSQLThread(oracle::Query* query, oracle::DataSet* serverTime, QObject* receiver,
                       TRunCompletion completion)
    : TWorkThread(receiver, std::move(completion)), m_query(query), m_serverTime(serverTime)
{
    start();
}

void TSQLThread::work()
{
    // The one-row result is complete once read, so the data set holds no cursor; the window closes it.
    m_serverTime->open();
    m_outcome.dtOra = m_serverTime->fieldByName(QStringLiteral("cas"))->asDateTime();
    try {
        m_query->execute();
        m_outcome.iRowsProcessed = m_query->rowsProcessed();
        if (const auto warning = m_query->warning())
            m_outcome.warning = warning->text();
    } catch (const oracle::OracleError&) {
        m_outcome.errorL = m_query->errorLine();
        m_outcome.errorP = m_query->errorPosition();
        throw;
    }
}
