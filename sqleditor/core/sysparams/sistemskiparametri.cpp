#include "sqleditor/core/sysparams/sistemskiparametri.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/app/silentabort.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/sysparams/paramrules.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

using Button = widgets::TDBNavigator::Button;

const QString kSisParSql = QStringLiteral(
    "select rowid,xxx.* from mivo_util.sistemski_parametri xxx where  param_partner=:partner and param_ime like :vred");
const QString kPreveriSql = QStringLiteral(
    "select * from mivo_util.sistemski_parametri where  param_partner=:partner and param_ime=:ime");
const QString kInsertSql = QStringLiteral(
    "insert into mivo_util.sistemski_parametri (param_partner,param_ime,param_tip ,  param_nabor,  "
    "param_vnos_vrednosti) values ( :partner,:param_ime,:param_tip ,:param_nabor, :param_vnos_vrednosti)");
const QString kUpdateSql = QStringLiteral(
    "update mivo_util.sistemski_parametri set param_tip=:param_tip, param_nabor=:param_nabor, "
    "param_vnos_vrednosti=:param_vnos_vrednosti where  param_partner=:partner and param_ime=:ime");
const QStringList kTypes{QStringLiteral("C - znakovno"), QStringLiteral("N - numerično"),
                         QStringLiteral("D - datumsko")};

oracle::Query* statement(QObject* parent, oracle::Session* session, const char* name, const QString& sql,
                         std::initializer_list<const char*> variables)
{
    auto* query = new oracle::Query(session, parent);
    query->setObjectName(QString::fromLatin1(name));
    query->setSQL(sql);
    for (const char* variable : variables)
        query->declareVariable(QString::fromLatin1(variable), oracle::VariableType::String);
    return query;
}

QString fieldText(const oracle::Query& query, const char* name)
{
    return query.fieldByName(QString::fromLatin1(name))->asString();
}

sysparams::Definition definitionOf(const oracle::Query& query)
{
    return {fieldText(query, "PARAM_TIP"), fieldText(query, "PARAM_NABOR"), fieldText(query, "PARAM_VNOS_VREDNOSTI")};
}

} // namespace

TfmSistemskiParametri::TfmSistemskiParametri(TfmMain& context, QWidget* parent)
    : EditorWindow(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmSistemskiParametri"));
    setWindowFlags(Qt::Window);
    quSisPar = new oracle::DataSet(context.osOracle, this);
    quSisPar->setObjectName(QStringLiteral("quSisPar"));
    quSisPar->setSQL(kSisParSql);
    quSisPar->declareVariable(QStringLiteral("partner"), oracle::VariableType::String);
    quSisPar->declareVariable(QStringLiteral("vred"), oracle::VariableType::String);
    quSisPar->setQueryAllRecords(true); // read whole on the worker: the copy walks it without a fetch
    dsSisPar = new widgets::DataSource(quSisPar, this);
    quPreveri = statement(this, context.osOracle, "quPreveri", kPreveriSql, {"partner", "ime"});
    quInsert = statement(this, context.osOracle, "quInsert", kInsertSql,
                         {"partner", "param_ime", "param_tip", "param_nabor", "param_vnos_vrednosti"});
    quUpdate = statement(this, context.osOracle, "quUpdate", kUpdateSql,
                         {"param_tip", "param_nabor", "param_vnos_vrednosti", "partner", "ime"});
    quCommit = statement(this, context.osOracle, "quCommit", QStringLiteral("commit"), {});

    auto* layout = new QVBoxLayout(this);
    pcStrani = new QTabWidget(this);
    pcStrani->setObjectName(QStringLiteral("pcStrani"));
    layout->addWidget(pcStrani);
    buildDefinicija();
    buildVnos();
    paWait = new WindowWait(this);
    paWait->setSessionControls({btOsvezi, btVnosOsvezi, btNovPartner, dbnSisPar, DBNVnos, dbeParIme, dbeParTip,
                                dbeIzbira, dbeVnosDef, dbeParVred1, dbeParVred2, dbeParVred3, DBEParMemo});

    // Every post of the page "Vnos" is checked, also one that moving to another record brings about: a value
    // that does not fit ends the post and the record stays in edit.
    connect(quSisPar, &oracle::DataSet::beforePost, this, [this] {
        if (pcStrani->currentWidget() == tabVnos && !valuesFit())
            throw SilentAbort();
    });
    connect(quSisPar, &oracle::DataSet::afterPost, this, &TfmSistemskiParametri::commitPost);
    connect(quSisPar, &oracle::DataSet::afterScroll, this, &TfmSistemskiParametri::ShowValueFields);
    connect(quSisPar, &oracle::DataSet::afterOpen, this, &TfmSistemskiParametri::ShowValueFields);
    createWindow();
    resize(760, 560);
    checked([this] { FormCreate(); });
}

