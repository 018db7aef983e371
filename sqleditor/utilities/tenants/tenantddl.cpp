/*
 * Turns the data of a tenant row or a list of user names into chains of SQL steps, runs such
 * chains through a function the caller passes in, and reads the outcome back from the record. The
 * normal path is a check with accountProblem, then a function that builds chains, then runChains,
 * whose record goes to allOk, recordLines or deleteOutcome. Steps that need each other share a
 * chain; independent ones get a chain each, so one failure does not hold up the rest. PostTracker
 * holds the state between calls and decides whether a post creates users, changes passwords or
 * runs nothing.
 */
#include "sqleditor/utilities/tenants/tenantddl.h"

#include "common/sqlname.h"

#include <algorithm>

namespace tenants {

namespace {

// The tablespaces a tenant's users are created in (two blanks before "temporary", as the installations
// have always had them).
const QString kTablespaces = QStringLiteral(" default tablespace vesk_pr  temporary tablespace temp");

// Granted in one statement as the last step of a schema user's chain, so a failure here leaves the
// user created and holding the roles of the step before.
const QStringList kSystemPrivileges = {
    QStringLiteral("EXECUTE ANY PROCEDURE"), QStringLiteral("SELECT ANY DICTIONARY"), QStringLiteral("SELECT ANY TABLE"),
    QStringLiteral("UNLIMITED TABLESPACE"),  QStringLiteral("UPDATE ANY TABLE"),      QStringLiteral("DELETE ANY TABLE"),
    QStringLiteral("INSERT ANY TABLE"),      QStringLiteral("CREATE SEQUENCE"),       QStringLiteral("DROP ANY SEQUENCE")};

// The longest application user name the tenant tables and older servers take.
constexpr int kUserNameMaxBytes = 30;

// Keeps the statement sent apart from the text shown, so that a password in the DDL does not reach
// the record.
Step fromDdl(const userddl::Ddl& ddl)
{
    return {ddl.sql, ddl.display};
}

// The name is trimmed but the password is not: a password of blanks counts as filled, a name of
// blanks does not.
bool filled(const SchemaAccount& account)
{
    return !account.user.trimmed().isEmpty() && !account.password.isEmpty();
}

// Falls back to the name as typed when checkedName refuses it; accounts that passed accountProblem
// do not take that path.
QString userOf(const SchemaAccount& account)
{
    return userddl::checkedName(account.user).value_or(account.user);
}

} // namespace

QString veskUser(int index)
{
    return QStringLiteral("IKOR") + QString::number(index);
}

QString ruziviUser(int index)
{
    return QStringLiteral("FKOR") + QString::number(index);
}

// IKOR5 and FKOR5 both give GKOR5, so the two schema users of a tenant share one role. rightsBlock
// builds the same name with substr(uporabnik, 2); the two must stay in step.
QString roleOf(const QString& schemaUser)
{
    return QStringLiteral("G") + schemaUser.mid(1);
}

// With 7 as the largest number the row gets 8, IKOR8 and FKOR8; an empty table starts at 1. Gaps
// below the largest number are not filled.
NewTenant newTenantDefaults(std::optional<int> largestIndex, const QString& largestInstance)
{
    NewTenant row;
    row.userIndex = largestIndex ? *largestIndex + 1 : 1;
    row.instance = largestInstance;
    row.userName = veskUser(row.userIndex);
    row.userVesk = row.userName;
    row.userRuzivi = ruziviUser(row.userIndex);
    return row;
}

// The statement is recorded exactly as it is sent, so one that contains a password must go through
// fromDdl instead.
Step plainStep(const QString& sql, const QMap<QString, QVariant>& binds)
{
    return {sql, sql, binds};
}

// Two chains of three steps, the first failing at its second step, leave five results: two from
// the first chain and three from the second. Steps passed over after a failure leave no line.
QList<StepResult> runChains(const QList<Chain>& chains, const StepRunner& run)
{
    QList<StepResult> record;
    for (const Chain& chain : chains) {
        for (const Step& step : chain) {
            const std::optional<QString> error = run(step);
            record.append({step.shown, error.value_or(QString())});
            if (error) {
                // StepResult::ok() tests for an empty error, so a failure without text needs a
                // placeholder or it would count as a success.
                if (record.last().error.isEmpty())
                    record.last().error = QStringLiteral("?");
                // Leaves the current chain; the outer loop goes on with the next one.
                break;
            }
        }
    }
    return record;
}

// True for an empty record too, as when no account was filled and nothing had to run.
bool allOk(const QList<StepResult>& record)
{
    return std::all_of(record.cbegin(), record.cend(), [](const StepResult& r) { return r.ok(); });
}

QStringList recordLines(const QList<StepResult>& record)
{
    QStringList lines;
    for (const StepResult& r : record)
        lines.append(r.ok() ? QStringLiteral("OK: ") + r.shown : QStringLiteral("NAPAKA: ") + r.shown + QStringLiteral(": ") + r.error);
    return lines;
}

std::optional<QString> accountProblem(const SchemaAccount& account)
{
    // A row may leave a schema user out. Its password is then not checked, and the functions that
    // build chains pass the account over.
    if (account.user.trimmed().isEmpty())
        return std::nullopt;
    if (!userddl::checkedName(account.user))
        return simpleSqlNameMessage(QStringLiteral("Uporabnik"), account.user);
    if (userddl::passwordProblem(account.password))
        return QStringLiteral("Geslo uporabnika %1 ne sme vsebovati znaka \".").arg(account.user.trimmed().toUpper());
    return std::nullopt;
}

// Gives each filled account its own chain of three steps. If CREATE USER fails, for instance
// because the name is taken, the grants do not run, so an existing user does not receive DBA this
// way. PLV, granted here, is taken back by the "G" pass of rightsBlock.
QList<Chain> newTenantChains(const QList<SchemaAccount>& accounts)
{
    QList<Chain> chains;
    for (const SchemaAccount& account : accounts) {
        if (!filled(account))
            continue;
        const QString user = userOf(account);
        chains.append({fromDdl(userddl::createUser(user, account.password, kTablespaces)),
                       plainStep(userddl::grant({QStringLiteral("CONNECT"), QStringLiteral("PLV"), QStringLiteral("DBA")}, user)),
                       plainStep(userddl::grant(kSystemPrivileges, user))});
    }
    return chains;
}

// Accounts and old passwords are matched by position, so both lists must have the same order. A
// position beyond the end of oldPasswords reads as empty, which makes a filled password count as
// changed. Emptying a password produces no statement.
QList<Chain> passwordChangeChains(const QList<SchemaAccount>& accounts, const QStringList& oldPasswords)
{
    QList<Chain> chains;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        const SchemaAccount& account = accounts.at(i);
        if (account.user.trimmed().isEmpty() || account.password.isEmpty() || account.password == oldPasswords.value(i))
            continue;
        chains.append({fromDdl(userddl::alterPassword(userOf(account), account.password))});
    }
    return chains;
}

