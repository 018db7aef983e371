#include "common/serverversion.h"

#include <QStringList>

ServerVersion parseVersionText(const QString& text)
{
    ServerVersion version;
    version.all = text;
    const QStringList parts = text.split(QLatin1Char('.'));
    version.major = parts.value(0).trimmed();
    version.minor = parts.value(1).trimmed();
    return version;
}

std::optional<QString> versionFromBanner(const QString& banner)
{
    const QString upper = banner.toUpper();
    const QLatin1String release("RELEASE ");
    const qsizetype at = upper.indexOf(release);
    if (at < 0)
        return std::nullopt;
    const QString rest = upper.mid(at + release.size()).trimmed();
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    return blank < 0 ? rest : rest.left(blank);
}
