/*
 * Builds report and error file paths, cleans the database list, checks a command file before use
 * and writes output lines to disk. The functions share no state; default drive folders go through
 * LegacyFolders so that paths made here and folders created here follow one mapping.
 */
#include "sqleditor/core/batch/batchfiles.h"

#include "platform/text/legacyfolders.h"
#include "platform/text/pathname.h"
#include "platform/text/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString reportFileName(const QString& name, const QString& prefix, const QString& registration)
{
    QString folder = PathName::folder(name);
    if (folder.isEmpty())
        folder = QStringLiteral("a:\\");
    QString result = LegacyFolders::map(folder) + prefix + registration;
    // With registration "123" and prefix "DF" the name ends in "DF123!.txt"; with another prefix
    // it ends at the number, without an extension.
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
    // Creates folders from the mapping table alone; the folder of a path outside them must already
    // exist.
    for (const LegacyFolders::Mapping& mapping : LegacyFolders::table()) {
        if (path.startsWith(mapping.folder))
            QDir().mkpath(mapping.folder);
    }
    TextFile::save(path, lines);
}

QString commandFileProblem(const QString& name)
{
    const QFileInfo info(name);
    if (!info.exists())
        return QStringLiteral("command file not found: ") + name;
    if (info.isDir())
        return QStringLiteral("command file is a folder: ") + name;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("command file cannot be read: ") + name + QStringLiteral(" (") + file.errorString() + QLatin1Char(')');
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return QStringLiteral("command file is not a text file: ") + name;
    // An empty file passes the NUL test and is caught here, as is one of blanks and line breaks.
    if (bytes.trimmed().isEmpty())
        return QStringLiteral("command file holds no command: ") + name;
    return {};
}
