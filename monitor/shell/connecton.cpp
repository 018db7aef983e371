#include "monitor/shell/connecton.h"

#include "common/hostrights.h"
#include "common/prompts.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDenied = QStringLiteral("NEDOVOLJEN DOSTOP");

} // namespace

TfmConnectOn::TfmConnectOn(TfmMonitor& context, QWidget* parent)
    : QDialog(parent),
      edUser(new QLineEdit(this)),
      edPassword(new QLineEdit(this)),
      cbDatabases(new QComboBox(this)),
      cbSysdba(new QCheckBox(QStringLiteral("Sysdba"), this)),
      btConnect(new QPushButton(QStringLiteral("&Prijava"), this)),
      btExit(new QPushButton(QStringLiteral("&Izhod"), this)),
      context_(context)
{
    setObjectName(QStringLiteral("fmConnectOn"));
    setWindowTitle(QStringLiteral("Prijava"));
    edUser->setObjectName(QStringLiteral("edUser"));
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    cbDatabases->setObjectName(QStringLiteral("cbDatabases"));
    cbDatabases->setInsertPolicy(QComboBox::NoInsert);
    cbSysdba->setObjectName(QStringLiteral("cbSysdba"));
    btConnect->setObjectName(QStringLiteral("btConnect"));
    btConnect->setDefault(true);
    btExit->setObjectName(QStringLiteral("btExit"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Uporabnik:"), edUser);
    form->addRow(QStringLiteral("Geslo:"), edPassword);
    form->addRow(QStringLiteral("Baza:"), cbDatabases);
    form->addRow(QString(), cbSysdba);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btConnect);
    buttons->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(btConnect, &QPushButton::clicked, this, &TfmConnectOn::btConnectClick);
    connect(btExit, &QPushButton::clicked, this, &TfmConnectOn::btExitClick);
}

bool TfmConnectOn::isExemptUser(const QString& user)
{
    static const QStringList exempt = {QStringLiteral("SYS"), QStringLiteral("SYSTEM"), QStringLiteral("MIVO_SERVIS")};
    return exempt.contains(user.trimmed().toUpper());
}

// Runs when the dialog is shown, not when a message box of its own closes over it: a refused attempt
// keeps what the user typed.
void TfmConnectOn::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmConnectOn::FormActivate()
{
    lConnect = false;
    edUser->setText(context_.currUser);
    edPassword->setText(context_.currPassword);
    const QStringList aliases = oracle::Session::databaseAliases();
    cbDatabases->clear();
    cbDatabases->addItems(aliases);
    // Without an alias file the connect string is typed.
    cbDatabases->setEditable(aliases.isEmpty());
    cbDatabases->setCurrentIndex(cbDatabases->findText(context_.currServer, Qt::MatchFixedString));
    if (aliases.isEmpty())
        cbDatabases->setEditText(context_.currServer);
    QApplication::processEvents();
}

void TfmConnectOn::refuse(const QString& reason)
{
    lConnect = false;
    oracle::Session& session = *context_.osOracle;
    try {
        session.logOff();
    } catch (const oracle::OracleError&) {
        // The connection is gone already; it stays so.
    }
    context_.prompts().error(this, kDenied + QStringLiteral("\n\n") + reason);
}

void TfmConnectOn::btConnectClick()
{
    lConnect = false;
    oracle::Session& session = *context_.osOracle;
    const QString user = edUser->text();
    const QString password = edPassword->text();
    const QString database = cbDatabases->currentText().trimmed();
    try {
        session.setConnectAs(cbSysdba->isChecked() ? oracle::Session::ConnectAs::SysDba
                                                   : oracle::Session::ConnectAs::Normal);
        session.logOff();
        session.setLogonUsername(user);
        session.setLogonPassword(password);
        session.setLogonDatabase(database);
        session.logOn();
    } catch (const oracle::OracleError& error) {
        refuse(error.text());
        return;
    }
    if (!isExemptUser(session.logonUsername())) {
        try {
            if (!hostrights::isHostAdministrator(session, session.logonUsername())) {
                refuse(QStringLiteral("Uporabnik ") + user + QStringLiteral(" nima pravice za dostop."));
                return;
            }
        } catch (const oracle::OracleError& error) {
            refuse(error.text());
            return;
        }
    }
    // Only an accepted logon changes the context.
    lConnect = true;
    context_.currUser = user;
    context_.logUser = user;
    context_.currServer = database;
    context_.currPassword = password;
    context_.openButtons();
    // A logon that succeeded with a warning (the password expires soon) is a logon; the warning is told once.
    if (const std::optional<oracle::OracleError> warning = session.logonWarning())
        context_.prompts().information(this, warning->text());
    accept();
}

void TfmConnectOn::btExitClick()
{
    reject();
}
