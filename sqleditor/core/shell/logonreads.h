#pragma once

#include "common/serverversion.h"
#include "platform/oracle/backgroundrun.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class WindowWait;

namespace oracle {
class Query;
class Session;
} // namespace oracle

// The reads that follow the editor's main logon, each in the background on the main session through the
// main window's wait and each started on the answer of the one before: the dictionary check, the audit
// host, the server version, the session's date format with the host application's parameter package, and
// the system parameters' table. A step that fails names itself in `failedStep`; Break ends the step under
// way with ORA-01013 and sends nothing more.
class LogonReads : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        std::optional<oracle::OracleError> error; // none: every step of the call had its answer
        QString failedStep;                       // the read that failed, as the user is told
    };
    struct Audit {
        QString kind; // "Z" (the audit link's database), "L" (local tables) or "N" (none)
        QString linkUser;
        QString linkHost;
    };
    struct Setup {
        ServerVersion version;
        bool dateFormatSet = false;   // the date format was accepted by the server
        bool systemParameters = false; // MIVO_UTIL.SISTEMSKI_PARAMETRI exists
    };

    LogonReads(oracle::Session& session, WindowWait& wait, QObject* parent = nullptr);
    ~LogonReads() override;

    // "select * from all_tables", opened and closed.
    void checkDictionary(std::function<void(const Outcome&)> done);
    // Where the audit tables of the host application live; leaves no transaction open that was not open
    // before (the count over the link opens one).
    void readAudit(std::function<void(const Outcome&, const Audit&)> done);
    // The version, the date format `dateFormat`, the parameter package for `userIpl` (owned by `iplOwner`,
    // qualified when `qualify`) and the system parameters' table.
    void readSetup(const QString& dateFormat, const QString& userIpl, const QString& iplOwner, bool qualify,
                   std::function<void(const Outcome&, const Setup&)> done);

    bool running() const;

private:
    using Then = std::function<void(const oracle::RunAnswer&, oracle::Query&)>;
    oracle::Query& query(const QString& sql);
    void run(oracle::Query& query, Then then);
    void auditCount(const QString& owner, const QString& link, std::function<void(const oracle::RunAnswer&, qint64)> then);
    void readVersion(std::shared_ptr<Setup> setup, std::function<void(const Outcome&)> done);
    void readVersionFromServer(std::shared_ptr<Setup> setup, std::function<void(const Outcome&)> done);
    void prepareSession(const QString& dateFormat, const QString& userIpl, const QString& iplOwner, bool qualify,
                        std::shared_ptr<Setup> setup, std::function<void(const Outcome&)> done);
    void initUserIpl(const QString& userIpl, const QString& iplOwner, bool qualify, std::function<void(const Outcome&)> done);
    void tableExists(const QString& owner, const QString& table, std::function<void(const Outcome&, bool)> done);

    oracle::Session& session_;
    WindowWait& wait_;
    std::vector<std::unique_ptr<oracle::Query>> queries_; // the chain's statements, kept until the next chain
};
