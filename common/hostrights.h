#pragma once

#include <QString>

namespace oracle {
class Session;
}

// The logon rights that the host application keeps for its users.
namespace hostrights {

// Whether VESK.ISEC_USERS marks `user` as an administrator (no row: false). Raises the server's error,
// e.g. when the table is missing.
bool isHostAdministrator(oracle::Session& session, const QString& user);

} // namespace hostrights