// User I5ANA of tenant 5 gets T5_ana5i: the name in small letters, reversed, behind the tenant
// number.
QString initialPassword(const QString& userName, int tenantIndex)
{
    QString reversed = userName.toLower();
    std::reverse(reversed.begin(), reversed.end());
    return QStringLiteral("T%1_%2").arg(tenantIndex).arg(reversed);
}

// The name goes into both statements as given, without the check userOf makes, so the caller must
// pass a valid one.
Chain tenantUserChain(const QString& userName, int tenantIndex)
{
    return {fromDdl(userddl::createUser(userName, initialPassword(userName, tenantIndex), kTablespaces, true)),
            plainStep(userddl::grant({QStringLiteral("CONNECT")}, userName))};
}

// Tenant 12 and " ana " give I12ANA. The prefix counts towards the limit, which leaves 27
// characters for the name of a tenant with a two-digit number.
std::optional<QString> copiedUserName(int tenantIndex, const QString& isecName)
{
    const QString name = (QStringLiteral("I") + QString::number(tenantIndex) + isecName.trimmed()).toUpper();
    // The blank test is needed because the prefix alone, such as I12, could pass as a name.
    if (isecName.trimmed().isEmpty() || !isSimpleSqlName(name, kUserNameMaxBytes))
        return std::nullopt;
    return name;
}

// One step per chain means that each user leaves exactly one result, in the order of the list,
// whatever happens to the others. deleteOutcome depends on that.
QList<Chain> dropUserChains(const QStringList& users)
{
    QList<Chain> chains;
    for (const QString& user : users)
        chains.append({plainStep(userddl::dropUser(dictionaryUserName(user), false))});
    return chains;
}

// Pairs users and results by position. For three users with the results ok, ORA-01918 and
// ORA-01940 (user still connected), the first two count as dropped and the third is kept, so
// deleteTenant() is false.
DeleteOutcome deleteOutcome(const QStringList& users, const QList<StepResult>& record)
{
    DeleteOutcome outcome;
    for (qsizetype i = 0; i < users.size(); ++i) {
        // A user without a result was not tried and counts as still there.
        const bool ran = i < record.size();
        const bool gone = ran && (record.at(i).ok() || record.at(i).error.startsWith(QStringLiteral("ORA-01918")));
        (gone ? outcome.dropped : outcome.kept).append(users.at(i));
    }
    return outcome;
}

// Entries hold the old name trimmed and in capitals, while skipped names stay as they came in. For
// tenant 5, "ana" becomes the pair ANA and I5ANA.
IsecCopy isecCopy(int tenantIndex, const QStringList& isecNames)
{
    IsecCopy copy;
    for (const QString& name : isecNames) {
        if (const std::optional<QString> newName = copiedUserName(tenantIndex, name))
            copy.entries.append({name.trimmed().toUpper(), *newName});
        else
            copy.skipped.append(name);
    }
    return copy;
}

