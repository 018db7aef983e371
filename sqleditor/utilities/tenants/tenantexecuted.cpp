// The tenant window's page "Izvedene skripte": which stored scripts each tenant has run since a day, with
// which outcome, and which it lacks; a double click opens the script runner on a script.
#include "sqleditor/utilities/tenants/moreusers.h"

#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/scripts/scriptwindows.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/shell/texthelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The day of the latest script run for a tenant, used as the starting filter. trunc sets the time
// to midnight, so after a last run at 16:20 the whole of that day is covered. The query returns
// one row even without scripts, with a null date.
const QStringList kDatumSql = {QStringLiteral("select trunc(max(script_date))  datum from mivo_util.mivo_exs"),
                               QStringLiteral("where script_owner is not null")};
// The names any tenant has run since the date, each listed once. The status boxes do not affect
// this list.
const QStringList kImenaSql = {QStringLiteral("select script_name from mivo_util.mivo_exs where Script_Date>=:datum "),
                               QStringLiteral("   and script_owner is not null and script_name like :skripte"),
                               QStringLiteral("group by script_name")};
// Shared by both tenant queries, so the grid has the same columns for either kind.
// listTenantScripts needs userName among them. Neither query has an order by; btOsveziClick
// appends it.
const QString kTenantColumns = QStringLiteral(
    "select userIndex, userName, fullName, instance, lastScriptStatus, lastScriptDate, lastScriptErrors");
// The tenants with a script row since :datum in the status set, and those lacking a script run by any tenant.
const QStringList kRanSql = {
    kTenantColumns, QStringLiteral("from mivo_util.mivo_instalations i"),
    QStringLiteral("where exists (select 1 from mivo_util.mivo_exs e where e.script_owner = i.userName"),
    QStringLiteral("   and e.script_date >= :datum and instr(:status, e.script_stat) > 0 and e.script_name like :skripte)")};
// The date limits what counts as a script to have, not when the tenant ran it. If A and B were run
// by someone since the date and this tenant ran A long before and B not at all, B remains after
// the minus and the tenant is listed.
const QStringList kMissingSql = {
    kTenantColumns, QStringLiteral("from mivo_util.mivo_instalations i"),
    QStringLiteral("where exists (select script_name from mivo_util.mivo_exs where script_date >= :datum"),
    QStringLiteral("   and script_owner is not null and script_name like :skripte"),
    QStringLiteral("  minus select script_name from mivo_util.mivo_exs where script_owner = i.userName)")};
// One row per run of a script. :status is a string of status characters, and instr keeps the rows
// whose status occurs in it. SCRIPT_ERR and SCRIPT_CONT feed the two memos.
const QStringList kRowsSql = {
    QStringLiteral("select script_name, script_counter, script_stat, script_date, script_err, script_cont"),
    QStringLiteral("from mivo_util.mivo_exs where script_owner = :upor and script_date >= :datum"),
    QStringLiteral("   and instr(:status, script_stat) > 0 and script_name like :skripte"),
    QStringLiteral("order by script_name, script_counter")};
// The same difference as kMissingSql, for the single tenant :upor. It returns nothing but the
// script name, which is why the memos are detached when missing scripts are chosen.
const QStringList kMissingRowsSql = {
    QStringLiteral("select script_name from mivo_util.mivo_exs where script_date >= :datum"),
    QStringLiteral("   and script_owner is not null and script_name like :skripte"),
    QStringLiteral("minus select script_name from mivo_util.mivo_exs where script_owner = :upor")};

// Sets the statement and its values: the date as a date (null when none was given), the rest as text.
void prepare(oracle::DataSet& dataSet, const QStringList& sql, const QVariant& datum,
             const QList<std::pair<QString, QString>>& texts)
{
    // The variables are dropped and declared anew because the statements given to one data set
    // differ in them: :status occurs in the queries for scripts that were run and not in those for
    // missing ones.
    dataSet.close();
    dataSet.setSQL(sql);
    dataSet.deleteVariables();
    dataSet.declareVariable(QStringLiteral("datum"), oracle::VariableType::Date);
    dataSet.setVariable(QStringLiteral("datum"), datum);
    for (const auto& [name, value] : texts) {
        dataSet.declareVariable(name, oracle::VariableType::String);
        dataSet.setVariable(name, value);
    }
}

} // namespace

