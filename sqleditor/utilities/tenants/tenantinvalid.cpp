// The tenant window's page "Invalidni objekti": a tenant's side (its VESK or RUZIVI schema) with its invalid
// objects and their source, and their recreation on the tenant session from the main session's dictionary.
#include "sqleditor/utilities/tenants/moreusers.h"

#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/tenants/tenantfields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using tenants::fieldText;

namespace {

// The dictionary texts are LONG columns, read whole.
const QStringList kSourceSql = {QStringLiteral("select text from all_source"),
                                QStringLiteral("where owner = :lastnik and name = :ime and type = :tip"),
                                QStringLiteral("order by line")};
// Neither this query nor the view query has a :tip variable: all_triggers and all_views hold one
// kind of object each, while all_source holds several kinds and needs the type as well.
const QStringList kTriggerSql = {QStringLiteral("select description, trigger_body from all_triggers"),
                                 QStringLiteral("where owner = :lastnik and trigger_name = :ime")};
const QStringList kViewSql = {QStringLiteral("select view_name, text from all_views"),
                              QStringLiteral("where owner = :lastnik and view_name = :ime")};

// Takes the four context fields of the main window in the order TenantUsers lists them.
// restoreContext writes such a snapshot back.
tenants::TenantUsers contextUsers(const TfmMain& main)
{
    return {main.currUserAsVesk, main.currPassAsVesk, main.currUserAsRuzivi, main.currPassAsRuzivi};
}

} // namespace

// Builds the page's data sets and widgets. createLogPage has to run first, because dbgPrevedi
// shows the quInst it creates. Signals are wired separately in connectInvalidPage.
QWidget* TfmMoreUsers::createInvalidPage()
{
    tsInvalidni = new QWidget(pcMain);
    tsInvalidni->setObjectName(QStringLiteral("tsInvalidni"));
    quUserNapake = windowparts::dataSet(fmMain.osOracle, this, QStringLiteral("quUserNapake"),
                                        tenants::invalidObjectsSql(), {"lastnik"});
    // The same select on the tenant's own session. A recreation run reads its work list here, so
    // the list shown in DBGUserNapake is left alone meanwhile.
    quUserNapakeTMP = windowparts::dataSet(osOracleTMP, this, QStringLiteral("quUserNapakeTMP"),
                                           tenants::invalidObjectsSql(), {"lastnik"});
    quUserNapakeTMP->setQueryAllRecords(true);
    // Created without variables, because objectSource sets both the statement and its variables
    // anew for each object.
    quIzvor = windowparts::dataSet(fmMain.osOracle, this, QStringLiteral("quIzvor"), kSourceSql);
    quIzvor->setQueryAllRecords(true);

    auto* page = new QVBoxLayout(tsInvalidni);
    auto* grids = new QHBoxLayout;
    dbgPrevedi = windowparts::grid(tsInvalidni, QStringLiteral("dbgPrevedi"), quInst);
    DBGUserNapake = windowparts::grid(tsInvalidni, QStringLiteral("DBGUserNapake"), quUserNapake);
    grids->addWidget(dbgPrevedi, 1);
    grids->addWidget(DBGUserNapake, 1);
    page->addLayout(grids, 1);
    meProcedura = new QPlainTextEdit(tsInvalidni);
    meProcedura->setObjectName(QStringLiteral("meProcedura"));
    meProcedura->setReadOnly(true);
    meProcedura->setLineWrapMode(QPlainTextEdit::NoWrap);
    page->addWidget(meProcedura, 1);
    auto* buttons = new QHBoxLayout;
    laLastnik = windowparts::label(tsInvalidni, QStringLiteral("laLastnik"));
    spInvalidVesk = windowparts::speedButton(tsInvalidni, QStringLiteral("spInvalidVesk"), QStringLiteral("VESK"));
    spInvalidRuzivi = windowparts::speedButton(tsInvalidni, QStringLiteral("spInvalidRuzivi"), QStringLiteral("RUZIVI"));
    for (QToolButton* side : {spInvalidVesk, spInvalidRuzivi})
        side->setCheckable(true);
    windowparts::group(this, spInvalidVesk, spInvalidRuzivi, true);
    cbSamoInvalidni = windowparts::checkBox(tsInvalidni, QStringLiteral("cbSamoInvalidni"), QStringLiteral("samoInvalidni"));
    cbSamoInvalidni->setToolTip(QStringLiteral("prikaži vse uporabnike z invalidnimi objekti"));
    btPrevediInvalide = windowparts::button(tsInvalidni, QStringLiteral("btPrevediInvalide"),
                                            QStringLiteral("Prevedi vse invalidne objekte"));
    btOsveziInvalidne = windowparts::button(tsInvalidni, QStringLiteral("btOsveziInvalidne"), QStringLiteral("&Osveži"));
    btKonecInvalidni = windowparts::button(tsInvalidni, QStringLiteral("btKonecInvalidni"), QStringLiteral("Konec"));
    buttons->addWidget(windowparts::label(tsInvalidni, QStringLiteral("laLastnikNapis"), QStringLiteral("Lastnik:  ")));
    buttons->addWidget(laLastnik);
    for (QWidget* widget : std::initializer_list<QWidget*>{spInvalidVesk, spInvalidRuzivi, cbSamoInvalidni,
                                                           btPrevediInvalide, btOsveziInvalidne})
        buttons->addWidget(widget);
    buttons->addStretch(1);
    buttons->addWidget(btKonecInvalidni);
    page->addLayout(buttons);
    return tsInvalidni;
}

