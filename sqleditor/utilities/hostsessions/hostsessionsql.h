#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The statements of the windows that look at the host application's sessions, and what their typed
// filters mean.
namespace hostsessions {

// The host application's pipes (lines 0 to 8; line 9, the order, is added by pipesOrder).
QStringList pipesSql();
enum class PipeOrder { User, Pipe, Size };
QString pipesOrder(PipeOrder order);
// What the pipe list binds: :upor, :pipa ("*": any) and :allPipes ("N": only pipes whose owner is gone).
struct PipeBinds {
    QString upor;
    QString pipa;
    QString allPipes;
};
PipeBinds pipeBinds(const QString& user, const QString& pipe, bool onlyHanging);
// Removes the pipe :pipa; out :ret.
QString closePipeSql();

// The login log's list: the host package opens :curs for the filter.
QString getTerminateSql();
// Is the session of a login still there: :povezava, :userName, :datum ("DD.MM.YYYY HH24:MI:SS").
QString sessionActiveSql();
// Records logout status :status for log row :stevec.
QString logOutSql();

// The sessions logged on before :datum ("DD.MM.YYYY HH24:MI").
QString longLoginsSql();
// The typed date, hour and minute as :datum, or nothing when they do not make a time.
std::optional<QString> longLoginsTime(const QString& date, const QString& hour, const QString& minute);

} // namespace hostsessions
