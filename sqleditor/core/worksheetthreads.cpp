#include "sqleditor/core/worksheetthreads.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "sqleditor/core/worksheet.h"

TWorkThread::TWorkThread(TfmWorkSheet* AForm) : formaT(AForm)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TWorkThread::run()
{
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
    QMetaObject::invokeMethod(formaT, [this] { deloKoncano(); }, Qt::QueuedConnection);
}

TSelectThread::TSelectThread(TfmWorkSheet* AForm) : TWorkThread(AForm)
{
    start();
}

void TSelectThread::work()
{
    try {
        formaT->quDynWork->open();
    } catch (const oracle::OracleError&) {
        m_outcome.errorL = formaT->quDynWork->errorLine();
        m_outcome.errorP = formaT->quDynWork->errorPosition();
        throw;
    }
}

void TSelectThread::deloKoncano()
{
    formaT->selectCompleted(m_outcome);
}

TSQLThread::TSQLThread(TfmWorkSheet* AForm) : TWorkThread(AForm)
{
    start();
}

void TSQLThread::work()
{
    try {
        formaT->quDynQuery->execute();
        m_outcome.iRowsProcessed = formaT->quDynQuery->rowsProcessed();
    } catch (const oracle::OracleError&) {
        m_outcome.errorL = formaT->quDynQuery->errorLine();
        m_outcome.errorP = formaT->quDynQuery->errorPosition();
        throw;
    }
}

void TSQLThread::deloKoncano()
{
    formaT->sqlCompleted(m_outcome);
}