// Wires the page once its widgets and quInst exist. The handlers that follow record moves first
// look at paWait, since opening a list also moves its current record.
void TfmMoreUsers::connectInvalidPage()
{
    // Turns a member function into a slot that runs it inside reportErrors with this window as
    // parent. The result can be given to connect or, as in the scroll handlers, called at once
    // with a second pair of parentheses.
    const auto reported = [this](void (TfmMoreUsers::*handler)()) {
        return [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(btOsveziInvalidne, &QPushButton::clicked, this, reported(&TfmMoreUsers::btOsveziInvalidneClick));
    connect(btPrevediInvalide, &QPushButton::clicked, this, reported(&TfmMoreUsers::btPrevediInvalideClick));
    connect(btKonecInvalidni, &QPushButton::clicked, this, &QWidget::close);
    for (QToolButton* side : {spInvalidVesk, spInvalidRuzivi})
        connect(side, &QToolButton::clicked, this, reported(&TfmMoreUsers::chooseTenantSide));
    // The tenant and the object the user moves to; the lists' own openings are followed by their answers.
    connect(quInst, &oracle::DataSet::afterScroll, this, [this, reported] {
        // quInst is shared with the log page, so a move counts only while this page is in front.
        // choosingQuietly_ holds the choice back while recreationDone looks up its tenant; without
        // it the list of invalid objects would be asked for twice.
        if (pcMain->currentWidget() == tsInvalidni && !paWait->running() && !choosingQuietly_)
            reported(&TfmMoreUsers::chooseTenantSide)();
    });
    connect(quUserNapake, &oracle::DataSet::afterScroll, this, [this, reported] {
        if (!paWait->running())
            reported(&TfmMoreUsers::showObjectSource)();
    });
    // Clicking the row that is already current causes no scroll, so the source of the first object
    // after an opening would otherwise be out of reach. If one click fires both handlers, the
    // second does nothing while the first is still reading.
    connect(DBGUserNapake, &QAbstractItemView::clicked, this, [this, reported] {
        if (!paWait->running())
            reported(&TfmMoreUsers::showObjectSource)();
    });
}

void TfmMoreUsers::btOsveziInvalidneClick()
{
    // The side is chosen explicitly after the reload, because the scroll handler ignores moves
    // made while paWait is running.
    reloadTenants([this] { chooseTenantSide(); });
}

// Makes the current tenant the context: it fetches the passwords, lets tenants::chooseTenantSide
// pick owner and users, stores them in the main window and lists that owner's invalid objects.
// btPrevediInvalideClick later relies on the stored users and passwords.
void TfmMoreUsers::chooseTenantSide()
{
    meProcedura->clear();
    if (!quInst->active() || quInst->isEmpty()) {
        // With no tenant the owner must go too: an empty trenutniLastnik stops
        // btPrevediInvalideClick, and the closed list stops showObjectSource.
        trenutniLastnik.clear();
        laLastnik->clear();
        quUserNapake->close();
        return;
    }
    // Both names are copied before the passwords are asked for, so the callback works on the
    // tenant that was current at the start even if the record moves.
    const QString userVesk = fieldText(*quInst, "USER_VESK");
    const QString userRuzivi = fieldText(*quInst, "USER_RUZIVI");
    withPasswords([this, userVesk, userRuzivi](const QString& passVesk, const QString& passRuzivi) {
        // Only the RUZIVI button is looked at, so VESK is the side whenever RUZIVI is not checked.
        const tenants::SideChoice choice =
            tenants::chooseTenantSide({userVesk, passVesk, userRuzivi, passRuzivi},
                                      spInvalidRuzivi->isChecked() ? tenants::Side::Ruzivi : tenants::Side::Vesk,
                                      contextUsers(fmMain));
        fmMain.currUserAsVesk = choice.context.userVesk;
        fmMain.currPassAsVesk = choice.context.passVesk;
        fmMain.currUserAsRuzivi = choice.context.userRuzivi;
        fmMain.currPassAsRuzivi = choice.context.passRuzivi;
        trenutniLastnik = choice.owner;
        laLastnik->setText(trenutniLastnik);
        listOwnerInvalid();
    });
}

// Lists the invalid objects of trenutniLastnik, which must be set beforehand. It does not touch
// the context, so recreationDone can use it after restoring the users.
void TfmMoreUsers::listOwnerInvalid()
{
    quUserNapake->setVariable(QStringLiteral("lastnik"), trenutniLastnik);
    paWait->open(*quUserNapake, [this](const oracle::RunAnswer& answer) {
        if (answer.failed())
            fmMain.prompts().error(this, answer.error->text());
    });
}

void TfmMoreUsers::showObjectSource()
{
    if (!quUserNapake->active() || quUserNapake->isEmpty())
        return;
    const tenants::InvalidObject object{laLastnik->text(), fieldText(*quUserNapake, "OBJECT_NAME"),
                                        fieldText(*quUserNapake, "OBJECT_TYPE")};
    // No value means the read failed, and the previous source stays on view. An empty text is a
    // valid answer and empties the editor.
    objectSource(object.owner, object, [this](const std::optional<QString>& text) {
        if (text)
            meProcedura->setPlainText(*text);
    });
}

// Reads an object's source through the main session and hands it to then. A failure gives nullopt
// after any message has been shown, so callers must not report it again. All calls share quIzvor,
// so a new one may start only when the previous read has ended.
void TfmMoreUsers::objectSource(const QString& owner, const tenants::InvalidObject& object,
                                std::function<void(const std::optional<QString>&)> then)
{
    const QString type = object.type;
    quIzvor->setSQL(type == QStringLiteral("TRIGGER") ? kTriggerSql : type == QStringLiteral("VIEW") ? kViewSql : kSourceSql);
    // The previous object may have left :tip declared. Oracle refuses a bind name that the
    // statement does not contain, so a trigger read after a procedure would fail without this.
    quIzvor->deleteVariables();
    quIzvor->declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    quIzvor->setVariable(QStringLiteral("lastnik"), owner);
    quIzvor->declareVariable(QStringLiteral("ime"), oracle::VariableType::String);
    quIzvor->setVariable(QStringLiteral("ime"), object.name);
    // The type is needed because a package and its body share one name in all_source; without it
    // their lines would be mixed.
    if (type != QStringLiteral("TRIGGER") && type != QStringLiteral("VIEW")) {
        quIzvor->declareVariable(QStringLiteral("tip"), oracle::VariableType::String);
        quIzvor->setVariable(QStringLiteral("tip"), type);
    }
    paWait->open(*quIzvor, [this, type, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // A read broken off by the user needs no message, but the caller still gets nullopt so
            // that it can finish.
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            then(std::nullopt);
            return;
        }
        // Stays empty when a trigger or view has no row, for instance because it was dropped after
        // the list was read. That differs from nullopt, which ends a recreation run.
        QString text;
        if (type == QStringLiteral("TRIGGER")) {
            if (!quIzvor->isEmpty())
                text = tenants::triggerSource(fieldText(*quIzvor, "DESCRIPTION"), fieldText(*quIzvor, "TRIGGER_BODY"));
        } else if (type == QStringLiteral("VIEW")) {
            if (!quIzvor->isEmpty())
                text = tenants::viewSource(fieldText(*quIzvor, "VIEW_NAME"), fieldText(*quIzvor, "TEXT"));
        } else {
            QStringList lines;
            // Each row is one source line, and the select's order by line keeps them in sequence.
            for (quIzvor->first(); !quIzvor->eof(); quIzvor->next())
                lines.append(fieldText(*quIzvor, "TEXT"));
            text = tenants::sourceFromLines(lines);
        }
        // Closed before then is called, because recreateNext may ask for the next object's source
        // from inside that call and reuse quIzvor.
        quIzvor->close();
        then(text);
    });
}

// Starts a chain of callbacks: log on as the owner, list its invalid objects, recreate them one
// after another, then clean up in recreationDone. Owner, password and context are fixed here,
// before the first wait.
void TfmMoreUsers::btPrevediInvalideClick()
{
    if (!quInst->active() || quInst->isEmpty() || trenutniLastnik.isEmpty())
        return;
    const QString owner = trenutniLastnik;
    const bool ruzivi = tenants::recreationSide(owner, fmMain.currUserAsVesk) == tenants::Side::Ruzivi;
    const QString password = ruzivi ? fmMain.currPassAsRuzivi : fmMain.currPassAsVesk;
    // Shared, so that every callback in the chain carries the same snapshot through to
    // recreationDone.
    auto before = std::make_shared<tenants::TenantUsers>(contextUsers(fmMain));
    // Kept because recreationDone reads the tenant list again and has to find this tenant by its
    // key.
    recreatedTenant_ = int(quInst->fieldByName(QStringLiteral("USERINDEX"))->asInteger());
    tenantLogon(fieldText(*quInst, "INSTANCE"), owner, password, [this, owner, before](Logon logon) {
        if (logon != Logon::Done)
            return;
        recreationBefore_ = before;
        // The objects as the tenant's own session lists them, each recreated from the main session's dictionary.
        quUserNapakeTMP->setVariable(QStringLiteral("lastnik"), owner);
        paWait->open(*quUserNapakeTMP, [this, owner, before](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                if (!answer.broken())
                    fmMain.prompts().error(this, answer.error->text());
                // After a successful logon each way out passes through recreationDone; leaving
                // earlier would keep the tenant session open and the context unrestored.
                recreationDone(before);
                return;
            }
            QList<tenants::InvalidObject> objects;
            // The work list is copied out before the first recreation, so objects whose state
            // changes during the run neither join nor leave it.
            for (quUserNapakeTMP->first(); !quUserNapakeTMP->eof(); quUserNapakeTMP->next())
                objects.append({owner, fieldText(*quUserNapakeTMP, "OBJECT_NAME"), fieldText(*quUserNapakeTMP, "OBJECT_TYPE")});
            quUserNapakeTMP->close();
            recreateNext(objects, before);
        });
    });
}

