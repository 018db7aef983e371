// Speed, memory and responsiveness of the SQL worksheet on a large result: a query of the scripted server's
// generated rows started with the worksheet's Execute button, its first rows shown in the grid, the grid
// taken to the last row (by the "QueryAllRecords" setting or by one Ctrl+End), and how soon the window answers
// posted events and a Break click while the rows stream in. Each iteration opens a fresh main window and
// worksheet, so the resident memory of one result is not hidden by what an earlier one left behind.

#include "bench/bigtable.h"
#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/driver.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasetmodel.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/worksheet/worksheet.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using oracle::FieldType;
using oracle::RowStore;
using oracle::scripted::Column;
using Clock = std::chrono::steady_clock;

namespace {

const QString bigSql = QStringLiteral("select * from big_table");
constexpr int columnCount = 10;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// Runs the event loop until `done` holds; false when `limitMs` passed first.
template <class Condition>
bool spinUntil(Condition done, int limitMs = 120000)
{
    QTimer tick; // wakes the loop when no other event comes
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [] {});
    tick.start();
    const QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Message boxes of the program are answered by being recorded; a benchmark that caused one fails.
class CollectingPrompts : public Prompts {
public:
    QStringList shown;
    void information(QWidget*, const QString& text) override { shown.append(text); }
    void error(QWidget*, const QString& text) override { shown.append(text); }
    bool question(QWidget*, const QString& text) override
    {
        shown.append(text);
        return false;
    }
};

// Notes when the worksheet's grid has painted rows of the current result, and when it has painted with the
// last row of the whole result current.
class GridPaintWatch : public QObject {
public:
    explicit GridPaintWatch(TfmWorkSheet& sheet) : m_sheet(sheet) { sheet.dbgSelect->viewport()->installEventFilter(this); }

