/*
 * Answers the tenant window's SQL from a small model in memory, so that what the window writes is
 * found again by what it reads later. Each handler matches a statement by its beginning and reads
 * or changes the lists in TenantServer, and a test may change the same lists directly. The fixture
 * installs the handlers, opens the window and offers the steps shared by the tests: clicking,
 * typing and searching the shown text for passwords. The handlers keep a pointer to the model, so
 * it has to stay in place while statements are answered.
 */
#pragma once

#include "sqleditor/utilities/tenants/moreusers.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

// The tenant window on a server that keeps the tenant tables, the Oracle users and the script store.
namespace tenanttest {

using oracle::FieldType;
using oracle::OracleError;
using oracle::scripted::Call;
using oracle::scripted::Response;

// The tenant tables and the Oracle users as a server keeps them: rows added, changed and deleted by what the
// window sends, users created and dropped, and chosen statements failing.
struct TenantServer {
    // The index is the key, and the insert handler keeps it unique. The last two members have
    // defaults, so a tenant can be written with the first seven values alone.
    struct Tenant {
        int index;
        QString name, instance, vesk, passVesk, ruzivi, passRuzivi;
        QString lastStatus = {};  // what the batch's last run over the tenant recorded
        QDateTime lastDate = {};
    };
    // Tests rely on these positions: tenants[1] is tenant 4. The highest index and the highest
    // instance lie in different rows, which shows that the two maxima are taken separately.
    QList<Tenant> tenants{{2, "IKOR2", "PROD2", "IKOR2", "v2", "FKOR2", "r2"},
                          {4, "IKOR4", "PROD1", "IKOR4", "v4", "FKOR4", "r4"}};
    // Tenant 2 has no entry, which reads as an empty list of users.
    QMap<int, QStringList> tenantUsers{{4, {"I4ANA", "I4BOSS"}}};
    // Holds the two main users of each tenant as well as the users listed under tenant 4. Creating
    // any of them again gives ORA-01920.
    QStringList oracleUsers{"IKOR2", "FKOR2", "IKOR4", "FKOR4", "I4ANA", "I4BOSS"};
    QStringList failing;  // statements starting with one of these fail
    // Covers mixed letter case and a name with a blank in it.
    QStringList isecUsers{"cene", "x y", "Bor"};
    // The script store: what each tenant ran, when and with which outcome.
    struct Script {
        QString name;
        QString stat;
        QString owner;
        QDateTime date;
        QString err;
        QString cont;
    };
    // The rows are chosen so that the queries differ: V700 was run only by IKOR2 and V702 only by
    // IKOR4, V701 failed for one and succeeded for the other, and V600 lies well before the rest.
    QList<Script> scripts{
        {"V600", "E", "IKOR4", QDateTime(QDate(2024, 1, 10), QTime(9, 0)), "ORA-00955", "create table c (x number)"},
        {"V700", "X", "IKOR2", QDateTime(QDate(2024, 3, 1), QTime(10, 0)), "", "create table a (x number)"},
        {"V701", "E", "IKOR2", QDateTime(QDate(2024, 3, 2), QTime(8, 30)), "ORA-00942: table or view does not exist",
         "insert into b values (1)"},
        {"V701", "X", "IKOR4", QDateTime(QDate(2024, 3, 2), QTime(9, 0)), "", "insert into b values (1)"},
        {"V702", "N", "IKOR4", QDateTime(QDate(2024, 3, 3), QTime(7, 45)), "", "update b set x = 2"}};

