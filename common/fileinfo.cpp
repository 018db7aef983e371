#include "common/fileinfo.h"

#include "common/version.h"
#include "platform/app/programtitle.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

const QString noFileInfo = QStringLiteral("No file info.");

QString descriptionOf(const QString& program)
{
    if (program.compare("Mivo_sql", Qt::CaseInsensitive) == 0)
        return QStringLiteral("PL/SQL Editor");
    if (program.compare("Mivo_mon", Qt::CaseInsensitive) == 0)
        return QStringLiteral("SQL MONITOR/ADMINISTRATOR");
    return QStringLiteral("Oracle administration tools");
}

bool isRunningProgram(const QString& fileName)
{
    const QString file = QFileInfo(fileName).canonicalFilePath();
    return !file.isEmpty() && file == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

} // namespace

TFileVersionStrings TFileVersionStrings::none()
{
    return {noFileInfo, noFileInfo, noFileInfo, noFileInfo, noFileInfo,
            noFileInfo, noFileInfo, noFileInfo, noFileInfo, noFileInfo};
}

TFileVersionStrings TFileVersionStrings::ownProgram()
{
    const QString program = programTitle();
    TFileVersionStrings strings;
    strings.companyName = QStringLiteral("KvoTarvelo");
    strings.fileDescription = descriptionOf(program);
    strings.fileVersion = QStringLiteral(MIVO_VERSION);
    strings.internalName = program;
    strings.legalCopyright = QString::fromUtf8("Copyright © KvoTarvelo");
    strings.originalFilename = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    strings.productName = QStringLiteral("Mivo");
    strings.productVersion = QStringLiteral(MIVO_VERSION);
    return strings;
}

TIFileInfo::TIFileInfo(const QString& AFileName)
    : TIFileInfo(AFileName, isRunningProgram(AFileName) ? TFileVersionStrings::ownProgram()
                                                        : TFileVersionStrings::none())
{
}

TIFileInfo::TIFileInfo(const QString& AFileName, const TFileVersionStrings& strings)
    : fileName_(AFileName), strings_(strings)
{
}

QString TIFileInfo::versionItems(std::initializer_list<int> indexes) const
{
    if (strings_.productVersion == noFileInfo)
        return noFileInfo;
    static const QRegularExpression separators(QStringLiteral("[. ]"));
    const QStringList items = strings_.fileVersion.split(separators);
    QStringList picked;
    for (int index : indexes)
        if (index < items.size())
            picked.append(items.at(index));
    return picked.join('.');
}

QString TIFileInfo::aiVersion() const
{
    if (strings_.productVersion == noFileInfo)
        return noFileInfo;
    const QStringList items = versionItems({0, 1}).split('.');
    if (items.size() < 2 || items.at(0).isEmpty() || items.at(1).isEmpty())
        return QString();
    return items.at(0) + '.' + items.at(1).rightJustified(2, '0');
}

QString TIFileInfo::aiRelease() const
{
    return versionItems({2});
}

QString TIFileInfo::aiBuild() const
{
    return versionItems({3});
}

QDateTime TIFileInfo::aiFileDate() const
{
    const QFileInfo file(fileName_);
    return file.exists() ? file.lastModified() : QDateTime();
}

QString TIFileInfo::aiFileDateString() const
{
    const QDateTime date = aiFileDate();
    return date.isValid() ? QLocale().toString(date.date(), QLocale::ShortFormat) : QString();
}

QString TIFileInfo::aiFileTimeString() const
{
    const QDateTime date = aiFileDate();
    return date.isValid() ? QLocale().toString(date.time(), QLocale::ShortFormat) : QString();
}
