// The session monitor's refresh with 5,000 sessions and the host application's login user shown, at the
// real statement's width of 37 columns: from the refresh to the repainted session grid with the noted session
// (the last row) current again; and the resident memory over 10,000 refreshes.

#include "bench/bigtable.h"
#include "bench/eventwait.h"
#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/sessions/sistem.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

namespace {

// Three things rest on this number: how many rows are generated, the one SID that v$sess_io
// answers for, and the SID expected after a refresh. They agree because sessionRow gives row n the
// SID n + 1.
constexpr int sessionCount = 5000;

// The columns of the session statement with "Prikaz userja" on, all 37, typed as the server describes them:
// v$session's NUMBER columns have no precision (exact numbers, not 64-bit integers), its addresses are text
// (rawToHex), the login log's columns are text and a date.
QList<oracle::scripted::Column> sessionColumns()
{
    const FieldType number = FieldType::Number;
    const FieldType date = FieldType::Date;
    // A column without a type keeps the default and is filled with text or null in sessionRow. The
    // order here is the order of the appends there, so a column added or moved in one has to
    // change in the other.
    return {{"I_USERNAME"},
            {"LOG_IPLUSER"},
            {"LOG_DATEFROM", date},
            {"SID", number},
            {"I_OSUSER"},
            {"LOGON_TIME", date},
            {"TERMINAL"},
            {"I_PROGRAM"},
            {"TADDR"},
            {"I_MACHINE"},
            {"I_MODULE"},
            {"STATUS"},
            {"SADDR"},
            {"SERIAL#", number},
            {"AUDSID", number},
            {"PADDR"},
            {"USER#", number},
            {"COMMAND", number},
            {"LOCKWAIT"},
            {"SERVER"},
            {"SCHEMA#", number},
            {"I_SCHEMANAME"},
            {"PROCESS"},
            {"TYPE"},
            {"SQL_ADDRESS"},
            {"SQL_HASH_VALUE", number},
            {"PREV_SQL_ADDR"},
            {"PREV_HASH_VALUE", number},
            {"MODULE_HASH", number},
            {"ACTION"},
            {"ACTION_HASH", number},
            {"CLIENT_INFO"},
            {"FIXED_TABLE_SEQUENCE", number},
            {"ROW_WAIT_OBJ#", number},
            {"ROW_WAIT_FILE#", number},
            {"ROW_WAIT_ROW#", number},
            {"LAST_CALL_ET", number}};
}

QString hexAddress(qint64 value)
{
    // Sixteen digits, padded with zeros: 0xA000000 becomes "000000000A000000". The conversion
    // yields lower-case letters, hence toUpper.
    return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')).toUpper();
}

// Appends exactly one value per column, in the order of sessionColumns; one append too few or too
// many would shift every later value into the wrong column. The values depend on the row number
// alone, so each refresh brings the same list and the noted session can be found again.
void sessionRow(qint64 row, oracle::RowStore& into)
{
    // Rows 0, 7, 14 and so on are active, 715 of the 5,000. The last row, 4999, leaves remainder 1
    // and is inactive, so its TADDR and ACTION are null.
    const bool active = row % 7 == 0;
    into.appendText(QStringLiteral("USER%1").arg(row));
    into.appendText(QStringLiteral("ipl%1").arg(row));
    into.appendDateParts(2026, 12, 12, 8, 0, 0);
    into.appendNumber(qint64(row + 1), 0);
    into.appendText(QStringLiteral("os%1").arg(row));
    // The remainder keeps the minute within 0 to 59; row 4999 logs on at 07:19.
    into.appendDateParts(2026, 12, 12, 7, int(row % 60), 0);
    into.appendText(QStringLiteral("TERM%1").arg(row % 50));
    into.appendText(QStringLiteral("program%1.exe").arg(row % 20));
    // The null has to be appended too: skipping the column would move I_MACHINE into TADDR.
    if (active)
        into.appendText(hexAddress(0x7000000 + row));
    else
        into.appendNull();
    into.appendText(QStringLiteral("host%1.example").arg(row % 40));
    into.appendText(QStringLiteral("module%1").arg(row % 30));
    into.appendText(active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"));
    into.appendText(hexAddress(0x8000000 + row));
    into.appendNumber(qint64(1000 + row), 0);
    into.appendNumber(qint64(4000000 + row), 0);
    into.appendText(hexAddress(0x9000000 + row));
    into.appendNumber(qint64(100 + row % 40), 0);
    into.appendNumber(qint64(active ? 3 : 0), 0);
    into.appendNull();
    into.appendText(QStringLiteral("DEDICATED"));
    into.appendNumber(qint64(100 + row % 40), 0);
    into.appendText(QStringLiteral("SCHEMA%1").arg(row % 40));
    into.appendText(QString::number(20000 + row));
    into.appendText(QStringLiteral("USER"));
    into.appendText(hexAddress(0xA000000 + row % 500));
    // Beyond the signed 32-bit limit of 2,147,483,647, so these hash values only survive where
    // they are carried in a wider type.
    into.appendNumber(qint64(4000000000LL + row), 0);
    into.appendText(hexAddress(0xB000000 + row % 500));
    into.appendNumber(qint64(3000000000LL + row), 0);
    into.appendNumber(qint64(2000000000LL + row % 30), 0);
    if (active)
        into.appendText(QStringLiteral("action%1").arg(row % 10));
    else
        into.appendNull();
    into.appendNumber(qint64(1000000000LL + row % 10), 0);
    into.appendNull();
    into.appendNumber(qint64(50000 + row), 0);
    into.appendNumber(-1, 0);
    into.appendNumber(0, 0);
    into.appendNumber(0, 0);
    into.appendNumber(qint64(row % 300), 0);
}

// Holds a logged-on monitor with its session window open on the last session, the state from which
// both benchmarks start. The constructor goes from server to driver to frame to window, and the
// destructor takes them down the other way.
struct Monitor {
    Monitor()
    {
        server = oracle::scripted::ScriptedServer::create();
        // The pattern is a regular expression, so the dollar sign is escaped; the closing \s keeps
        // out views whose names merely begin with v$session.
        server->onPattern("from v\\$session\\s").generates(sessionColumns(), sessionCount, sessionRow);
        // The single row carries the last session's SID, since that is the session whose
        // statistics are asked for after the list.
        server->onPattern("from v\\$sess_io").returns({{"SID", FieldType::Integer}, {"BLOCK_GETS", FieldType::Integer}},
                                                     {{sessionCount, 10}});
        server->onPattern("from v\\$sesstat").returns({{"Statistic Name"}, {"System Value"}, {"Session Value"}},
                                                     {{"session logical reads", 100, 10}});
        // Set before the frame is built and logged on, so that the logon meets the scripted
        // server.
        oracle::setDefaultDriver(server->driver());
        frame = std::make_unique<TfmMonitor>();
        fmMonitor = frame.get();
        frame->osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
        window = new TfmSistem(*frame);
        window->resize(1200, 800);
        window->show();
        window->cbLOG_IPLUSER->setChecked(true);
        window->FormActivate();
        // The list must be in before last() can move to its final row.
        answered();
        // Row 4999 with SID 5000 becomes the noted session. The events handled next are those the
        // move posted, which would otherwise fall into the first timed refresh.
        window->quSession->last();
        QApplication::processEvents();
    }
    ~Monitor()
    {
        // A list still running in the background must finish before its window goes. The window is
        // built on the frame and so is deleted first; the driver is withdrawn once neither is
        // left.
        answered();
        delete window;
        frame.reset();
        oracle::setDefaultDriver(nullptr);
    }

    // As in the program: the click's handler starts the list in the background, the event loop runs until
    // the answer and the statistics of the noted session chained on it are in (delivering meanwhile what the
    // views posted, such as the item views' queued scroll-bar updates), then the grid is painted.
    void refresh()
    {
        window->btSession->click();
        answered();
        // repaint() paints before it returns, whereas update() would only queue the painting and
        // leave it out of the measured time.
        window->sbgSession->viewport()->repaint();
    }

    // Throws when the wait gives up, so that no figure is taken from a list that is only partly
    // in.
    void answered()
    {
        if (!bench::eventLoopUntil([&] { return !window->paWait->running(); }))
            throw std::runtime_error("the session list did not answer");
    }

    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    std::unique_ptr<TfmMonitor> frame;
    TfmSistem* window = nullptr;
};

void BM_SessionRefresh(benchmark::State& state)
{
    // Built outside the loop, which keeps the logon and the first list out of the timing.
    Monitor monitor;
    for (auto _ : state) {
        monitor.refresh();
        if (monitor.window->quSession->fieldByName(QStringLiteral("SID"))->asInteger() != sessionCount)
            state.SkipWithError("the noted session is not current after the refresh");
        state.PauseTiming();
        // The server keeps a record of its calls; it is emptied with the clock stopped, so that it
        // neither grows over the run nor counts as refresh time.
        monitor.server->clearCalls();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SessionRefresh)->Unit(benchmark::kMillisecond);

void BM_SessionRefreshMemory(benchmark::State& state)
{
    Monitor monitor;
    // Two hundred refreshes first, so that caches and heap pools filled once are already in the
    // starting figure.
    for (int i = 0; i < 200; ++i)
        monitor.refresh();
    monitor.server->clearCalls();
    const qint64 before = bigtable::residentBytes();
    qint64 half = 0;
    const int refreshes = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < refreshes; ++i) {
            monitor.refresh();
            if (i % 100 == 0)
                monitor.server->clearCalls();
            // Taken after the refresh with i = 5000, leaving 4,999 for the second half. A steady
            // loss of 1 KB a refresh would show as about 9.8 MB in growth_MB and 4.9 MB in
            // second_half_MB; growth that levels off leaves the second figure near zero. The calls
            // are cleared before each reading so that their record is not taken for growth.
            if (i == refreshes / 2) {
                monitor.server->clearCalls();
                half = bigtable::residentBytes();
            }
        }
    }
    monitor.server->clearCalls();
    const qint64 after = bigtable::residentBytes();
    state.counters["growth_MB"] = double(after - before) / (1024.0 * 1024.0);
    state.counters["second_half_MB"] = double(after - half) / (1024.0 * 1024.0);
}
// One iteration, because the body itself loops over the 10,000 refreshes given as the argument.
BENCHMARK(BM_SessionRefreshMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
