#include "monitor/shell/active.h"

#include "common/kript.h"
#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QComboBox* nameCombo(QWidget* owner, const QString& name)
{
    auto* combo = new QComboBox(owner);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QLineEdit* edit(QWidget* owner, const QString& name)
{
    auto* line = new QLineEdit(owner);
    line->setObjectName(name);
    return line;
}

} // namespace

TfmActive::TfmActive(TfmMonitor& context)
    : MonitorChild(context, DebugSwitch::Ignore),
      pcActive(new QTabWidget),
      cbUsers(nameCombo(pcActive, QStringLiteral("cbUsers"))),
      cbRoles(nameCombo(pcActive, QStringLiteral("cbRoles"))),
      cbBaseUser(nameCombo(pcActive, QStringLiteral("cbBaseUser"))),
      edServer(edit(pcActive, QStringLiteral("edServer"))),
      cbShraniGeslo(new QCheckBox(pcActive)),
      edOrder(edit(pcActive, QStringLiteral("edOrder"))),
      edTraceDisk(edit(pcActive, QStringLiteral("edTraceDisk"))),
      edTraceDir(edit(pcActive, QStringLiteral("edTraceDir"))),
      edTraceTemp(edit(pcActive, QStringLiteral("edTraceTemp"))),
      edSort(edit(pcActive, QStringLiteral("edSort"))),
      spSort(new QPushButton(pcActive)),
      edRecord(edit(pcActive, QStringLiteral("edRecord"))),
      edEXE(edit(pcActive, QStringLiteral("edEXE"))),
      btShrani(new QPushButton),
      btIzhod(new QPushButton),
      context_(context)
{
    setObjectName(QStringLiteral("fmActive"));
    cbShraniGeslo->setObjectName(QStringLiteral("cbShraniGeslo"));
    spSort->setObjectName(QStringLiteral("spSort"));
    btShrani->setObjectName(QStringLiteral("btShrani"));
    btIzhod->setObjectName(QStringLiteral("btIzhod"));
    edTraceDisk->setMaxLength(1);
    connect(edSort, &QLineEdit::textEdited, edSort, [this](const QString& text) {
        const int cursor = edSort->cursorPosition();
        edSort->setText(text.toUpper());
        edSort->setCursorPosition(cursor);
    });

    auto* system = new QWidget;
    auto* systemForm = new QFormLayout(system);
    systemForm->addRow(QStringLiteral("Aktivni uporabnik:"), cbUsers);
    systemForm->addRow(QStringLiteral("Aktivna grupa:"), cbRoles);
    systemForm->addRow(QStringLiteral("Bazni uporabnik:"), cbBaseUser);
    systemForm->addRow(QStringLiteral("Strežnik:"), edServer);
    systemForm->addRow(QString(), cbShraniGeslo);
    systemForm->addRow(QStringLiteral("Zaporedje sej po :"), edOrder);
    pcActive->addTab(system, QStringLiteral("siste&M"));

    auto* tkprof = new QWidget;
    auto* tkprofForm = new QFormLayout(tkprof);
    tkprofForm->addRow(QStringLiteral("Disk za sledenje:"), edTraceDisk);
    tkprofForm->addRow(QStringLiteral("Dir. za sledenje :"), edTraceDir);
    tkprofForm->addRow(QStringLiteral("Tkprof začasna dat.:"), edTraceTemp);
    auto* sort = new QHBoxLayout;
    sort->addWidget(edSort);
    sort->addWidget(spSort);
    tkprofForm->addRow(QStringLiteral("Tkprof/Sortiranje:"), sort);
    tkprofForm->addRow(QStringLiteral("Tkprof shr.dat.:"), edRecord);
    tkprofForm->addRow(QStringLiteral("Tkprof EXE:"), edEXE);
    pcActive->addTab(tkprof, QStringLiteral("&Tkprof"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btShrani);
    buttons->addWidget(btIzhod);
    auto* client = new QWidget;
    auto* layout = new QVBoxLayout(client);
    layout->addWidget(pcActive);
    layout->addLayout(buttons);
    setWidget(client);
    paWait = new WindowWait(client);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    quNames = new oracle::DataSet(context.osOracle, this);
    quNames->setQueryAllRecords(true);

    connect(spSort, &QPushButton::clicked, this, &TfmActive::spSortClick);
    connect(btShrani, &QPushButton::clicked, this, &TfmActive::btShraniClick);
    connect(btIzhod, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
}

void TfmActive::setTexts()
{
    setWindowTitle(QStringLiteral("Active Parameters"));
    cbShraniGeslo->setText(QStringLiteral("Shrani geslo"));
    spSort->setText(QStringLiteral("..."));
    btShrani->setText(QStringLiteral("&Shrani"));
    btIzhod->setText(QStringLiteral("&Izhod"));
}

void TfmActive::FormActivate()
{
    spSort->setEnabled(bool(context_.sortDialog()));
    cbUsers->setEditText(context_.currUser);
    cbBaseUser->setEditText(context_.currBaseUser);
    cbRoles->setEditText(context_.currRole);
    edServer->setText(context_.currServer);
    cbShraniGeslo->setChecked(context_.currShrani == monitorsettings::kSavedPassword);
    edOrder->setText(context_.currSessionOrder);
    edTraceDisk->setText(context_.currTraceDisk);
    edTraceDir->setText(context_.currTraceDir);
    edTraceTemp->setText(context_.currTkprofDir);
    edSort->setText(context_.currTkprofSort);
    edRecord->setText(context_.currTkprofRecord);
    edEXE->setText(context_.currTkprofEXE);
    if (context_.osOracle->connected() && !paWait->running()) {
        const QString users = QStringLiteral("select username from dba_users order by username");
        context_.prompts().reportErrors(this, [&] {
            fillNames({{cbUsers, users},
                       {cbBaseUser, users},
                       {cbRoles, QStringLiteral("select role from dba_roles order by role")}});
        });
    }
}

void TfmActive::fillNames(QList<QPair<QComboBox*, QString>> lists)
{
    if (lists.isEmpty())
        return;
    const auto [combo, sql] = lists.takeFirst();
    quNames->close();
    quNames->setSQL(sql);
    paWait->open(*quNames, [this, combo, lists](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!(answer.breakPressed && answer.broken()))
                context_.prompts().error(this, answer.error->text());
            return;
        }
        QStringList names;
        for (quNames->first(); !quNames->eof(); quNames->next())
            names.append(quNames->field(0)->asString());
        quNames->close();
        const QString shown = combo->currentText();
        combo->clear();
        combo->addItems(names);
        combo->setEditText(shown);
        context_.prompts().reportErrors(this, [&] { fillNames(lists); });
    });
}