    // The scripts run by any tenant since the bound date whose name is like the bound pattern.
    QList<Script> since(const Call& call) const
    {
        const QDateTime from = call.binds.value("DATUM").toDateTime();
        // The pattern is reduced to a prefix: V7% becomes V7 and finds V700 to V702, and a lone %
        // finds every name. It therefore stands for LIKE only when the % is at the end. Without a
        // valid date nothing is found.
        const QString prefix = call.binds.value("SKRIPTE").toString().remove('%');
        QList<Script> found;
        for (const Script& s : scripts)
            if (!s.owner.isEmpty() && from.isValid() && s.date >= from && s.name.startsWith(prefix))
                found.append(s);
        return found;
    }
    // Gives each name once and in order, as a grouped or MINUS query would: V701 has two rows but
    // appears once.
    static QStringList names(const QList<Script>& list)
    {
        QStringList found;
        for (const Script& s : list)
            if (!found.contains(s.name))
                found.append(s.name);
        std::sort(found.begin(), found.end());
        return found;
    }
    // The names run by any tenant (as `since` finds them) that the tenant named `owner` has no row of.
    QStringList missing(const Call& call, const QString& owner) const
    {
        // The date limits only what others ran, not what the owner has. From 1 March 2024 with V%,
        // the names are V700, V701 and V702; IKOR4 has rows of the last two, so V700 is missing.
        QStringList found = names(since(call));
        for (const Script& s : scripts)
            if (s.owner == owner)
                found.removeAll(s.name);
        return found;
    }
    // The tenant's rows since the date with a status of the bound set.
    QList<Script> ran(const Call& call, const QString& owner) const
    {
        QList<Script> found;
        // The bound status is a set of letters: EN takes rows with E or N. An empty set finds
        // nothing; without that test a lookup in an empty text would be left to decide.
        for (const Script& s : since(call))
            if (s.owner == owner && !call.binds.value("STATUS").toString().isEmpty()
                && call.binds.value("STATUS").toString().contains(s.stat))
                found.append(s);
        return found;
    }

    static Response error(int code, const QString& message)
    {
        Response response;
        // The number is padded to five digits as Oracle writes it, so 1 becomes ORA-00001 and 1031
        // becomes ORA-01031.
        response.error = OracleError(code, QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(message));
        return response;
    }

    // Gives an error when the statement is one a test wants to fail, and nothing when the handler
    // should go on. Both sides are in upper case for the comparison. Only handlers that call this
    // heed the list, so naming another statement there has no effect.
    std::optional<Response> failure(const Call& call) const
    {
        for (const QString& start : failing)
            if (oracle::scripted::ScriptedServer::normalised(call.sql).startsWith(start.toUpper()))
                return error(1031, "insufficient privileges");
        return std::nullopt;
    }