TfmSistemskiParametri::~TfmSistemskiParametri() = default;

void TfmSistemskiParametri::buildDefinicija()
{
    tabDefinicija = new QWidget(pcStrani);
    tabDefinicija->setObjectName(QStringLiteral("tabDefinicija"));
    pcStrani->addTab(tabDefinicija, QStringLiteral("Definicija"));
    auto* page = new QVBoxLayout(tabDefinicija);

    DBGrid1 = new TThemedDBGrid(tabDefinicija);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(dsSisPar);
    DBGrid1->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    DBGrid1->dataModel()->setFieldVisible(QStringLiteral("ROWID"), false);
    page->addWidget(DBGrid1, 1);

    auto* form = new QFormLayout;
    auto edit = [this, form](const char* name, const char* field, const char* caption, bool readOnly) {
        auto* line = new widgets::TDBEdit(tabDefinicija);
        line->setObjectName(QString::fromLatin1(name));
        line->setDataSource(dsSisPar);
        line->setDataField(QString::fromLatin1(field));
        line->setDataReadOnly(readOnly);
        auto* label = new QLabel(tabDefinicija);
        labels_.append({label, caption});
        form->addRow(label, line);
        return line;
    };
    dbeParIme = edit("dbeParIme", "PARAM_IME", "Parameter:", false);
    dbeParTip = new widgets::TDBComboBox(tabDefinicija);
    dbeParTip->setObjectName(QStringLiteral("dbeParTip"));
    dbeParTip->addItems(kTypes);
    dbeParTip->setDataSource(dsSisPar);
    dbeParTip->setDataField(QStringLiteral("PARAM_TIP"));
    // The field keeps the type's letter, not the whole item.
    connect(dbeParTip, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && dsSisPar->editing())
            quSisPar->fieldByName(QStringLiteral("PARAM_TIP"))->setAsString(kTypes.at(index).left(1));
    });
    auto* typeLabel = new QLabel(tabDefinicija);
    labels_.append({typeLabel, "Tip:"});
    form->addRow(typeLabel, dbeParTip);
    dbeIzbira = edit("dbeIzbira", "PARAM_NABOR", "Možnosti izbire:", false);
    dbeVnosDef = edit("dbeVnosDef", "PARAM_VNOS_VREDNOSTI", "Definicija vnosa : ", false);
    dbeVnosDef->setToolTip(QStringLiteral("(1 - ena vrednost, 2 - dve vrednosti, 3 - tri vrednosti, M - memo )"));
    dbePartner = edit("dbePartner", "PARAM_PARTNER", "Partner:", true);
    dbeDatumIpl = edit("dbeDatumIpl", "DATUMIPL", "Datum:", true);
    dbeUserIpl = edit("dbeUserIpl", "USER_IPL", "Uporabnik:", true);
    page->addLayout(form);

    auto* bar = new QHBoxLayout;
    dbnSisPar = new widgets::TDBNavigator(tabDefinicija);
    dbnSisPar->setObjectName(QStringLiteral("dbnSisPar"));
    dbnSisPar->setDataSource(dsSisPar);
    dbnSisPar->setVisibleButtons({Button::Next, Button::Insert, Button::Delete, Button::Edit, Button::Post, Button::Cancel});
    dbnSisPar->setConfirm([this](QWidget* parent, const QString& question) {
        return fmMain.prompts().question(parent, question);
    });
    bar->addWidget(dbnSisPar);
    edParam = new QLineEdit(QStringLiteral("%"), tabDefinicija);
    edParam->setObjectName(QStringLiteral("edParam"));
    auto* paramLabel = new QLabel(tabDefinicija);
    labels_.append({paramLabel, "Param:"});
    bar->addWidget(paramLabel);
    bar->addWidget(edParam);
    btOsvezi = new QPushButton(tabDefinicija);
    btOsvezi->setObjectName(QStringLiteral("btOsvezi"));
    bar->addWidget(btOsvezi);
    bar->addStretch();
    btKonec = new QPushButton(tabDefinicija);
    btKonec->setObjectName(QStringLiteral("btKonec"));
    bar->addWidget(btKonec);
    page->addLayout(bar);

    connect(dbnSisPar, &widgets::TDBNavigator::clicked, this, &TfmSistemskiParametri::dbnSisParClick);
    connect(btOsvezi, &QPushButton::clicked, this, [this] { checked([this] { btOsveziClick(); }); });
    connect(btKonec, &QPushButton::clicked, this, &TfmSistemskiParametri::btKonecClick);
}