// Handles the first object and passes the rest on from the callback. With A, B and C, the call
// takes A and leaves B and C; the call with an empty list ends the run.
void TfmMoreUsers::recreateNext(QList<tenants::InvalidObject> objects, std::shared_ptr<tenants::TenantUsers> before)
{
    if (objects.isEmpty()) {
        recreationDone(before);
        return;
    }
    const tenants::InvalidObject object = objects.takeFirst();
    objectSource(object.owner, object, [this, objects, before](const std::optional<QString>& text) {
        // objectSource has already dealt with the message, so the run just ends and the remaining
        // objects are left as they are.
        if (!text) {
            recreationDone(before);
            return;
        }
        const QString statement = fmMain.zamenjave(*text, QStringLiteral("SKRIPTA"));
        // Nothing to execute for this object, which is no failure: the run goes on with the next
        // one.
        if (statement.isEmpty()) {
            recreateNext(objects, before);
            return;
        }
        quTenantStep->setSQL(statement);
        quTenantStep->deleteVariables();
        paWait->execute(*quTenantStep, [this, objects, before](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                // A failing recreation ends the run; a break ends it without a box.
                if (!answer.broken())
                    fmMain.prompts().error(this, answer.error->text());
                recreationDone(before);
                return;
            }
            recreateNext(objects, before);
        });
    });
}