    void install(oracle::scripted::ScriptedServer& server)
    {
        // Passwords are left out of this answer, since these rows feed a grid. A tenant without a
        // run gets a null date instead of an invalid one.
        server.onPattern("^select userIndex, userName, fullName, instance").answers([this](const Call&) {
            Response r;
            r.columns = {{"USERINDEX", FieldType::Integer}, {"USERNAME"}, {"FULLNAME"}, {"INSTANCE"}, {"USER_VESK"},
                         {"USER_RUZIVI"}, {"LASTSCRIPTSTATUS"}, {"LASTSCRIPTDATE", FieldType::Date},
                         {"LASTSCRIPTERRORS", FieldType::Integer}};
            for (const Tenant& t : tenants)
                r.rows.append({t.index, t.name, QString(), t.instance, t.vesk, t.ruzivi, t.lastStatus,
                               t.lastDate.isValid() ? QVariant(t.lastDate) : QVariant(), QVariant()});
            return r;
        });
        server.onPattern("^select max\\(userIndex\\)").answers([this](const Call&) {
            Response r;
            r.columns = {{"USERINDEX", FieldType::Integer}, {"INSTANCE"}};
            // Both values start as null, so with no tenants the answer is still one row, holding
            // nulls, as an aggregate query gives.
            QVariant index, instance;
            for (const Tenant& t : tenants) {
                index = std::max(index.toInt(), t.index);
                instance = std::max(instance.toString(), t.instance);
            }
            r.rows.append({index, instance});
            return r;
        });
        server.onPattern("^insert into mivo_util\\.mivo_instalations").answers([this](const Call& call) {
            const int index = call.binds.value("USERINDEX").toInt();
            // The key is checked before the row is added, so a refused insert leaves the list as
            // it was.
            for (const Tenant& t : tenants)
                if (t.index == index)
                    return error(1, "unique constraint (MIVO_UTIL.PK_MIVO_INSTALATIONS) violated");
            tenants.append({index, call.binds.value("USERNAME").toString(), call.binds.value("INSTANCE").toString(),
                            call.binds.value("USERVESK").toString(), call.binds.value("PASSVESK").toString(),
                            call.binds.value("USERRUZIVI").toString(), call.binds.value("PASSRUZIVI").toString()});
            Response r;
            r.rowsProcessed = 1;
            return r;
        });
        server.onPattern("^update mivo_util\\.mivo_instalations").answers([this](const Call& call) {
            for (Tenant& t : tenants) {
                if (t.index != call.binds.value("USERINDEX").toInt())
                    continue;
                // An empty bind means that the password was not changed, so the stored one is
                // kept. Without this, changing one password would wipe out the other.
                const auto keep = [](const QVariant& value, const QString& old) {
                    return value.toString().isEmpty() ? old : value.toString();
                };
                t.passVesk = keep(call.binds.value("PASSVESK"), t.passVesk);
                t.passRuzivi = keep(call.binds.value("PASSRUZIVI"), t.passRuzivi);
            }
            Response r;
            r.rowsProcessed = 1;
            return r;
        });
        server.onPattern("^create user (\\w+)").answers([this](const Call& call) {
            // A failure asked for by the test goes first, and the name conflict is checked only
            // after it. In both cases the user is not added.
            if (auto f = failure(call))
                return *f;
            // The name is the third word: in CREATE USER IKOR5 IDENTIFIED BY it is IKOR5. The
            // lookup respects letter case, so names must arrive in upper case, as the list holds
            // them.
            const QString user = call.sql.section(' ', 2, 2);
            if (oracleUsers.contains(user))
                return error(1920, QStringLiteral("user name '%1' conflicts with another user or role name").arg(user));
            oracleUsers.append(user);
            return Response{};
        });
        // These change nothing in the model; a test sees them only in the list of calls.
        server.onPattern("^(grant|alter user)").answers([this](const Call& call) { return failure(call).value_or(Response{}); });
        server.onPattern("^select userName from mivo_util\\.mivo_inst_users").answers([this](const Call& call) {
            Response r;
            r.columns = {{"USERNAME"}};
            for (const QString& user : tenantUsers.value(call.binds.value("USERINDEX").toInt()))
                r.rows.append({user});
            return r;
        });
        server.onPattern("^drop user").answers([this](const Call& call) {
            if (auto f = failure(call))
                return *f;
            // Only the Oracle user goes. Its row under the tenant stays until the window deletes
            // it with a statement of its own, which lets a test check the order of the two.
            oracleUsers.removeAll(call.sql.section(' ', 2, 2));
            return Response{};
        });
        server.onPattern("^delete mivo_util\\.mivo_inst_users").answers([this](const Call& call) {
            tenantUsers[call.binds.value("USERINDEX").toInt()].removeAll(call.binds.value("USERNAME").toString());
            return Response{};
        });
        server.onPattern("^select userIndex, userName, instance, user_Vesk, user_Ruzivi from").answers([this](const Call&) {
            Response r;
            r.columns = {{"USERINDEX", FieldType::Integer}, {"USERNAME"}, {"INSTANCE"}, {"USER_VESK"}, {"USER_RUZIVI"}};
            for (const Tenant& t : tenants)
                r.rows.append({t.index, t.name, t.instance, t.vesk, t.ruzivi});
            return r;
        });
        // Passwords are handed out for one tenant at a time, by its index. An unknown index gives
        // no row.
        server.onPattern("^select pass_Vesk, pass_Ruzivi").answers([this](const Call& call) {
            Response r;
            r.columns = {{"PASS_VESK"}, {"PASS_RUZIVI"}};
            for (const Tenant& t : tenants)
                if (t.index == call.binds.value("USERINDEX").toInt())
                    r.rows.append({t.passVesk, t.passRuzivi});
            return r;
        });
        server.onPattern("^select userIndex from mivo_util\\.mivo_inst_users").answers([this](const Call& call) {
            Response r;
            r.columns = {{"USERINDEX", FieldType::Integer}};
            // Goes through all tenants, since a user name may be taken by one other than the
            // chosen tenant.
            for (auto t = tenantUsers.cbegin(); t != tenantUsers.cend(); ++t)
                if (t.value().contains(call.binds.value("UPOR").toString()))
                    r.rows.append(oracle::scripted::Row{t.key()});
            return r;
        });
        server.onPattern("^select userName from all_users").answers([this](const Call& call) {
            Response r;
            r.columns = {{"USERNAME"}};
            if (oracleUsers.contains(call.binds.value("UPOR").toString()))
                r.rows.append(oracle::scripted::Row{call.binds.value("UPOR")});
            return r;
        });
        server.onPattern("^select upper\\(userName\\) userName from isec_users").answers([this](const Call&) {
            Response r;
            r.columns = {{"USERNAME"}};
            for (const QString& user : isecUsers)
                r.rows.append(oracle::scripted::Row{user.toUpper()});
            return r;
        });
        server.onPattern("^insert into mivo_util\\.mivo_inst_users").answers([this](const Call& call) {
            if (auto f = failure(call))
                return *f;
            // The tenant's list is created when it has none yet, as is the case for tenant 2.
            tenantUsers[call.binds.value("IDX").toInt()].append(call.binds.value("UPOR").toString());
            return Response{};
        });
        // These two have no handler of their own, so they are accepted with the server's plain
        // answer and the script store stays as it is. A test checks them by their calls and binds.
        server.onPattern("^update isec_users");
        server.onPattern("^delete mivo_util\\.mivo_exs");
        server.onPattern("^declare uporabnik varchar2").answers([this](const Call& call) { return failure(call).value_or(Response{}); });
        installScriptStore(server);
        // No invalid objects unless a test says otherwise.
        server.onPattern("^select object_name, object_type,")
            .returns({{"OBJECT_NAME"}, {"OBJECT_TYPE"}, {"SPREMENJENO"}, {"KLJUC"}}, {});
        // The batch's hosting run: the whole rows, and the outcome of a tenant's run.
        server.onPattern("^select \\* from MIVO_UTIL\\.MIVO_INSTALATIONS order by userIndex").answers([this](const Call&) {
            Response r;
            r.columns = {{"USERINDEX", FieldType::Integer}, {"INSTANCE"}, {"USER_VESK"}, {"PASS_VESK"}, {"USER_RUZIVI"},
                         {"PASS_RUZIVI"}, {"USERNAME"}};
            for (const Tenant& t : tenants)
                r.rows.append({t.index, t.instance, t.vesk, t.passVesk, t.ruzivi, t.passRuzivi, t.name});
            return r;
        });
        // The general update pattern above also fits this statement, so this one has to be
        // registered after it. The general handler would look for the bind USERINDEX, find 0 where
        // only UPOR is given, and record nothing.
        server.onPattern("^update mivo_util\\.mivo_instalations set lastScriptStatus").answers([this](const Call& call) {
            for (Tenant& t : tenants) {
                if (t.index == call.binds.value("UPOR").toInt()) {
                    t.lastStatus = call.binds.value("STATUS").toString();
                    t.lastDate = call.binds.value("DATUM").toDateTime();
                }
            }
            Response r;
            r.rowsProcessed = 1;
            return r;
        });
        server.onPattern("^delete mivo_util\\.mivo_instalations").answers([this](const Call& call) {
            // Only the tenant's row is removed. Its users keep their entries, so users left behind
            // by a wrong order of deletion would show.
            tenants.removeIf([&](const Tenant& t) { return t.index == call.binds.value("USERINDEX").toInt(); });
            return Response{};
        });
    }

