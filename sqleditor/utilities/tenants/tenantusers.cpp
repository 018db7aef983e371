// The tenant window's page "Uporabniki": the users of a tenant, added with their Oracle user, dropped with it,
// copied from the tenant's ISEC_USERS, and the rights passes.
#include "sqleditor/utilities/tenants/moreusers.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using tenants::Chain;
using tenants::Step;

// The bind userIndex is set by reloadTenantUsers and read back by btBrisiUporClick, so it also
// tells whose users are on show.
const QStringList kInstUporSql = {QStringLiteral("select userName from mivo_util.mivo_inst_users"),
                                  QStringLiteral("where userIndex = :userIndex order by userName")};
// The search covers all tenants, as the where clause has no tenant condition: a name recorded for
// one tenant cannot be added to another by btDodajUporClick.
const QStringList kInstUporCheckSql = {QStringLiteral("select userIndex from mivo_util.mivo_inst_users"),
                                       QStringLiteral("where userName = :upor")};
const QStringList kUserExistsSql = {QStringLiteral("select userName from all_users where userName = :upor")};
// Names of the tenant's isec_users that are not yet recorded for it. MINUS also removes
// duplicates, so names differing only in case come out once: with ANA, ana, BOR and VESK in
// isec_users and BOR already recorded, the result is ANA alone.
const QStringList kIsecUsersSql = {
    QStringLiteral("select upper(userName) userName from isec_users where upper(userName) <> 'VESK'"),
    QStringLiteral("minus"),
    QStringLiteral("select upper(u.userName) from mivo_util.mivo_inst_users u, mivo_util.mivo_instalations i"),
    QStringLiteral("where u.userIndex = i.userIndex and i.userName = :upor")};
const QString kInsertUser =
    QStringLiteral("insert into mivo_util.mivo_inst_users (userIndex, userName) values (:IDX, :UPOR)");
const QString kRenameIsec = QStringLiteral("update isec_users set userName = :uporNew where userName = :uporOld");
// Both conditions are needed to limit the delete to the chosen tenant's row.
const QString kDeleteUser =
    QStringLiteral("delete mivo_util.mivo_inst_users where userIndex = :userIndex and userName = :userName");

// The same statement text fills both leading members of the step; the values travel apart from it
// in binds.
Step plain(const QString& sql, const QMap<QString, QVariant>& binds = {})
{
    return {sql, sql, binds};
}

// Reads from the current record, so the caller first makes sure that there is one.
QString fieldText(const oracle::DataSet& dataSet, const char* name)
{
    return dataSet.fieldByName(QLatin1String(name))->asString();
}

} // namespace

