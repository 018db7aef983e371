#pragma once

#include <QString>

namespace oracle {
class Query;
class Session;
}

// The logon rights that the host application keeps for its users.
namespace hostrights {

// Whether VESK.ISEC_USERS marks `user` as an administrator (no row: false). Raises the server's error,
// e.g. when the table is missing.
bool isHostAdministrator(oracle::Session& session, const QString& user);

// The same check in two steps, for a window that runs the query in the background: the query set up for
// `user`, and the answer read from it once it has run.
void prepareAdministratorQuery(oracle::Query& query, const QString& user);
bool answersAdministrator(const oracle::Query& query);

} // namespace hostrights
