#include "monitor/shell/connecton.h"

#include "common/hostrights.h"
#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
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
      paWait(new WindowWait(this)),
      quRights_(new oracle::Query(context.osOracle, this)),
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
    paWait->setTexts(QStringLiteral("Prijava teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({edUser, edPassword, cbDatabases, cbSysdba, btConnect});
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
    logOffRefused();
    context_.prompts().error(this, kDenied + QStringLiteral("\n\n") + reason);
}

void TfmConnectOn::logOffRefused()
{
    lConnect = false;
    try {
        context_.osOracle->logOff();
    } catch (const oracle::OracleError&) {
        // The connection is gone already; it stays so.
    }
}

void TfmConnectOn::btConnectClick()
{
    if (paWait->running())
        return;
    lConnect = false;
    oracle::Session& session = *context_.osOracle;
    const QString user = edUser->text();
    const QString password = edPassword->text();
    const QString database = cbDatabases->currentText().trimmed();
    session.setConnectAs(cbSysdba->isChecked() ? oracle::Session::ConnectAs::SysDba : oracle::Session::ConnectAs::Normal);
    session.setLogonUsername(user);
    session.setLogonPassword(password);
    session.setLogonDatabase(database);
    try {
        paWait->logOn(session, [this, user, password, database](const oracle::RunAnswer& answer) {
            loggedOn(answer, user, password, database);
        });
    } catch (const oracle::OracleError& error) {
        refuse(error.text());
    }
}

void TfmConnectOn::loggedOn(const oracle::RunAnswer& answer, const QString& user, const QString& password,
                            const QString& database)
{
    if (answer.breakPressed && answer.broken())
        return; // the user stopped it: the dialog waits for another try
    if (answer.failed()) {
        refuse(answer.error->text());
        return;
    }
    const QString logonUser = context_.osOracle->logonUsername();
    if (isExemptUser(logonUser)) {
        admit(user, password, database);
        return;
    }
    hostrights::prepareAdministratorQuery(*quRights_, logonUser);
    paWait->execute(*quRights_, [this, user, password, database](const oracle::RunAnswer& rights) {
        const bool administrator = !rights.failed() && hostrights::answersAdministrator(*quRights_);
        quRights_->close();
        if (rights.breakPressed && rights.broken())
            logOffRefused(); // a logon not checked is no logon; the user stopped it, so nothing is shown
        else if (rights.failed())
            refuse(rights.error->text());
        else if (!administrator)
            refuse(QStringLiteral("Uporabnik ") + user + QStringLiteral(" nima pravice za dostop."));
        else
            admit(user, password, database);
    });
}

void TfmConnectOn::admit(const QString& user, const QString& password, const QString& database)
{
    // Only an accepted logon changes the context.
    lConnect = true;
    context_.currUser = user;
    context_.logUser = user;
    context_.currServer = database;
    context_.currPassword = password;
    context_.openButtons();
    // A logon that succeeded with a warning (the password expires soon) is a logon; the warning is told once.
    if (const std::optional<oracle::OracleError> warning = context_.osOracle->logonWarning())
        context_.prompts().information(this, warning->text());
    accept();
}

void TfmConnectOn::btExitClick()
{
    reject();
}
