// The login log window on 500,000 logins handed over by the host package's cursor, through the real window
// on the scripted server, listed one row per login and summed per user (2,000 users):
// - BM_ShowLogins: from "Prikaži" until the grid holds the list and has painted (goal: under 2 s);
//   `bytes_per_cell` is the heap the grid's cells take beyond their text (goal: under 64 bytes, no object
//   per cell); `server_s` is the scripted server's own share, its generator making the rows.

#include "common/prompts.h"
#include "common/windowwait.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/rowstore.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/hostsessions/hostsessionsql.h"
#include "sqleditor/utilities/hostsessions/logingrid.h"
#include "sqleditor/utilities/hostsessions/showlog.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

constexpr qint64 kLogins = 500000;
constexpr qint64 kUsers = 2000;

// Writes value in decimal at out, at least width digits (zeros in front); returns the end.
char16_t* writeDigits(char16_t* out, qint64 value, int width = 1)
{
    char16_t digits[20];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0 || count < width);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// A text made of a fixed beginning and a number, as the server's cursor hands it over; written in place, so
// that the scripted server's share stays the making of the rows rather than formatting them.
void appendWithNumber(oracle::RowStore& into, std::u16string_view start, qint64 value, int width = 1)
{
    char16_t text[40];
    std::copy(start.begin(), start.end(), text);
    const char16_t* end = writeDigits(text + start.size(), value, width);
    into.appendText(QStringView(text, end));
}

void makeLogin(qint64 row, oracle::RowStore& into)
{
    const qint64 user = row * kUsers / kLogins; // the package orders by user
    appendWithNumber(into, u"USER", user, 4);
    appendWithNumber(into, u"user", user, 4);
    appendWithNumber(into, u"PC-", row % 700);
    appendWithNumber(into, u"01.03.2024 08:", row % 60, 2);
    appendWithNumber(into, u"01.03.2024 16:", row % 60, 2);
    into.appendText(row % 50 == 0 ? u"P" : u"O");
    into.appendText(u"MIVO_FIN");
    into.appendText(u"7.1.4");
    into.appendNumber(row % 480, 0);
    into.appendText(u"01.03.2024 08:00:00");
    for (int figure = 0; figure < 5; ++figure)
        into.appendNumber((row * (figure + 3)) % 100000, 0);
    appendWithNumber(into, u"", row % 900);
    into.appendInteger(row + 1);
}

const QList<oracle::scripted::Column> kColumns = {
    {"LOG_IPLUSER"}, {"LOG_OSUSER"}, {"LOG_STATION"}, {"LOG_DATEFROM"}, {"LOG_DATETO"}, {"LOG_TERMINATE"},
    {"LOG_MODULE"}, {"LOG_VERSION"}, {"LOG_TIME", oracle::FieldType::Number}, {"LOG_LOGINFROM"},
    {"LOG_BLOCK_GETS", oracle::FieldType::Number}, {"LOG_BLOCK_CHANGES", oracle::FieldType::Number},
    {"LOG_CONSISTENT_GETS", oracle::FieldType::Number}, {"LOG_CONSISTENT_CHANGES", oracle::FieldType::Number},
    {"LOG_PHYSICAL_READS", oracle::FieldType::Number}, {"LOG_CONN"}, {"LOG_COUNTER", oracle::FieldType::Integer}};

// The scripted server's own share of a list: its generator making the 500,000 rows into a row store, as the
// driver's fetch does on the worker (the window does none of this).
double serverSeconds()
{
    QList<oracle::ColumnInfo> columns;
    for (const oracle::scripted::Column& column : kColumns)
        columns.append({column.name, column.type});
    oracle::RowStore store(columns);
    QElapsedTimer timer;
    timer.start();
    for (qint64 row = 0; row < kLogins; ++row)
        makeLogin(row, store);
    return double(timer.nsecsElapsed()) / 1e9;
}

class Editor {
public:
    Editor()
    {
        using namespace oracle::scripted;
        QStandardPaths::setTestModeEnabled(true);
        SettingsFile::setFolder(folder.path());
        server = ScriptedServer::create();
        oracle::setDefaultDriver(server->driver());
        server->on(hostsessions::getTerminateSql()).answers([](const Call&) {
            Response response;
            auto cursor = std::make_shared<Response>();
            cursor->columns = kColumns;
            cursor->generatedRows = kLogins;
            cursor->generator = makeLogin;
            response.cursors.insert(QStringLiteral("CURS"), cursor);
            return response;
        });
        main = std::make_unique<TfmMain>();
        fmMain = main.get();
        main->osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
    }
    ~Editor()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fmMain = nullptr;
        main.reset();
        oracle::setDefaultDriver(nullptr);
        SettingsFile::setFolder(QString());
    }

    QTemporaryDir folder;
    std::shared_ptr<oracle::scripted::ScriptedServer> server;
    std::unique_ptr<TfmMain> main;
};

// The bytes of the cells' text as the grid shows it.
qint64 textBytes(const LoginGridModel& grid)
{
    qint64 text = 0;
    for (int row = 1; row <= grid.rowCount(); ++row)
        for (int column = 0; column < loginlog::Table::columns; ++column)
            text += grid.cell(row, column).size() * qint64(sizeof(QChar));
    return text;
}

void BM_ShowLogins(benchmark::State& state)
{
    const bool perUser = state.range(0) == 1;
    Editor editor;
    auto* window = new TfmShowLog(*editor.main);
    window->resize(1100, 650);
    window->show();
    window->cbUser->setChecked(perUser);
    QApplication::processEvents();
    for (auto _ : state) {
        window->btShow->click();
        // Waits for the window's events as its event loop would, without spinning beside the worker.
        while (window->paWait->running())
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        window->sgTerminate->viewport()->repaint();
        QApplication::processEvents();
    }
    const int rows = window->grid->filledRows();
    if (rows != (perUser ? kUsers : kLogins))
        state.SkipWithError("the grid does not list every login or user");
    const qint64 cells = qint64(window->grid->rowCount()) * loginlog::Table::columns;
    const qint64 text = textBytes(*window->grid);
    const qint64 heapWith = qint64(mallinfo2().uordblks);
    window->grid->setTable({});
    const qint64 heapWithout = qint64(mallinfo2().uordblks);
    state.counters["rows"] = rows;
    state.counters["bytes_per_cell"] = double(heapWith - heapWithout - text) / double(cells);
    state.counters["server_s"] = serverSeconds();
    window->close();
    delete window;
}
BENCHMARK(BM_ShowLogins)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
