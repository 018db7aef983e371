#pragma once

#include "monitor/dbfiles/filescripts.h"

#include <QStringList>

class QObject;

namespace oracle {
class DataSet;
}

// The list of the database's data, control and redo log files, which both files windows read.
namespace databasefiles {

// The list with the status of each file (the files window).
inline const QStringList kFilesWithStatus = {
    QStringLiteral("select 'DataFile' vrsta,status,name name  from v$datafile"), QStringLiteral("union"),
    QStringLiteral("select 'ControlFile' vrsta,status,name name from v$controlFile"), QStringLiteral("union"),
    QStringLiteral("select 'LogFile' vrsta,status,member name from v$logFile")};
// The list without it (the backup check).
inline const QStringList kFiles = {
    QStringLiteral("select 'DataFile' vrsta,name name  from v$datafile"), QStringLiteral("union"),
    QStringLiteral("select 'ControlFile' vrsta,name name from v$controlFile"), QStringLiteral("union"),
    QStringLiteral("select 'LogFile' vrsta,member name from v$logFile")};

// A read-only data set of the monitor's session on one of the lists; its background open fetches every row.
oracle::DataSet* dataSet(QObject* owner, const QString& name, const QStringList& sql);

// The files of a list the window has opened in the background, from its first row on (none when it is not
// open).
QList<filescripts::DatabaseFile> read(oracle::DataSet& list);

} // namespace databasefiles
