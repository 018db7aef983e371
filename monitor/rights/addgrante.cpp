#include "monitor/rights/addgrante.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "monitor/rights/rightslogic.h"
#include "monitor/rights/rightsparts.h"
#include "monitor/rights/stringgrid.h"
#include "monitor/shell/monitorwindow.h"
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

using namespace rightsparts;

namespace {

const QString kUsers = QStringLiteral("select username from dba_users order by userName");
const QString kRoles = QStringLiteral("select role from dba_roles order by role");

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
    quObjPrivs = new oracle::Query(context.osOracle, this);
    quObjPrivs->setObjectName(QStringLiteral("quObjPrivs"));
    quObjPrivs->setSQL({QStringLiteral("select obj.object_name,privs.privilege  from dba_objects obj,dba_tab_privs privs"),
                        QStringLiteral("  where obj.owner=:upor and obj.object_type=:tip    and "),
                        QStringLiteral("     (:objekt='NULL' or obj.object_name like :objekt)"),
                        QStringLiteral("      and privs.owner(+) =:upor  and  privs.table_name(+) = obj.object_name"),
                        QStringLiteral("      and privs.grantee(+)=:grante "), QStringLiteral("order by object_name ")});
    for (const char* name : {"upor", "tip", "objekt", "grante"})
        quObjPrivs->declareVariable(QString::fromLatin1(name), oracle::VariableType::String);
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

    connect(cbType, &QComboBox::editTextChanged, this, &TfmAddGrante::cbTypeChange);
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

QStringList TfmAddGrante::names(const QString& sql)
{
    QStringList values;
    quDyn->close();
    quDyn->setSQL(sql);
    quDyn->execute();
    for (; !quDyn->eof(); quDyn->next())
        values.append(quDyn->field(0)->asString());
    quDyn->close();
    return values;
}

void TfmAddGrante::fillCombo(QComboBox* combo, const QStringList& items, const QString& text)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
}

void TfmAddGrante::FormActivate()
{
    fmMonitor.prompts().reportErrors(this, [this] {
        const QStringList users = names(kUsers);
        const QStringList roles = names(kRoles);
        fillCombo(cbUser, users, fmMonitor.currBaseUser);
        fillCombo(cbGranteUser, users, cbGranteUser->currentText());
        fillCombo(cbGranteRole, roles, fmMonitor.currRole);
    });
    listingChanged();
}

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
        const QSignalBlocker blocker(cbType);
        cbType->setEditText(typed.toUpper());
    }
}

QString TfmAddGrante::grantee() const
{
    return cbGranteUser->currentText().isEmpty() ? cbGranteRole->currentText() : cbGranteUser->currentText();
}

void TfmAddGrante::btGrantRefreshClick()
{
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
    rights::GranteeGrid lines(type, rights::rightsOfInterest(items, checked), cbWithout->isChecked());
    const Listing listing{cbUser->currentText(), type, grantee()};
    bool listedAll = false;
    fmMonitor.prompts().reportErrors(this, [&] {
        quObjPrivs->close();
        quObjPrivs->setVariable(QStringLiteral("upor"), cbUser->currentText());
        quObjPrivs->setVariable(QStringLiteral("tip"), type);
        quObjPrivs->setVariable(QStringLiteral("objekt"), rights::likeOrNull(edObject->text()));
        quObjPrivs->setVariable(QStringLiteral("grante"), grantee());
        quObjPrivs->execute();
        const oracle::Field* object = quObjPrivs->fieldByName(QStringLiteral("OBJECT_NAME"));
        const oracle::Field* privilege = quObjPrivs->fieldByName(QStringLiteral("PRIVILEGE"));
        for (; !quObjPrivs->eof(); quObjPrivs->next())
            lines.add({object->asString(), privilege->asString()});
        quObjPrivs->close();
        listedAll = true;
    });
    sgGrante->grid()->setTitles(rights::columnTitles(type));
    sgGrante->grid()->setLines(lines.lines());
    if (listedAll)
        listed_ = listing;
}

void TfmAddGrante::btGrantRightsClick()
{
    ApplyRights(QStringLiteral("GRANT "), QStringLiteral(" TO "));
}

void TfmAddGrante::btRemoveRightsClick()
{
    ApplyRights(QStringLiteral("REVOKE "), QStringLiteral(" FROM "));
}

void TfmAddGrante::ApplyRights(const QString& verb, const QString& preposition)
{
    const std::optional<Listing> listing = listed_;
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
    if (!isSimpleSqlName(owner) || !isSimpleSqlName(to)) {
        fmMonitor.prompts().information(this, isSimpleSqlName(owner) ? simpleSqlNameMessage(QStringLiteral("Grantee"), to)
                                                                     : simpleSqlNameMessage(QStringLiteral("Owner"), owner));
        return;
    }
    const QList<QStringList> lines = sgGrante->grid()->lines();
    for (const int line : sgGrante->selectedLines()) {
        const QString object = lines[line].value(0);
        if (object.isEmpty())
            continue;
        quDyn->close();
        quDyn->setSQL(rights::rightsStatement(verb, chosen, owner, dictionaryName(object), preposition, to));
        try {
            quDyn->execute();
        } catch (const oracle::OracleError&) {
            if (!fmMonitor.prompts().question(this, QStringLiteral("RESTRICTED RIGHTS!    CONTINUE ?")))
                break;
        }
    }
    if (cbAutoRefresh->isChecked())
        btGrantRefreshClick();
}
