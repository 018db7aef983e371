#pragma once

#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "tests/fixtures/schemaobjects.h"
#include "tests/fixtures/scriptedtest.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

#include <gtest/gtest.h>

// The fixture of every window test of the monitor: the program's frame shown as `fmMonitor`, and a session
// logged on as SCOTT@TEST to a scripted server that answers the host and tool schema tables. A statement
// that no rule answers fails the test.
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
