#include "sqleditor/core/shell/connect.h"

#include "common/hostrights.h"
#include "common/kript.h"
#include "common/prompts.h"
#include "common/windowwait.h"
#include "platform/app/nodisplay.h"
#include "platform/ini/inifile.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/shell/serverhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCrLf2 = QStringLiteral("\r\n\r\n");

// Users whose logon also sets the default owner of the utility windows.
bool ownsToolSchema(const QString& user)
{
    static const QStringList owners = {QStringLiteral("VESK"), QStringLiteral("RUZIVI"), QStringLiteral("MIVO_UTIL")};
    return owners.contains(user, Qt::CaseInsensitive);
}

} // namespace

TfmConnect::TfmConnect(TfmMain& context, QWidget* parent)
    : QDialog(parent),
      edUser(new QLineEdit(this)),
      edPassword(new QLineEdit(this)),
      cbDatabases(new QComboBox(this)),
      cbSysdba(new QCheckBox(QStringLiteral("Sysdba"), this)),
      cbConnect(new QCheckBox(QStringLiteral("Save "), this)),
      btConnect(new QPushButton(QStringLiteral("&Connect"), this)),
      btExit(new QPushButton(QStringLiteral("&Exit"), this)),
      tiAuto(new QTimer(this)),
      paWait(new WindowWait(this)),
      context_(context),
      quRights_(new oracle::Query(nullptr, this)),
      laUser_(new QLabel(QStringLiteral("User:"), this)),
      laPassword_(new QLabel(QStringLiteral("Password:"), this)),
      laDatabase_(new QLabel(QStringLiteral("Database:"), this))
{
    setObjectName(QStringLiteral("fmConnect"));
    setWindowTitle(QStringLiteral("Connect"));
    edUser->setObjectName(QStringLiteral("edUser"));
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    cbDatabases->setObjectName(QStringLiteral("cbDatabases"));
    cbDatabases->setEditable(true);
    cbDatabases->setInsertPolicy(QComboBox::NoInsert);
    cbSysdba->setObjectName(QStringLiteral("cbSysdba"));
    cbConnect->setObjectName(QStringLiteral("cbConnect"));
    btConnect->setObjectName(QStringLiteral("btConnect"));
    btConnect->setDefault(true);
    btExit->setObjectName(QStringLiteral("btExit"));
    tiAuto->setInterval(1000);
    tiAuto->setSingleShot(true);

    auto* form = new QFormLayout;
    form->addRow(laUser_, edUser);
    form->addRow(laPassword_, edPassword);
    form->addRow(laDatabase_, cbDatabases);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(cbSysdba);
    boxes->addWidget(cbConnect);
    boxes->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btConnect);
    buttons->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(boxes);
    layout->addLayout(buttons);

    connect(btConnect, &QPushButton::clicked, this, &TfmConnect::btConnectClick);
    connect(btExit, &QPushButton::clicked, this, &TfmConnect::btExitClick);
    connect(tiAuto, &QTimer::timeout, this, &TfmConnect::btConnectClick);
    paWait->setSessionControls({edUser, edPassword, cbDatabases, cbSysdba, cbConnect, btConnect});
    FormCreate();
}

