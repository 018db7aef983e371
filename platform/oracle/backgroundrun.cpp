#include "platform/oracle/backgroundrun.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/debugdisplay.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/oracle/updaterun.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace oracle {

struct BackgroundRun::State {
    std::mutex mutex;
    std::unique_ptr<Query> copy; // runs on the worker; handed back to the receiver's thread with the answer
    QPointer<Query> target;
    QPointer<QObject> receiver;
    const Session* session = nullptr;
    Done done;
    RunOptions options;
    Kind kind = Kind::Execute;
    int fetchRecords = 0; // Fetch: DataSet::fetchSlice's limits
    int fetchMs = 0;
    bool pressed = false;    // the first press broke the run; later ones do nothing
    bool working = true;     // the worker has not finished
    bool handedOver = false; // the answer was delivered or dropped
    RunAnswer answer;
    // A logon: the session, its logon data, the connection it had (logged off first) and the one made.
    bool isLogon = false;
    QPointer<Session> logonSession;
    LogonParams logon;
    std::shared_ptr<Driver> driver;
    std::shared_ptr<DriverConnection> previous;
    std::shared_ptr<DriverConnection> connection;
};

namespace {

// The runs whose workers have not finished, so that a session going away can break them and wait. Each entry
// holds its run: the window may drop it, and the answer may be delivered, before the worker has left the list.
struct Workers {
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::pair<std::shared_ptr<BackgroundRun::State>, const Session*>> running;
};

Workers& workers()
{
    static Workers instance;
    return instance;
}

void work(BackgroundRun::State& state)
{
    const RunningIn name(state.options.runningIn);
    std::optional<FailWhenBusy> failWhenBusy;
    if (!state.options.waitForSession)
        failWhenBusy.emplace();
    std::optional<ThreadCallTimeLimit> limit;
    if (state.options.callTimeLimitMs > 0)
        limit.emplace(*state.session, state.options.callTimeLimitMs);
    try {
        switch (state.kind) {
        case BackgroundRun::Kind::Open:
            static_cast<DataSet*>(state.copy.get())->open();
            break;
        case BackgroundRun::Kind::Execute:
        case BackgroundRun::Kind::Update:
            state.copy->execute();
            break;
        case BackgroundRun::Kind::Fetch:
            static_cast<DataSet*>(state.copy.get())->fetchSlice(state.fetchRecords, state.fetchMs);
            break;
        }
    } catch (const OracleError& error) {
        state.answer.error = error;
    } catch (const std::exception& error) {
        state.answer.error = OracleError::client(QString::fromLocal8Bit(error.what()));
    }
}

void deliver(const std::shared_ptr<BackgroundRun::State>& state)
{
    std::unique_ptr<Query> copy;
    {
        std::lock_guard lock(state->mutex);
        state->handedOver = true;
        state->answer.breakPressed = state->pressed;
        copy = std::move(state->copy);
    }
    if (state->kind == BackgroundRun::Kind::Fetch && state->target) // the rows belong to the data set
        static_cast<DataSet*>(state->target.data())->takeFetchOf(*static_cast<DataSet*>(copy.get()));
    if (state->kind == BackgroundRun::Kind::Update) // so does the outcome of their changes
        static_cast<UpdateRun*>(copy.get())->handBack(state->answer);
    if (!state->receiver || !state->target)
        return; // the window is gone: the result is freed with the copy
    if (state->kind == BackgroundRun::Kind::Open || state->kind == BackgroundRun::Kind::Execute)
        state->target->takeRunOf(*copy);
    copy.reset();
    const BackgroundRun::Done done = std::move(state->done);
    done(state->answer);
}

OracleError cancelled()
{
    return OracleError::server(OracleError::UserCancelled, QStringLiteral("user requested cancel of current operation"));
}

// Logs a connection nobody takes off on a thread of its own: the user-interface thread never waits for it.
void logOffAside(std::shared_ptr<DriverConnection> connection)
{
    if (!connection)
        return;
    std::thread([connection = std::move(connection)] {
        try {
            connection->logOff();
        } catch (const OracleError&) {
            // a connection that cannot be closed cleanly is freed anyway
        }
    }).detach();
}

void logOnWork(BackgroundRun::State& state)
{
    if (state.previous) {
        try {
            state.previous->logOff();
        } catch (const OracleError&) {
            // the old connection is dropped either way
        }
        state.previous.reset();
    }
    try {
        if (!state.driver)
            throw OracleError::client(QStringLiteral("No Oracle driver is available to log on to %1").arg(state.logon.database));
        state.connection = state.driver->logOn(state.logon);
    } catch (const OracleError& error) {
        state.answer.error = error;
    } catch (const std::exception& error) {
        state.answer.error = OracleError::client(QString::fromLocal8Bit(error.what()));
    }
}

// On the receiver's thread (a logon that was not broken): the new connection joins the session. With the
// receiver gone it is logged off aside and nobody is told; with only the session gone it is logged off
// aside and the receiver hears that it is not logged on.
void deliverLogon(const std::shared_ptr<BackgroundRun::State>& state)
{
    std::shared_ptr<DriverConnection> connection;
    {
        std::lock_guard lock(state->mutex);
        connection = std::move(state->connection);
        state->handedOver = true;
    }
    if (!state->receiver) {
        logOffAside(std::move(connection));
        return;
    }
    if (!state->logonSession) {
        logOffAside(std::move(connection));
        state->answer.error = OracleError::server(OracleError::NotLoggedOn, QStringLiteral("not logged on"));
    } else if (connection) {
        try {
            state->logonSession->adoptConnection(std::move(connection));
        } catch (const OracleError& error) {
            state->answer.error = error;
        }
    }
    const BackgroundRun::Done done = std::move(state->done);
    done(state->answer);
}

void deliverBroken(const std::shared_ptr<BackgroundRun::State>& state)
{
    {
        std::lock_guard lock(state->mutex);
        if (state->handedOver)
            return;
        state->handedOver = true;
        state->answer.error = cancelled();
        state->answer.breakPressed = true;
    }
    if (!state->receiver)
        return;
    const BackgroundRun::Done done = std::move(state->done);
    done(state->answer);
}

void postToApplication(std::function<void()> call)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

} // namespace

