#include "sqleditor/core/shell/logonreads.h"

#include "common/windowwait.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"

#include <QRegularExpression>

namespace {

// Errors a step may not take as "no answer": the user broke it, the session is gone or held by another
// window. Any other error of a read that the logon can do without counts as an empty answer.
bool endsTheChain(const oracle::RunAnswer& answer)
{
    return answer.breakPressed || answer.broken() || answer.error->isConnectionLost() || answer.error->isSessionBusy();
}

std::optional<QString> firstValue(oracle::Query& query, const QString& field)
{
    if (!query.isOpen() || query.eof())
        return std::nullopt;
    return query.fieldByName(field)->asString();
}

} // namespace

LogonReads::LogonReads(oracle::Session& session, WindowWait& wait, QObject* parent)
    : QObject(parent), session_(session), wait_(wait)
{
}

LogonReads::~LogonReads() = default;

bool LogonReads::running() const
{
    return wait_.running();
}

oracle::Query& LogonReads::query(const QString& sql)
{
    queries_.push_back(std::make_unique<oracle::Query>(&session_));
    queries_.back()->setSQL(sql);
    return *queries_.back();
}

void LogonReads::run(oracle::Query& query, Then then)
{
    oracle::Query* q = &query;
    wait_.execute(query, [q, then = std::move(then)](const oracle::RunAnswer& answer) { then(answer, *q); });
}

void LogonReads::checkDictionary(std::function<void(const Outcome&)> done)
{
    queries_.clear();
    run(query(QStringLiteral("select * from all_tables")), [done](const oracle::RunAnswer& answer, oracle::Query& q) {
        q.close();
        done(answer.failed() ? Outcome{answer.error, QStringLiteral("the dictionary check")} : Outcome{});
    });
}

