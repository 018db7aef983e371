#pragma once

#include <QPointer>
#include <QString>
#include <QThread>

class TfmWorkSheet;

// The worksheet's background runs. Each thread runs one statement of its window on the window's session,
// keeps the outcome in its own fields and hands it to the window on the user-interface thread
// (deloKoncano). The window outlives a running thread: it breaks and waits for it before it goes, so a
// completion that arrives after the window closed is dropped with the window's pending events.
struct TRunOutcome {
    bool napakaT = false;  // failed
    int errorL = 0;        // error line and position in the text sent (0: none)
    int errorP = 0;
    QString errorMSG;
    qint64 iRowsProcessed = 0;
};

class TWorkThread : public QThread {
    Q_OBJECT
public:
    TRunOutcome outcome() const { return m_outcome; }

protected:
    explicit TWorkThread(TfmWorkSheet* AForm);
    void run() override;
    // The server call of the run; raises OracleError on failure.
    virtual void work() = 0;
    // On the user-interface thread, after the run.
    virtual void deloKoncano() = 0;

    TfmWorkSheet* formaT;
    TRunOutcome m_outcome;
};

// Opens the window's query data set quDynWork.
class TSelectThread : public TWorkThread {
    Q_OBJECT
public:
    explicit TSelectThread(TfmWorkSheet* AForm);

protected:
    void work() override;
    void deloKoncano() override;
};

// Executes the window's statement quDynQuery and reads its rows processed.
class TSQLThread : public TWorkThread {
    Q_OBJECT
public:
    explicit TSQLThread(TfmWorkSheet* AForm);

protected:
    void work() override;
    void deloKoncano() override;
};