BackgroundRun::BackgroundRun(std::shared_ptr<State> state) : m_state(std::move(state)) {}

BackgroundRun::~BackgroundRun() = default;

std::shared_ptr<BackgroundRun> BackgroundRun::open(DataSet& dataSet, QObject* receiver, Done done, RunOptions options)
{
    return start(dataSet, nullptr, Kind::Open, receiver, std::move(done), std::move(options));
}

std::shared_ptr<BackgroundRun> BackgroundRun::execute(Query& query, QObject* receiver, Done done, RunOptions options)
{
    return start(query, nullptr, Kind::Execute, receiver, std::move(done), std::move(options));
}

std::shared_ptr<BackgroundRun> BackgroundRun::fetch(DataSet& dataSet, int records, int milliseconds, QObject* receiver,
                                                    Done done, RunOptions options)
{
    const Session* session = dataSet.session();
    if (!session || !session->threadSafe())
        throw OracleError::client(QStringLiteral("A background run needs a session in thread-safe mode"));
    return start(dataSet, dataSet.fetchCopy(), Kind::Fetch, receiver, std::move(done), std::move(options), records,
                 milliseconds);
}

std::shared_ptr<BackgroundRun> BackgroundRun::post(DataSet& dataSet, QObject* receiver, Done done, RunOptions options)
{
    Session* session = dataSet.session();
    if (!session)
        throw OracleError::client(QStringLiteral("%1 has no session")
                                      .arg(dataSet.objectName().isEmpty() ? QStringLiteral("The data set") : dataSet.objectName()));
    return sendUpdates(*session, {&dataSet}, true, false, receiver, std::move(done), std::move(options));
}

std::shared_ptr<BackgroundRun> BackgroundRun::applyUpdates(Session& session, const QList<DataSet*>& dataSets, bool commit,
                                                           QObject* receiver, Done done, RunOptions options)
{
    return sendUpdates(session, dataSets, false, commit, receiver, std::move(done), std::move(options));
}

std::shared_ptr<BackgroundRun> BackgroundRun::sendUpdates(Session& session, const QList<DataSet*>& dataSets, bool postOnly,
                                                          bool commit, QObject* receiver, Done done, RunOptions options)
{
    if (!session.threadSafe())
        throw OracleError::client(QStringLiteral("A background run needs a session in thread-safe mode"));
    nameRun(options, receiver);
    auto run = std::make_unique<UpdateRun>(&session, !postOnly, commit);
    try {
        for (DataSet* dataSet : dataSets) {
            if (postOnly)
                dataSet->addPostTo(*run, options.runningIn);
            else
                dataSet->addPendingTo(*run, options.runningIn);
        }
    } catch (...) {
        // The data sets taken so far send nothing after all (a window's check before a post may stop it).
        RunAnswer none;
        none.error = OracleError::client(QStringLiteral("Nothing was sent"));
        run->handBack(none);
        throw;
    }
    // The statements are shown on the window's thread, before they run.
    for (const UpdateRun::Part& part : run->parts()) {
        if (part.dataSet && part.dataSet->debug())
            for (const UpdateStatement& statement : part.statements)
                showDebugText(statement.sql, statement.binds);
    }
    UpdateRun& copy = *run;
    return start(copy, std::move(run), Kind::Update, receiver, std::move(done), std::move(options));
}