void TfmSistemskiParametri::buildVnos()
{
    tabVnos = new QWidget(pcStrani);
    tabVnos->setObjectName(QStringLiteral("tabVnos"));
    pcStrani->addTab(tabVnos, QStringLiteral("Vnos"));
    auto* page = new QVBoxLayout(tabVnos);

    auto* filter = new QHBoxLayout;
    auto line = [this, filter](const char* name, const char* caption, const QString& initial) {
        auto* label = new QLabel(tabVnos);
        labels_.append({label, caption});
        auto* edit = new QLineEdit(initial, tabVnos);
        edit->setObjectName(QString::fromLatin1(name));
        filter->addWidget(label);
        filter->addWidget(edit);
        return edit;
    };
    edPartner = line("edPartner", "Partner:", QString());
    edParamFLT = line("edParamFLT", "Param:", QStringLiteral("%"));
    auto button = [this, filter](const char* name) {
        auto* push = new QPushButton(tabVnos);
        push->setObjectName(QString::fromLatin1(name));
        filter->addWidget(push);
        return push;
    };
    btVnosOsvezi = button("btVnosOsvezi");
    btNovPartner = button("btNovPartner");
    filter->addStretch();
    Button1 = button("Button1");
    page->addLayout(filter);

    DBGrid2 = new TThemedDBGrid(tabVnos);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(dsSisPar);
    DBGrid2->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    DBGrid2->dataModel()->setFieldVisible(QStringLiteral("ROWID"), false);
    page->addWidget(DBGrid2, 1);

    vnosForm_ = new QFormLayout;
    auto edit = [this](const char* name, const char* field, const char* caption, bool readOnly) {
        auto* value = new widgets::TDBEdit(tabVnos);
        value->setObjectName(QString::fromLatin1(name));
        value->setDataSource(dsSisPar);
        value->setDataField(QString::fromLatin1(field));
        value->setDataReadOnly(readOnly);
        auto* label = new QLabel(tabVnos);
        labels_.append({label, caption});
        vnosForm_->addRow(label, value);
        return value;
    };
    DBEParameter = edit("DBEParameter", "PARAM_IME", "Parameter:", true);
    DBComboBox1 = new widgets::TDBComboBox(tabVnos);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->addItems(kTypes);
    DBComboBox1->setDataSource(dsSisPar);
    DBComboBox1->setDataField(QStringLiteral("PARAM_TIP"));
    DBComboBox1->lineEdit()->setReadOnly(true);
    DBComboBox1->setFocusPolicy(Qt::NoFocus);
    DBComboBox1->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* typeLabel = new QLabel(tabVnos);
    labels_.append({typeLabel, "Tip:"});
    vnosForm_->addRow(typeLabel, DBComboBox1);
    DBEMoznostIzbire = edit("DBEMoznostIzbire", "PARAM_NABOR", "Možnosti izbire:", true);
    dbeParVred1 = edit("dbeParVred1", "PARAM_VRED1", "Vrednost 1:", false);
    dbeParVred2 = edit("dbeParVred2", "PARAM_VRED2", "Vrednost 2:", false);
    dbeParVred3 = edit("dbeParVred3", "PARAM_VRED3", "Vrednost 3:", false);
    DBEParMemo = new widgets::TDBMemo(tabVnos);
    DBEParMemo->setObjectName(QStringLiteral("DBEParMemo"));
    DBEParMemo->setDataSource(dsSisPar);
    DBEParMemo->setDataField(QStringLiteral("PARAM_MEMO"));
    auto* memoLabel = new QLabel(tabVnos);
    labels_.append({memoLabel, "Memo:"});
    vnosForm_->addRow(memoLabel, DBEParMemo);
    page->addLayout(vnosForm_);

    DBNVnos = new widgets::TDBNavigator(tabVnos);
    DBNVnos->setObjectName(QStringLiteral("DBNVnos"));
    DBNVnos->setDataSource(dsSisPar);
    DBNVnos->setVisibleButtons({Button::Post, Button::Cancel});
    DBNVnos->setBeforeAction([this](Button which) { return DBNVnosBeforeAction(which); });
    page->addWidget(DBNVnos);

    connect(btVnosOsvezi, &QPushButton::clicked, this, [this] { checked([this] { btVnosOsveziClick(); }); });
    connect(btNovPartner, &QPushButton::clicked, this, [this] { checked([this] { btNovPartnerClick(); }); });
    connect(Button1, &QPushButton::clicked, this, &TfmSistemskiParametri::btKonecClick);
    connect(DBGrid2, &QAbstractItemView::clicked, this, &TfmSistemskiParametri::DBGrid2CellClick);
}

