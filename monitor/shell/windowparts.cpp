#include "monitor/shell/windowparts.h"

#include "monitor/shell/monitorwindow.h"

namespace windowparts {

oracle::DataSet* dataSet(QObject* owner, const QString& name, const QStringList& sql)
{
    return dataSet(fmMonitor->osOracle, owner, name, sql);
}

} // namespace windowparts
