#include "monitor/analysis/valistru.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "monitor/analysis/analysislogic.h"
#include "monitor/analysis/analysisparts.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace analysisparts;

TfmValiStru::TfmValiStru(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Follow)
{
    setObjectName(QStringLiteral("fmValiStru"));
    quTables = dataSet(context.osOracle, this, QStringLiteral("quTables"),
                       {QStringLiteral("select table_name from dba_tables"),
                        QStringLiteral("where owner=:upor and table_name like :tabFilter")},
                       {"upor", "tabFilter"});
    quDyn = new oracle::Query(context.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));

    auto* client = new QWidget;
    edUser = upperEdit(client, QStringLiteral("edUser"));
    edTabFilter = upperEdit(client, QStringLiteral("edTabFilter"));
    btRefresh = button(client, QStringLiteral("btRefresh"), QStringLiteral("."));
    btRefresh->setToolTip(QStringLiteral("Refresh"));
    btRefresh->setDefault(true);
    Button1 = button(client, QStringLiteral("Button1"), QString());

    paValid = new QWidget(client);
    paValid->setObjectName(QStringLiteral("paValid"));
    dbgTables = new TThemedDBGrid(paValid);
    dbgTables->setObjectName(QStringLiteral("dbgTables"));
    dbgTables->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    dbgTables->setDataSource(new widgets::DataSource(quTables, this));
    cbCascade = new QCheckBox(QStringLiteral("Kaskadno"), paValid);
    cbCascade->setObjectName(QStringLiteral("cbCascade"));
    btAnal = button(paValid, QStringLiteral("btAnal"), QString());
    btAnalyzeAll = button(paValid, QStringLiteral("btAnalyzeAll"), QString());
    btCancel = button(paValid, QStringLiteral("btCancel"), QString());
    laAnalTable = label(paValid, QStringLiteral("laAnalTable"));
    meNapake = new QPlainTextEdit(paValid);
    meNapake->setObjectName(QStringLiteral("meNapake"));
    meNapake->setReadOnly(true);
    meNapake->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* filters = new QHBoxLayout;
    auto* userForm = new QFormLayout;
    userForm->addRow(QStringLiteral("Lastnik:"), edUser);
    auto* filterForm = new QFormLayout;
    filterForm->addRow(QStringLiteral("Filter:"), edTabFilter);
    filters->addLayout(userForm);
    filters->addLayout(filterForm);
    filters->addWidget(btRefresh);
    filters->addStretch();
    filters->addWidget(Button1);
    auto* actions = new QVBoxLayout;
    actions->addWidget(cbCascade);
    actions->addWidget(btAnal);
    actions->addWidget(btAnalyzeAll);
    actions->addWidget(btCancel);
    actions->addWidget(new QLabel(QStringLiteral("ANALIZIRANJE TABELE:"), paValid));
    actions->addWidget(laAnalTable);
    actions->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(dbgTables, 1);
    top->addLayout(actions);
    auto* valid = new QVBoxLayout(paValid);
    valid->setContentsMargins(0, 0, 0, 0);
    valid->addLayout(top, 2);
    valid->addWidget(meNapake, 1);
    paValid->hide();
    auto* layout = new QVBoxLayout(client);
    layout->addLayout(filters);
    layout->addWidget(paValid, 1);
    layout->addStretch();
    setWidget(client);
    resize(700, 520);

    for (QLineEdit* edit : {edUser, edTabFilter})
        connect(edit, &QLineEdit::returnPressed, this, &TfmValiStru::btRefreshClick);
    connect(btRefresh, &QPushButton::clicked, this, &TfmValiStru::btRefreshClick);
    connect(btAnal, &QPushButton::clicked, this, &TfmValiStru::btAnalClick);
    connect(btAnalyzeAll, &QPushButton::clicked, this, &TfmValiStru::btAnalyzeAllClick);
    connect(btCancel, &QPushButton::clicked, this, &TfmValiStru::btCancelClick);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
    FormCreate();
}

void TfmValiStru::setTexts()
{
    setWindowTitle(QStringLiteral("Validacija Struktur"));
    btAnal->setText(QStringLiteral("Analiza izbrane tabele"));
    btAnalyzeAll->setText(QStringLiteral("Analiza vseh tabel"));
    btCancel->setText(QStringLiteral("Prekini"));
    Button1->setText(QStringLiteral("&Izhod"));
}

void TfmValiStru::FormCreate()
{
    edUser->setText(fmMonitor.currBaseUser);
    laAnalTable->clear();
}

void TfmValiStru::closeEvent(QCloseEvent* event)
{
    pKonec = true;
    MonitorChild::closeEvent(event);
}

void TfmValiStru::btRefreshClick()
{
    if (edUser->text().isEmpty()) {
        fmMonitor.prompts().information(this, QStringLiteral("Owner is empty!"));
        return;
    }
    fmMonitor.prompts().reportErrors(this, [this] {
        quTables->close();
        quTables->setVariable(QStringLiteral("upor"), edUser->text());
        quTables->setVariable(QStringLiteral("tabFilter"), edTabFilter->text() + u'%');
        quTables->open();
        listedOwner_ = edUser->text();
        paValid->show();
    });
    laAnalTable->clear();
}

void TfmValiStru::setRunning(bool running)
{
    for (QWidget* control : std::initializer_list<QWidget*>{btRefresh, btAnal, btAnalyzeAll, edUser, edTabFilter})
        control->setEnabled(!running);
}

bool TfmValiStru::ValidateTable()
{
    const QString table = quTables->fieldByName(QStringLiteral("table_name"))->asString();
    laAnalTable->setText(table);
    processMessages();
    bool connected = true;
    try {
        quDyn->setSQL(analysislogic::validateStatement(listedOwner_, table, cbCascade->isChecked()));
        quDyn->execute();
    } catch (const oracle::OracleError& failure) {
        meNapake->appendPlainText(failure.text());
        meNapake->appendPlainText(analysislogic::kErrorSeparator);
        connected = !failure.isConnectionLost() && fmMonitor.osOracle->connected();
    }
    laAnalTable->clear();
    processMessages();
    return connected;
}

void TfmValiStru::btAnalClick()
{
    meNapake->clear();
    if (!quTables->active() || quTables->isEmpty())
        return;
    setRunning(true);
    ValidateTable();
    setRunning(false);
    fmMonitor.prompts().information(this, QStringLiteral("END OF ANALYZING TABLE"));
}

void TfmValiStru::btAnalyzeAllClick()
{
    pKonec = false;
    meNapake->clear();
    if (!quTables->active())
        return;
    setRunning(true);
    fmMonitor.prompts().reportErrors(this, [this] {
        for (quTables->first(); !quTables->eof() && !pKonec; quTables->next())
            if (!ValidateTable())
                break;
    });
    if (pKonec && !isVisible())
        return;
    setRunning(false);
    fmMonitor.prompts().information(this, QStringLiteral("END OF ANALYZING TABLES"));
}

void TfmValiStru::btCancelClick()
{
    pKonec = true;
}
