#include "sqleditor/core/scripts/scriptthread.h"

#include "platform/oracle/query.h"
#include "platform/oracle/session.h"

#include <exception>

TExecSqlThread::TExecSqlThread(oracle::Query& quDynT, const QString& runningIn, QObject* parent)
    : QThread(parent), quDynT_(quDynT), runningIn_(runningIn)
{
}

void TExecSqlThread::run()
{
    const oracle::RunningIn name(runningIn_);
    try {
        quDynT_.execute();
    } catch (const oracle::OracleError& failure) {
        error_ = failure;
    } catch (const std::exception& failure) {
        error_ = oracle::OracleError::client(QString::fromLocal8Bit(failure.what()));
    }
}
