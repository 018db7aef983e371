#pragma once

#include "common/prompts.h"
#include "platform/ini/inifile.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "tests/fixtures/recordingprompts.h"
#include "tests/fixtures/schemaobjects.h"
#include "tests/fixtures/windowwaiting.h"

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

// A settings folder of its own, a private configuration folder for the stored login data and a scripted
// server that answers what every logon of the editor asks.
class EditorFixture {
public:
    EditorFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsFile::setFolder(folder.path());
        server = oracle::scripted::ScriptedServer::create();
        server->setUnmatchedHandler([this](const QString& sql) { unmatched.append(sql); });
        oracle::setDefaultDriver(server->driver());
    }
    ~EditorFixture()
    {
        oracle::setDefaultDriver(nullptr);
        SettingsFile::setFolder(QString());
    }

    IniFile settings() const { return SettingsFile::open(); }

    // Answers of the logon: the rights of host-application users (user -> USERADMI), the dictionary, no
    // audit tables, the version banner, the date format, the table checks.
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
        server->on("select * from all_tables").returns({{"OWNER"}, {"TABLE_NAME"}}, {{"SYS", "DUAL"}});
        server->onPattern("from user_db_links").returns({{"USERNAME"}, {"HOST"}});
        server->onPattern("select count\\(\\*\\) vseh from all_tables").returns({{"VSEH", oracle::FieldType::Integer}},
                                                                              {{0}});
        server->onPattern("select count\\(\\*\\) stevilo from all_tables").answers([this](const Call& call) {
            Response response;
            response.columns = {{"STEVILO", oracle::FieldType::Integer}};
            const QString table = call.binds.value("LASTNIK").toString() + "." + call.binds.value("TABELA").toString();
            response.rows.append(Row{existingTables.contains(table) ? 1 : 0});
            return response;
        });
        server->onPattern("from V\\$VERSION").returns(
            {{"BANNER"}}, {{"Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production"}});
        server->onPattern("alter session set nls_date_format");
    }

    // Texts of the statements sent whose normalised text contains `part`.
    QStringList sent(const QString& part) const
    {
        QStringList found;
        for (const QString& sql : server->statements()) {
            if (oracle::scripted::ScriptedServer::normalised(sql).contains(part, Qt::CaseInsensitive))
                found.append(sql);
        }
        return found;
    }

    QTemporaryDir folder;
    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    QStringList existingTables;
    QStringList unmatched;
};

// Logs the main window on through its logon dialog as a user would: types the password, picks the
// database and presses Connect; `check` then sees the dialog once the logon and its checks, which run in
// the background, have answered, before it closes.
inline void logOnThroughDialog(TfmMain& window, const QString& user, const QString& password,
                               const QString& database, std::function<void(QWidget*)> check = {})
{
    onNextModal([user, password, database, check](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("edUser")->setText(user);
        dialog->findChild<QLineEdit*>("edPassword")->setText(password);
        dialog->findChild<QComboBox*>("cbDatabases")->setEditText(database);
        dialog->findChild<QPushButton*>("btConnect")->click();
        if (const auto* wait = dialog->findChild<WindowWait*>()) {
            EXPECT_TRUE(fixtures::answered(*wait));
        }
        if (check)
            check(dialog);
    });
    window.FormActivate();
}

// Answers the next message box (the open-work question among them) with the button named `button` ("Yes",
// "No", "Cancel") and keeps its text in `text`. The watcher is returned: a test that expects no box deletes it.
inline QTimer* answerNextMessage(const QString& button, QString* text = nullptr)
{
    return onNextModal([button, text](QWidget* box) {
        if (text) {
            if (auto* message = box->findChild<QLabel*>("Message"))
                *text = message->text();
        }
        if (auto* pressed = box->findChild<QAbstractButton*>(button))
            pressed->click();
        else
            ADD_FAILURE() << "no button " << button.toStdString();
    });
}

// The fixture of every window test of the editor: a main window logged on as SCOTT@TEST to a scripted
// server that answers the logon and the host and tool schema tables, with its message boxes recorded.
// A statement that no rule answers fails the test when it ends.
class EditorWindowTest : public ::testing::Test {
protected:
    EditorWindowTest()
    {
        fixture.scriptLogon({{"SCOTT", 1}, {"HR", 1}});
        fixtures::addSchemaRules(*fixture.server);
        main = std::make_unique<TfmMain>();
        auto recorder = std::make_unique<RecordingPrompts>();
        prompts = recorder.get();
        main->setPrompts(std::move(recorder));
        main->osOracle->logOn("SCOTT", "TIGER", "TEST");
        main->connUser = "SCOTT";
        main->connServer = "TEST";
        main->ORACLEVersion = "19";
    }
    ~EditorWindowTest() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(fixture.unmatched.isEmpty()) << fixture.unmatched.join(" | ").toStdString();
    }

    oracle::scripted::ScriptedServer& server() { return *fixture.server; }

    // The calls executed whose normalised text contains `part`, in order.
    QList<oracle::scripted::Call> executedMatching(const QString& part) const
    {
        QList<oracle::scripted::Call> found;
        for (const auto& call : fixture.server->executed()) {
            if (oracle::scripted::ScriptedServer::normalised(call.sql).contains(part, Qt::CaseInsensitive))
                found.append(call);
        }
        return found;
    }

    EditorFixture fixture;
    std::unique_ptr<TfmMain> main;
    RecordingPrompts* prompts = nullptr;
};