void TfmMoreUsers::recreationDone(std::shared_ptr<tenants::TenantUsers> before)
{
    oracle::BackgroundRun::logOff(*osOracleTMP);
    // before is this call's own shared pointer, so the snapshot outlives the reset and can still
    // be restored below.
    recreationBefore_.reset();
    restoreContext(*before);
    meProcedura->clear();
    // The tenant list read again, on the same tenant, and what is still invalid.
    reloadTenants([this] {
        // locate moves the record and would set off chooseTenantSide, which would replace the
        // context just restored. The flag must cover the locate alone, or later moves by the user
        // would be ignored.
        choosingQuietly_ = true;
        quInst->locate(QStringLiteral("USERINDEX"), recreatedTenant_);
        choosingQuietly_ = false;
        listOwnerInvalid();
    });
}

// The reverse of contextUsers. pAutoG is not part of the snapshot: it becomes false whatever it
// was before.
void TfmMoreUsers::restoreContext(const tenants::TenantUsers& before)
{
    fmMain.currUserAsVesk = before.userVesk;
    fmMain.currPassAsVesk = before.passVesk;
    fmMain.currUserAsRuzivi = before.userRuzivi;
    fmMain.currPassAsRuzivi = before.passRuzivi;
    fmMain.pAutoG = false;
}
