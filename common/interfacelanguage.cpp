/*
 * Keeps the interface language in one function-local static, empty until set, so isSlovenian is
 * false at first.
 */
#include "common/interfacelanguage.h"

namespace {

QString& currentLanguage()
{
    static QString language;
    return language;
}

} // namespace

void setInterfaceLanguage(const QString& language)
{
    currentLanguage() = language;
}

QString interfaceLanguage()
{
    return currentLanguage();
}

bool isSlovenian()
{
    return currentLanguage() == QLatin1String("SLO");
}
