#pragma once

#include "platform/oracle/oracleerror.h"

#include <QString>
#include <QThread>

#include <optional>

namespace oracle {
class Query;
}

// Runs one statement of the script runner on the main session, away from the user-interface thread. The
// runner starts it at the lowest priority and waits for `finished` in its event loop; the outcome is read
// only after that. `runningIn` names the window for the busy error other windows' calls meet meanwhile.
class TExecSqlThread : public QThread {
    Q_OBJECT
public:
    TExecSqlThread(oracle::Query& quDynT, const QString& runningIn, QObject* parent = nullptr);

    // The statement's error; none when it ran.
    std::optional<oracle::OracleError> error() const { return error_; }

protected:
    void run() override;

private:
    oracle::Query& quDynT_;
    QString runningIn_;
    std::optional<oracle::OracleError> error_;
};
