#pragma once

#include "common/prompts.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/ini/inifile.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/driver.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "tests/fixtures/recordingprompts.h"
#include "tests/fixtures/schemaobjects.h"
#include "tests/fixtures/scriptedtest.h"
#include "tests/fixtures/windowwaiting.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

// The fixture of every window test of the monitor: the program's frame shown as `fmMonitor`, past its first
// activation, with its session `osOracle` and a second session both logged on as SCOTT@TEST to a scripted
// server that answers the host and tool schema tables. A statement that no rule answers fails the test.
class MonitorWindowTest : public ::testing::Test {
protected:
    MonitorWindowTest()
    {
        fixtures::failTestsOnUnmatchedStatements();
        auto logon = oracle::scripted::logOnScripted();
        server = logon.server;
        session = std::move(logon.session);
        fixtures::addSchemaRules(*server);
        fmMonitor = &monitor;
        monitor.prvicNaFormi = false;
        monitor.osOracle->setDriver(server->driver());
        monitor.osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
        monitor.resize(1000, 700);
        monitor.show();
    }
    ~MonitorWindowTest() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fmMonitor = nullptr;
    }

    TfmMonitor monitor;
    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    std::unique_ptr<oracle::Session> session;
};

// The monitor on a scripted server: its own settings folder and alias file, the server as every session's
// driver, and the main frame with recorded message boxes. Unanswered statements are collected in
// `unmatched` (tests check it is empty where it matters).
class MonitorFixture {
public:
    explicit MonitorFixture(const QStringList& arguments = {}, const QStringList& aliases = {"TEST", "PROD"})
    {
        SettingsFile::setFolder(folder.path());
        previousTnsAdmin_ = qgetenv("TNS_ADMIN");
        qputenv("TNS_ADMIN", folder.path().toLocal8Bit());
        QFile tns(folder.filePath("tnsnames.ora"));
        if (!aliases.isEmpty() && tns.open(QIODevice::WriteOnly)) {
            QTextStream out(&tns);
            for (const QString& alias : aliases)
                out << alias << " = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = h)(PORT = 1521)))\n";
        }
        server = oracle::scripted::ScriptedServer::create();
        server->setUnmatchedHandler([this](const QString& sql) { unmatched.append(sql); });
        oracle::setDefaultDriver(server->driver());
        window = std::make_unique<TfmMonitor>(arguments);
        fmMonitor = window.get();
        auto recorder = std::make_unique<RecordingPrompts>();
        prompts = recorder.get();
        window->setPrompts(std::move(recorder));
    }
    ~MonitorFixture()
    {
        window.reset();
        oracle::setDefaultDriver(nullptr);
        SettingsFile::setFolder(QString());
        qputenv("TNS_ADMIN", previousTnsAdmin_);
    }

    IniFile settings() const { return SettingsFile::open(); }

    // The host application's rights (user -> USERADMI) and the server version.
    void scriptLogon(const QMap<QString, int>& administrators = {{"SCOTT", 1}})
    {
        using namespace oracle::scripted;
        server->onPattern("from VESK\\.ISEC_USERS").answers([administrators](const Call& call) {
            Response response;
            response.columns = {{"USERNAME"}, {"USERADMI", oracle::FieldType::Integer}};
            const QString user = call.binds.value("USERNAME").toString().toUpper();
            if (administrators.contains(user))
                response.rows.append(Row{user, administrators.value(user)});
            return response;
        });
        server->on("select value from v$parameter where name='compatible'").returns({{"VALUE"}}, {{"19.0.0"}});
    }

    // Logs on through the logon dialog of the first activation as a user would.
    void logOnAtStart(const QString& user = "scott", const QString& password = "tiger",
                      const QString& database = "TEST")
    {
        onNextModal([=](QWidget* dialog) { fillAndConnect(dialog, user, password, database); });
        window->FormActivate();
        EXPECT_TRUE(fixtures::answered(*window->paWait)); // the frame's reads after the logon
    }

    // Fills the logon dialog and presses Connect, then waits for the logon and its checks, which run in the
    // background.
    static void fillAndConnect(QWidget* dialog, const QString& user, const QString& password, const QString& database)
    {
        fill(dialog, user, password, database);
        dialog->findChild<QPushButton*>("btConnect")->click();
        if (const auto* wait = dialog->findChild<WindowWait*>()) {
            EXPECT_TRUE(fixtures::answered(*wait));
        }
    }

    static void fill(QWidget* dialog, const QString& user, const QString& password, const QString& database)
    {
        dialog->findChild<QLineEdit*>("edUser")->setText(user);
        dialog->findChild<QLineEdit*>("edPassword")->setText(password);
        auto* databases = dialog->findChild<QComboBox*>("cbDatabases");
        if (databases->isEditable())
            databases->setEditText(database);
        else
            databases->setCurrentIndex(databases->findText(database));
    }

    QTemporaryDir folder;
    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    std::unique_ptr<TfmMonitor> window;
    RecordingPrompts* prompts = nullptr;
    QStringList unmatched;

private:
    QByteArray previousTnsAdmin_;
};
