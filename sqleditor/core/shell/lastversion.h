#pragma once

#include <QString>

#include <optional>

class TfmMain;

// The last script version run on each connection. The list is one string of entries
// "#SERVER/USER/version#" (neighbouring entries meet as "##"), kept in the program context and under
// the key VER_LAST of section PL/SQL of "MONITOR.INI".
namespace lastversion {

// "#" + upper-case server + "/" + upper-case user + "/".
QString connectionKey(const QString& server, const QString& user);

// The version stored for the connection, upper-cased; empty when it has no entry.
QString versionOf(const QString& list, const QString& server, const QString& user);

// The list with ver stored for the connection, or nothing when the entry already holds ver.
// A replaced entry moves to the end and the rest of the list comes back upper-cased, every other
// connection's entry kept.
std::optional<QString> withVersion(const QString& list, const QString& server, const QString& user,
                                   const QString& ver);

} // namespace lastversion

// The context fields the two operations use; the list is updated in place.
struct LastVersionFields {
    const QString& connServer;
    const QString& connUser;
    QString& currLastVer;
};

// The version of the current connection, upper-cased; empty when there is none.
QString GetLastVer(const LastVersionFields& fields);

// Stores ver for the current connection in the list and in "MONITOR.INI" (written only when the list
// changes). A failed write throws IniWriteError and leaves the list as it was.
void ShraniLastVer(const LastVersionFields& fields, const QString& ver);

// The same on the program context's fields connServer, connUser and currLastVer.
QString GetLastVer(const TfmMain& context);
void ShraniLastVer(TfmMain& context, const QString& ver);