void TfmConnect::FormCreate()
{
    napakaConn = QStringLiteral("ACCESS DENIED ");
    if (context_.currLanguage == QLatin1String("SLO")) {
        cbConnect->setText(QStringLiteral("Shrani:"));
        laUser_->setText(QStringLiteral("Uporabnik:"));
        laPassword_->setText(QStringLiteral("Geslo:"));
        laDatabase_->setText(QStringLiteral("Baza:"));
        btConnect->setText(QStringLiteral("Prijava"));
        btExit->setText(QStringLiteral("Izhod"));
        napakaConn = QStringLiteral("NEDOVOLJEN DOSTOP ");
        paWait->setTexts(QStringLiteral("Prijava teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    } else {
        paWait->setTexts(QStringLiteral("Logging on ... %1 s (Esc breaks)"), QStringLiteral("Break"));
    }
    FSaveLoginData = false;
}

void TfmConnect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
    // Without a display nobody can type a logon: only the unattended one is tried.
    if (NoDisplay::active() && !tiAuto->isActive()) {
        NoDisplay::record(napakaConn + QStringLiteral("- no display: the logon needs a user (") + edUser->text() +
                          QLatin1Char('@') + context_.connServer + QLatin1Char(')'));
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

void TfmConnect::leaveWithoutDisplay()
{
    // A failed logon waits for the user; without a display there is none, so the dialog gives up.
    if (NoDisplay::active())
        reject();
}

QString TfmConnect::aliasFilePath() const
{
    return QDir(context_.currTARVELODir).filePath(QStringLiteral("TNSNAMES.INI"));
}

QString TfmConnect::connectName(const QString& shownName) const
{
    return IniFile(aliasFilePath()).readString(QStringLiteral("ALIAS"), shownName, shownName);
}

void TfmConnect::FormActivate()
{
    edUser->setText(context_.connUser);
    edPassword->setText(context_.connUser.toUpper() == QLatin1String("MIVO_UTIL") ? context_.connPasswordUtil
                                                                                 : context_.connPassword);
    QStringList names;
    for (const QString& alias : oracle::Session::databaseAliases())
        names.append(alias.toUpper());
    for (const QString& key : IniFile(aliasFilePath()).readSection(QStringLiteral("ALIAS"))) {
        if (!names.contains(key, Qt::CaseInsensitive))
            names.append(key.toUpper());
    }
    cbDatabases->clear();
    cbDatabases->addItems(names);
    if (!context_.connServer.isEmpty())
        cbDatabases->setCurrentIndex(cbDatabases->findText(context_.connServer, Qt::MatchFixedString));
    else
        cbDatabases->setCurrentIndex(names.isEmpty() ? -1 : 0);
    if (cbDatabases->currentIndex() < 0)
        cbDatabases->setEditText(QString());
    if (!edUser->text().isEmpty())
        edPassword->setFocus();
}

bool TfmConnect::isMainSession() const
{
    return doaOracle == context_.osOracle;
}

void TfmConnect::refuse(const QString& reason)
{
    logOffRefused();
    context_.prompts().error(this, napakaConn + kCrLf2 + reason);
    leaveWithoutDisplay();
}

void TfmConnect::logOffRefused()
{
    try {
        doaOracle->logOff();
    } catch (const oracle::OracleError&) {
        // The connection is gone already; the dialog stays open either way.
    }
}

void TfmConnect::btConnectClick()
{
    tiAuto->stop();
    const QString user = edUser->text();
    const QString password = edPassword->text();
    const QString shownDatabase = cbDatabases->currentText().trimmed();
    if (password.isEmpty() || shownDatabase.isEmpty()) {
        context_.prompts().error(this, QStringLiteral("Prazno geslo ali baza!"));
        leaveWithoutDisplay();
        return;
    }
    if (paWait->running())
        return;
    doaOracle->setLogonUsername(user);
    doaOracle->setLogonPassword(password);
    doaOracle->setLogonDatabase(connectName(shownDatabase));
    doaOracle->setConnectAs(cbSysdba->isChecked() ? oracle::Session::ConnectAs::SysDba : oracle::Session::ConnectAs::Normal);
    try {
        paWait->logOn(*doaOracle, [this, user, password, shownDatabase](const oracle::RunAnswer& answer) {
            loggedOn(answer, user, password, shownDatabase);
        });
    } catch (const oracle::OracleError& error) {
        refuse(error.text());
    }
}

void TfmConnect::loggedOn(const oracle::RunAnswer& answer, const QString& user, const QString& password,
                          const QString& shownDatabase)
{
    if (answer.breakPressed && answer.broken()) {
        leaveWithoutDisplay(); // the user stopped it: the dialog waits for another try
        return;
    }
    if (answer.failed()) {
        refuse(answer.error->text());
        return;
    }
    if (serverhelpers::isExemptUser(user)) {
        admit(user, password, shownDatabase);
        return;
    }
    quRights_->setSession(doaOracle);
    hostrights::prepareAdministratorQuery(*quRights_, user);
    paWait->execute(*quRights_, [this, user, password, shownDatabase](const oracle::RunAnswer& rights) {
        const bool administrator = !rights.failed() && hostrights::answersAdministrator(*quRights_);
        quRights_->close();
        if (rights.breakPressed && rights.broken()) {
            logOffRefused(); // a logon not checked is no logon; the user stopped it, so nothing is shown
            leaveWithoutDisplay();
        } else if (rights.failed()) {
            refuse(rights.error->text());
        } else if (!administrator) {
            refuse(QStringLiteral("Uporabnik ") + user + QStringLiteral(" nima pravice za dostop."));
        } else {
            admit(user, password, shownDatabase);
        }
    });
}

void TfmConnect::admit(const QString& user, const QString& password, const QString& shownDatabase)
{
    // A logon that succeeded with a warning (the password expires soon) is a logon; the warning is told once.
    if (const std::optional<oracle::OracleError> warning = doaOracle->logonWarning())
        context_.prompts().information(this, warning->text());
    acceptLogon(user, password, shownDatabase);
}

void TfmConnect::acceptLogon(const QString& user, const QString& password, const QString& shownDatabase)
{
    if (context_.currOwner.isEmpty() || ownsToolSchema(user))
        context_.currOwner = user;
    const QString previousUser = context_.connUser;
    const QString logon = QStringLiteral("  (") + user + QLatin1Char('@') + shownDatabase + QLatin1Char(')');
    if (isMainSession()) {
        context_.setWindowTitle(context_.mainString + logon);
        context_.connUser = user.toUpper();
        if (context_.connUser == QLatin1String("MIVO_UTIL"))
            context_.connPasswordUtil = password;
        else
            context_.connPassword = password;
        context_.connServer = shownDatabase;
    } else if (connForm) {
        connForm->setWindowTitle(connForm->property("sCaption").toString() + logon);
    }
    // The logon stands whatever happens to the files that remember it.
    try {
        if (cbConnect->isChecked()) {
            IniFile settings = SettingsFile::open();
            settings.writeString(QStringLiteral("PL/SQL"), QStringLiteral("CURR_USER"), user);
            settings.writeString(QStringLiteral("PL/SQL"), QStringLiteral("CURR_SERVER"), shownDatabase);
            TKript::shraniGeslo(shownDatabase, user, previousUser, password);
        }
        if (isMainSession() && FSaveLoginData)
            context_.SaveLoginData(user, password, shownDatabase);
    } catch (const std::exception& error) {
        context_.prompts().error(this, (slovenianTexts(context_) ? QStringLiteral("Prijava je uspela, nastavitve pa niso shranjene:")
                                                                  : QStringLiteral("Logged on, but the settings were not saved:")) +
                                           kCrLf2 + QString::fromLocal8Bit(error.what()));
    }
    accept();
}

void TfmConnect::btExitClick()
{
    tiAuto->stop();
    reject();
}
