#include "sqleditor/core/shell/lastversion.h"

#include "platform/ini/inifile.h"
#include "platform/ini/settingsfile.h"
#include "sqleditor/core/shell/mainwindow.h"

namespace lastversion {

QString connectionKey(const QString& server, const QString& user)
{
    return "#" + server.toUpper() + "/" + user.toUpper() + "/";
}

QString versionOf(const QString& list, const QString& server, const QString& user)
{
    const QString upper = list.toUpper();
    const QString key = connectionKey(server, user);
    const qsizetype at = upper.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype from = at + key.size();
    const qsizetype close = upper.indexOf(u'#', from);
    return close < 0 ? upper.mid(from) : upper.mid(from, close - from);
}

std::optional<QString> withVersion(const QString& list, const QString& server, const QString& user,
                                   const QString& ver)
{
    const QString upper = list.toUpper();
    const QString key = connectionKey(server, user);
    // A "#" inside the version would split its entry in two and shift every entry after it.
    const QString entry = key + QString(ver).remove(u'#') + "#";
    if (upper.contains(entry))
        return std::nullopt;
    const qsizetype at = upper.indexOf(key);
    if (at < 0)
        return list + entry;
    const qsizetype close = upper.indexOf(u'#', at + key.size());
    const QString tail = close < 0 ? QString() : upper.mid(close + 1);
    // Every other connection's entry stays: a list of many connections loses none of them.
    return upper.left(at) + tail + entry;
}

} // namespace lastversion

QString GetLastVer(const LastVersionFields& fields)
{
    return lastversion::versionOf(fields.currLastVer, fields.connServer, fields.connUser);
}

void ShraniLastVer(const LastVersionFields& fields, const QString& ver)
{
    const auto list = lastversion::withVersion(fields.currLastVer, fields.connServer, fields.connUser, ver);
    if (!list)
        return;
    // The program keeps the version also when the settings file cannot take it.
    fields.currLastVer = *list;
    SettingsFile::open().writeString("PL/SQL", "VER_LAST", *list);
}

QString GetLastVer(const TfmMain& context)
{
    return lastversion::versionOf(context.currLastVer, context.connServer, context.connUser);
}

void ShraniLastVer(TfmMain& context, const QString& ver)
{
    ShraniLastVer({context.connServer, context.connUser, context.currLastVer}, ver);
}