    void installScriptStore(oracle::scripted::ScriptedServer& server)
    {
        server.onPattern("^select trunc\\(max\\(script_date\\)\\) datum from mivo_util\\.mivo_exs").answers([this](const Call&) {
            Response r;
            r.columns = {{"DATUM", FieldType::Date}};
            QDateTime last;
            for (const Script& s : scripts)
                if (!s.owner.isEmpty() && (!last.isValid() || s.date > last))
                    last = s.date;
            // The time is cut off, as trunc does: the last run on 3 March 2024 at 7:45 gives that
            // day at midnight. With no rows the answer is one row with a null.
            r.rows.append(oracle::scripted::Row{last.isValid() ? QVariant(QDateTime(last.date(), QTime(0, 0))) : QVariant()});
            return r;
        });
        server.onPattern("^select script_name from mivo_util\\.mivo_exs where script_date>=:datum").answers([this](const Call& call) {
            Response r;
            r.columns = {{"SCRIPT_NAME"}};
            for (const QString& name : names(since(call)))
                r.rows.append(oracle::scripted::Row{name});
            return r;
        });
        // The pattern for the tenant grid in install() fits these statements too. Being registered
        // later, this one takes those that name lastScriptStatus right after the instance.
        server.onPattern("^select userIndex, userName, fullName, instance, lastScriptStatus").answers([this](const Call& call) {
            Response r;
            r.columns = {{"USERINDEX", FieldType::Integer}, {"USERNAME"}, {"FULLNAME"}, {"INSTANCE"}, {"LASTSCRIPTSTATUS"},
                         {"LASTSCRIPTDATE", FieldType::Date}, {"LASTSCRIPTERRORS", FieldType::Integer}};
            // Two queries share this beginning. One with a minus asks for tenants that lack a
            // script, the other for tenants that ran one with a status of the bound set.
            const bool lacking = call.sql.contains("minus");
            for (const Tenant& t : tenants)
                if (lacking ? !missing(call, t.name).isEmpty() : !ran(call, t.name).isEmpty())
                    r.rows.append({t.index, t.name, QString(), t.instance, QString(), QVariant(), QVariant()});
            return r;
        });
        server.onPattern("^select script_name, script_counter, script_stat").answers([this](const Call& call) {
            Response r;
            r.columns = {{"SCRIPT_NAME"}, {"SCRIPT_COUNTER", FieldType::Integer}, {"SCRIPT_STAT"},
                         {"SCRIPT_DATE", FieldType::Date}, {"SCRIPT_ERR"}, {"SCRIPT_CONT", FieldType::Long}};
            // The tenant is bound by its name here, not by its index, because the script rows know
            // their owner by name.
            for (const Script& s : ran(call, call.binds.value("UPOR").toString()))
                r.rows.append({s.name, 1, s.stat, s.date, s.err, s.cont});
            return r;
        });
        server.onPattern("^select script_name from mivo_util\\.mivo_exs where script_date >= :datum .* minus").answers([this](const Call& call) {
            Response r;
            r.columns = {{"SCRIPT_NAME"}};
            for (const QString& name : missing(call, call.binds.value("UPOR").toString()))
                r.rows.append(oracle::scripted::Row{name});
            return r;
        });
    }
};

// Each test gets its own model and its own window, so changes to the tenants or to the failing
// statements do not carry over.
class MoreUsersWindow : public EditorWindowTest {
protected:
    MoreUsersWindow()
    {
        // The handlers must be in place before the window exists, because opening it already reads
        // the tenants.
        state.install(server());
        window = new TfmMoreUsers(*main);
        window->show();
        EXPECT_TRUE(fixtures::answered(*window->paWait));
    }
    // The window goes first: this body runs before the model is destroyed and before the base
    // class gives up the main window that this one refers to.
    ~MoreUsersWindow() override { delete window; }