void TfmSistemskiParametri::setTexts()
{
    setWindowTitle(QStringLiteral("Sistemski parametri"));
    for (const auto& [label, caption] : labels_)
        label->setText(QString::fromUtf8(caption));
    btOsvezi->setText(QStringLiteral("&Osvezi"));
    btKonec->setText(QStringLiteral("Konec"));
    btVnosOsvezi->setText(QStringLiteral("&Osvezi"));
    btNovPartner->setText(QStringLiteral("&Osveži parametre za partnerja"));
    Button1->setText(QStringLiteral("Konec"));
    nizNiPartnerja = QStringLiteral("Vnesi partnerja!");
    nizShraniSpremembe = QStringLiteral("Shranim spremembe?");
    nizNiShranjeno = QStringLiteral("Vrednost ni shranjena: strežnik je zavrnil potrditev. Popravite jo in shranite znova.");
    paWait->setTexts(text("Running %1 s", "Izvajanje %1 s"), text("Break", "Prekini"));
}

void TfmSistemskiParametri::checked(const std::function<void()>& work)
{
    fmMain.prompts().reportErrors(this, work);
}

void TfmSistemskiParametri::FormCreate()
{
    btOsveziClick();
}

void TfmSistemskiParametri::listParameters(const QString& partner, const QString& nameFilter,
                                           std::function<void()> then)
{
    quSisPar->close();
    quSisPar->setVariable(QStringLiteral("partner"), partner);
    quSisPar->setVariable(QStringLiteral("vred"), nameFilter + QLatin1Char('%'));
    paWait->open(*quSisPar, [this, then = std::move(then)](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            quSisPar->close();
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        if (then)
            then();
    });
}

void TfmSistemskiParametri::step(oracle::Query& query, std::function<void()> then)
{
    paWait->execute(query, [this, &query, then = std::move(then)](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            query.close();
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        then();
    });
}

bool TfmSistemskiParametri::busy() const
{
    return paWait->running();
}

void TfmSistemskiParametri::btOsveziClick()
{
    if (finishEditing())
        listParameters(QString::fromLatin1(sysparams::kSetupPartner), edParam->text());
}

void TfmSistemskiParametri::btVnosOsveziClick()
{
    if (finishEditing())
        listParameters(edPartner->text(), edParamFLT->text());
}

