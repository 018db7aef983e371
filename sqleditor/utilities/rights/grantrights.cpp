/*
 * Checks a typed grant form, writes the PL/SQL block that carries it out and interprets the
 * block's answer. readForm normalises the fields into a GrantRequest, ownOwner decides who runs
 * the statements, and blockText assembles the matching variant of the block. Afterwards answerOf
 * reads the text the block returned, or blockFailed describes a block that did not run through.
 * The block and answerOf share a line format, "name - reason", with notes starting with a space,
 * so the two must change together.
 */
#include "sqleditor/utilities/rights/grantrights.h"

#include "common/sqlname.h"

#include <QRegularExpression>
#include <QSet>

namespace grantrights {

namespace {

// Entries must be in upper case with single spaces, because privilegeWords brings each typed part
// into that form before looking it up.
const QSet<QString>& objectPrivileges()
{
    static const QSet<QString> words = {
        QStringLiteral("ALL"),          QStringLiteral("ALL PRIVILEGES"), QStringLiteral("ALTER"),
        QStringLiteral("DEBUG"),        QStringLiteral("DELETE"),         QStringLiteral("EXECUTE"),
        QStringLiteral("FLASHBACK"),    QStringLiteral("INDEX"),          QStringLiteral("INSERT"),
        QStringLiteral("ON COMMIT REFRESH"), QStringLiteral("QUERY REWRITE"), QStringLiteral("READ"),
        QStringLiteral("REFERENCES"),   QStringLiteral("SELECT"),         QStringLiteral("UPDATE")};
    return words;
}

// The common part of both blocks; %1 runs `niz` for one object.
const char* const kBlock =
    "declare\n"
    "  type tObjekt is record (tip varchar2(30), ime varchar2(128));\n"
    "  type tObjekti is table of tObjekt index by binary_integer;\n"
    "  objekti tObjekti;\n"
    "  lFilter varchar2(400) := :vFilter;\n"
    "  akcija varchar2(20) := :vAkcija;\n"
    "  tip varchar2(4000) := :vTip;\n"
    "  pravice varchar2(400) := :vPravice;\n"
    "  lastnik varchar2(128) := :vLastnik;\n"
    "  uporabnik varchar2(300);\n"
    "  Izhod varchar2(32767);\n"
    "  niz varchar2(4000);\n"
    "  akc varchar2(20);\n"
    "  toFrom varchar2(10);\n"
    "  napake pls_integer := 0;\n"
    "  c integer;\n"
    "  function ime(n varchar2) return varchar2 is\n"
    "  begin\n"
    "    return '\"' || replace(n, '\"', '\"\"') || '\"';\n"
    "  end;\n"
    "begin\n"
    "  akc := upper(akcija);\n"
    "  if akc is null or akc not in ('GRANT', 'REVOKE') then\n"
    "    :vIzhod := 'ACTION IS GRANT OR REVOKE!';\n"
    "    return;\n"
    "  end if;\n"
    "  if akc = 'REVOKE' then toFrom := ' FROM '; else toFrom := ' TO '; end if;\n"
    "  if :vUporabnik = 'PUBLIC' then uporabnik := 'PUBLIC'; else uporabnik := ime(:vUporabnik); end if;\n"
    "  select object_type, object_name bulk collect into objekti\n"
    "    from all_objects\n"
    "   where owner = lastnik and object_name like upper(lFilter)\n"
    "     and instr(tip, ',' || object_type || ',') > 0\n"
    "     and object_name <> 'PCKSEMAPHORSERVER'%2\n"
    "   order by object_type, object_name;\n"
    "  for i in 1 .. objekti.count loop\n"
    "    if objekti(i).tip = 'TABLE' then\n"
    "      niz := akc || ' ' || pravice || ' ON ' || ime(lastnik) || '.' || ime(objekti(i).ime) || toFrom || uporabnik;\n"
    "    else\n"
    "      niz := akc || ' EXECUTE ON ' || ime(lastnik) || '.' || ime(objekti(i).ime) || toFrom || uporabnik;\n"
    "    end if;\n"
    "    begin\n"
    "%1"
    "    exception when others then\n"
    "      napake := napake + 1;\n"
    "      Izhod := Izhod || objekti(i).ime || ' - ' || sqlerrm || chr(13) || chr(10);\n"
    "      if napake > %3 then\n"
    "        Izhod := Izhod || ' VEČ KOT %3 NAPAK' || chr(13) || chr(10);\n"
    "        exit;\n"
    "      end if;\n"
    "    end;\n"
    "  end loop;\n"
    "  if napake = 0 then :vIzhod := 'OK'; else :vIzhod := Izhod; end if;\n"
    "end;";

// Oracle carries out DDL when it is parsed, so no execute call follows. The inner handler closes
// the cursor and raises again; without the raise, the outer handler would not count the object as
// failed.
const char* const kOwnRun =
    "      c := dbms_sql.open_cursor;\n"
    "      begin\n"
    "        dbms_sql.parse(c, niz, dbms_sql.native);\n"
    "        dbms_sql.close_cursor(c);\n"
    "      exception when others then\n"
    "        if dbms_sql.is_open(c) then dbms_sql.close_cursor(c); end if;\n"
    "        raise;\n"
    "      end;\n";

// %1 is the quoted owner. The finished statement is passed on as text, and an exception from the
// procedure reaches the same handler as in the other variant.
const char* const kOwnerRun = "      %1.dodeliPravice(niz);\n";

} // namespace

// " select ,Insert,select" gives "SELECT, INSERT": case and spacing are evened out and repeats
// dropped. An empty part is not a known word, so "SELECT," is refused as a whole.
std::optional<QString> privilegeWords(const QString& typed)
{
    QStringList words;
    for (const QString& part : typed.split(QLatin1Char(','))) {
        const QString word = part.simplified().toUpper();
        if (!objectPrivileges().contains(word))
            return std::nullopt;
        if (!words.contains(word))
            words << word;
    }
    return words.join(QStringLiteral(", "));
}

// Stops at the first field that fails, leaving request empty and the reason in problem. The caller
// has to test request before using it.
ReadForm readForm(const GrantForm& form)
{
    ReadForm read;
    const std::optional<QString> owner = typedSqlName(form.owner);
    if (!owner) {
        read.problem = simpleSqlNameMessage(QStringLiteral("Owner"), form.owner.trimmed());
        return read;
    }
    const std::optional<QString> grantee = typedSqlName(form.grantee);
    if (!grantee) {
        read.problem = simpleSqlNameMessage(QStringLiteral("Grantee"), form.grantee.trimmed());
        return read;
    }
    const std::optional<QString> rights = privilegeWords(form.rights);
    if (!rights) {
        read.problem = QStringLiteral("Rights \"%1\" are not object privileges: give words such as ALL, SELECT, "
                                      "INSERT, UPDATE, DELETE, REFERENCES, separated by commas.")
                           .arg(form.rights.trimmed());
        return read;
    }
    // Empty parts are skipped here, unlike in the rights. The types are not compared with a known
    // list; an unknown one simply matches no object.
    QStringList types;
    for (const QString& part : form.types.split(QLatin1Char(','))) {
        const QString type = part.simplified().toUpper();
        if (!type.isEmpty())
            types << type;
    }
    if (types.isEmpty()) {
        read.problem = QStringLiteral("Give at least one object type.");
        return read;
    }
    GrantRequest request;
    request.owner = *owner;
    request.filter = form.filter.trimmed().isEmpty() ? QStringLiteral("%") : form.filter.trimmed();
    // "table, package body" becomes ",TABLE,PACKAGE BODY,". The block searches for ",PACKAGE,", so
    // PACKAGE is not found inside PACKAGE BODY.
    request.typeList = QLatin1Char(',') + types.join(QLatin1Char(',')) + QLatin1Char(',');
    request.rights = *rights;
    request.grantee = *grantee;
    request.action = form.revoke ? QStringLiteral("REVOKE") : QStringLiteral("GRANT");
    read.request = request;
    return read;
}

// Only the connected user's name is upper-cased; the owner is compared exactly as the request
// holds it.
bool ownOwner(const GrantRequest& request, const QString& connectedUser)
{
    return request.owner == connectedUser.toUpper();
}

// The owner is used only in the variant that calls the owner's procedure; that variant also leaves
// the procedure itself out of the objects to be granted.
QString blockText(bool ownerProcedure, const QString& owner)
{
    const QString run = ownerProcedure ? QString::fromLatin1(kOwnerRun).arg(quotedIdentifier(owner))
                                       : QString::fromLatin1(kOwnRun);
    const QString exclude = ownerProcedure ? QStringLiteral(" and object_name <> 'DODELIPRAVICE'") : QString();
    // One arg call fills all three places, so a percent sign in the already inserted owner name is
    // not taken for a marker. The block tests for more than 50 failures: the 51st is still listed,
    // then the note is added and the loop ends. The text is read as UTF-8 because that note
    // contains a Č.
    return QString::fromUtf8(kBlock).arg(run, exclude, QString::number(kErrorsListed));
}

// Only the exact text "OK" is success; an empty answer counts as a failure with no objects named.
GrantOutcome answerOf(const QString& result)
{
    GrantOutcome outcome;
    outcome.ok = result == QLatin1String("OK");
    outcome.text = result;
    if (outcome.ok)
        return outcome;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    for (const QString& line : result.split(lineEnd, Qt::SkipEmptyParts)) {
        // The name is what precedes the first " - ": "RACUNI - ORA-01031: insufficient privileges"
        // yields RACUNI.
        const qsizetype reason = line.indexOf(QStringLiteral(" - "));
        const QString name = (reason < 0 ? line : line.left(reason)).trimmed();
        // The leading space marks the block's note about too many errors, which is not an object
        // name.
        if (!name.isEmpty() && !line.startsWith(QLatin1Char(' ')))
            outcome.failedObjects << name;
    }
    return outcome;
}

// failedObjects stays empty, as no single object is to blame. The first line depends only on the
// variant used; the server's text below it gives the actual cause.
GrantOutcome blockFailed(bool ownerProcedure, const QString& owner, const QString& serverText)
{
    GrantOutcome outcome;
    outcome.text = ownerProcedure ? QStringLiteral("PROCEDURE ") + owner + QStringLiteral(".DODELIPRAVICE NE OBSTAJA !")
                                  : QStringLiteral("NAPAKA PRI KLICANJU PROCEDURE ZA DODELJEVANJU PRAVIC!");
    outcome.text += QStringLiteral("\r\n") + serverText;
    return outcome;
}

} // namespace grantrights
