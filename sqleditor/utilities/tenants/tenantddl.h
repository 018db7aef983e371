#pragma once

#include "common/userddl.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QStringList>

#include <functional>
#include <optional>

// The hosted installations ("tenants") of one database: their naming, the DDL that sets up their Oracle users,
// and the step record the tenant window shows. Pure logic: nothing here talks to a server.
namespace tenants {

// Names of tenant n: its VESK user and tenant name "IKOR<n>", its RUZIVI user "FKOR<n>", its role "GKOR<n>".
QString veskUser(int index);
QString ruziviUser(int index);
// The role of a tenant's schema user: "G" and the user without its first letter ("IKOR5" -> "GKOR5").
QString roleOf(const QString& schemaUser);

// The values a new tenant row starts with.
struct NewTenant {
    int userIndex = 1;
    QString instance;
    QString userName;
    QString userVesk;
    QString userRuzivi;
};
// From the largest tenant number (nullopt for an empty table) and the largest INSTANCE of the table.
NewTenant newTenantDefaults(std::optional<int> largestIndex, const QString& largestInstance);

// One statement of an operation: what is sent, what is shown for it (a password as "********") and its
// values, bound by name (upper case, no colon).
struct Step {
    QString sql;
    QString shown;
    QMap<QString, QVariant> binds = {};
};
Step plainStep(const QString& sql, const QMap<QString, QVariant>& binds = {});

// Statements that depend on each other: a chain stops at its first failure.
using Chain = QList<Step>;

// One line of the record an operation leaves: the statement as shown, and its error (empty when it ran).
struct StepResult {
    QString shown;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Runs a statement and returns the server's error text, or nullopt when it succeeded.
using StepRunner = std::function<std::optional<QString>(const Step&)>;

// Runs each chain up to its first failure; the record has a line per statement run.
QList<StepResult> runChains(const QList<Chain>& chains, const StepRunner& run);
// Whether every statement of the record ran.
bool allOk(const QList<StepResult>& record);
// The record as text lines: "OK: <statement>" or "NAPAKA: <statement>: <error>".
QStringList recordLines(const QList<StepResult>& record);

// A schema user and the password typed for it, as a tenant row holds them.
struct SchemaAccount {
    QString user;
    QString password;
};

// Why a tenant row cannot be posted (a name that is no simple SQL name, a password holding '"'), or nullopt.
std::optional<QString> accountProblem(const SchemaAccount& account);

// A new tenant's schema users: for each account whose user and password are both filled, one chain of
// CREATE USER, GRANT CONNECT,PLV,DBA and the GRANT of the system privileges. The names must have passed
// accountProblem.
QList<Chain> newTenantChains(const QList<SchemaAccount>& accounts);

// Password changes of an edited tenant row: ALTER USER for each filled user whose password differs from the
// one the row had when editing began.
QList<Chain> passwordChangeChains(const QList<SchemaAccount>& accounts, const QStringList& oldPasswords);

// The initial password of a tenant's application user: not its name; the user is created with the password
// expired, so it serves one logon. The tenant's number is part of it.
QString initialPassword(const QString& userName, int tenantIndex);

// The chain that creates a tenant's application user: CREATE USER with the initial password, expired, and
// "GRANT CONNECT" when that succeeded.
Chain tenantUserChain(const QString& userName, int tenantIndex);

// The application user name a copied ISEC_USERS name gets: "I" + tenant number + the name in capitals, or
// nullopt when that is not a simple SQL name of at most 30 characters.
std::optional<QString> copiedUserName(int tenantIndex, const QString& isecName);

// Deleting tenant n: one DROP USER per user of the tenant's list, each on its own.
QList<Chain> dropUserChains(const QStringList& users);
// What the drops left: the users dropped (or already gone, ORA-01918), whose rows go, and the users still
// there, whose rows stay; the tenant's own rows go only when no user is left. `record` is what
// runChains(dropUserChains(users)) returned.
struct DeleteOutcome {
    QStringList dropped;
    QStringList kept;
    bool deleteTenant() const { return kept.isEmpty(); }
};
DeleteOutcome deleteOutcome(const QStringList& users, const QList<StepResult>& record);

// The copy of a tenant's ISEC_USERS names: each valid name with its new name, and the names skipped because
// the new name would not be a simple SQL name of at most 30 characters.
struct IsecCopy {
    struct Entry {
        QString oldName;  // as ISEC_USERS holds it, in capitals
        QString newName;  // "I<n><NAME>"
    };
    QList<Entry> entries;
    QStringList skipped;
};
IsecCopy isecCopy(int tenantIndex, const QStringList& isecNames);

// The rights block, run on the tenant session logged on as the schema user :vUporabnik (binds vUporabnik and
// narediGrupe). Every statement runs on its own and a failing one is passed over. With "G" in narediGrupe it
// creates the tenant's role G<user without its first letter> and gives it and the common role to the tenant's
// two schema users (taking PLV from them); with "X" it grants the user's tables and views (ALL) and its
// procedures, functions and packages (EXECUTE) to the role; with "U" it gives the role and the common role to
// the users of the tenant whose name is the user. Names go in quoted.
QString rightsBlock();

// What the last change of the tenant list was, and so what posting the row does.
enum class PostState { None, Insert, Edit };
// "NONE", "INSERT" or "EDIT".
QString stateName(PostState state);

// Follows the changes of the tenant list and says what a post of the current row runs.
class PostTracker {
public:
    PostState state() const { return state_; }
    void inserted() { state_ = PostState::Insert; }
    // Remembers the row's passwords (VESK, RUZIVI) as they were when editing began.
    void editStarted(const QStringList& passwords);
    void deleted() { state_ = PostState::None; }
    void cancelled() { state_ = PostState::None; }

    struct AfterPost {
        QList<Chain> chains;
        bool groupRights = false;  // the group pass of the rights follows (a new tenant)
    };
    // The statements a post of the row with these accounts (VESK, RUZIVI) runs. An insert's post returns
    // to None; an edit stays Edit, with the posted passwords remembered.
    AfterPost posted(const QList<SchemaAccount>& accounts);

private:
    PostState state_ = PostState::None;
    QStringList oldPasswords_;
};

} // namespace tenants