void TfmSistemskiParametri::btNovPartnerClick()
{
    const QString partner = edPartner->text();
    if (partner.trimmed().isEmpty()) {
        fmMain.prompts().error(this, nizNiPartnerja);
        return;
    }
    if (!finishEditing())
        return;
    // The copy ends with a commit: other windows' work on the session is settled first, as the user says.
    if (!fmMain.settleOpenWork(*fmMain.osOracle,
                               {text("Copying the parameters", "Kopiranje parametrov"), false, this}))
        return;
    for (oracle::Query* query : {quPreveri, quInsert, quUpdate})
        query->setVariable(QStringLiteral("partner"), partner);
    listParameters(QString::fromLatin1(sysparams::kSetupPartner), QString(), [this, partner] {
        auto masters = std::make_shared<QList<Master>>();
        for (quSisPar->first(); !quSisPar->eof(); quSisPar->next())
            masters->append({fieldText(*quSisPar, "PARAM_IME"), definitionOf(*quSisPar)});
        copyDefinitions(std::move(masters), 0, partner);
    });
}

void TfmSistemskiParametri::copyDefinitions(std::shared_ptr<const QList<Master>> masters, qsizetype index,
                                            const QString& partner)
{
    if (index == masters->size()) {
        step(*quCommit, [this, partner] { listParameters(partner, edParamFLT->text()); });
        return;
    }
    quPreveri->setVariable(QStringLiteral("ime"), masters->at(index).name);
    step(*quPreveri, [this, masters = std::move(masters), index, partner]() mutable {
        writeDefinition(std::move(masters), index, partner);
    });
}

void TfmSistemskiParametri::writeDefinition(std::shared_ptr<const QList<Master>> masters, qsizetype index,
                                            const QString& partner)
{
    const Master& master = masters->at(index);
    std::optional<sysparams::Definition> current;
    if (!quPreveri->eof())
        current = definitionOf(*quPreveri);
    quPreveri->close();
    oracle::Query* write = nullptr;
    switch (sysparams::copyAction(master.definition, current)) {
    case sysparams::CopyAction::Insert:
        write = quInsert;
        write->setVariable(QStringLiteral("param_ime"), master.name);
        break;
    case sysparams::CopyAction::Update:
        write = quUpdate;
        write->setVariable(QStringLiteral("ime"), master.name);
        break;
    case sysparams::CopyAction::Nothing:
        copyDefinitions(std::move(masters), index + 1, partner);
        return;
    }
    write->setVariable(QStringLiteral("param_tip"), master.definition.type);
    write->setVariable(QStringLiteral("param_nabor"), master.definition.allowed);
    write->setVariable(QStringLiteral("param_vnos_vrednosti"), master.definition.entry);
    step(*write, [this, masters = std::move(masters), index, partner]() mutable {
        copyDefinitions(std::move(masters), index + 1, partner);
    });
}

void TfmSistemskiParametri::dbnSisParClick(widgets::TDBNavigator::Button button)
{
    if (button != Button::Insert)
        return;
    quSisPar->fieldByName(QStringLiteral("PARAM_PARTNER"))->setAsString(QString::fromLatin1(sysparams::kSetupPartner));
    quSisPar->fieldByName(QStringLiteral("DATUMIPL"))->setAsDateTime(QDateTime(QDate(2011, 1, 1), QTime(0, 0)));
    quSisPar->fieldByName(QStringLiteral("USER_IPL"))->setAsString(QStringLiteral("MIV"));
}

bool TfmSistemskiParametri::DBNVnosBeforeAction(widgets::TDBNavigator::Button button)
{
    return button != Button::Post || valuesFit();
}

void TfmSistemskiParametri::DBGrid2CellClick()
{
    ShowValueFields();
}

void TfmSistemskiParametri::ShowValueFields()
{
    const bool listed = quSisPar->active() && !quSisPar->isEmpty();
    const sysparams::ValueFields shown = sysparams::valueFields(
        listed ? quSisPar->fieldByName(QStringLiteral("PARAM_VNOS_VREDNOSTI"))->asString() : QString());
    vnosForm_->setRowVisible(dbeParVred1, shown.value1);
    vnosForm_->setRowVisible(dbeParVred2, shown.value2);
    vnosForm_->setRowVisible(dbeParVred3, shown.value3);
    vnosForm_->setRowVisible(DBEParMemo, shown.memo);
}