void BackgroundRun::nameRun(RunOptions& options, const QObject* receiver)
{
    if (options.runningIn.isEmpty() && receiver) {
        const QString title = receiver->property("windowTitle").toString();
        options.runningIn = title.isEmpty() ? receiver->objectName() : title;
    }
}

std::shared_ptr<BackgroundRun> BackgroundRun::logOn(Session& session, QObject* receiver, Done done)
{
    auto state = std::make_shared<State>();
    state->isLogon = true;
    state->receiver = receiver;
    state->logonSession = &session;
    state->done = std::move(done);
    state->logon = session.logonParams();
    state->logon.breakSignal = std::make_shared<LogonBreak>();
    state->driver = session.driver();
    state->previous = session.detachConnection();
    std::thread([state]() mutable {
        logOnWork(*state);
        std::shared_ptr<DriverConnection> abandoned;
        bool broken = false;
        {
            std::lock_guard lock(state->mutex);
            state->working = false;
            broken = state->pressed;
            if (broken)
                abandoned = std::move(state->connection);
        }
        if (broken) { // the answer was given at the press: the logon that went on anyway ends here
            if (abandoned) {
                try {
                    abandoned->logOff();
                } catch (const OracleError&) {
                    // freed either way
                }
            }
            return;
        }
        postToApplication([state = std::move(state)] { deliverLogon(state); });
    }).detach();
    return std::shared_ptr<BackgroundRun>(new BackgroundRun(std::move(state)));
}

std::shared_ptr<BackgroundRun> BackgroundRun::start(Query& query, std::unique_ptr<Query> copy, Kind kind,
                                                    QObject* receiver, Done done, RunOptions options,
                                                    int fetchRecords, int fetchMs)
{
    Session* session = query.session();
    if (!session)
        throw OracleError::client(QStringLiteral("%1 has no session")
                                      .arg(query.objectName().isEmpty() ? QStringLiteral("The query") : query.objectName()));
    if (!session->threadSafe())
        throw OracleError::client(QStringLiteral("A background run needs a session in thread-safe mode"));
    auto state = std::make_shared<State>();
    state->copy = copy ? std::move(copy) : query.runCopy();
    if (kind != Kind::Fetch && query.debug()) {
        // The statement is shown on the window's thread, before it runs; the worker shows nothing.
        showDebugText(query.sqlText(), query.variables().all());
        state->copy->setDebug(false);
    }
    state->target = &query;
    state->receiver = receiver;
    state->session = session;
    state->done = std::move(done);
    state->kind = kind;
    state->fetchRecords = fetchRecords;
    state->fetchMs = fetchMs;
    nameRun(options, receiver);
    state->options = std::move(options);
    {
        Workers& all = workers();
        std::lock_guard lock(all.mutex);
        all.running.emplace_back(state, session);
    }
    std::thread([state]() mutable {
        work(*state);
        {
            std::lock_guard lock(state->mutex);
            state->working = false;
        }
        State* key = state.get();
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [state = std::move(state)] { deliver(state); }, Qt::QueuedConnection);
        else
            state.reset();
        Workers& all = workers();
        {
            // A run nobody else holds any more ends here, before a session waiting for its runs goes away.
            std::lock_guard lock(all.mutex);
            std::erase_if(all.running, [key](const auto& entry) { return entry.first.get() == key; });
        }
        all.finished.notify_all();
    }).detach();
    return std::shared_ptr<BackgroundRun>(new BackgroundRun(std::move(state)));
}

void BackgroundRun::breakRun()
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->pressed || !m_state->working)
        return;
    m_state->pressed = true;
    if (!m_state->isLogon) {
        m_state->copy->breakExecution();
        return;
    }
    m_state->logon.breakSignal->press();
    postToApplication([state = m_state] { deliverBroken(state); });
}

bool BackgroundRun::running() const
{
    std::lock_guard lock(m_state->mutex);
    return !m_state->handedOver;
}

void BackgroundRun::settle(const Session* session)
{
    Workers& all = workers();
    std::unique_lock lock(all.mutex);
    for (const auto& [state, on] : all.running) {
        if (on != session)
            continue;
        std::lock_guard stateLock(state->mutex);
        if (state->working)
            state->copy->breakExecution();
    }
    all.finished.wait(lock, [&] {
        return std::none_of(all.running.cbegin(), all.running.cend(),
                            [session](const auto& entry) { return entry.second == session; });
    });
}

} // namespace oracle
