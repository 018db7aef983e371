#include "monitor/install/install.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/install/installscript.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kToolSchema = QStringLiteral("MIVO_UTIL");

QPlainTextEdit* memo(QWidget* owner, const QString& name)
{
    auto* m = new QPlainTextEdit(owner);
    m->setObjectName(name);
    m->setReadOnly(true);
    return m;
}

QLineEdit* disabledEdit(QWidget* owner, const QString& name)
{
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(name);
    edit->setEnabled(false);
    return edit;
}

} // namespace

TfmInstall::TfmInstall(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Ignore)
{
    setObjectName(QStringLiteral("fmInstall"));
    quDyn = new oracle::Query(context.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));
    quUser = new oracle::DataSet(context.osOracle, this);
    quUser->setObjectName(QStringLiteral("quUser"));
    quUser->setSQL(QStringLiteral("select user from dual "));
    quUser->setReadOnly(true);

    auto* client = new QWidget;
    edFile = disabledEdit(client, QStringLiteral("edFile"));
    edUser = disabledEdit(client, QStringLiteral("edUser"));
    meMessage = memo(client, QStringLiteral("meMessage"));
    meMessage->setPlainText(QStringLiteral(
        "Instalacija  Monitorjevih tables, pravic and procedur  je potrebna samo pri prvem instaliranju !"));
    meUkaz = memo(client, QStringLiteral("meUkaz"));
    meUkaz->hide();
    meTemp = memo(client, QStringLiteral("meTemp"));
    meTemp->hide();
    btInstall = new QPushButton(client);
    btInstall->setObjectName(QStringLiteral("btInstall"));
    btInstall->setAutoDefault(false);

    auto* title = new QLabel(QStringLiteral("INSTALACIJA"), client);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    title->setFont(bold);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Datoteka:"), edFile);
    form->addRow(QStringLiteral("Uporabnik:"), edUser);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btInstall);
    auto* layout = new QVBoxLayout(client);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addLayout(form);
    layout->addWidget(meMessage);
    layout->addWidget(meUkaz, 1);
    layout->addLayout(buttons);
    setWidget(client);
    resize(560, 420);
    paWait = new WindowWait(client);
    paWait->setTexts(QStringLiteral("Instalacija teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({btInstall});
    connect(btInstall, &QPushButton::clicked, this, &TfmInstall::btInstallClick);
    createWindow();
}

void TfmInstall::setTexts()
{
    setWindowTitle(QStringLiteral("Instalacija"));
    btInstall->setText(QStringLiteral("&Instalacija"));
}

QString TfmInstall::scriptPath(const QString& fileName)
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(fileName));
}

void TfmInstall::FormActivate()
{
    edFile->setText(scriptPath(fmMonitor.currSQLVersion));
    // Activation is automatic: once the user is shown, a session busy elsewhere skips it quietly.
    if (paWait->running() || (!edUser->text().isEmpty() && fmMonitor.osOracle->busyElsewhere()))
        return;
    fmMonitor.prompts().reportErrors(this, [this] {
        quUser->close();
        paWait->open(*quUser, [this](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                if (!(answer.breakPressed && answer.broken()))
                    fmMonitor.prompts().error(this, answer.error->text());
            } else {
                edUser->setText(quUser->fieldByName(QStringLiteral("user"))->asString());
            }
            quUser->close();
        });
    });
}

void TfmInstall::btInstallClick()
{
    if (paWait->running())
        return;
    meUkaz->show();
    btInstall->setEnabled(false);
    if (edUser->text() != kToolSchema) {
        fmMonitor.prompts().information(this, QStringLiteral("CONNECT AS MIVO_UTIL USER (with DBA rights)"));
        return;
    }
    const QString file = edFile->text();
    if (!QFileInfo(file).isFile()) {
        fmMonitor.prompts().information(this, QStringLiteral("FILE ") + file + QStringLiteral(" DOESN'T EXISTS"));
        return;
    }
    TextList script;
    try {
        script = TextFile::load(file);
    } catch (const TextFileError& failure) {
        fmMonitor.prompts().error(this, QString::fromLocal8Bit(failure.what()));
        return;
    }
    meTemp->setPlainText(script.lines.join(u'\n'));
    meMessage->clear();
    runStatements(installscript::splitStatements(script.lines), 0, true);
}

void TfmInstall::runStatements(const QStringList& statements, int at, bool complete)
{
    QString sql;
    for (; at < statements.size() && sql.isEmpty(); ++at) {
        meUkaz->setPlainText(statements.at(at));
        sql = installscript::TrimStatement(meUkaz->toPlainText());
    }
    if (sql.isEmpty()) {
        finish(complete);
        return;
    }
    quDyn->setSQL(sql);
    const auto done = [this, statements, at, complete, sql](const oracle::RunAnswer& answer) {
        if (answer.breakPressed && answer.broken()) {
            finish(false);
            return;
        }
        // A unit created with compilation errors is there but invalid: the installation is not complete.
        const std::optional<oracle::OracleError> failure = answer.failed() ? answer.error : quDyn->warning();
        if (!failure) {
            runStatements(statements, at, complete);
            return;
        }
        meMessage->setPlainText(failure->text());
        if (installscript::isDropStatement(sql)) {
            runStatements(statements, at, complete);
            return;
        }
        if (failure->isConnectionLost() || !fmMonitor.osOracle->connected()) {
            fmMonitor.prompts().error(this, failure->text());
            finish(false);
            return;
        }
        meMessage->show();
        const bool goOn = fmMonitor.prompts().question(this, QStringLiteral("SQL ERROR!  Continue? "));
        meMessage->hide();
        if (goOn)
            runStatements(statements, at, false);
        else
            finish(false);
    };
    try {
        paWait->execute(*quDyn, done);
    } catch (const oracle::OracleError& failure) {
        fmMonitor.prompts().error(this, failure.text());
        finish(false);
    }
}

void TfmInstall::finish(bool complete)
{
    btInstall->setEnabled(true);
    fmMonitor.prompts().information(
        this, complete ? QStringLiteral("END OF INSTALATION") : QStringLiteral("INSTALATION INCOMPLETE"));
    close();
}
