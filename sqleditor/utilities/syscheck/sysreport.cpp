/*
 * Turns values the caller has already read into lines and verdicts for the system check report.
 * Only findHistoryFiles reads folders itself; file systems are reached through the callbacks
 * passed in, and no state is kept between calls. For the backup history the order is
 * findHistoryFiles, then newest, then historyStep with the lines of the chosen file. Writing the
 * finished lines is left to the caller.
 */
#include "sqleditor/utilities/syscheck/sysreport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace sysreport {

QStringList sectionHead(const QString& heading)
{
    return {heading, QString(74, QLatin1Char('_'))};
}

QStringList sectionEnd()
{
    return {QString(), QString(), QString()};
}

QString megabytes(qint64 bytes)
{
    // Integer division drops the remainder, so anything under one megabyte shows as 0, and so does
    // the size of -1 for a file system that does not exist.
    const QString digits = QString::number(bytes / 1048576);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: in "1177" at i = 1, three
        // remain. The check of the character before keeps a comma from following a minus sign, as
        // in "-123".
        if (i > 0 && (digits.size() - i) % 3 == 0 && digits.at(i - 1).isDigit())
            grouped += QLatin1Char(',');
        grouped += digits.at(i);
    }
    return grouped;
}

QStringList fileSystems(const QStringList& dataFiles, const QString& oracleHome,
                        const std::function<QString(const QString&)>& fileSystemOf)
{
    QStringList systems;
    for (const QString& file : dataFiles) {
        const QString system = fileSystemOf(file);
        if (!systems.contains(system))
            systems << system;
    }
    if (!oracleHome.isEmpty()) {
        const QString home = fileSystemOf(oracleHome);
        if (!systems.contains(home))
            systems << home;
    }
    return systems;
}

Archiving archiving(const QString& logArchiveStart, const QString& logMode)
{
    // Any value but FALSE counts as on here, while an unknown or empty log mode below counts as
    // off.
    if (!logArchiveStart.isEmpty())
        return {logArchiveStart, logArchiveStart.toUpper() != QLatin1String("FALSE")};
    return {logMode, logMode.toUpper() == QLatin1String("ARCHIVELOG")};
}

QString archivePath(const QString& oracleHome, const QString& standbyArchiveDest)
{
    // Only an opening variable is replaced, in any letter case: with the home "/u01/ora", "?/arch"
    // becomes "/u01/ora/arch".
    for (const char* variable : {"%ORACLE_HOME%", "$ORACLE_HOME", "?"}) {
        const QString opening = QLatin1String(variable);
        if (standbyArchiveDest.startsWith(opening, Qt::CaseInsensitive))
            return oracleHome + standbyArchiveDest.mid(opening.size());
    }
    return standbyArchiveDest;
}

QString diskLine(const QString& fileSystem, const DiskSpace& space)
{
    return QStringLiteral("DISK ") + fileSystem + QStringLiteral(" :  ") + QStringLiteral("  VELIKOST: ") +
           megabytes(space.size) + QStringLiteral(" Mb") + QStringLiteral("    PROSTO: ") + megabytes(space.free) +
           QStringLiteral(" Mb");
}

QStringList fullDisks(const QStringList& dataFileSystems, const std::function<DiskSpace(const QString&)>& spaceOf)
{
    QStringList full;
    for (const QString& system : dataFileSystems) {
        const DiskSpace space = spaceOf(system);
        // A missing file system, size -1, is not reported as full, though its free space of 0 is
        // below the limit; exactly 50 MB free is not full either.
        if (space.size > 0 && space.free < kFullDiskBytes)
            full << system;
    }
    return full;
}

QString tablespaceLine(const QString& tablespace, const QString& size, const QString& free)
{
    return tablespace + QStringLiteral("    \t") + size + QStringLiteral(" velikost(M)\t") + free + QStringLiteral(" prosto(M)");
}

QString constraintLine(const QString& table, const QString& constraint, const QString& referenced)
{
    return table + QStringLiteral("    \t") + constraint + QStringLiteral("    \t") + referenced;
}

QList<TTableInfo> largestFirst(QList<TTableInfo> tables)
{
    std::stable_sort(tables.begin(), tables.end(),
                     [](const TTableInfo& a, const TTableInfo& b) { return a.Count > b.Count; });
    return tables;
}

QString countLine(const TTableInfo& table)
{
    return table.Name + QStringLiteral("     \t\t\t") + QString::number(table.Count);
}

QString markedName(const QString& name, bool failed)
{
    return name + (failed ? QStringLiteral("!") : QString()) + QStringLiteral(".txt");
}

QString copyName(const QString& name)
{
    // With no separator both searches give -1, so cut is 0 and the whole name is capitalised;
    // "/tmp/kopija.hst" gives "/tmp/KOPIJA.HST".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1;
    return name.left(cut) + name.mid(cut).toUpper();
}

QList<HistoryFile> findHistoryFiles(const QString& folder)
{
    QList<HistoryFile> found;
    const QDir dir(folder);
    if (!dir.exists())
        return found;
    // Files are listed before folders, so on equal stamps newest() prefers a folder's own file to
    // one in its subfolders.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::DirsLast);
    for (const QFileInfo& entry : entries) {
        // Linked folders are not entered, since a link back to a parent would make the recursion
        // endless.
        if (entry.isDir() && !entry.isSymLink())
            found << findHistoryFiles(entry.filePath());
        else if (entry.isFile() && entry.fileName().compare(kHistoryName, Qt::CaseInsensitive) == 0)
            found << HistoryFile{entry.filePath(), entry.lastModified()};
    }
    return found;
}

std::optional<HistoryFile> newest(const QList<HistoryFile>& files)
{
    std::optional<HistoryFile> best;
    for (const HistoryFile& file : files) {
        if (!best || file.stamp > best->stamp)
            best = file;
    }
    return best;
}

HistoryStep historyStep(const QStringList& head, const std::optional<HistoryFile>& found, const QStringList& lines,
                        const QString& readProblem)
{
    HistoryStep step;
    step.copy = head;
    if (!found) {
        step.copy << QStringLiteral("SHRANI.HST datoteke ni na C in D disku!");
        step.result = QStringLiteral("NI NASEL");
        step.failed = true;
        return step;
    }
    step.result = found->path;
    if (!readProblem.isEmpty()) {
        step.copy << QStringLiteral("SHRANI.HST ni mogoče prebrati: ") + readProblem;
        step.result += QStringLiteral("  NI BERLJIVA !");
        step.failed = true;
        return step;
    }
    step.copy << lines;
    // Joined with line breaks, so the marker must stand whole within one line; the search is
    // case-sensitive, and the lines are copied even when it is found.
    if (lines.join(QLatin1Char('\n')).contains(kHistoryFailed)) {
        step.result += QStringLiteral("  NAPAKE pri shranjevanjih !");
        step.failed = true;
    }
    return step;
}

QStringList reportHead(const QString& organization, const QString& address, const QString& city, const QString& phone)
{
    const QString stars(48, QLatin1Char('*'));
    return {stars, organization.toUpper(), address + QLatin1Char(',') + city, phone, stars, QString(), QString(), QString()};
}

} // namespace sysreport
