#pragma once

#include <QString>
#include <QStringList>

// Statements of the system window's information pages and the binds their filters give.
namespace infobinds {

QStringList cursorsSql();
QStringList jobsSql();
QStringList jobsRunningSql();
QStringList sqlAreaSql();
QStringList cacheSql();
QStringList hitRatioSql();
QStringList objCacheSql();
QStringList dictSql();
QStringList columnsSql();
QStringList paramSql();
QStringList schedulerJobsSql();
QStringList schedulerLogSql();
QStringList schedulerRunningSql();

// A filter as a LIKE pattern: the text followed by "%".
QString prefix(const QString& text);

struct SqlAreaBinds {
    QString text; // the filter + "%", or "CEL_TEXT" when empty
    qint64 exec;  // executions at least: the number typed, 1 when it is no number or not above 0
    qint64 proc;  // loads per execution in percent at least: the number typed, 10 when no number or below 0
};
SqlAreaBinds sqlAreaBinds(const QString& text, const QString& executions, const QString& loads);

struct ObjCacheBinds {
    QString tip;       // the type, empty for "ALL"
    QString upor;      // the owner + "%", or "NIL" (every owner but SYS)
    QString imeTabele; // the object + "%", or empty
};
ObjCacheBinds objCacheBinds(const QString& owner, const QString& object, const QString& type);

} // namespace infobinds
