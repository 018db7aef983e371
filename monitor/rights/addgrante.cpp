/*
 * Lists the objects of one owner and type with the rights a user or role holds on them, and grants
 * or revokes the ticked rights on the selected lines. A refresh reads the rows in the background
 * and records in listed_ which owner, type and grantee they belong to. Granting works from that
 * record, not from the fields, and changing one of the three drops it together with the lines.
 * Statements run one after another through paWait, each next step started from the answer of the
 * last.
 */
#include "monitor/rights/addgrante.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/windowwait.h"
#include "monitor/rights/rightslogic.h"
#include "monitor/rights/rightsparts.h"
#include "monitor/rights/stringgrid.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

using namespace rightsparts;

namespace {

const QString kUsers = QStringLiteral("select username from dba_users order by userName");
const QString kRoles = QStringLiteral("select role from dba_roles order by role");

// Fills the list and ticks its first right. The item joins the list in its constructor, so the
// count is already 1 when the first one is tested.
void setRights(QListWidget* list, const QStringList& rights)
{
    list->clear();
    for (const QString& right : rights) {
        auto* item = new QListWidgetItem(right, list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(list->count() == 1 ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace

TfmAddGrante::TfmAddGrante(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Follow)
{
    setObjectName(QStringLiteral("fmAddGrante"));
    quObjPrivs = new oracle::DataSet(context.osOracle, this);
    quObjPrivs->setQueryAllRecords(true); // every row is read into the grid at once
    quObjPrivs->setObjectName(QStringLiteral("quObjPrivs"));
    // The outer joins keep objects on which the grantee has no right: such an object gives one row
    // with a null privilege, while one with SELECT and INSERT gives two rows. Each condition on
    // privs needs its (+), or those objects would drop out. The text 'NULL' in :objekt switches
    // the name filter off.
    quObjPrivs->setSQL({QStringLiteral("select obj.object_name,privs.privilege  from dba_objects obj,dba_tab_privs privs"),
                        QStringLiteral("  where obj.owner=:upor and obj.object_type=:tip    and "),
                        QStringLiteral("     (:objekt='NULL' or obj.object_name like :objekt)"),
                        QStringLiteral("      and privs.owner(+) =:upor  and  privs.table_name(+) = obj.object_name"),
                        QStringLiteral("      and privs.grantee(+)=:grante "), QStringLiteral("order by object_name ")});
    for (const char* name : {"upor", "tip", "objekt", "grante"})
        quObjPrivs->declareVariable(QString::fromLatin1(name), oracle::VariableType::String);
    quNames = new oracle::DataSet(context.osOracle, this);
    quNames->setObjectName(QStringLiteral("quNames"));
    quNames->setQueryAllRecords(true);
    quDyn = new oracle::Query(context.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));

    auto* client = new QWidget;
    cbUser = comboBox(client, QStringLiteral("cbUser"), true);
    upperCaseAsTyped(cbUser);
    cbType = comboBox(client, QStringLiteral("cbType"), true);
    cbType->addItems({QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("PROCEDURE"),
                      QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE"), QStringLiteral("PACKAGE BODY"),
                      QStringLiteral("DATABASE LINK"), QStringLiteral("TRIGGER"), QStringLiteral("INDEX"),
                      QStringLiteral("SEQUENCE"), QString()});
    cbType->setCurrentText(QStringLiteral("TABLE"));
    edObject = upperEdit(client, QStringLiteral("edObject"));
    cbGranteUser = comboBox(client, QStringLiteral("cbGranteUser"), true);
    cbGranteRole = comboBox(client, QStringLiteral("cbGranteRole"), true);
    cblRights = new QListWidget(client);
    cblRights->setObjectName(QStringLiteral("cblRights"));
    QPalette silver = cblRights->palette();
    silver.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    cblRights->setPalette(silver);
    // Done by hand for the starting type, because cbTypeChange isn't connected yet.
    setRights(cblRights, rights::rightsForType(QStringLiteral("TABLE")));
    btGrantRights = button(client, QStringLiteral("btGrantRights"), QStringLiteral("&Dodaj"));
    btRemoveRights = button(client, QStringLiteral("btRemoveRights"), QStringLiteral("&Briši"));
    cbAutoRefresh = new QCheckBox(QStringLiteral("Avto.osveževanje"), client);
    cbAutoRefresh->setObjectName(QStringLiteral("cbAutoRefresh"));
    cbAutoRefresh->setChecked(true);
    btGrantRefresh = button(client, QStringLiteral("btGrantRefresh"), QStringLiteral("Osveži"));
    btGrantRefresh->setDefault(true);
    cbWithout = new QCheckBox(QStringLiteral("Prikaži objekte brez pravic"), client);
    cbWithout->setObjectName(QStringLiteral("cbWithout"));
    cbWithout->setChecked(true);
    sgGrante = new StringGrid(client);
    sgGrante->setObjectName(QStringLiteral("sgGrante"));
    sgGrante->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sgGrante->grid()->setTitles(rights::columnTitles(QStringLiteral("TABLE")));
    sgGrante->setColumnWidths({147, 59, 56, 56, 59, 57});
    btGrantExit = button(client, QStringLiteral("btGrantExit"), QStringLiteral("&Zapri"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Lastnik:"), cbUser);
    form->addRow(QStringLiteral("Tip:"), cbType);
    form->addRow(QStringLiteral("Objekt:"), edObject);
    form->addRow(QStringLiteral("Uporabnik:"), cbGranteUser);
    form->addRow(QStringLiteral("Rola:"), cbGranteRole);
    form->addRow(QStringLiteral("Pravice"), cblRights);
    form->addRow(cbWithout);
    form->addRow(cbAutoRefresh);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btGrantRefresh);
    buttons->addWidget(btGrantRights);
    buttons->addWidget(btRemoveRights);
    form->addRow(buttons);
    form->addRow(btGrantExit);
    auto* layout = new QHBoxLayout(client);
    layout->addLayout(form);
    layout->addWidget(sgGrante, 1);
    setWidget(client);
    paWait = new WindowWait(client);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({btGrantRefresh, btGrantRights, btRemoveRights});

    connect(cbType, &QComboBox::editTextChanged, this, &TfmAddGrante::cbTypeChange);
    // A grantee is either a user or a role, so typing in one box empties the other. textEdited
    // comes from the user's typing and not from setEditText, so the two handlers don't set each
    // other off.
    connect(cbGranteUser->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        cbGranteUser->setEditText(text.toUpper());
        cbGranteRole->setEditText(QString());
    });
    connect(cbGranteUser, &QComboBox::activated, this, [this] { cbGranteRole->setEditText(QString()); });
    connect(cbGranteRole->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        cbGranteRole->setEditText(text.toUpper());
        cbGranteUser->setEditText(QString());
    });
    connect(cbGranteRole, &QComboBox::activated, this, [this] { cbGranteUser->setEditText(QString()); });
    // editTextChanged also fires for changes made by code, such as the emptying of the other
    // grantee box. For cbType this connection comes after cbTypeChange, and slots run in the order
    // of connection, so listingChanged compares the text already in upper case.
    for (QComboBox* combo : {cbUser, cbType, cbGranteUser, cbGranteRole})
        connect(combo, &QComboBox::editTextChanged, this, &TfmAddGrante::listingChanged);
    connect(btGrantRefresh, &QPushButton::clicked, this, &TfmAddGrante::btGrantRefreshClick);
    connect(btGrantRights, &QPushButton::clicked, this, &TfmAddGrante::btGrantRightsClick);
    connect(btRemoveRights, &QPushButton::clicked, this, &TfmAddGrante::btRemoveRightsClick);
    connect(btGrantExit, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
}

void TfmAddGrante::setTexts()
{
    setWindowTitle(QStringLiteral("ADD/REMOVE GRANTE"));
}

// Tells whether a statement succeeded and shows its error if not. A break the user asked for gives
// no message but still counts as a failure; if Break was pressed and the statement failed for
// another reason, the error is shown.
bool TfmAddGrante::shown(const oracle::RunAnswer& answer)
{
    if (answer.failed() && !(answer.breakPressed && answer.broken()))
        fmMonitor.prompts().error(this, answer.error->text());
    return !answer.failed();
}

// Reads the first column of a query into a list and hands it to `then`, which isn't called after a
// failure.
void TfmAddGrante::readNames(const QString& sql, std::function<void(const QStringList&)> then)
{
    quNames->close();
    quNames->setSQL(sql);
    paWait->open(*quNames, [this, then](const oracle::RunAnswer& answer) {
        if (!shown(answer))
            return;
        QStringList values;
        for (quNames->first(); !quNames->eof(); quNames->next())
            values.append(quNames->field(0)->asString());
        // Closed before `then` runs, because `then` may read the next list through the same
        // dataset, as FormActivate does.
        quNames->close();
        then(values);
    });
}

// Replaces the items without signals, since clearing the box would otherwise look like a change of
// owner or grantee and drop the listing halfway. The caller has to call listingChanged itself once
// all boxes are filled.
void TfmAddGrante::fillCombo(QComboBox* combo, const QStringList& items, const QString& text)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
}

// Refreshes the name lists whenever the window is activated. The roles are read after the users,
// and the boxes are filled only when both lists are there, so a failed read leaves all of them as
// they were. The grantee user typed so far is kept, while owner and role are set from the main
// window.
void TfmAddGrante::FormActivate()
{
    // Skipped while a statement runs, as the window would otherwise start a second one on the same
    // wait.
    if (paWait->running())
        return;
    fmMonitor.prompts().reportErrors(this, [this] {
        readNames(kUsers, [this](const QStringList& users) {
            readNames(kRoles, [this, users](const QStringList& roles) {
                fillCombo(cbUser, users, fmMonitor.currBaseUser);
                fillCombo(cbGranteUser, users, cbGranteUser->currentText());
                fillCombo(cbGranteRole, roles, fmMonitor.currRole);
                listingChanged();
            });
        });
    });
}

// Drops the listing as soon as the fields name another owner, type or grantee. This keeps
// ApplyRights from changing rights for something the window no longer shows. The object filter and
// the ticked rights aren't part of the comparison, so changing them leaves the lines in place.
void TfmAddGrante::listingChanged()
{
    if (!listed_ || (listed_->owner == cbUser->currentText() && listed_->type == cbType->currentText() &&
                     listed_->grantee == grantee()))
        return;
    listed_.reset();
    sgGrante->grid()->clearLines();
}

void TfmAddGrante::cbTypeChange(const QString& typed)
{
    setRights(cblRights, rights::rightsForType(typed));
    if (typed != typed.toUpper()) {
        // Without the blocker the corrected text would call this slot again and rebuild the rights
        // once more.
        const QSignalBlocker blocker(cbType);
        cbType->setEditText(typed.toUpper());
    }
}

// The user box wins when both are filled, which can happen after FormActivate has set the role.
QString TfmAddGrante::grantee() const
{
    return cbGranteUser->currentText().isEmpty() ? cbGranteRole->currentText() : cbGranteUser->currentText();
}

// Checks the fields, takes a copy of everything the listing depends on and opens the query; the
// grid is filled when the answer arrives.
void TfmAddGrante::btGrantRefreshClick()
{
    // Dropped before any check, so a refresh that is refused or fails leaves no old listing to
    // grant on.
    listed_.reset();
    sgGrante->grid()->clearLines();
    if (cbUser->currentText().isEmpty()) {
        fmMonitor.prompts().information(this, QStringLiteral("YOU MUST ENTER USER!"));
        return;
    }
    if (grantee().isEmpty()) {
        fmMonitor.prompts().information(this, QStringLiteral("YOU MUST ENTER GRANTE USER OR GRANTE ROLE!"));
        return;
    }
    const QString type = cbType->currentText();
    QStringList items;
    QList<bool> checked;
    for (int row = 0; row < cblRights->count(); ++row) {
        items.append(cblRights->item(row)->text());
        checked.append(cblRights->item(row)->checkState() == Qt::Checked);
    }
    // Shared because the answer comes after this method has returned, and the callback, which must
    // be copyable, still has to fill the same object.
    auto lines = std::make_shared<rights::GranteeGrid>(type, rights::rightsOfInterest(items, checked),
                                                       cbWithout->isChecked());
    // The values the query is run with. The callback compares them with the fields, which the user
    // may have edited in the meantime.
    const Listing listing{cbUser->currentText(), type, grantee()};
    // Capturing by reference is enough for this outer step, which runs within the call; the
    // callback inside outlives it and captures by value.
    fmMonitor.prompts().reportErrors(this, [&] {
        quObjPrivs->close();
        quObjPrivs->setVariable(QStringLiteral("upor"), listing.owner);
        quObjPrivs->setVariable(QStringLiteral("tip"), type);
        quObjPrivs->setVariable(QStringLiteral("objekt"), rights::likeOrNull(edObject->text()));
        quObjPrivs->setVariable(QStringLiteral("grante"), listing.grantee);
        paWait->open(*quObjPrivs, [this, lines, listing](const oracle::RunAnswer& answer) {
            const bool listedAll = shown(answer);
            if (listedAll) {
                const oracle::Field* object = quObjPrivs->fieldByName(QStringLiteral("OBJECT_NAME"));
                const oracle::Field* privilege = quObjPrivs->fieldByName(QStringLiteral("PRIVILEGE"));
                // An object with several rights comes as several rows, and the lines object
                // collects them; rows of the same object follow each other because the query
                // orders by name.
                for (quObjPrivs->first(); !quObjPrivs->eof(); quObjPrivs->next())
                    lines->add({object->asString(), privilege->asString()});
            }
            quObjPrivs->close();
            sgGrante->grid()->setTitles(rights::columnTitles(listing.type));
            sgGrante->grid()->setLines(lines->lines());
            // Owner, type or grantee changed while the list was read: it is not what the window shows.
            if (listedAll && listing.owner == cbUser->currentText() && listing.type == cbType->currentText() &&
                listing.grantee == grantee())
                listed_ = listing;
            else
                sgGrante->grid()->clearLines();
        });
    });
}

void TfmAddGrante::btGrantRightsClick()
{
    ApplyRights(QStringLiteral("GRANT "), QStringLiteral(" TO "));
}

void TfmAddGrante::btRemoveRightsClick()
{
    ApplyRights(QStringLiteral("REVOKE "), QStringLiteral(" FROM "));
}

// Builds one statement for each selected object, carrying all ticked rights, and starts them. Two
// ticked rights and three selected lines make three statements, not six.
void TfmAddGrante::ApplyRights(const QString& verb, const QString& preposition)
{
    // A copy, so that every check and every statement below uses the same owner and grantee even
    // if listed_ is dropped meanwhile.
    const std::optional<Listing> listing = listed_;
    // With nothing listed the owner field is tested instead, so the user learns about a foreign
    // owner even before a refresh.
    if ((listing ? listing->owner : cbUser->currentText()) != fmMonitor.currUser.toUpper()) {
        fmMonitor.prompts().information(this, QStringLiteral("You are not the owner!"));
        return;
    }
    if (!listing || sgGrante->grid()->lines().isEmpty())
        return;
    if (cblRights->count() == 0) {
        fmMonitor.prompts().information(
            this, QStringLiteral("Na objektih tipa %1 se pravic ne dodeljuje.").arg(listing->type));
        return;
    }
    QStringList chosen;
    for (int row = 0; row < cblRights->count(); ++row) {
        if (cblRights->item(row)->checkState() == Qt::Checked)
            chosen.append(cblRights->item(row)->text());
    }
    if (chosen.isEmpty())
        return;
    const QString owner = listing->owner.trimmed().toUpper();
    const QString to = listing->grantee.trimmed().toUpper();
    // GRANT and REVOKE take no bind variables, so both names become part of the statement text and
    // must pass isSimpleSqlName first. The message names the owner if that one fails, otherwise
    // the grantee.
    if (!isSimpleSqlName(owner) || !isSimpleSqlName(to)) {
        fmMonitor.prompts().information(this, isSimpleSqlName(owner) ? simpleSqlNameMessage(QStringLiteral("Grantee"), to)
                                                                     : simpleSqlNameMessage(QStringLiteral("Owner"), owner));
        return;
    }
    const QList<QStringList> lines = sgGrante->grid()->lines();
    QStringList statements;
    for (const int line : sgGrante->selectedLines()) {
        // value(0) gives an empty string for a line without columns, and such a line is passed
        // over.
        const QString object = lines[line].value(0);
        if (!object.isEmpty())
            statements.append(rights::rightsStatement(verb, chosen, owner, dictionaryName(object), preposition, to));
    }
    fmMonitor.prompts().reportErrors(this, [&] { applyNext(statements, 0); });
}

// Runs the statement at `at` and goes on to the next from its answer. With three statements the
// calls for 0, 1 and 2 execute and the call for 3 ends the chain with the refresh. An empty list
// goes to the refresh at once. Stopping early skips the refresh, and the statements already done
// stay in force, since Oracle commits each GRANT or REVOKE itself.
void TfmAddGrante::applyNext(QStringList statements, int at)
{
    if (at >= statements.size()) {
        if (cbAutoRefresh->isChecked())
            btGrantRefreshClick();
        return;
    }
    quDyn->close();
    quDyn->setSQL(statements.at(at));
    paWait->execute(*quDyn, [this, statements, at](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // Broken by the user, or the session gone: no further statement.
            if (answer.breakPressed || !fmMonitor.osOracle->connected())
                return;
            // One refused object needn't stop the rest, so the user decides; a yes falls through
            // to the next statement.
            if (!fmMonitor.prompts().question(this, QStringLiteral("RESTRICTED RIGHTS!    CONTINUE ?")))
                return;
        }
        fmMonitor.prompts().reportErrors(this, [&] { applyNext(statements, at + 1); });
    });
}
