/*
 * Builds the text of shell scripts that verify, save or restore a list of database files, and
 * returns it as lines without touching the disk. Paths pass through shellQuoted, and the name of
 * each copy comes from copyName alone. That shared name is what lets a restore script, written in
 * a later run, find the copies a save script made.
 */
#include "monitor/dbfiles/filescripts.h"

#include "platform/text/legacyfolders.h"

#include <QCryptographicHash>
#include <QDir>

#include <algorithm>

namespace filescripts {

namespace {

// A copy name has at most 40 + 1 + 16 = 57 characters, and 61 with ".err".
constexpr int kCopyNameLength = 40;
constexpr int kHashDigits = 16;

// Both kinds of separator count, whatever system the name comes from. In "c:\ora\a.dbf" the last
// one is at 6, so the text from 7 on, "a.dbf", is returned. With none, both searches give -1 and
// the whole name is kept.
QString afterLastSeparator(const QString& name)
{
    return name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
}

bool keptInCopyName(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_' || c == u'-';
}

// The destination without the "/" at its end (the root stays "/").
QString folderOf(const QString& destination)
{
    QString folder = destination;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace

QString copyName(const QString& name)
{
    QString readable = afterLastSeparator(name).left(kCopyNameLength);
    for (QChar& c : readable) {
        if (!keptInCopyName(c))
            c = u'_';
    }
    // Hashes the full name as given, not the shortened one, so "/u1/x.dbf" and "/u2/x.dbf" get
    // different endings after the same "x.dbf".
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex();
    return readable + u'.' + QString::fromLatin1(hash.left(kHashDigits));
}

// Nothing is special to the shell inside single quotes except the quote itself. It is written by
// closing the word, adding an escaped quote and opening again: it's becomes 'it'\''s'.
QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString verifyLine(const QString& program, const DatabaseFile& file)
{
    return program + QStringLiteral(" FILE=") + shellQuoted(file.name) + u' ' + QStringLiteral("LOGFILE=") +
           shellQuoted(copyName(file.name) + QStringLiteral(".err")) + u' ' +
           (file.kind == kLogFile ? QStringLiteral("BLOCKSIZE=512") : QString());
}

QStringList verifyScript(const QString& program, const QList<DatabaseFile>& files)
{
    QStringList lines{kScriptHeader};
    for (const DatabaseFile& file : files)
        lines.append(verifyLine(program, file));
    return lines;
}

std::optional<QString> destinationProblem(const QString& destination)
{
    if (destination.isEmpty() || destination.startsWith(u'/'))
        return std::nullopt;
    return QStringLiteral("Pot za shranjevanje \"%1\" ni absolutna pot tega sistema: začeti se mora z \"/\" "
                          "(na primer %2). Skripta ni pripravljena.")
        .arg(destination, defaultDestination());
}

QString copyPath(const QString& destination, const QString& name)
{
    const QString folder = folderOf(destination);
    // The root already ends in "/", so adding another would give "//name".
    return (folder == QStringLiteral("/") ? folder : folder + u'/') + copyName(name);
}

QStringList copyScript(const QString& destination, bool save, const QList<DatabaseFile>& files)
{
    QStringList lines;
    // This form is a plain list to read, so it gets no script header.
    if (destination.isEmpty()) {
        for (const DatabaseFile& file : files)
            lines.append(file.name);
        return lines;
    }
    lines << kScriptHeader << QStringLiteral("set -e");
    if (save) {
        lines.append(QStringLiteral("mkdir -p -- ") + shellQuoted(folderOf(destination)));
    } else {
        QStringList folders;
        for (const DatabaseFile& file : files) {
            // A restore needs the original folders. A file directly under "/" has its separator at
            // 0 and a bare name has -1, and neither needs a folder made. Each folder is kept once,
            // in the order first met.
            const qsizetype separator = file.name.lastIndexOf(u'/');
            const QString folder = separator > 0 ? file.name.left(separator) : QString();
            if (!folder.isEmpty() && !folders.contains(folder))
                folders.append(folder);
        }
        for (const QString& folder : folders)
            lines.append(QStringLiteral("mkdir -p -- ") + shellQuoted(folder));
    }
    for (const DatabaseFile& file : files) {
        const QString original = shellQuoted(file.name);
        const QString copy = shellQuoted(copyPath(destination, file.name));
        // The two directions differ only in the order of the arguments. The "--" ends the options,
        // so a name beginning with "-" is still taken as a file.
        lines.append(QStringLiteral("cp -- ") + (save ? original + u' ' + copy : copy + u' ' + original));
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