// Needs quInst and osOracleTMP to exist already, since the grid and quIsecUsers are bound to them
// here. The buttons get their handlers separately, in connectUsersPage.
QWidget* TfmMoreUsers::createUsersPage()
{
    tsUporabniki = new QWidget(pcMain);
    tsUporabniki->setObjectName(QStringLiteral("tsUporabniki"));
    oracle::Session* session = fmMain.osOracle;
    quInstUpor = windowparts::dataSet(session, this, QStringLiteral("quInstUpor"), kInstUporSql);
    // The tenant's index is a number, so it is declared by hand as an Integer.
    quInstUpor->declareVariable(QStringLiteral("userIndex"), oracle::VariableType::Integer);
    quInstUporCheck = windowparts::dataSet(session, this, QStringLiteral("quInstUporCheck"), kInstUporCheckSql, {"upor"});
    quUserExists = windowparts::dataSet(session, this, QStringLiteral("quUserExists"), kUserExistsSql, {"upor"});
    // Unlike the other three data sets this one runs on osOracleTMP, so that isec_users is
    // resolved for the tenant's account logged on there. It can be opened only after tenantLogon
    // has succeeded.
    quIsecUsers = windowparts::dataSet(osOracleTMP, this, QStringLiteral("quIsecUsers"), kIsecUsersSql, {"upor"});
    // Read whole on the worker, so that no fetch of theirs runs on the window's thread.
    quInstUpor->setQueryAllRecords(true);
    quIsecUsers->setQueryAllRecords(true);

    auto* page = new QVBoxLayout(tsUporabniki);
    auto* grids = new QHBoxLayout;
    dbgInst = windowparts::grid(tsUporabniki, QStringLiteral("dbgInst"), quInst);
    dbgUpor = windowparts::grid(tsUporabniki, QStringLiteral("dbgUpor"), quInstUpor);
    grids->addWidget(dbgInst, 2);
    grids->addWidget(dbgUpor, 1);
    page->addLayout(grids, 1);
    auto* row = new QHBoxLayout;
    edInst = windowparts::upperEdit(tsUporabniki, QStringLiteral("edInst"));
    edInst->setText(QStringLiteral("%"));
    btOsveziInst = windowparts::button(tsUporabniki, QStringLiteral("btOsveziInst"), QStringLiteral("&Osveži"));
    edNovUpor = windowparts::upperEdit(tsUporabniki, QStringLiteral("edNovUpor"));
    btDodajUpor = windowparts::button(tsUporabniki, QStringLiteral("btDodajUpor"), QStringLiteral("Dodaj"));
    btBrisiUpor = windowparts::button(tsUporabniki, QStringLiteral("btBrisiUpor"), QStringLiteral("Briši"));
    row->addWidget(windowparts::label(tsUporabniki, QStringLiteral("laInst"), QStringLiteral("Instalacija:")));
    row->addWidget(edInst);
    row->addWidget(btOsveziInst);
    row->addStretch(1);
    row->addWidget(windowparts::label(tsUporabniki, QStringLiteral("laNovUpor"), QStringLiteral("Uporabnik:")));
    row->addWidget(edNovUpor);
    row->addWidget(btDodajUpor);
    row->addWidget(btBrisiUpor);
    page->addLayout(row);
    auto* buttons = new QHBoxLayout;
    BtPravice = windowparts::button(tsUporabniki, QStringLiteral("BtPravice"), QStringLiteral("Nastavi pravice"),
                                    QStringLiteral("naredi grupe s pravicami in uporabnikom dodeli pravice do grup"));
    btPrepisi = windowparts::button(tsUporabniki, QStringLiteral("btPrepisi"), QStringLiteral("&Prepiši iz ISEC_USERS"));
    btKonecUpor = windowparts::button(tsUporabniki, QStringLiteral("btKonecUpor"), QStringLiteral("&Konec"));
    buttons->addWidget(BtPravice);
    buttons->addWidget(btPrepisi);
    buttons->addStretch(1);
    buttons->addWidget(btKonecUpor);
    page->addLayout(buttons);
    return tsUporabniki;
}

