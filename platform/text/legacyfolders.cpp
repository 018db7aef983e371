#include "platform/text/legacyfolders.h"

#include <QDir>

namespace {

QString folderFrom(const char* variable, const QString& fallback)
{
    QString folder = qEnvironmentVariable(variable);
    if (folder.isEmpty())
        folder = fallback;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// "c:\prenos\" and "c:/prenos/" compare equal; letter case is not significant in a drive folder.
QString normalised(const QString& path)
{
    return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).toLower();
}

} // namespace

namespace LegacyFolders {

QList<Mapping> table()
{
    const QString home = QDir::homePath() + QStringLiteral("/mivo/");
    // The drive roots come last: a longer folder on the same drive is looked up first.
    return {{QStringLiteral("a:\\"), folderFrom("MIVO_A_DIR", home + QStringLiteral("a/"))},
            {QStringLiteral("c:\\prenos\\"), folderFrom("MIVO_PRENOS_DIR", home + QStringLiteral("prenos/"))},
            {QStringLiteral("c:\\importlog\\"), folderFrom("MIVO_IMPORTLOG_DIR", home + QStringLiteral("importlog/"))},
            {QStringLiteral("c:\\"), folderFrom("MIVO_C_DIR", home + QStringLiteral("c/"))},
            {QStringLiteral("d:\\"), folderFrom("MIVO_D_DIR", home + QStringLiteral("d/"))}};
}

QString map(const QString& path)
{
    const QString key = normalised(path);
    for (const Mapping& mapping : table()) {
        const QString drive = normalised(mapping.windowsFolder);
        if (key.startsWith(drive))
            return mapping.folder + QString(path.mid(drive.size())).replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    return path;
}

} // namespace LegacyFolders
