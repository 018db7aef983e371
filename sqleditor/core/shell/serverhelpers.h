#pragma once

#include "common/serverversion.h"

#include <QString>
#include <QStringList>

namespace oracle {
class Session;
}

// The editor's statements against the host application's and the tool's schemas, run on a given session.
// Errors are raised as oracle::OracleError unless a function says it swallows them.
namespace serverhelpers {

// True when the table exists and the session can see it.
bool tableExists(oracle::Session& session, const QString& owner, const QString& table);

// A host-application parameter of VESK.PR107PAR; empty when absent or unreadable.
QString GetParam107(oracle::Session& session, const QString& name);

// A row of the tool's parameter table MIVO_UTIL.TARVELOSYS; both outputs empty when there is none.
void BeriParameter(oracle::Session& session, const QString& key, QString& value, QString& description);

// The server version: the tool's parameter "OracleVersion" when set, else the V$VERSION banner, else the
// "compatible" parameter; "8.xxx" with major 8 when nothing answers.
ServerVersion getOracleVersion(oracle::Session& session);

// Where the audit tables of `user`'s host application live: "Z" on the database of the link MIVOAUDT,
// "L" in the local VESK schema, "N" nowhere. Sets the link's user and host when the link exists.
// Leaves no transaction open that was not open before. Raises OracleError::sessionBusy when another thread
// runs a statement on the session.
QString auditHostKind(oracle::Session& session, QString& linkUser, QString& linkHost);

// Sets the session's date format; false for a format that cannot be one (it holds a double quote).
// Raises the server's error. Leaves no transaction of `mainSession` open that was not open before.
bool setSessionDateFormat(oracle::Session& session, oracle::Session& mainSession, const QString& format);

// Whether the host application lets the large rollback segment be switched: its answer upper-cased is
// "D"; an error counts as "D".
bool canUseLargeRB(oracle::Session& session);

// Switches the large rollback segment `name` to `state` ("ONLINE" or "OFFLINE").
void activateLargeRB(oracle::Session& session, const QString& name, const QString& state);

// "ALTER SYSTEM ENABLE|DISABLE RESTRICTED SESSION"; any other mode raises a client error.
void setRestrictedSession(oracle::Session& session, const QString& mode);

// The sessions of users outside the privileged role `group`, one line each:
// user, program, terminal and OS user separated by blanks, each line ended by CR LF.
QString unrestrictedSessions(oracle::Session& session, const QString& group = QStringLiteral("PLV"));

// Users that log on without the rights check (compared without regard to case).
bool isExemptUser(const QString& user);

} // namespace serverhelpers
