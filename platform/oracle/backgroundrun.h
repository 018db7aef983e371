#pragma once

#include "platform/oracle/oracleerror.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace oracle {

class DataSet;
class Query;
class Session;

// What a background run ended with, handed to its window on the window's thread.
struct RunAnswer {
    std::optional<OracleError> error; // none: the run worked
    bool breakPressed = false;        // breakRun() was called (the user broke it, unless it ended first)
    bool failed() const { return error.has_value(); }
    bool broken() const { return error && error->code() == OracleError::UserCancelled; }
};

struct RunOptions {
    // What the session's busy error names ("Sistem (SCOTT@PROD)"); empty: the receiver's caption.
    QString runningIn;
    // A limit on each call of the run in milliseconds (0: none), as oracle::CallTimeLimit sets.
    int callTimeLimitMs = 0;
    // Queue behind another background run of the session instead of failing at once with its busy error.
    bool waitForSession = false;
};

// The one way a window runs a statement or opens a data set without waiting for the server. A copy of the
// query (its text, variables and fetch settings) runs on a worker thread on the query's session; the query
// itself is not touched there, so the window keeps painting it. On the receiver's thread the query then
// takes the result (the open cursor with its first rows, or the OUT values and rows processed, and the
// error position) as if it had run there, and `done` is called with the answer.
//
// A receiver destroyed meanwhile drops the answer and the result: nothing waits for the worker, which ends
// on its own. breakRun() breaks the run wherever it is (waiting for the session, being handed to the
// server, on the server); a second press, or a press after the end, does nothing. A session being
// destroyed breaks its runs and waits for their workers. A busy session makes the run fail with the
// session's busy error unless the options say to wait for it.
class BackgroundRun {
public:
    using Done = std::function<void(const RunAnswer&)>;

    // Opens `dataSet` (closing it first). A text that is not a select is executed, as DataSet::open does.
    static std::shared_ptr<BackgroundRun> open(DataSet& dataSet, QObject* receiver, Done done, RunOptions options = {});
    // Executes `query`.
    static std::shared_ptr<BackgroundRun> execute(Query& query, QObject* receiver, Done done, RunOptions options = {});
    // Fetches further rows of the open `dataSet` (DataSet::fetchSlice with `records` and `milliseconds`);
    // the rows are appended on the data set's thread before `done`. The data set fetches nothing itself
    // meanwhile; closed or reopened meanwhile, it drops the rows. A data set whose receiver is gone still
    // takes its rows and cursor back; only `done` is not called.
    static std::shared_ptr<BackgroundRun> fetch(DataSet& dataSet, int records, int milliseconds, QObject* receiver,
                                                Done done, RunOptions options = {});
    // Posts the record `dataSet` is editing (its statement and the record's re-read) without waiting for the
    // server. Until the answer the data set refuses edits and moves with the session's busy error (it is
    // sending()); a failure or a break leaves the record in edit with the values typed. A post that needs no
    // server (cached updates, an untouched record) is done at once; `done` is still called on the answer.
    static std::shared_ptr<BackgroundRun> post(DataSet& dataSet, QObject* receiver, Done done, RunOptions options = {});
    // Session::applyUpdates without waiting: the records being edited are posted, the pending updates of
    // each data set (and the posts of data sets without cached updates) are sent on a savepoint of their own,
    // then committed when `commit` is set and the data sets forget them. A failure or a break takes back only
    // these rows and commits nothing; every data set keeps its updates. With no data set and `commit`
    // set it is the session's commit.
    static std::shared_ptr<BackgroundRun> applyUpdates(Session& session, const QList<DataSet*>& dataSets, bool commit,
                                                       QObject* receiver, Done done, RunOptions options = {});
    // Logs `session` on with its logon data. The session is disconnected at once (its connection is logged
    // off on the worker; a session busy with another thread's call raises the busy error instead); the new
    // connection is made on the worker and joins the session on its thread before `done`. Break answers at
    // once with ORA-01013: the logon is stopped where the driver can stop it, else it runs to its end on the
    // worker, which logs it off. A receiver or session gone meanwhile drops the connection the same way.
    // Nothing waits for the worker, not even the session's end.
    static std::shared_ptr<BackgroundRun> logOn(Session& session, QObject* receiver, Done done);

    ~BackgroundRun();
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    void breakRun();
    // True until the answer was handed over (or dropped).
    bool running() const;

    // Breaks every run on `session` and waits until their workers are done (the session is going away).
    static void settle(const Session* session);

    enum class Kind { Open, Execute, Fetch, Update };
    struct State;

private:
    explicit BackgroundRun(std::shared_ptr<State> state);
    static std::shared_ptr<BackgroundRun> start(Query& query, std::unique_ptr<Query> copy, Kind kind,
                                                QObject* receiver, Done done, RunOptions options,
                                                int fetchRecords = 0, int fetchMs = 0);
    static std::shared_ptr<BackgroundRun> sendUpdates(Session& session, const QList<DataSet*>& dataSets, bool postOnly,
                                                      bool commit, QObject* receiver, Done done, RunOptions options);
    static void nameRun(RunOptions& options, const QObject* receiver);

    std::shared_ptr<State> m_state;
};

} // namespace oracle
