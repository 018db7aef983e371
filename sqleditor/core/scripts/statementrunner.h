#pragma once

#include "platform/oracle/backgroundrun.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace oracle {
class Query;
class Session;
}
class RetryPolicy;

// The outcome of one stored statement.
struct StatementOutcome {
    QString state;  // "X" executed, "E" failed
    QString error;  // "NO ERRORS", the server's message, or empty after a key switch
    bool done = false; // the run may go on (executed, or a failure the statement may have)
    // Executed with the server's information, kept in `error` (ORA-24344: a unit created with compilation
    // errors): a success that the run counts and shows.
    bool warned = false;
};

// A failure that ends a whole run at once, whatever "Break on error" says: the connection was lost, or an
// outcome could not be written back. The statement concerned keeps its state "N".
class RunStopped : public std::runtime_error {
public:
    explicit RunStopped(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

// What running one stored row came to. `stopped` ends the whole run: the connection was lost, the outcome
// could not be written back, or the user broke a step (`broken`; a broken statement leaves its row "N").
struct RowResult {
    StatementOutcome outcome;
    std::optional<QString> stopped;
    bool broken = false;
};

// How the runner's calls reach the server. Each call hands its answer to `done`, at once or later on the
// caller's thread; a call that cannot start answers with its error. By default every call runs where it is
// made and answers at once; a window runs them in the background, one after another on the answers.
struct RunnerCalls {
    using Done = std::function<void(const oracle::RunAnswer&)>;
    std::function<void(oracle::Query&, Done)> execute;   // reads and writes of the store
    std::function<void(oracle::Query&, Done)> statement; // the stored statement and its key switches
    std::function<void(Done)> commit;
    std::function<void(Done)> rollback;
};

// Runs stored statements on a session: the "#ENABLE#" and "#DISABLE#" key switches, "#PL/SQL#" files, and
// plain statements with their retries, then writes each outcome back into its row and commits. Every call
// goes through the runner's calls, each step on the answer of the one before.
class StatementRunner {
public:
    struct Setup {
        QString logonUser;
        QString scriptFolder;                                  // "#PL/SQL#" names are relative to it
        std::function<QString(const QString&)> renameTenant;  // hosting mode: the tenant's schemas
        QString missingFileText;                               // " DOESN'T  EXISTS !"
    };

    StatementRunner(oracle::Session& session, Setup setup);
    ~StatementRunner();

    // The calls the runner makes; by default directCalls, which answer at once, as fullText, run and writeBack
    // need.
    void setCalls(RunnerCalls calls) { calls_ = std::move(calls); }
    static RunnerCalls directCalls(oracle::Session& session);
    void setScriptFolder(const QString& folder) { setup_.scriptFolder = folder; }

    // Runs a row: reads its whole text (handed to `textRead` before it runs), runs it and writes the outcome
    // back with its commit; `done` gets what it came to. Nothing of a row whose text could not be read runs.
    void runRow(const QString& rowId, std::function<void(const QString&)> textRead,
                std::function<void(const RowResult&)> done);

    // With calls that answer at once (the default): the whole text of the row.
    QString fullText(const QString& rowId);
    // With calls that answer at once: runs the text of a row. Throws RunStopped when the connection is lost.
    StatementOutcome run(const QString& text);
    // With calls that answer at once: writes the outcome into the row and commits; a row that another session
    // holds is not waited for. Throws RunStopped when that fails.
    void writeBack(const QString& rowId, const StatementOutcome& outcome);

    oracle::Query* quDyn;
    oracle::Query* quAllFK;
    oracle::Query* quGetLong;
    oracle::Query* quLock;
    oracle::Query* quWrite;

private:
    using Ran = std::function<void(const RowResult&)>;
    void readText(const QString& rowId, std::function<void(const std::optional<oracle::RunAnswer>&, const QString&)> then);
    void runText(const QString& text, Ran then);
    void writeOutcome(const QString& rowId, const RowResult& ran, Ran then);
    void switchKeys(const QString& tableText, const QString& mode, Ran then);
    void switchNextKey(std::shared_ptr<QList<QStringList>> keys, const QString& mode, Ran then);
    std::optional<QString> plsqlFileText(const QString& name, StatementOutcome& outcome);
    void runStatement(const QString& text, Ran then);
    void attempt(const QString& text, std::shared_ptr<RetryPolicy> retries, Ran then);
    void failWrite(const oracle::RunAnswer& answer, Ran then);

    oracle::Session& session_;
    Setup setup_;
    RunnerCalls calls_;
};
