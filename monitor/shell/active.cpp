#include "monitor/shell/active.h"

#include "common/kript.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/query.h"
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

void fill(QComboBox* combo, oracle::Session& session, const QString& sql)
{
    oracle::Query query(&session);
    query.setSQL(sql);
    QStringList names;
    for (query.execute(); !query.eof(); query.next())
        names.append(query.field(0)->asString());
    combo->clear();
    combo->addItems(names);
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
    if (context_.osOracle->connected()) {
        fill(cbUsers, *context_.osOracle, QStringLiteral("select username from dba_users order by username"));
        fill(cbBaseUser, *context_.osOracle, QStringLiteral("select username from dba_users order by username"));
        fill(cbRoles, *context_.osOracle, QStringLiteral("select role from dba_roles order by role"));
    }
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
