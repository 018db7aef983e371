#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Rights granting in bulk: what the user typed, read into the values the server block is given, the block
// itself and the reading of its answer. Typed text never becomes part of a statement: the owner, the grantee
// and the object names are quoted identifiers, the rights are rebuilt from the privilege words, and every
// other value is a bind.
namespace grantrights {

inline constexpr int kErrorsListed = 50; // after this many failed objects the block stops

// The form as typed.
struct GrantForm {
    QString owner;
    QString filter;
    QString types;   // comma-separated object types
    QString rights;  // comma-separated privilege words, granted on tables
    QString grantee; // a user or role, or PUBLIC
    bool revoke = false;
};

// The block's values, read from the form.
struct GrantRequest {
    QString owner;      // as the dictionary holds it
    QString filter;     // LIKE pattern (upper-cased by the block)
    QString typeList;   // ",TABLE,PACKAGE BODY,": one entry per type, matched whole
    QString rights;     // "SELECT, INSERT": privilege words only
    QString grantee;    // as the dictionary holds it; "PUBLIC" for everyone
    QString action;     // "GRANT" or "REVOKE"
};

// The form read, or the message saying what is wrong (nothing is run then).
struct ReadForm {
    std::optional<GrantRequest> request;
    QString problem;
};
ReadForm readForm(const GrantForm& form);

// The privilege words typed ("select, insert"), as the statement takes them; none when a word is not an
// object privilege ("ALL; DROP", "EXECUTE IMMEDIATE").
std::optional<QString> privilegeWords(const QString& typed);

// Whether the objects belong to the connected user: the block then runs each statement itself; for another
// owner it hands them to the owner's procedure DODELIPRAVICE, so that the owner grants.
bool ownOwner(const GrantRequest& request, const QString& connectedUser);

// The block's text; `ownerProcedure` picks the variant that calls the owner's DODELIPRAVICE.
// Binds: vFilter, vTip, vPravice, vLastnik, vUporabnik, vAkcija (in), vIzhod (out).
QString blockText(bool ownerProcedure, const QString& owner);

// The block's answer: "OK", or the failed objects one a line (with the server's reason), or, when the block
// itself could not run, the message of that failure followed by the server's text.
struct GrantOutcome {
    bool ok = false;
    QString text;             // "OK" or what went wrong, as the window lists it
    QStringList failedObjects; // the names of the objects that failed
};
GrantOutcome answerOf(const QString& result);
GrantOutcome blockFailed(bool ownerProcedure, const QString& owner, const QString& serverText);

} // namespace grantrights