// Builds the page and its data sets without running a query. The SQL given here for the tenants
// and their rows is a starting value, since prepare replaces it with the variant that matches the
// filter.
QWidget* TfmMoreUsers::createExecutedPage()
{
    tsIzvedene = new QWidget(pcMain);
    tsIzvedene->setObjectName(QStringLiteral("tsIzvedene"));
    oracle::Session* session = fmMain.osOracle;
    quDatum = windowparts::dataSet(session, this, QStringLiteral("quDatum"), kDatumSql);
    quImenaSkript = windowparts::dataSet(session, this, QStringLiteral("quImenaSkript"), kImenaSql);
    quIzvInst = windowparts::dataSet(session, this, QStringLiteral("quIzvInst"), kRanSql);
    quIzvSkripte = windowparts::dataSet(session, this, QStringLiteral("quIzvSkripte"), kRowsSql);
    // The row grid and both memos share this source, so the memos show the error and the text of
    // the row chosen in the grid.
    dsIzvSkripte = new widgets::DataSource(quIzvSkripte, this);

    auto* page = new QVBoxLayout(tsIzvedene);
    auto* filter = new QHBoxLayout;
    cbZap = windowparts::comboBox(tsIzvedene, QStringLiteral("cbZap"));
    // The texts are also keys: btOsveziClick hands the chosen one to tenants::orderColumn, so a
    // change here has to be made there too.
    cbZap->addItems({QStringLiteral("INDEX"), QStringLiteral("UPORABNIK"), QStringLiteral("ZADNJA SKRIPTA"),
                     QStringLiteral("INSTANCA")});
    eddatumOD = windowparts::lineEdit(tsIzvedene, QStringLiteral("eddatumOD"));
    eddatumOD->setMinimumWidth(eddatumOD->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00")));
    edSkripte = windowparts::upperEdit(tsIzvedene, QStringLiteral("edSkripte"));
    // btOsveziClick adds another percent sign, and the resulting "%%" matches every script name.
    edSkripte->setText(QStringLiteral("%"));
    cbIzvedeno = windowparts::checkBox(tsIzvedene, QStringLiteral("cbIzvedeno"), QStringLiteral("izvedeno"));
    cbNapake = windowparts::checkBox(tsIzvedene, QStringLiteral("cbNapake"), QStringLiteral("z napakami"));
    cbNeizvedeno = windowparts::checkBox(tsIzvedene, QStringLiteral("cbNeizvedeno"), QStringLiteral("neizvedeno"));
    // The page starts with failed and unexecuted scripts; successful ones are left out until the
    // user ticks the first box.
    cbNapake->setChecked(true);
    cbNeizvedeno->setChecked(true);
    rbManjkajoce = windowparts::radio(tsIzvedene, QStringLiteral("rbManjkajoce"), QStringLiteral("manjkajoče skripte"));
    // Makes the radio button work as a switch of its own, which a second click can turn off again.
    rbManjkajoce->setAutoExclusive(false);
    btOsvezi = windowparts::button(tsIzvedene, QStringLiteral("btOsvezi"), QStringLiteral("&Osveži"));
    btKonecIzvedene = windowparts::button(tsIzvedene, QStringLiteral("btKonecIzvedene"), QStringLiteral("Konec"));
    filter->addWidget(windowparts::label(tsIzvedene, QStringLiteral("laZap"), QStringLiteral("Zaporedje:")));
    filter->addWidget(cbZap);
    filter->addWidget(windowparts::label(tsIzvedene, QStringLiteral("laDatumOD"), QStringLiteral("Izvedeno OD:")));
    filter->addWidget(eddatumOD);
    filter->addWidget(windowparts::label(tsIzvedene, QStringLiteral("laSkripte"), QStringLiteral("Skripte")));
    filter->addWidget(edSkripte);
    for (QWidget* widget : std::initializer_list<QWidget*>{cbIzvedeno, cbNapake, cbNeizvedeno, rbManjkajoce, btOsvezi})
        filter->addWidget(widget);
    filter->addStretch(1);
    filter->addWidget(btKonecIzvedene);
    page->addLayout(filter);

    auto* grids = new QHBoxLayout;
    dbgInstall = windowparts::grid(tsIzvedene, QStringLiteral("dbgInstall"), quIzvInst);
    dbgSkripte = windowparts::grid(tsIzvedene, QStringLiteral("dbgSkripte"), quImenaSkript);
    // Stays hidden until btOsveziClick has read the script names for the first time.
    dbgSkripte->hide();
    grids->addWidget(dbgInstall, 3);
    grids->addWidget(dbgSkripte, 1);
    page->addLayout(grids, 1);
    auto* rows = new QHBoxLayout;
    dbgNapake = windowparts::grid(tsIzvedene, QStringLiteral("dbgNapake"), dsIzvSkripte);
    dbgNapake->setToolTip(QStringLiteral("Dvoklik odpre skripto"));
    rows->addWidget(dbgNapake, 2);
    auto* memos = new QVBoxLayout;
    dbmNapaka = new widgets::TDBMemo(tsIzvedene);
    dbmNapaka->setObjectName(QStringLiteral("dbmNapaka"));
    dbmSkripta = new widgets::TDBMemo(tsIzvedene);
    dbmSkripta->setObjectName(QStringLiteral("dbmSkripta"));
    for (widgets::TDBMemo* memo : {dbmNapaka, dbmSkripta}) {
        // The memos are for viewing: neither the field nor the text can be edited through them.
        memo->setDataReadOnly(true);
        memo->setReadOnly(true);
        memo->setDataSource(dsIzvSkripte);
        memos->addWidget(memo, 1);
    }
    dbmNapaka->setDataField(QStringLiteral("SCRIPT_ERR"));
    dbmSkripta->setDataField(QStringLiteral("SCRIPT_CONT"));
    rows->addLayout(memos, 1);
    page->addLayout(rows, 1);
    return tsIzvedene;
}

// Handlers that read data or open a script go through reportErrors. Switching rbManjkajoce changes
// the memos but reads nothing; the lists follow at the next refresh.
void TfmMoreUsers::connectExecutedPage()
{
    connect(btOsvezi, &QPushButton::clicked, this, [this] { fmMain.prompts().reportErrors(this, [this] { btOsveziClick(); }); });
    connect(btKonecIzvedene, &QPushButton::clicked, this, &QWidget::close);
    // The row grid follows the tenant the user chooses; the tenant list's own opening lists its rows after it.
    connect(quIzvInst, &oracle::DataSet::afterScroll, this, [this] {
        if (!paWait->running())
            fmMain.prompts().reportErrors(this, [this] { listTenantScripts(); });
    });
    connect(dbgNapake, &QAbstractItemView::doubleClicked, this, [this] {
        fmMain.prompts().reportErrors(this, [this] { dbgNapakeDblClick(); });
    });
    // The rows for missing scripts have no error or text column, so the memos are cut off from the
    // source, hidden and emptied. Switching back connects them again.
    connect(rbManjkajoce, &QRadioButton::toggled, this, [this](bool missing) {
        for (widgets::TDBMemo* memo : {dbmNapaka, dbmSkripta}) {
            memo->setDataSource(missing ? nullptr : dsIzvSkripte);
            memo->setVisible(!missing);
        }
        if (missing) {
            dbmNapaka->clear();
            dbmSkripta->clear();
        }
    });
}

// Fills in the starting date and then lists as if the user had pressed the refresh button. If the
// date cannot be read, the message is shown and nothing is listed.
void TfmMoreUsers::showExecutedScripts()
{
    paWait->open(*quDatum, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        const oracle::Field* datum = quDatum->isEmpty() ? nullptr : quDatum->fieldByName(QStringLiteral("DATUM"));
        // A null date, from a table without tenant scripts, leaves the field empty. The format is
        // the one btOsveziClick uses to parse the text again.
        eddatumOD->setText(!datum || datum->isNull()
                               ? QString()
                               : datum->asDateTime().toString(qtDateFormat(fmMain.currentDateFormat)));
        quDatum->close();
        btOsveziClick();
    });
}

