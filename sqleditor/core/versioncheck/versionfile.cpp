#include "sqleditor/core/versioncheck/versionfile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

[[noreturn]] void fail(const QString& message)
{
    throw VersionFileError(message.toStdString());
}

bool holdsLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// Splits "type#name#version#timestamp#"; false when the line does not have that shape.
bool splitLine(const QString& line, VersionLine& into, QString& reason)
{
    QString text = line;
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    if (text.count(u'#') < 4) {
        reason = QStringLiteral("it has fewer than four fields closed by \"#\"");
        return false;
    }
    if (!text.endsWith(u'#')) {
        reason = QStringLiteral("its last field is not closed by \"#\"");
        return false;
    }
    text.chop(1);
    const qsizetype firstHash = text.indexOf(u'#');
    const qsizetype timestampHash = text.lastIndexOf(u'#');
    const qsizetype versionHash = text.lastIndexOf(u'#', timestampHash - 1);
    into.type = text.left(firstHash);
    into.name = text.sliced(firstHash + 1, versionHash - firstHash - 1);
    into.version = text.sliced(versionHash + 1, timestampHash - versionHash - 1);
    into.timestamp = text.sliced(timestampHash + 1);
    if (into.type.isEmpty() || into.name.isEmpty()) {
        reason = QStringLiteral("its object type or name is empty");
        return false;
    }
    return true;
}

} // namespace

VersionFile readVersionFile(const QStringList& lines, const QString& fileName)
{
    VersionFile file;
    bool any = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        any = true;
        VersionLine entry;
        QString reason;
        if (line.contains(QChar(0)))
            file.bad.append({i + 1, line, QStringLiteral("it holds a NUL character")});
        else if (splitLine(line, entry, reason))
            file.lines.append(entry);
        else
            file.bad.append({i + 1, line, reason});
    }
    if (!any)
        fail(QStringLiteral("The version file \"%1\" holds no object").arg(fileName));
    return file;
}

QStringList writeVersionFile(const QList<VersionLine>& lines, const QString& fileName)
{
    QStringList out;
    out.reserve(lines.size());
    for (const VersionLine& line : lines) {
        if (holdsLineBreak(line.type) || holdsLineBreak(line.name) || holdsLineBreak(line.version)
            || holdsLineBreak(line.timestamp) || line.type.contains(u'#') || line.version.contains(u'#')
            || line.timestamp.contains(u'#'))
            fail(QStringLiteral("The version file \"%1\" cannot keep %2 %3 with version \"%4\" and timestamp \"%5\"")
                     .arg(fileName, line.type, line.name, line.version, line.timestamp));
        out.append(line.type + u'#' + line.name + u'#' + line.version + u'#' + line.timestamp + u'#');
    }
    return out;
}

QString checkedFileName(const QString& versionFile)
{
    return versionFile.left(versionFile.size() - 3) + QStringLiteral("COP");
}

QString renameCheckedFile(const QString& versionFile)
{
    const QString target = checkedFileName(versionFile);
    if (std::rename(QFile::encodeName(versionFile).constData(), QFile::encodeName(target).constData()) != 0)
        fail(QStringLiteral("Cannot rename \"%1\" to \"%2\": %3")
                 .arg(versionFile, target, QString::fromLocal8Bit(std::strerror(errno))));
    return target;
}

QString defaultVersionFile()
{
    return QDir::home().filePath(QStringLiteral("MIVO_OSN.VER"));
}
