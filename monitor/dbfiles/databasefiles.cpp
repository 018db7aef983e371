#include "monitor/dbfiles/databasefiles.h"

#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"

namespace databasefiles {

oracle::DataSet* dataSet(QObject* owner, const QString& name, const QStringList& sql)
{
    auto* set = new oracle::DataSet(fmMonitor->osOracle, owner);
    set->setObjectName(name);
    set->setSQL(sql);
    set->setReadOnly(true);
    // Every row comes with the background open: reading the list never fetches on the window's thread.
    set->setQueryAllRecords(true);
    return set;
}

QList<filescripts::DatabaseFile> read(oracle::DataSet& list)
{
    QList<filescripts::DatabaseFile> files;
    for (list.first(); !list.eof(); list.next())
        files.append({list.fieldByName(QStringLiteral("vrsta"))->asString(),
                      list.fieldByName(QStringLiteral("name"))->asString()});
    return files;
}

} // namespace databasefiles
