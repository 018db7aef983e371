#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The system check report as pure logic: its sections built from what the server and the file systems gave,
// the backup history search and the names of the two files. The report texts are Slovenian in both languages.

// One table of the host application and its row count.
struct TTableInfo {
    QString Name; // "<owner>.<table>"
    qint64 Count = 0;
};

namespace sysreport {

inline constexpr qint64 kFullDiskBytes = 50LL * 1024 * 1024; // a data-file system with less free space is full
inline const QString kHistoryName = QStringLiteral("SHRANI.HST");
inline const QString kHistoryFailed = QStringLiteral("NEUSPEŠNO");

// A section's opening: its heading and a rule of 74 "_".
QStringList sectionHead(const QString& heading);
// The three empty lines that end a section.
QStringList sectionEnd();

// Megabytes, whole, with thousands separators: 1234567890 bytes -> "1,177".
QString megabytes(qint64 bytes);

// The file systems the server uses: the one of each data file (in the order of the files), then the one of
// the Oracle home when it is not among them. `fileSystemOf` gives the mount folder holding a path.
QStringList fileSystems(const QStringList& dataFiles, const QString& oracleHome,
                        const std::function<QString(const QString&)>& fileSystemOf);

// Archiving: log_archive_start when the server has it, else the database's log mode (newer servers).
struct Archiving {
    QString shown; // what the report writes after "ARHIVIRANJE : "
    bool on = false;
};
Archiving archiving(const QString& logArchiveStart, const QString& logMode);

// The archive folder: a standby_archive_dest that opens with the Oracle home's variable ("%ORACLE_HOME%",
// "$ORACLE_HOME" or "?") has it replaced by the home; any other value stands as it is.
QString archivePath(const QString& oracleHome, const QString& standbyArchiveDest);

// Size and free space of a file system in bytes; a size of -1 when it does not exist.
struct DiskSpace {
    qint64 size = -1;
    qint64 free = 0;
};
QString diskLine(const QString& fileSystem, const DiskSpace& space);

// The data-file systems with less than 50 MB free.
QStringList fullDisks(const QStringList& dataFileSystems, const std::function<DiskSpace(const QString&)>& spaceOf);

// "<tablespace>    \t<size> velikost(M)\t<free> prosto(M)" (size and free as the server formatted them).
QString tablespaceLine(const QString& tablespace, const QString& size, const QString& free);
// "<table>    \t<constraint>    \t<referenced constraint>".
QString constraintLine(const QString& table, const QString& constraint, const QString& referenced);

// The counts from the largest down; of equal counts the one read first comes first.
QList<TTableInfo> largestFirst(QList<TTableInfo> tables);
// "<owner>.<table>" + five blanks + three TABs + the count.
QString countLine(const TTableInfo& table);

// A report file's name: the name given, "!" when its contents show a failure, ".txt".
QString markedName(const QString& name, bool failed);
// The backup-history copy's name: the file name part in capitals (the folders stay as given).
QString copyName(const QString& name);

// A backup history file found and its time stamp.
struct HistoryFile {
    QString path;
    QDateTime stamp;
};
// Every file named SHRANI.HST (in any letter case) in `folder` and its subfolders, depth first in name order.
QList<HistoryFile> findHistoryFiles(const QString& folder);
// The newest; of equal stamps the one found first.
std::optional<HistoryFile> newest(const QList<HistoryFile>& files);

// Step 1: the copy's lines and the result text. `history`: the newest file found and its lines, or none; a
// file that could not be read gives `readProblem`.
struct HistoryStep {
    QStringList copy;
    QString result;
    bool failed = false;
};
HistoryStep historyStep(const QStringList& head, const std::optional<HistoryFile>& found, const QStringList& lines,
                        const QString& readProblem = {});

// The report head: the host application's owner, address and phone between rules of stars.
QStringList reportHead(const QString& organization, const QString& address, const QString& city, const QString& phone);

} // namespace sysreport
