#include "platform/ini/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex folderMutex;
QString folderOverride;

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

QString SettingsFile::path()
{
    QString folder;
    {
        const QMutexLocker lock(&folderMutex);
        folder = folderOverride;
    }
    if (folder.isEmpty())
        folder = executableFolder();
    return QDir(folder).filePath(QStringLiteral("MONITOR.INI"));
}

void SettingsFile::setFolder(const QString& folder)
{
    const QMutexLocker lock(&folderMutex);
    folderOverride = folder;
}

IniFile SettingsFile::open()
{
    return IniFile(path());
}