    bool painted = false;
    bool paintedLastRow = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const int rows = m_sheet.dbgSelect->dataModel()->rowCount();
        if (event->type() == QEvent::Paint && m_sheet.pcResp->currentWidget() == m_sheet.TabRespGrid
            && m_sheet.dbgSelect->dataModel()->dataSet() == m_sheet.quDynWork && rows > 0) {
            painted = true;
            if (!m_sheet.quDynWork->canFetchMore() && m_sheet.dbgSelect->currentIndex().row() == rows - 1)
                paintedLastRow = true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TfmWorkSheet& m_sheet;
};

// Another thread posts an event to the user-interface thread every 5 ms; the delay until each one is
// handled is how long the window leaves a click or a key waiting.
class ResponseProbe {
public:
    ResponseProbe()
    {
        m_thread = std::thread([this] {
            while (m_running) {
                const Clock::time_point sent = Clock::now();
                QMetaObject::invokeMethod(&m_receiver, [this, sent] { answered(msBetween(sent, Clock::now())); },
                                          Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~ResponseProbe() { stop(); }

    // Stops posting and handles what was posted.
    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_running = false;
        m_thread.join();
        QCoreApplication::sendPostedEvents(&m_receiver, QEvent::MetaCall);
    }

    double worstMs = 0;
    double totalMs = 0;
    int answers = 0;

private:
    void answered(double ms)
    {
        worstMs = std::max(worstMs, ms);
        totalMs += ms;
        ++answers;
    }

    QObject m_receiver;
    std::atomic<bool> m_running = true;
    std::thread m_thread;
};

// A main window logged on as SCOTT@TEST to a scripted server that answers what a worksheet asks at
// creation and around a query, with one worksheet open on it. The big query returns `rows` generated rows
// and notes when the server answered it.
class Editor {
public:
    explicit Editor(qint64 rows) : m_rows(rows)
    {
        using namespace oracle::scripted;
        QStandardPaths::setTestModeEnabled(true);
        SettingsFile::setFolder(m_folder.path());
        server = ScriptedServer::create();
        server->setUnmatchedHandler([](const QString&) {});
        oracle::setDefaultDriver(server->driver());
        server->onPattern("from mivo_util\\.mivo_hist where hist_user=:lastnik order by hist_zpst")
            .returns({{"HIST_ZPST", FieldType::Integer}, {"HIST_UKAZ"}, {"HIST_USER"}});
        server->onPattern("select sid from gv\\$session").returns({{"SID", FieldType::Integer}}, {{42}});
        server->on("select * from v$sess_io where sid=:sid")
            .returns({{"BLOCK_GETS", FieldType::Integer}, {"CONSISTENT_GETS", FieldType::Integer},
                      {"PHYSICAL_READS", FieldType::Integer}, {"BLOCK_CHANGES", FieldType::Integer},
                      {"CONSISTENT_CHANGES", FieldType::Integer}},
                     {{1, 2, 3, 4, 5}});
        server->on("select dummy from dual").returns({{"DUMMY"}}, {{"X"}});
        server->on(bigSql).answers([this](const Call&) {
            Response response;
            response.columns = bigtable::columns();
            response.generatedRows = m_rows;
            response.generator = bigtable::makeRow;
            m_answeredAt = Clock::now().time_since_epoch().count();
            return response;
        });

        main = std::make_unique<TfmMain>();
        auto prompts = std::make_unique<CollectingPrompts>();
        m_prompts = prompts.get();
        main->setPrompts(std::move(prompts));
        main->osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
        main->connUser = QStringLiteral("SCOTT");
        main->connServer = QStringLiteral("TEST");
        main->ORACLEVersion = QStringLiteral("19");
        sheet = openWorkSheet(*main);
        m_watch = std::make_unique<GridPaintWatch>(*sheet);
        QCoreApplication::processEvents();
    }

    ~Editor()
    {
        m_watch.reset();
        if (sheet)
            sheet->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        oracle::setDefaultDriver(nullptr);
        SettingsFile::setFolder(QString());
    }

    // Sets "QueryAllRecords" as the user does in the menu.
    void queryAllRecords(bool on)
    {
        if (sheet->mmQueryAllRecords->isChecked() != on)
            sheet->mmQueryAllRecords->trigger();
    }

    // Types the statement and clicks Execute; returns the moment of the click.
    Clock::time_point execute(const QString& sql = bigSql)
    {
        sheet->meWork->setText(sql);
        m_watch->painted = false;
        m_answeredAt = 0;
        const Clock::time_point clicked = Clock::now();
        sheet->spExe->click();
        return clicked;
    }

    bool answered() const { return m_answeredAt != 0; }
    Clock::time_point answeredAt() const { return Clock::time_point(Clock::duration(m_answeredAt.load())); }

    // Waits until the grid has painted rows of the new result; returns that moment.
    std::optional<Clock::time_point> waitFirstRows()
    {
        if (!spinUntil([this] { return m_watch->painted; }))
            return std::nullopt;
        return Clock::now();
    }

    bool waitIdle()
    {
        return spinUntil([this] { return !sheet->running(); });
    }

    // Presses Ctrl+End in the grid and lets the window lay out and paint.
    void ctrlEnd()
    {
        pressCtrlEnd();
        spinUntil([this] { return m_watch->painted; }, 5000);
    }

    // Presses Ctrl+End in the grid; returns as the key's handler does.
    void pressCtrlEnd()
    {
        m_watch->painted = false;
        m_watch->paintedLastRow = false;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(sheet->dbgSelect, &press);
    }

    // Runs the event loop until the grid has painted with the last row current; returns that moment.
    std::optional<Clock::time_point> waitLastRowPainted()
    {
        if (!spinUntil([this] { return m_watch->paintedLastRow; }))
            return std::nullopt;
        return Clock::now();
    }

    bool onLastRow() const
    {
        const oracle::DataSet* ds = sheet->quDynWork;
        return ds->active() && !ds->canFetchMore() && ds->recordCount() == m_rows && ds->recNo() == m_rows - 1
               && sheet->dbgSelect->currentIndex().row() == m_rows - 1;
    }

    // What went wrong on the road: statements no rule answered, message boxes; empty when nothing.
    QString faults() const
    {
        QStringList found = server->unmatched();
        found << m_prompts->shown;
        return found.join(QStringLiteral(" | "));
    }

    qint64 rows() const { return m_rows; }

    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    std::unique_ptr<TfmMain> main;
    QPointer<TfmWorkSheet> sheet;

private:
    QTemporaryDir m_folder;
    qint64 m_rows;
    std::atomic<Clock::rep> m_answeredAt = 0;
    CollectingPrompts* m_prompts = nullptr;
    std::unique_ptr<GridPaintWatch> m_watch;
};

bool failed(benchmark::State& state, const Editor& editor, bool ok, const char* what)
{
    if (ok && editor.faults().isEmpty())
        return false;
    const std::string text = ok ? editor.faults().toStdString() : std::string(what);
    state.SkipWithError(text.c_str());
    return true;
}

// The default road: the query thread fetches one read buffer (100 rows) and the grid shows them; the rest
// is fetched as the grid scrolls. Time: from the server's answer until the grid has painted the first rows.
void BM_WorksheetFirstRows(benchmark::State& state)
{
    double sumAnswerToRows = 0;
    double sumClickToRows = 0;
    double sumResident = 0;
    for (auto _ : state) {
        Editor editor(state.range(0));
        const qint64 before = bigtable::residentBytes();
        const Clock::time_point clicked = editor.execute();
        const std::optional<Clock::time_point> shown = editor.waitFirstRows();
        if (failed(state, editor, shown && editor.answered(), "no rows were shown"))
            return;
        const double answerToRows = msBetween(editor.answeredAt(), *shown);
        state.SetIterationTime(answerToRows / 1000.0);
        sumAnswerToRows += answerToRows;
        sumClickToRows += msBetween(clicked, *shown);
        if (failed(state, editor, editor.waitIdle(), "the run did not end"))
            return;
        sumResident += megabytes(bigtable::residentBytes() - before);
    }
    const double n = double(state.iterations());
    state.counters["first_rows_ms"] = sumAnswerToRows / n;
    state.counters["click_to_first_rows_ms"] = sumClickToRows / n;
    state.counters["resident_growth_mb"] = sumResident / n;
}
BENCHMARK(BM_WorksheetFirstRows)->Arg(1000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// "QueryAllRecords" checked: the query thread fetches every row before the grid shows any; then Ctrl+End
// takes the grid to the last row. Time: from the server's answer until the last row is painted. The
// probe measures how long posted events wait on the user-interface thread from the click until the first
// rows are painted (the fetch in the thread and the window taking the whole result).
void BM_WorksheetAllRecords(benchmark::State& state)
{
    double sumFirstRows = 0;
    double sumLastRow = 0;
    double sumResident = 0;
    double sumBeyondText = 0;
    double sumRetained = 0;
    double worstWait = 0;
    double sumWait = 0;
    int waits = 0;
    for (auto _ : state) {
        Editor editor(state.range(0));
        editor.queryAllRecords(true);
        const qint64 before = bigtable::residentBytes();
        std::optional<Clock::time_point> shown;
        {
            ResponseProbe probe;
            editor.execute();
            shown = editor.waitFirstRows();
            probe.stop();
            worstWait = std::max(worstWait, probe.worstMs);
            sumWait += probe.totalMs;
            waits += probe.answers;
        }
        if (failed(state, editor, shown && editor.answered() && editor.waitIdle(), "no rows were shown"))
            return;
        editor.ctrlEnd();
        const Clock::time_point last = Clock::now();
        if (failed(state, editor, editor.onLastRow(), "the grid is not on the last row"))
            return;
        const double lastRow = msBetween(editor.answeredAt(), last);
        state.SetIterationTime(lastRow / 1000.0);
        sumFirstRows += msBetween(editor.answeredAt(), *shown);
        sumLastRow += lastRow;
        const qint64 grown = bigtable::residentBytes() - before;
        sumResident += double(grown);
        sumBeyondText += double(grown - editor.sheet->quDynWork->rows().textBytes());
        // The next statement of the window replaces the result.
        editor.queryAllRecords(false);
        editor.execute(QStringLiteral("select dummy from dual"));
        if (failed(state, editor, editor.waitFirstRows() && editor.waitIdle(), "the next query did not run"))
            return;
        sumRetained += megabytes(bigtable::residentBytes() - before);
    }
    const double n = double(state.iterations());
    state.counters["first_rows_ms"] = sumFirstRows / n;
    state.counters["last_row_ms"] = sumLastRow / n;
    state.counters["resident_growth_mb"] = megabytes(qint64(sumResident / n));
    state.counters["resident_bytes_per_cell"] = sumResident / n / (double(state.range(0)) * columnCount);
    state.counters["resident_bytes_per_cell_beyond_text"] = sumBeyondText / n / (double(state.range(0)) * columnCount);
    state.counters["retained_after_next_query_mb"] = sumRetained / n;
    state.counters["ui_wait_worst_ms"] = worstWait;
    state.counters["ui_wait_mean_ms"] = waits > 0 ? sumWait / waits : 0;
}
BENCHMARK(BM_WorksheetAllRecords)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The default road to the last row: one Ctrl+End in the grid after the first read buffer is shown. The press
// fetches a slice of rows and the rest come in slices between the window's events, until the last row is
// current and painted. Time: from the press until then. The probe measures how long posted events wait on
// the user-interface thread meanwhile (the longest is the longest a click or a key waits).
void BM_WorksheetScrollToEnd(benchmark::State& state)
{
    double sumLastRow = 0;
    double sumPress = 0;
    double sumResident = 0;
    double worstWait = 0;
    double sumWait = 0;
    int waits = 0;
    for (auto _ : state) {
        Editor editor(state.range(0));
        const qint64 before = bigtable::residentBytes();
        editor.execute();
        if (failed(state, editor, editor.waitFirstRows() && editor.waitIdle(), "no rows were shown"))
            return;
        std::optional<Clock::time_point> last;
        Clock::time_point pressed;
        {
            ResponseProbe probe;
            pressed = Clock::now();
            editor.pressCtrlEnd();
            sumPress += msBetween(pressed, Clock::now());
            last = editor.waitLastRowPainted();
            probe.stop();
            worstWait = std::max(worstWait, probe.worstMs);
            sumWait += probe.totalMs;
            waits += probe.answers;
        }
        if (failed(state, editor, last && editor.onLastRow(), "the grid is not on the last row"))
            return;
        const double lastRow = msBetween(pressed, *last);
        state.SetIterationTime(lastRow / 1000.0);
        sumLastRow += lastRow;
        sumResident += double(bigtable::residentBytes() - before);
    }
    const double n = double(state.iterations());
    state.counters["last_row_ms"] = sumLastRow / n;
    state.counters["press_ms"] = sumPress / n;
    state.counters["ui_wait_worst_ms"] = worstWait;
    state.counters["ui_wait_mean_ms"] = waits > 0 ? sumWait / waits : 0;
    state.counters["resident_growth_mb"] = megabytes(qint64(sumResident / n));
    state.counters["resident_bytes_per_cell"] = sumResident / n / (double(state.range(0)) * columnCount);
}
BENCHMARK(BM_WorksheetScrollToEnd)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Break pressed with the mouse 100 ms after the server answered, while the query thread fetches every row
// ("QueryAllRecords"). Time: from the press being posted until the button's handler has run (the timer
// stopped, the hint restored, the break sent to the server). Also: how long until the run ended, and how
// many rows the grid shows then.
void BM_WorksheetBreakWhileFetching(benchmark::State& state)
{
    double sumBreakClick = 0;
    double sumBreakToIdle = 0;
    double sumRowsShown = 0;
    double worstWait = 0;
    for (auto _ : state) {
        Editor editor(state.range(0));
        editor.queryAllRecords(true);
        Clock::time_point handled{};
        QObject::connect(editor.sheet->spExe, &QToolButton::clicked, [&handled] { handled = Clock::now(); });
        const int breaksBefore = editor.server->breaks();
        ResponseProbe probe;
        editor.execute();
        bool ok = spinUntil([&editor] { return editor.answered(); });
        ok = ok && spinUntil([&editor] { return msBetween(editor.answeredAt(), Clock::now()) >= 100; });
        ok = ok && editor.sheet->running();
        if (failed(state, editor, ok, "the fetch was over before the break"))
            return;
        QToolButton* button = editor.sheet->spExe;
        const QPointF at(button->width() / 2.0, button->height() / 2.0);
        const QPointF global = button->mapToGlobal(at);
        handled = {};
        const Clock::time_point pressed = Clock::now();
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
        ok = spinUntil([&handled] { return handled != Clock::time_point{}; }, 10000);
        if (failed(state, editor, ok && editor.server->breaks() > breaksBefore, "the break was not sent"))
            return;
        const double breakClick = msBetween(pressed, handled);
        state.SetIterationTime(breakClick / 1000.0);
        sumBreakClick += breakClick;
        if (failed(state, editor, editor.waitIdle(), "the run did not end"))
            return;
        sumBreakToIdle += msBetween(pressed, Clock::now());
        probe.stop();
        worstWait = std::max(worstWait, probe.worstMs);
        QCoreApplication::processEvents();
        sumRowsShown += double(editor.sheet->dbgSelect->dataModel()->rowCount());
    }
    const double n = double(state.iterations());
    state.counters["break_click_ms"] = sumBreakClick / n;
    state.counters["break_to_idle_ms"] = sumBreakToIdle / n;
    state.counters["rows_shown_after_break"] = sumRowsShown / n;
    state.counters["ui_wait_worst_ms"] = worstWait;
}
BENCHMARK(BM_WorksheetBreakWhileFetching)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