void LogonReads::auditCount(const QString& owner, const QString& link,
                            std::function<void(const oracle::RunAnswer&, qint64)> then)
{
    static const QRegularExpression linkName(QStringLiteral("^[A-Za-z][\\w$#.@]*$"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    if (!link.isEmpty() && !linkName.match(link).hasMatch()) {
        then(oracle::RunAnswer{}, 0);
        return;
    }
    oracle::Query& count = query(QStringLiteral("select count(*) vseh from all_tables") +
                                 (link.isEmpty() ? QString() : QLatin1Char('@') + link) +
                                 QStringLiteral(" where owner=:lastnik and  table_name like 'AUD_%'"));
    count.declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    count.setVariable(QStringLiteral("lastnik"), owner);
    run(count, [then](const oracle::RunAnswer& answer, oracle::Query& q) {
        if (answer.failed() && endsTheChain(answer)) {
            then(answer, 0);
            return;
        }
        then(oracle::RunAnswer{}, answer.failed() ? 0 : firstValue(q, QStringLiteral("VSEH")).value_or(QStringLiteral("0")).toLongLong());
    });
}

void LogonReads::readAudit(std::function<void(const Outcome&, const Audit&)> done)
{
    const QString step = QStringLiteral("the audit host");
    bool before = false;
    try {
        before = session_.inTransaction();
    } catch (const oracle::OracleError& error) {
        done(Outcome{error, step}, Audit{});
        return;
    }
    auto audit = std::make_shared<Audit>();
    // The counts over the link open a transaction: it is rolled back, in the background too, when it was not
    // open before.
    const auto finish = [this, before, audit, done, step](const oracle::RunAnswer& answer, const QString& kind) {
        if (answer.failed()) {
            done(Outcome{answer.error, step}, *audit);
            return;
        }
        audit->kind = kind;
        bool opened = false;
        try {
            opened = !before && session_.inTransaction();
        } catch (const oracle::OracleError& error) {
            done(Outcome{error, step}, *audit);
            return;
        }
        if (!opened) {
            done(Outcome{}, *audit);
            return;
        }
        run(query(QStringLiteral("rollback")), [audit, done, step](const oracle::RunAnswer& rolledBack, oracle::Query&) {
            done(rolledBack.failed() ? Outcome{rolledBack.error, step} : Outcome{}, *audit);
        });
    };
    const auto local = [this, finish] {
        auditCount(QStringLiteral("VESK"), QString(), [finish](const oracle::RunAnswer& answer, qint64 tables) {
            finish(answer, tables > 5 ? QStringLiteral("L") : QStringLiteral("N"));
        });
    };
    oracle::Query& link = query(QStringLiteral("select username,host from user_db_links where user='VESK' and db_link='MIVOAUDT'"));
    run(link, [this, audit, local, finish](const oracle::RunAnswer& answer, oracle::Query& q) {
        if (answer.failed() && endsTheChain(answer)) {
            finish(answer, QString());
            return;
        }
        if (!answer.failed() && q.isOpen() && !q.eof()) {
            audit->linkUser = q.fieldByName(QStringLiteral("USERNAME"))->asString();
            audit->linkHost = q.fieldByName(QStringLiteral("HOST"))->asString();
        }
        if (audit->linkHost.isEmpty()) {
            local();
            return;
        }
        auditCount(audit->linkUser.toUpper(), audit->linkHost, [local, finish](const oracle::RunAnswer& counted, qint64 tables) {
            if (counted.failed())
                finish(counted, QString());
            else if (tables > 5)
                finish(counted, QStringLiteral("Z"));
            else
                local();
        });
    });
}

void LogonReads::tableExists(const QString& owner, const QString& table, std::function<void(const Outcome&, bool)> done)
{
    oracle::Query& count = query(QStringLiteral("select count(*) stevilo from all_tables\nwhere owner=:lastnik and table_name=:tabela"));
    count.declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    count.declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
    count.setVariable(QStringLiteral("lastnik"), owner);
    count.setVariable(QStringLiteral("tabela"), table);
    run(count, [done](const oracle::RunAnswer& answer, oracle::Query& q) {
        if (answer.failed()) {
            done(Outcome{answer.error, {}}, false);
            return;
        }
        done(Outcome{}, firstValue(q, QStringLiteral("STEVILO")).value_or(QStringLiteral("0")).toLongLong() > 0);
    });
}

void LogonReads::readVersion(std::shared_ptr<Setup> setup, std::function<void(const Outcome&)> done)
{
    const QString step = QStringLiteral("the server version");
    tableExists(QStringLiteral("MIVO_UTIL"), QStringLiteral("TARVELOSYS"), [this, setup, done, step](const Outcome& outcome, bool exists) {
        if (outcome.error && endsTheChain(oracle::RunAnswer{outcome.error, false})) {
            done(Outcome{outcome.error, step});
            return;
        }
        if (!exists) {
            readVersionFromServer(setup, done);
            return;
        }
        oracle::Query& parameter = query(QStringLiteral(" select sysVred,sysOpis from mivo_util.tarveloSys \n   where sysSprem=:sprem"));
        parameter.declareVariable(QStringLiteral("sprem"), oracle::VariableType::String);
        parameter.setVariable(QStringLiteral("sprem"), QStringLiteral("OracleVersion"));
        run(parameter, [this, setup, done, step](const oracle::RunAnswer& answer, oracle::Query& q) {
            if (answer.failed() && endsTheChain(answer)) {
                done(Outcome{answer.error, step});
                return;
            }
            const QString value = answer.failed() ? QString() : firstValue(q, QStringLiteral("SYSVRED")).value_or(QString());
            if (value.isEmpty()) {
                readVersionFromServer(setup, done);
                return;
            }
            setup->version = parseVersionText(value);
            done(Outcome{});
        });
    });
}

void LogonReads::readVersionFromServer(std::shared_ptr<Setup> setup, std::function<void(const Outcome&)> done)
{
    const QString step = QStringLiteral("the server version");
    setup->version = ServerVersion{QStringLiteral("8.xxx"), QStringLiteral("8"), QStringLiteral("0")};
    oracle::Query& banner = query(QStringLiteral("select * from V$VERSION where upper(banner) like 'ORACLE%'"));
    run(banner, [this, setup, done, step](const oracle::RunAnswer& answer, oracle::Query& q) {
        if (answer.failed() && endsTheChain(answer)) {
            done(Outcome{answer.error, step});
            return;
        }
        if (const auto text = answer.failed() ? std::nullopt : firstValue(q, QStringLiteral("BANNER"))) {
            if (const auto release = versionFromBanner(*text)) {
                setup->version = parseVersionText(*release);
                done(Outcome{});
                return;
            }
        }
        oracle::Query& compatible = query(QStringLiteral("select value from v$parameter where name='compatible'"));
        run(compatible, [setup, done, step](const oracle::RunAnswer& read, oracle::Query& c) {
            if (read.failed() && endsTheChain(read)) {
                done(Outcome{read.error, step});
                return;
            }
            if (const auto value = read.failed() ? std::nullopt : firstValue(c, QStringLiteral("VALUE")))
                setup->version = parseVersionText(*value);
            done(Outcome{});
        });
    });
}

void LogonReads::prepareSession(const QString& dateFormat, const QString& userIpl, const QString& iplOwner, bool qualify,
                                std::shared_ptr<Setup> setup, std::function<void(const Outcome&)> done)
{
    const auto afterFormat = [this, userIpl, iplOwner, qualify, done] { initUserIpl(userIpl, iplOwner, qualify, done); };
    if (dateFormat.contains(QLatin1Char('"'))) { // a double quote cannot be part of a format
        afterFormat();
        return;
    }
    oracle::Query& format = query(QStringLiteral("alter session set nls_date_format=\"") + dateFormat + QLatin1Char('"'));
    run(format, [setup, done, afterFormat](const oracle::RunAnswer& answer, oracle::Query&) {
        if (answer.failed() && endsTheChain(answer)) {
            done(Outcome{answer.error, QStringLiteral("the date format")});
            return;
        }
        setup->dateFormatSet = !answer.failed();
        afterFormat();
    });
}

void LogonReads::initUserIpl(const QString& userIpl, const QString& iplOwner, bool qualify, std::function<void(const Outcome&)> done)
{
    if (userIpl.isEmpty()) {
        done(Outcome{});
        return;
    }
    const QString step = QStringLiteral("the host application's parameters");
    oracle::Query& status = query(QStringLiteral("select status from ALL_objects where object_name='PCKLOGPARAM'\n       and owner=:lastnik"));
    status.declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    status.setVariable(QStringLiteral("lastnik"), iplOwner);
    run(status, [this, userIpl, qualify, done, step](const oracle::RunAnswer& answer, oracle::Query& q) {
        if (answer.failed()) { // the package is optional: only a break or a lost session ends the logon's reads
            done(endsTheChain(answer) ? Outcome{answer.error, step} : Outcome{});
            return;
        }
        for (; q.isOpen() && !q.eof(); q.next()) {
            if (q.fieldByName(QStringLiteral("STATUS"))->asString() != QLatin1String("VALID")) {
                done(Outcome{});
                return;
            }
        }
        oracle::Query& init = query(QStringLiteral("begin\n") +
                                    (qualify ? QStringLiteral("  vesk.pckLogParam.InitParam(:uporabnik);")
                                             : QStringLiteral("  pckLogParam.InitParam(:uporabnik);")) +
                                    QStringLiteral("\nend;"));
        init.declareVariable(QStringLiteral("uporabnik"), oracle::VariableType::String);
        init.setVariable(QStringLiteral("uporabnik"), userIpl);
        run(init, [done, step](const oracle::RunAnswer& ran, oracle::Query&) {
            done(ran.failed() && endsTheChain(ran) ? Outcome{ran.error, step} : Outcome{});
        });
    });
}

void LogonReads::readSetup(const QString& dateFormat, const QString& userIpl, const QString& iplOwner, bool qualify,
                           std::function<void(const Outcome&, const Setup&)> done)
{
    auto setup = std::make_shared<Setup>();
    readVersion(setup, [this, setup, dateFormat, userIpl, iplOwner, qualify, done](const Outcome& version) {
        if (version.error) {
            done(version, *setup);
            return;
        }
        prepareSession(dateFormat, userIpl, iplOwner, qualify, setup, [this, setup, done](const Outcome& prepared) {
            if (prepared.error) {
                done(prepared, *setup);
                return;
            }
            tableExists(QStringLiteral("MIVO_UTIL"), QStringLiteral("SISTEMSKI_PARAMETRI"), [setup, done](const Outcome& outcome, bool exists) {
                setup->systemParameters = exists;
                done(outcome.error ? Outcome{outcome.error, QStringLiteral("the system parameters' table")} : Outcome{}, *setup);
            });
        });
    });
}