bool TfmSistemskiParametri::CheckValue(const QString& value)
{
    const QStringList messages = sysparams::checkValue(
        value, quSisPar->fieldByName(QStringLiteral("PARAM_TIP"))->asString(),
        quSisPar->fieldByName(QStringLiteral("PARAM_NABOR"))->asString(), fmMain.shortDateFormat);
    for (const QString& message : messages)
        fmMain.prompts().error(this, message);
    return messages.isEmpty();
}

bool TfmSistemskiParametri::valuesFit()
{
    if (!quSisPar->active() || quSisPar->isEmpty())
        return true;
    const sysparams::ValueFields shown =
        sysparams::valueFields(quSisPar->fieldByName(QStringLiteral("PARAM_VNOS_VREDNOSTI"))->asString());
    const std::pair<bool, widgets::TDBEdit*> values[] = {
        {shown.value1, dbeParVred1}, {shown.value2, dbeParVred2}, {shown.value3, dbeParVred3}};
    for (const auto& [asked, edit] : values) {
        if (asked && !CheckValue(edit->text()))
            return false;
    }
    return true;
}

bool TfmSistemskiParametri::finishEditing()
{
    if (!dsSisPar->editing())
        return true;
    switch (fmMain.prompts().askYesNoCancel(this, nizShraniSpremembe)) {
    case Prompts::Answer::Yes:
        try {
            quSisPar->post();
        } catch (const SilentAbort&) {
            return false;
        }
        return true;
    case Prompts::Answer::No:
        quSisPar->cancel();
        return true;
    case Prompts::Answer::Cancel:
        break;
    }
    return false;
}

oracle::Session* TfmSistemskiParametri::openWorkSession() const
{
    return fmMain.osOracle;
}

OpenWork TfmSistemskiParametri::openWork() const
{
    if (m_uncommitted)
        return OpenWork::Sent;
    return dsSisPar->editing() ? OpenWork::Waiting : OpenWork::None;
}

void TfmSistemskiParametri::sendOpenWork()
{
    if (!dsSisPar->editing())
        return;
    m_sending = true;
    const auto done = qScopeGuard([this] { m_sending = false; });
    try {
        quSisPar->post();
    } catch (const SilentAbort&) {
        // The value does not fit: it stays in its field, nothing is committed.
        throw oracle::OracleError::client(nizNiShranjeno);
    }
}

void TfmSistemskiParametri::openWorkEnded(OpenWorkEnd end)
{
    if (end == OpenWorkEnd::RolledBack && dsSisPar->editing())
        quSisPar->cancel();
    m_uncommitted = false;
}

void TfmSistemskiParametri::commitPost()
{
    // Each post is committed at once; other windows' work on the session is settled first, as the user says.
    m_uncommitted = true;
    if (m_sending)
        return;
    oracle::Session& session = *fmMain.osOracle;
    if (!fmMain.settleOpenWork(session, {text("Saving the parameter", "Shranjevanje parametra"), false, this}))
        return;
    try {
        session.commit();
        m_uncommitted = false;
    } catch (const oracle::OracleError& error) {
        m_uncommitted = session.connected() && session.inTransaction();
        fmMain.prompts().error(this, nizNiShranjeno + QLatin1Char('\n') + error.text());
        // The value stays on the page in edit, to be corrected and posted again.
        quSisPar->edit();
    }
}

void TfmSistemskiParametri::btKonecClick()
{
    close();
}

void TfmSistemskiParametri::reject()
{
    // Closing while a statement runs breaks it and closes at once; the copy's writes so far stay in the
    // session's transaction for the guard of the next action that would end it.
    if (paWait->running()) {
        paWait->breakRun();
        EditorWindow<QDialog>::reject();
        return;
    }
    // Closing and Escape both come here: a record being edited is posted or dropped first, as the user says.
    bool done = false;
    checked([this, &done] { done = finishEditing(); });
    if (done && fmMain.settleOpenWork(*fmMain.osOracle, {text("Closing ", "Zapiranje okna ") + windowTitle(), false,
                                                        this, true}))
        EditorWindow<QDialog>::reject();
}
