#pragma once

#include "platform/oracle/decimal.h"
#include "platform/oracle/oci/ocidefs.h"

#include <optional>

namespace oracle::oci {

// NUMBER in the client's number form (SQLT_VNU): a length byte, then the server's own form of the number, an
// exponent byte and up to 20 base-100 digits. Numbers fetched and bound this way keep every digit and do not
// depend on the session's NLS settings, which a text form would.
constexpr sb8 numberFormSize = 22;

// The number a form holds; nullopt for the infinities a BINARY_DOUBLE conversion can leave in a NUMBER.
// `negativeInfinity` tells which one it was.
std::optional<Decimal> decodeNumber(const ub1* form, bool* negativeInfinity = nullptr);
// A number of up to 9 base-100 digits as mantissa x 10^exponent, read straight from its form without
// building its digits; false for a longer number, zero's form is (0, 0).
bool decodeShortNumber(const ub1* form, sb8& mantissa, int& exponent);
// Writes the form of a number into numberFormSize bytes. Forty significant digits that start on an odd place
// take 21 base-100 digits, one more than a NUMBER holds: such a number raises OracleError.
void encodeNumber(const Decimal& value, ub1* form);

}  // namespace oracle::oci