// Reads the filter once, prepares both lists from it and opens them one after the other: script
// names, tenants, then the rows of the current tenant. A failure at any stage shows its message
// and stops the later ones.
void TfmMoreUsers::btOsveziClick()
{
    // A null that still has the type QDateTime, passed on when the field is empty.
    QVariant datum(QMetaType::fromType<QDateTime>());
    const QString typed = eddatumOD->text().trimmed();
    if (!typed.isEmpty()) {
        const QString format = qtDateFormat(fmMain.currentDateFormat);
        const QDateTime from = QDateTime::fromString(typed, format);
        // Returns before any data set is touched, so a mistyped date leaves the lists as they
        // were.
        if (!from.isValid()) {
            fmMain.prompts().error(this, QStringLiteral("Napačen datum \"%1\" (oblika %2)").arg(typed, format));
            eddatumOD->setFocus();
            return;
        }
        datum = from;
    }
    // What is typed works as the beginning of a name: "AB" becomes "AB%". Percent signs typed by
    // the user keep their meaning in like.
    const QString skripte = edSkripte->text() + QLatin1Char('%');
    const bool missing = rbManjkajoce->isChecked();
    // A copy, because the order by line is appended to it and the constants must stay as they are.
    QStringList tenantsSql = missing ? kMissingSql : kRanSql;
    tenantsSql.append(QStringLiteral("order by ") + tenants::orderColumn(cbZap->currentText()));
    QList<std::pair<QString, QString>> texts{{QStringLiteral("skripte"), skripte}};
    if (!missing)
        texts.append({QStringLiteral("status"),
                      tenants::statusSet(cbIzvedeno->isChecked(), cbNapake->isChecked(), cbNeizvedeno->isChecked())});
    // Remembers which kind the tenant list holds. The user may switch rbManjkajoce without
    // refreshing, and listTenantScripts must still choose the rows that fit the list on screen.
    missingListed_ = missing;
    prepare(*quImenaSkript, kImenaSql, datum, {{QStringLiteral("skripte"), skripte}});
    prepare(*quIzvInst, tenantsSql, datum, texts);
    // Removes the rows of the previous filter while the new lists are being read.
    quIzvSkripte->close();
    paWait->open(*quImenaSkript, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        dbgSkripte->show();
        // Opened from the callback, so the tenants are read after the names have arrived.
        paWait->open(*quIzvInst, [this](const oracle::RunAnswer& tenantsAnswer) {
            if (tenantsAnswer.failed()) {
                fmMain.prompts().error(this, tenantsAnswer.error->text());
                return;
            }
            // Called directly because the afterScroll handler does nothing while paWait is
            // running.
            listTenantScripts();
        });
    });
}