    void click(QPushButton* button)
    {
        button->click();
        // The answer may arrive after the click returns, so the check that follows would otherwise
        // see the state from before it.
        EXPECT_TRUE(fixtures::answered(*window->paWait));
    }

    static void type(QLineEdit* edit, const QString& text)
    {
        // Selecting all first makes the new text replace the old one instead of being added to it.
        // The edit is signalled with textEdited, to which the window reacts by changing its state.
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
        emit edit->textEdited(edit->text());
    }

    // Nothing the window sent for display, showed or recorded holds one of the passwords.
    void expectNoPasswordShown(const QStringList& passwords)
    {
        // Gathers the prompts, the record of statements and every cell of the tenant grid,
        // including columns that hold no user name, so that a password added to the grid's query
        // would be noticed.
        QStringList shown = prompts->errors + prompts->messages + prompts->questions;
        shown.append(window->meKoraki->toPlainText());
        for (int row = 0; row < window->dbUsers->model()->rowCount(); ++row)
            for (int column = 0; column < window->dbUsers->model()->columnCount(); ++column)
                shown.append(window->dbUsers->model()->index(row, column).data().toString());
        // Looks for each password anywhere in a text, with letter case respected. Passwords given
        // here must be neither empty nor so short that they occur in ordinary words.
        for (const QString& password : passwords)
            for (const QString& text : shown)
                EXPECT_FALSE(text.contains(password)) << text.toStdString();
    }

    TenantServer state;
    TfmMoreUsers* window = nullptr;
};

} // namespace tenanttest
