#pragma once

#include <QDateTime>
#include <QList>
#include <QVariant>
#include <QString>
#include <QStringList>

#include <optional>

// The statements and names of the tenant maintenance pages: executed scripts, compile errors, invalid
// objects, the import-log repair and the deletion of stored scripts. Pure logic.
namespace tenants {

// The ORDER BY column for a "Zaporedje:" text ("INDEX", "UPORABNIK", "ZADNJA SKRIPTA", "INSTANCA");
// UserIndex for anything else.
QString orderColumn(const QString& choice);

// The status set of the checked boxes: "X" (izvedeno), "E" (z napakami), "N" (neizvedeno), in this order.
QString statusSet(bool done, bool withErrors, bool notDone);

// An invalid object as the compile errors page lists it.
struct InvalidObject {
    QString owner;
    QString name;
    QString type;  // FUNCTION, PACKAGE, PACKAGE BODY, PROCEDURE, TRIGGER or VIEW
};

// "@" for GETSEQUENCE, "A" for a package, "B" for a package body, "C" for the rest: the order in which
// invalid objects are listed and compiled.
QString invalidSortKey(const QString& name, const QString& type);

// The tenant list of the users, log and invalid-objects pages (no passwords): the tenants whose name is like
// :inst, or, `onlyWithInvalid`, the tenants whose name owns invalid objects (no variable).
QStringList tenantListSql(bool onlyWithInvalid);

// The invalid objects of the owner :lastnik (FUNCTION, PACKAGE, PACKAGE BODY, PROCEDURE, TRIGGER, VIEW) with
// their whole names, last change and sort key, in the order they are compiled.
QStringList invalidObjectsSql();

// A tenant's two schema users with their passwords, as its row and the program context hold them.
struct TenantUsers {
    QString userVesk;
    QString passVesk;
    QString userRuzivi;
    QString passRuzivi;
};
enum class Side { Vesk, Ruzivi };
// Choosing a tenant's side: the owner whose invalid objects are shown, and the program context after it.
// The VESK side takes all four values of the row; the RUZIVI side takes the RUZIVI pair and the VESK user,
// the context keeping its VESK password.
struct SideChoice {
    QString owner;
    TenantUsers context;
};
SideChoice chooseTenantSide(const TenantUsers& row, Side side, const TenantUsers& context);
// The side an owner's objects are recreated as: RUZIVI when the owner is not the context's VESK user.
Side recreationSide(const QString& owner, const QString& contextVeskUser);

// The text that recreates an object, from the dictionary. Lines of ALL_SOURCE (each may end in its own line
// feed) become "CREATE OR REPLACE " and every line followed by CR LF; no lines give no text.
QString sourceFromLines(const QStringList& lines);
// "CREATE OR REPLACE TRIGGER " + DESCRIPTION + CR LF + TRIGGER_BODY, the body whole.
QString triggerSource(const QString& description, const QString& body);
// "CREATE OR REPLACE VIEW <name> AS " + TEXT, the name quoted as it needs.
QString viewSource(const QString& viewName, const QString& text);

// "ALTER <type> <owner>.<name> COMPILE <suffix>" with the names from the dictionary quoted as they need:
// a package body compiles as "ALTER PACKAGE ... COMPILE BODY", a package as "... COMPILE PACKAGE".
QString compileStatement(const InvalidObject& object);

// The import logs of tenant whose VESK user is veskUser, in folder (ending in a separator): the VESK log
// "<folder><veskUser>.log" and the RUZIVI log "<folder>f<veskUser without its first character>.log".
QString veskLogFile(const QString& folder, const QString& veskUser);
QString ruziviLogFile(const QString& folder, const QString& veskUser);

// The filter of "Brisi skripte": each edit counts unless it is "%" or empty. Values go in as binds.
struct ScriptFilter {
    QString where;           // " where ..." or empty when no edit counts
    QStringList bindNames;   // the binds the text uses, in order
    QList<QVariant> values;  // their values
    bool isEmpty() const { return where.isEmpty(); }
};
struct ScriptFilterInput {
    QString below;     // "Skripte manjše od"
    QString like;      // "Skripta enaka"
    QString doneFrom;  // "Izvedeno OD", a date in the editor's date format
};
// The filter, or the message for a date that does not read in dateFormat (a Qt date format).
struct ScriptFilterResult {
    std::optional<ScriptFilter> filter;
    QString problem;
};
ScriptFilterResult scriptFilter(const ScriptFilterInput& input, const QString& qtDateFormat);

// Leaving "Skripte manjše od" puts its first character and "%" into "Skripta enaka" (nothing for an empty text).
QString likeFromBelow(const QString& below);

// The special scripts of the host application, read whole before any of them runs: the list file in the
// "MU_proc" folder beside the program names them in order, one a line (blank lines and lines starting with
// "#" skipped); files are found ignoring the letter case. A missing or empty list, or a script that cannot be
// read, gives the problem and no scripts.
struct SpecialScripts {
    QStringList names;
    QStringList texts;  // each file's lines joined by CR LF
    QString problem;
};
SpecialScripts readSpecialScripts(const QString& folder);
inline const QString kSpecialScriptListName = QStringLiteral("MU_proc.lst");

} // namespace tenants