// Runs after a refresh and whenever the user moves to another tenant. Without a current tenant it
// closes the row list.
void TfmMoreUsers::listTenantScripts()
{
    if (!quIzvInst->active() || quIzvInst->isEmpty()) {
        quIzvSkripte->close();
        return;
    }
    // The rows of the kind the tenant list was read for, with its values.
    const bool missing = missingListed_;
    // The pattern, status set and date are taken from the variables of quIzvInst, not from the
    // filter fields, which may have been edited since. The rows thus follow the same filter as the
    // tenant list.
    QList<std::pair<QString, QString>> texts{
        {QStringLiteral("upor"), quIzvInst->fieldByName(QStringLiteral("USERNAME"))->asString()},
        {QStringLiteral("skripte"), quIzvInst->getVariable(QStringLiteral("skripte")).toString()}};
    if (!missing)
        texts.append({QStringLiteral("status"), quIzvInst->getVariable(QStringLiteral("status")).toString()});
    prepare(*quIzvSkripte, missing ? kMissingRowsSql : kRowsSql, quIzvInst->getVariable(QStringLiteral("datum")), texts);
    paWait->open(*quIzvSkripte, [this](const oracle::RunAnswer& answer) {
        if (answer.failed())
            fmMain.prompts().error(this, answer.error->text());
    });
}

void TfmMoreUsers::dbgNapakeDblClick()
{
    // Nothing to open without a current row. SCRIPT_NAME is in both row queries, so the double
    // click works for executed and missing scripts alike.
    if (!quIzvSkripte->active() || quIzvSkripte->isEmpty())
        return;
    openScript(fmMain, quIzvSkripte->fieldByName(QStringLiteral("SCRIPT_NAME"))->asString());
}