// The four action buttons run their handlers inside reportErrors. That covers what a handler does
// directly; failures of the statements it starts come back in their answers, which the callbacks
// check themselves.
void TfmMoreUsers::connectUsersPage()
{
    // The inner lambdas capture the handler pointer by value, because they outlive this helper.
    const auto on = [this](QPushButton* button, void (TfmMoreUsers::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btOsveziInst, &TfmMoreUsers::btOsveziInstClick);
    on(btDodajUpor, &TfmMoreUsers::btDodajUporClick);
    on(btBrisiUpor, &TfmMoreUsers::btBrisiUporClick);
    on(BtPravice, &TfmMoreUsers::BtPraviceClick);
    on(btPrepisi, &TfmMoreUsers::btPrepisiClick);
    connect(btKonecUpor, &QPushButton::clicked, this, &QWidget::close);
    // Choosing a tenant lists its users and makes it the program's tenant, as on "Invalidni objekti".
    connect(dbgInst, &QAbstractItemView::clicked, this, [this] {
        // A click while a statement is running is dropped, not queued. Otherwise the users are
        // loaded first, and chooseTenantSide follows only when that load succeeded.
        if (!paWait->running())
            fmMain.prompts().reportErrors(this, [this] { reloadTenantUsers([this] { chooseTenantSide(); }); });
    });
}

// Fills quInst and calls `then` only on success, so a follow-up step can count on an open data
// set, though not on a record in it.
void TfmMoreUsers::reloadTenants(const std::function<void()>& then)
{
    // The tenants whose name is like the pattern, or those owning invalid objects.
    const bool onlyWithInvalid = cbSamoInvalidni->isChecked();
    // Only the list by name has the bind :inst, so the variable is declared in that case alone.
    // With the box checked, the pattern in edInst plays no part.
    quInst->setSQL(tenants::tenantListSql(onlyWithInvalid));
    quInst->deleteVariables();
    if (!onlyWithInvalid) {
        quInst->declareVariable(QStringLiteral("inst"), oracle::VariableType::String);
        // An empty field is taken as "%": Oracle treats an empty string as null, and a LIKE with
        // null matches no row.
        quInst->setVariable(QStringLiteral("inst"), edInst->text().isEmpty() ? QStringLiteral("%") : edInst->text());
    }
    paWait->open(*quInst, [this, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        if (then)
            then();
    });
}

// Loads the users of quInst's current tenant. `then` is skipped both when there is no tenant and
// when the load fails.
void TfmMoreUsers::reloadTenantUsers(const std::function<void()>& then)
{
    if (!quInst->active() || quInst->isEmpty()) {
        // Without a tenant the former one's users must not stay on show, as btBrisiUporClick would
        // still act on them.
        quInstUpor->close();
        return;
    }
    quInstUpor->setVariable(QStringLiteral("userIndex"), quInst->fieldByName(QStringLiteral("USERINDEX"))->asInteger());
    paWait->open(*quInstUpor, [this, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        if (then)
            then();
    });
}

// The second load waits for the first one's callback, because it takes its index from the tenant
// record just read. The program's tenant is left alone here, unlike on a click in the grid.
void TfmMoreUsers::btOsveziInstClick()
{
    reloadTenants([this] { reloadTenantUsers(); });
}

// Reads the tenant's two passwords and hands them to `then`. The caller must have checked that
// quInst has a current record. A failed query is reported and ends the chain, while a tenant
// without a password row goes on with two empty strings.
void TfmMoreUsers::withPasswords(std::function<void(const QString&, const QString&)> then)
{
    quGeslo->setVariable(QStringLiteral("userIndex"), quInst->fieldByName(QStringLiteral("USERINDEX"))->asInteger());
    paWait->open(*quGeslo, [this, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        const QString passVesk = quGeslo->isEmpty() ? QString() : fieldText(*quGeslo, "PASS_VESK");
        const QString passRuzivi = quGeslo->isEmpty() ? QString() : fieldText(*quGeslo, "PASS_RUZIVI");
        // The values are copied out before this close, and the data set does not keep them open
        // while `then` starts further work.
        quGeslo->close();
        then(passVesk, passRuzivi);
    });
}

// Checks in order that a tenant is chosen, that the name is valid, that no tenant has it yet and
// that the change is allowed; then addTenantUser takes over. The name and index are captured
// before the query, so they stay those of the moment of the click.
void TfmMoreUsers::btDodajUporClick()
{
    if (!quInst->active() || quInst->isEmpty())
        return;
    const std::optional<QString> name = userddl::checkedName(edNovUpor->text());
    // The limit counts UTF-8 bytes, not characters: 29 plain letters and one Č make 30 characters
    // but 31 bytes, which is too long.
    if (!name || name->toUtf8().size() > 30) {
        fmMain.prompts().error(this, simpleSqlNameMessage(QStringLiteral("Uporabnik"), edNovUpor->text(), 30));
        return;
    }
    const int index = int(quInst->fieldByName(QStringLiteral("USERINDEX"))->asInteger());
    quInstUporCheck->setVariable(QStringLiteral("upor"), *name);
    paWait->open(*quInstUporCheck, [this, name, index](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        // The finding is kept in a variable first, because it can no longer be asked once the data
        // set is closed.
        const bool taken = !quInstUporCheck->isEmpty();
        quInstUporCheck->close();
        if (taken) {
            fmMain.prompts().error(this, QStringLiteral("Izbrani uporabnik že obstaja ! Index: %1  %2").arg(index).arg(*name));
            edNovUpor->clear();
            return;
        }
        if (mayChange(QStringLiteral("Nov uporabnik instalacije")))
            addTenantUser(*name, index);
    });
}

// Works in three stages, each started from the callback of the one before: look for the Oracle
// user, create it if it is not there, then insert the row. A failed creation is shown and leaves
// the table untouched.
void TfmMoreUsers::addTenantUser(const QString& name, int index)
{
    quUserExists->setVariable(QStringLiteral("upor"), name);
    paWait->open(*quUserExists, [this, name, index](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        const bool exists = !quUserExists->isEmpty();
        quUserExists->close();
        // A new name gets its Oracle user first; the row is posted only when the user is there.
        const QList<Chain> create = exists ? QList<Chain>{} : QList<Chain>{tenants::tenantUserChain(name, index)};
        runSteps(create, [this, name, index](const Record& created) {
            if (!tenants::allOk(created)) {
                showRecord(QStringLiteral("Uporabnik ") + name + QStringLiteral(" ni dodan"), created);
                return;
            }
            runSteps({{plain(kInsertUser, {{QStringLiteral("IDX"), index}, {QStringLiteral("UPOR"), name}}),
                       plain(QStringLiteral("commit"))}},
                     [this, name, created](const Record& posted) {
                         // The records of both stages are shown together, whether or not the
                         // insert went through, so a user created without its row can be seen
                         // there.
                         showRecord(QStringLiteral("Nov uporabnik ") + name, created + posted);
                         edNovUpor->clear();
                         reloadTenantUsers();
                     });
        });
    });
}

// Drops the Oracle user before its row, so that a user that could not be dropped stays in the list
// and can be tried again.
void TfmMoreUsers::btBrisiUporClick()
{
    if (!quInstUpor->active() || quInstUpor->isEmpty())
        return;
    const QString name = fieldText(*quInstUpor, "USERNAME");
    // The index comes from the variable the list was opened with, not from quInst's current
    // record, so it belongs to the name read from the same list.
    const int index = int(quInstUpor->getVariable(QStringLiteral("userIndex")).toInt());
    if (!mayChange(QStringLiteral("Brisanje uporabnika instalacije")))
        return;
    runSteps(tenants::dropUserChains({name}), [this, name, index](const Record& dropped) {
        // Whether to go on is decided by deleteOutcome: a name among the kept ones means its row
        // must stay.
        if (!tenants::deleteOutcome({name}, dropped).kept.isEmpty()) {
            showRecord(QStringLiteral("Uporabnik ") + name + QStringLiteral(" ni brisan"), dropped);
            return;
        }
        runSteps({{plain(kDeleteUser, {{QStringLiteral("USERINDEX"), index}, {QStringLiteral("USERNAME"), name}}),
                   plain(QStringLiteral("commit"))}},
                 [this, name, dropped](const Record& deleted) {
                     showRecord(QStringLiteral("Brisanje uporabnika ") + name, dropped + deleted);
                     reloadTenantUsers();
                 });
    });
}

// Runs a chain of callbacks: passwords, the rights of the groups, logon as the tenant's account,
// the rights of the users, and the joint report. The accounts and the instance are read before the
// first of them, so a later move in the grid does not mix two tenants.
void TfmMoreUsers::BtPraviceClick()
{
    if (!quInst->active() || quInst->isEmpty())
        return;
    const QString vesk = fieldText(*quInst, "USER_VESK");
    const QString ruzivi = fieldText(*quInst, "USER_RUZIVI");
    const QString instance = fieldText(*quInst, "INSTANCE");
    if (!mayChange(QStringLiteral("Nastavi pravice")))
        return;
    withPasswords([this, vesk, ruzivi, instance](const QString& passVesk, const QString& passRuzivi) {
        // The program's current accounts change as soon as the passwords are known, before the
        // rights passes, and they keep these values whatever the passes bring.
        fmMain.currUserAsVesk = vesk;
        fmMain.currPassAsVesk = passVesk;
        fmMain.currUserAsRuzivi = ruzivi;
        fmMain.currPassAsRuzivi = passRuzivi;
        groupRights(instance, {vesk, passVesk}, {ruzivi, passRuzivi}, [this, vesk, passVesk, instance](const Record& groups) {
            const auto done = [this, groups](const Record& users) {
                // Both the finished pass and a failed logon end in `done`, so the log off stands
                // here once.
                osOracleTMP->logOff();
                showRecord(QStringLiteral("Pravice"), groups + users);
                fmMain.prompts().information(this, QStringLiteral("PRAVICE nastavljene"));
            };
            tenantLogon(instance, vesk, passVesk, [this, vesk, done](Logon logon) {
                if (logon != Logon::Done) {
                    done({});
                    return;
                }
                // The record is shared because it is filled over several callbacks, after this
                // function has returned; `done` reads it when the last one is through.
                auto record = std::make_shared<Record>();
                runRights(vesk, QStringLiteral("U"), record, [done, record] { done(*record); });
            });
        });
    });
}

// Gathers the names that the tenant's isec_users has and the tenant's list lacks, then leaves the
// copying to copyIsecUsers. The temporary session stays logged on across that call, and
// copyIsecUsers logs it off at its end.
void TfmMoreUsers::btPrepisiClick()
{
    if (!quInst->active() || quInst->isEmpty())
        return;
    const int index = int(quInst->fieldByName(QStringLiteral("USERINDEX"))->asInteger());
    const QString tenant = fieldText(*quInst, "USERNAME");
    const QString vesk = fieldText(*quInst, "USER_VESK");
    const QString instance = fieldText(*quInst, "INSTANCE");
    if (!mayChange(QStringLiteral("Prepiši iz ISEC_USERS")))
        return;
    withPasswords([this, index, tenant, vesk, instance](const QString& passVesk, const QString&) {
        tenantLogon(instance, vesk, passVesk, [this, index, tenant](Logon logon) {
            if (logon != Logon::Done)
                return;
            quIsecUsers->setVariable(QStringLiteral("upor"), tenant);
            paWait->open(*quIsecUsers, [this, index](const oracle::RunAnswer& answer) {
                if (answer.failed()) {
                    // copyIsecUsers is not reached on this path, so the session is logged off
                    // here.
                    osOracleTMP->logOff();
                    fmMain.prompts().error(this, answer.error->text());
                    return;
                }
                // The names are collected and the query closed before copying starts, since the
                // copying changes the very tables the query reads.
                QStringList names;
                for (quIsecUsers->first(); !quIsecUsers->eof(); quIsecUsers->next())
                    names.append(fieldText(*quIsecUsers, "USERNAME"));
                quIsecUsers->close();
                const tenants::IsecCopy copy = tenants::isecCopy(index, names);
                // One list travels through the whole copy: the names refused here come first, the
                // errors of single names are added later, and all are shown in one message.
                auto failures = std::make_shared<QStringList>();
                for (const QString& skipped : copy.skipped)
                    failures->append(QStringLiteral("%1: ni veljavno ime uporabnika").arg(skipped));
                copyIsecUsers(copy.entries, index, failures);
            });
        });
    });
}

// Handles one name per call and calls itself from the callbacks with the rest. For entries A and B
// the first call takes A and passes on B, the second takes B and passes on an empty list, and the
// third finishes. A failed name is noted and does not stop the others.
void TfmMoreUsers::copyIsecUsers(QList<tenants::IsecCopy::Entry> entries, int index, std::shared_ptr<QStringList> failures)
{
    if (entries.isEmpty()) {
        osOracleTMP->logOff();
        if (!failures->isEmpty())
            fmMain.prompts().error(this, QStringLiteral("Niso prepisani:\n") + failures->join(QLatin1Char('\n')));
        reloadTenantUsers();
        return;
    }
    // The entry is taken off before the callbacks capture the list, so they carry only the
    // remaining names and a failing one is not repeated.
    const tenants::IsecCopy::Entry entry = entries.takeFirst();
    // Per name: the Oracle user first, then its row and the rename in the tenant's ISEC_USERS, committed.
    runSteps({tenants::tenantUserChain(entry.newName, index)}, [this, entries, index, failures, entry](const Record& created) {
        // Neither the insert nor the rename has run yet, so there is nothing to roll back before
        // the next name.
        if (!tenants::allOk(created)) {
            failures->append(entry.oldName + QStringLiteral(": ") + created.last().error);
            copyIsecUsers(entries, index, failures);
            return;
        }
        // The insert and the rename go through the same quTenantStep with one commit after both,
        // so the new row and the changed name are kept together or not at all.
        runSteps(quTenantStep,
                 {{plain(kInsertUser, {{QStringLiteral("IDX"), index}, {QStringLiteral("UPOR"), entry.newName}}),
                   plain(kRenameIsec, {{QStringLiteral("UPORNEW"), entry.newName}, {QStringLiteral("UPOROLD"), entry.oldName}}),
                   plain(QStringLiteral("commit"))}},
                 [this, entries, index, failures, entry](const Record& recorded) {
                     if (!tenants::allOk(recorded)) {
                         failures->append(entry.oldName + QStringLiteral(": ") + recorded.last().error);
                         // Without this an insert whose rename failed would stay pending and be
                         // committed along with the next name. The next name waits for the
                         // rollback's callback, whatever its result.
                         runSteps(quTenantStep, {{plain(QStringLiteral("rollback"))}},
                                  [this, entries, index, failures](const Record&) { copyIsecUsers(entries, index, failures); });
                         return;
                     }
                     copyIsecUsers(entries, index, failures);
                 });
    });
}
