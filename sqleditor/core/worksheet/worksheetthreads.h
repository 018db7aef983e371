#pragma once

#include <QDateTime>
#include <QString>
#include <QThread>

#include <functional>

namespace oracle {
class DataSet;
class Query;
} // namespace oracle

// The worksheet's background runs. Each thread runs one statement on the statement's session, keeps the
// outcome and hands a copy of it to the completion it was given, on the thread of the receiver (the
// window's user-interface thread). The threads know nothing of the window: a completion queued after its
// receiver is gone is dropped with the receiver's pending events.
struct TRunOutcome {
    bool napakaT = false;  // failed
    int errorL = 0;        // error line and position in the text sent (0: none)
    int errorP = 0;
    QString errorMSG;
    qint64 iRowsProcessed = 0;
    QString warning;       // the server's information given with a success ("ORA-24344: ..."); empty: none
    QDateTime dtOra;       // the server's time read just before the statement (TSQLThread)
};

using TRunCompletion = std::function<void(const TRunOutcome&)>;

class TWorkThread : public QThread {
    Q_OBJECT
protected:
    TWorkThread(QObject* receiver, TRunCompletion completion);
    void run() override;
    // The server call of the run; raises OracleError on failure.
    virtual void work() = 0;

    TRunOutcome m_outcome;

private:
    QObject* m_receiver;
    TRunCompletion m_completion;
    QString m_runningIn; // the receiver's caption: what the session's busy error names
};

// Opens a query data set.
class TSelectThread : public TWorkThread {
    Q_OBJECT
public:
    TSelectThread(oracle::DataSet* query, QObject* receiver, TRunCompletion completion);

protected:
    void work() override;

private:
    oracle::DataSet* m_query;
};

// Reads the server's time from `serverTime` (its column "cas"; the data set is left open for its owner to
// close), then executes a statement and reads its rows processed. Both wait for the session in the thread,
// so a statement of another window that holds the session delays the run instead of refusing it; a
// failing time read fails the run before the statement is sent.
class TSQLThread : public TWorkThread {
    Q_OBJECT
public:
    TSQLThread(oracle::Query* query, oracle::DataSet* serverTime, QObject* receiver, TRunCompletion completion);

protected:
    void work() override;

private:
    oracle::Query* m_query;
    oracle::DataSet* m_serverTime;
};
