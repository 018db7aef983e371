#include "sqleditor/core/batch/batchfiles.h"

#include "platform/text/legacyfolders.h"
#include "platform/text/pathname.h"
#include "platform/text/textfile.h"

#include <QDir>

QString reportFileName(const QString& name, const QString& prefix, const QString& registration)
{
    QString folder = PathName::folder(name);
    if (folder.isEmpty())
        folder = QStringLiteral("a:\\");
    QString result = LegacyFolders::map(folder) + prefix + registration;
    if (prefix == QLatin1String("DF"))
        result += QStringLiteral("!.txt");
    return result;
}

QStringList databaseList(const QStringList& instanceLines)
{
    QStringList databases;
    for (const QString& line : instanceLines) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            databases.append(name);
    }
    return databases;
}

QString lastVersionErrorFile()
{
    return LegacyFolders::map(QStringLiteral("c:\\prenos\\mivo_sql.err"));
}

void writeBatchFile(const QString& path, const QStringList& lines)
{
    for (const LegacyFolders::Mapping& mapping : LegacyFolders::table()) {
        if (path.startsWith(mapping.folder))
            QDir().mkpath(mapping.folder);
    }
    TextFile::save(path, lines);
}
