#include "platform/text/scriptfilepath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The entry of folder named part, ignoring case when no entry has exactly that name.
QString findPart(const QString& folder, const QString& part)
{
    const QString exact = QDir(folder).filePath(part);
    if (QFileInfo::exists(exact) || part == QLatin1String(".") || part == QLatin1String(".."))
        return exact;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(part, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(entry);
    }
    return exact;
}

} // namespace

QString scriptFilePath(const QString& folder, const QString& name)
{
    QString path = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString base = QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/'))) {
        base = QStringLiteral("/");
        path = path.mid(1);
    } else if (base.isEmpty()) {
        base = QStringLiteral(".");
    }
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString found = base;
    for (const QString& part : parts)
        found = findPart(found, part);
    return found;
}
