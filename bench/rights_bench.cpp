// The object-rights windows on large dictionaries, through the real windows on the scripted server: the
// rights by object with empty filters over 200,000 rows of dba_tab_privs (from the refresh to the repainted
// grid), and the rights of a grantee on an owner of 50,000 objects.

#include "common/windowwait.h"
#include "monitor/rights/addgrante.h"
#include "monitor/rights/objectgrantee.h"
#include "monitor/rights/stringgrid.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int tabPrivRows = 200000;
constexpr int objectCount = 50000;

const QStringList kPrivileges = {"ALTER", "DELETE", "INSERT", "SELECT", "UPDATE"};

// Ordered as the statement asks: owner, object, grantee, privilege. Each object has five grantees; the
// first holds all five rights, the others one each.
void tabPrivRow(qint64 row, oracle::RowStore& into)
{
    const qint64 object = row / 9;
    const qint64 within = row % 9;
    const qint64 grantee = within < 5 ? 0 : within - 4;
    into.appendText(QStringLiteral("GRANTEE%1").arg(grantee));
    into.appendText(QStringLiteral("OWNER%1").arg(object / 1000));
    into.appendText(QStringLiteral("TABLE%1").arg(object, 6, 10, QLatin1Char('0')));
    into.appendText(QStringLiteral("OWNER%1").arg(object / 1000));
    into.appendText(kPrivileges[int(within < 5 ? within : within % 5)]);
}

// The owner's objects in name order with the grantee's rights: every other object holds SELECT.
void objectRow(qint64 row, oracle::RowStore& into)
{
    into.appendText(QStringLiteral("OBJ%1").arg(row, 6, 10, QLatin1Char('0')));
    if (row % 2 == 0)
        into.appendText(QStringLiteral("SELECT"));
    else
        into.appendNull();
}

struct Monitor {
    Monitor()
    {
        using oracle::scripted::Column;
        server = oracle::scripted::ScriptedServer::create();
        server->onPattern("^select \\* from dba_tab_privs")
            .generates({Column{"GRANTEE"}, Column{"OWNER"}, Column{"TABLE_NAME"}, Column{"GRANTOR"},
                        Column{"PRIVILEGE"}},
                       tabPrivRows, tabPrivRow);
        server->onPattern("from dba_objects obj")
            .generates({Column{"OBJECT_NAME"}, Column{"PRIVILEGE"}}, objectCount, objectRow);
        server->on("select username from dba_users order by userName").returns({{"USERNAME"}}, {{"SCOTT"}});
        server->on("select role from dba_roles order by role").returns({{"ROLE"}}, {{"READERS"}});
        oracle::setDefaultDriver(server->driver());
        frame = std::make_unique<TfmMonitor>();
        fmMonitor = frame.get();
        frame->prvicNaFormi = false; // past its first activation: no logon dialog while events are processed
        frame->osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
        frame->currBaseUser = QStringLiteral("SCOTT");
        frame->currRole = QStringLiteral("READERS");
        frame->resize(1200, 800);
        frame->show();
    }
    ~Monitor()
    {
        frame.reset();
        oracle::setDefaultDriver(nullptr);
    }

    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    std::unique_ptr<TfmMonitor> frame;
};

void BM_RightsByObject(benchmark::State& state)
{
    Monitor monitor;
    auto* window = new TfmObjectGrantee(*monitor.frame);
    window->showMaximized();
    window->FormActivate();
    window->edOwner->clear();
    for (auto _ : state) {
        window->btRefreshClick();
        while (window->paWait->running()) // read in the background; the window's thread goes on
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        window->sgGrantee->viewport()->repaint();
        // 22,222 objects of nine rows: a line of "ALL" and four single rights each; the two rows left over
        // are one line.
        if (window->sgGrantee->grid()->lines().size() != (tabPrivRows / 9) * 5 + 1)
            state.SkipWithError("the grid does not hold the grouped lines");
        state.PauseTiming();
        monitor.server->clearCalls();
        state.ResumeTiming();
    }
    delete window;
}
BENCHMARK(BM_RightsByObject)->Unit(benchmark::kMillisecond);

void BM_RightsOfAGrantee(benchmark::State& state)
{
    Monitor monitor;
    auto* window = new TfmAddGrante(*monitor.frame);
    window->showMaximized();
    window->FormActivate();
    window->cbWithout->setChecked(state.range(0) != 0);
    for (auto _ : state) {
        window->btGrantRefreshClick();
        window->sgGrante->viewport()->repaint();
        // No object holds all five rights, so every one is listed either way.
        if (window->sgGrante->grid()->lines().size() != objectCount)
            state.SkipWithError("the grid does not hold every object");
        state.PauseTiming();
        monitor.server->clearCalls();
        state.ResumeTiming();
    }
    delete window;
}
BENCHMARK(BM_RightsOfAGrantee)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
