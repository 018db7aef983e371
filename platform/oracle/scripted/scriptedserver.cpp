#include "platform/oracle/scripted/scriptedserver.h"

#include <QRegularExpression>

namespace oracle::scripted {

QString ScriptedServer::normalised(const QString& sql)
{
    return sql.simplified().toUpper();
}

} // namespace oracle::scripted
