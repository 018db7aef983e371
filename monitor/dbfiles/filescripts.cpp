#include "monitor/dbfiles/filescripts.h"

#include "platform/text/legacyfolders.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace filescripts {

namespace {

constexpr int kShortNameLength = 20;

QString afterLastSeparator(const QString& name)
{
    const int separator = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return name.mid(separator + 1);
}

} // namespace

QString shortName(const QString& name)
{
    return afterLastSeparator(name).left(kShortNameLength);
}

QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString verifyLine(const QString& program, const DatabaseFile& file)
{
    const QString own = afterLastSeparator(file.name);
    const QString stem = own.left(own.indexOf(u'.') < 0 ? own.size() : own.indexOf(u'.'));
    return program + QStringLiteral(" FILE=") + shellQuoted(file.name) + u' ' + QStringLiteral("LOGFILE=") +
           shellQuoted(stem.left(kShortNameLength) + QStringLiteral(".err")) + u' ' +
           (file.kind == kLogFile ? QStringLiteral("BLOCKSIZE=512") : QString());
}

QStringList verifyScript(const QString& program, const QList<DatabaseFile>& files)
{
    QStringList lines{kScriptHeader};
    for (const DatabaseFile& file : files)
        lines.append(verifyLine(program, file));
    return lines;
}

QString destinationFolder(const QString& destination)
{
    if (destination.endsWith(u'/') || destination.endsWith(u'\\'))
        return destination;
    return destination + u'/';
}

QStringList destinationNames(const QList<DatabaseFile>& files)
{
    QStringList names;
    QSet<QString> taken;
    for (const DatabaseFile& file : files) {
        const QString name = shortName(file.name);
        QString unique = name;
        const int dot = name.lastIndexOf(u'.');
        const QString stem = dot > 0 ? name.left(dot) : name;
        const QString extension = dot > 0 ? name.mid(dot) : QString();
        for (int n = 2; taken.contains(unique); ++n)
            unique = stem + u'_' + QString::number(n) + extension;
        taken.insert(unique);
        names.append(unique);
    }
    return names;
}

QStringList copyScript(const QString& destination, bool save, const QList<DatabaseFile>& files)
{
    QStringList lines;
    if (destination.isEmpty()) {
        for (const DatabaseFile& file : files)
            lines.append(file.name);
        return lines;
    }
    const QString folder = destinationFolder(destination);
    const QStringList names = destinationNames(files);
    lines.append(kScriptHeader);
    for (int i = 0; i < files.size(); ++i) {
        const QString original = shellQuoted(files[i].name);
        const QString copy = shellQuoted(folder + names[i]);
        lines.append(QStringLiteral("cp ") + (save ? original + u' ' + copy : copy + u' ' + original));
    }
    return lines;
}

QString copyScriptFileName(const QString& destination, bool save)
{
    if (destination.isEmpty())
        return {};
    return save ? QStringLiteral("SaveFils.sh") : QStringLiteral("RestFils.sh");
}

QString defaultDestination()
{
    return LegacyFolders::map(QStringLiteral("c:\\saveOra"));
}

} // namespace filescripts
