#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace oracle {
class Query;
class Session;
}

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

// Runs stored statements on a session: the "#ENABLE#" and "#DISABLE#" key switches, "#PL/SQL#" files, and
// plain statements with their retries, then writes each outcome back into its row and commits. The
// statement itself runs through `execute`, on the calling thread or on a statement thread; everything else
// runs on the calling thread.
class StatementRunner {
public:
    struct Setup {
        QString logonUser;
        QString scriptFolder;                                  // "#PL/SQL#" names are relative to it
        std::function<QString(const QString&)> renameTenant;  // hosting mode: the tenant's schemas
        QString missingFileText;                               // " DOESN'T  EXISTS !"
    };
    using Executor = std::function<void(oracle::Query& statement)>;

    StatementRunner(oracle::Session& session, Setup setup);
    ~StatementRunner();

    void setExecutor(Executor executor) { execute_ = std::move(executor); }
    void setScriptFolder(const QString& folder) { setup_.scriptFolder = folder; }

    // The whole text of the row.
    QString fullText(const QString& rowId);
    // Runs the text of a row. Throws RunStopped when the connection is lost.
    StatementOutcome run(const QString& text);
    // Writes the outcome into the row and commits; a row that another session holds is not waited for.
    // Throws RunStopped when that fails.
    void writeBack(const QString& rowId, const StatementOutcome& outcome);

    oracle::Query* quDyn;
    oracle::Query* quAllFK;
    oracle::Query* quGetLong;
    oracle::Query* quLock;
    oracle::Query* quWrite;

private:
    void switchKeys(const QString& tableText, const QString& mode);
    std::optional<QString> plsqlFileText(const QString& name, StatementOutcome& outcome);
    StatementOutcome runStatement(const QString& text);

    oracle::Session& session_;
    Setup setup_;
    Executor execute_;
};