// The letters in narediGrupe are independent, so "GX" runs both passes, and the order of the
// passes in the block matters: the role has to exist before "X" and "U" can grant to it or grant
// it on.
QString rightsBlock()
{
    // The user name is compared with the dictionary as it stands and quoted without changing its
    // case, so it must be bound in the dictionary's spelling. izvedi drops the result of
    // F_izvediSQL, which lets a second run pass over a CREATE ROLE that fails because the role
    // exists and still make the grants.
    return QStringLiteral(
        "declare\n"
        "  uporabnik varchar2(128) := :vUporabnik;\n"
        "  grupa varchar2(128) := 'G' || substr(uporabnik, 2);\n"
        "  crGrupe varchar2(10) := :narediGrupe;\n"
        "  function q(ime varchar2) return varchar2 is\n"
        "  begin\n"
        "    return sys.dbms_assert.enquote_name(ime, false);\n"
        "  end;\n"
        "  function F_izvediSQL(stavek varchar2) return boolean is\n"
        "  begin\n"
        "    execute immediate stavek;\n"
        "    return true;\n"
        "  exception\n"
        "    when others then\n"
        "      return false;\n"
        "  end;\n"
        "  procedure izvedi(stavek varchar2) is\n"
        "    izvedeno boolean;\n"
        "  begin\n"
        "    izvedeno := F_izvediSQL(stavek);\n"
        "  end;\n"
        "begin\n"
        "  if instr(crGrupe, 'G') > 0 then\n"
        "    izvedi('CREATE ROLE ' || q(grupa));\n"
        "    for u in (select 'I' || substr(uporabnik, 2) ime from dual union all\n"
        "              select 'F' || substr(uporabnik, 2) from dual) loop\n"
        "      izvedi('GRANT ' || q(grupa) || ' TO ' || q(u.ime));\n"
        "      izvedi('GRANT IGRUPA TO ' || q(u.ime));\n"
        "      izvedi('REVOKE PLV FROM ' || q(u.ime));\n"
        "    end loop;\n"
        "  end if;\n"
        "  if instr(crGrupe, 'X') > 0 then\n"
        "    for o in (select object_name, object_type from all_objects\n"
        "              where owner = uporabnik\n"
        "                and object_type in ('TABLE', 'PROCEDURE', 'FUNCTION', 'PACKAGE', 'VIEW')\n"
        "                and object_name <> 'PCKSEMAPHORSERVER') loop\n"
        "      if o.object_type in ('TABLE', 'VIEW') then\n"
        "        izvedi('GRANT ALL ON ' || q(uporabnik) || '.' || q(o.object_name) || ' TO ' || q(grupa));\n"
        "      else\n"
        "        izvedi('GRANT EXECUTE ON ' || q(uporabnik) || '.' || q(o.object_name) || ' TO ' || q(grupa));\n"
        "      end if;\n"
        "    end loop;\n"
        "  end if;\n"
        "  if instr(crGrupe, 'U') > 0 then\n"
        "    for u in (select userName from mivo_util.mivo_inst_users\n"
        "              where userIndex in (select userIndex from mivo_util.mivo_instalations\n"
        "                                  where userName = uporabnik)) loop\n"
        "      izvedi('GRANT ' || q(grupa) || ' TO ' || q(u.userName));\n"
        "      izvedi('GRANT IGRUPA TO ' || q(u.userName));\n"
        "    end loop;\n"
        "  end if;\n"
        "end;");
}

// The switch has no default, so a compiler can warn when a new state is not handled; None leaves
// it for the shared return.
QString stateName(PostState state)
{
    switch (state) {
    case PostState::Insert:
        return QStringLiteral("INSERT");
    case PostState::Edit:
        return QStringLiteral("EDIT");
    case PostState::None:
        break;
    }
    return QStringLiteral("NONE");
}

// The passwords must come in the order of the accounts later given to posted, because they are
// compared by position.
void PostTracker::editStarted(const QStringList& passwords)
{
    state_ = PostState::Edit;
    oldPasswords_ = passwords;
}

// In state None the answer is empty: no chains and no group pass.
PostTracker::AfterPost PostTracker::posted(const QList<SchemaAccount>& accounts)
{
    AfterPost after;
    if (state_ == PostState::Insert) {
        after.chains = newTenantChains(accounts);
        after.groupRights = true;
        // Without this a second post of the same row would try to create the users again.
        state_ = PostState::None;
    } else if (state_ == PostState::Edit) {
        after.chains = passwordChangeChains(accounts, oldPasswords_);
        // Replaced after the comparison above, which needs the former values. A second post in the
        // same edit is then compared with the passwords of the first one.
        oldPasswords_.clear();
        for (const SchemaAccount& account : accounts)
            oldPasswords_.append(account.password);
    }
    return after;
}

} // namespace tenants