void TfmActive::spSortClick()
{
    if (!context_.sortDialog())
        return;
    context_.sortDialog()(this, edSort->text());
    edSort->setText(context_.currTkprofSort);
}

void TfmActive::btShraniClick()
{
    context_.currUser = cbUsers->currentText();
    context_.currBaseUser = cbBaseUser->currentText();
    context_.currRole = cbRoles->currentText();
    context_.currServer = edServer->text();
    context_.currSessionOrder = edOrder->text();
    context_.currTraceDisk = edTraceDisk->text();
    context_.currTraceDir = edTraceDir->text();
    context_.currTkprofDir = edTraceTemp->text();
    context_.currTkprofSort = edSort->text();
    context_.currTkprofRecord = edRecord->text();
    context_.currTkprofEXE = edEXE->text();
    context_.currShrani = cbShraniGeslo->isChecked() ? monitorsettings::kSavedPassword : QStringLiteral("N");
    IniFile file = SettingsFile::open();
    monitorsettings::write(file, context_);
    // The password of the logon goes to the account and the database it was given for, never another
    // account's entry; an empty password is not stored.
    const oracle::Session& session = *context_.osOracle;
    if (cbShraniGeslo->isChecked() && session.connected() && !context_.currPassword.isEmpty())
        TKript::shraniGeslo(session.logonDatabase(), session.logonUsername(), session.logonUsername(),
                            context_.currPassword);
    close();
}
