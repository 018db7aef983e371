// The host application's sessions: its pipes, its login log per login and per user, long logins.
#include "gallery/sqleditor/editorgallery.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/hostsessions/hostsessionsql.h"
#include "sqleditor/utilities/hostsessions/logingrid.h"
#include "sqleditor/utilities/hostsessions/longlogins.h"
#include "sqleditor/utilities/hostsessions/pipes.h"
#include "sqleditor/utilities/hostsessions/showlog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

namespace {

using gallery::expect;
using oracle::FieldType;
using oracle::scripted::Row;

// Returns once the wait panel has stopped, then handles a further round of events so that the
// window shows its result before it is checked or shot. The panel must belong to a window that
// stays alive during the call.
void settle(WindowWait* wait)
{
    gallery::waitFor([wait] { return !wait->running(); });
    gallery::processEvents(100);
}

// Builds one log row in the column order of the cursor in scriptHostSessionsDatabase. The
// parameters are ordered differently: terminate comes before from and to here, but after them in
// the row.
Row login(const char* user, const char* station, const char* terminate, const char* from, const char* to,
          const char* time, int gets, int counter)
{
    // The counters are derived from gets by integer arithmetic: 18200 gives 1820 block changes,
    // 54600 consistent gets, 910 consistent changes and 3640 physical reads. The connection is the
    // digit 1 put before the counter, so 901 becomes "1901". The order and number of these 17
    // values must follow the 17 cursor columns.
    return Row{user, QString::fromLatin1(user).toLower(), station, from, to, terminate, "MIVO_FIN", "7.1.4", time,
               QString::fromLatin1(from) + ":00", gets, gets / 10, gets * 3, gets / 20, gets / 5, "1" + QString::number(counter), counter};
}

} // namespace

void scriptHostSessionsDatabase(EditorFixture& fixture)
{
    oracle::scripted::ScriptedServer& server = *fixture.server;
    server.onPattern("from V\\$DB_PIPES")
        .returns({{"OWNERID", FieldType::Integer}, {"USERNAME"}, {"TYPE"}, {"PIPE_SIZE", FieldType::Integer}, {"NAME"}},
                 {{75, QVariant(), "PRIVATE", 8192, "ALARM31"},
                  {41, "VESK", "PUBLIC", 4096, "AUDIT"},
                  {41, "VESK", "PRIVATE", 1024, "LOCK12"},
                  {58, "SCOTT", "PRIVATE", 512, "LOCK15"},
                  {41, "VESK", "PUBLIC", 16384, "SEMAPHOR"}});
    // The statement text comes from the window's own module, so the answer keeps matching when
    // that SQL changes. The rows come back through the cursor bind "curs". Each finished login's
    // time is its length in minutes, such as 07:58 to 12:02 giving 244; ANA's third login is still
    // open, with an empty end and time.
    server.on(hostsessions::getTerminateSql())
        .cursor("curs",
                {{"LOG_IPLUSER"}, {"LOG_OSUSER"}, {"LOG_STATION"}, {"LOG_DATEFROM"}, {"LOG_DATETO"}, {"LOG_TERMINATE"},
                 {"LOG_MODULE"}, {"LOG_VERSION"}, {"LOG_TIME", FieldType::Number}, {"LOG_LOGINFROM"},
                 {"LOG_BLOCK_GETS", FieldType::Number}, {"LOG_BLOCK_CHANGES", FieldType::Number},
                 {"LOG_CONSISTENT_GETS", FieldType::Number}, {"LOG_CONSISTENT_CHANGES", FieldType::Number},
                 {"LOG_PHYSICAL_READS", FieldType::Number}, {"LOG_CONN"}, {"LOG_COUNTER", FieldType::Integer}},
                {login("ANA", "PC-FIN1", "O", "01.03.2024 07:58", "01.03.2024 12:02", "244", 18200, 901),
                 login("ANA", "PC-FIN1", "O", "01.03.2024 12:40", "01.03.2024 16:05", "205", 9400, 915),
                 login("ANA", "PC-FIN1", "P", "01.03.2024 16:30", "", "", 0, 930),
                 login("BOJAN", "PC-SKL2", "K", "01.03.2024 06:10", "01.03.2024 09:00", "170", 52000, 888),
                 login("BOJAN", "PC-SKL2", "O", "01.03.2024 09:20", "01.03.2024 14:45", "325", 71100, 908),
                 login("CVETA", "PC-FIN3", "X", "01.03.2024 08:05", "01.03.2024 08:40", "35", 1200, 903)});
    // The three logons fall on 27, 28 and 29 February 2024, before the date 01.03.2024 that
    // shootHostSessionWindows enters.
    server.on(hostsessions::longLoginsSql())
        .returns({{"USERNAME"}, {"LOGON_TIME", FieldType::Date}, {"SID", FieldType::Integer}, {"STATUS"}, {"OSUSER"}, {"PROGRAM"}},
                 {{"VESK", QDateTime(QDate(2024, 2, 27), QTime(6, 2)), 14, "INACTIVE", "oracle", "ORACLE.EXE (J000)"},
                  {"ANA", QDateTime(QDate(2024, 2, 28), QTime(7, 58)), 131, "INACTIVE", "ana", "mivo_fin.exe"},
                  {"BOJAN", QDateTime(QDate(2024, 2, 29), QTime(9, 20)), 208, "ACTIVE", "bojan", "mivo_skl.exe"}});
}

// Scripts the server first, then takes the windows one after another, calling their click handlers
// directly and settling on each window's own wait panel before the check and the picture. Each
// window is deleted before the next is created.
void shootHostSessionWindows(EditorGallery& editor)
{
    editor.gallery.promise({QStringLiteral("pipes"), QStringLiteral("showlog_login"), QStringLiteral("showlog_user"),
                            QStringLiteral("longlogins")});
    scriptHostSessionsDatabase(editor.fixture);

    auto* pipes = new TfmPipes(editor.main);
    pipes->show();
    settle(pipes->paWait);
    expect(pipes->quPipes->recordCount() == 5, "five pipes are listed");
    editor.gallery.shoot(pipes, QStringLiteral("pipes"));
    delete pipes;

    auto* log = new TfmShowLog(editor.main);
    log->show();
    log->edDatum->setText(QStringLiteral("01.03.2024"));
    log->btShowClick();
    settle(log->paWait);
    // The six scripted logins each fill a row, the open one included, because the view per user is
    // not switched on yet.
    expect(log->grid->filledRows() == 6, "one row per login");
    editor.gallery.shoot(log, QStringLiteral("showlog_login"));
    // Switching to the view per user needs a second run of the query, and the settle after it
    // keeps the check from reading the old rows per login.
    log->cbUser->setChecked(true);
    log->btShowClick();
    settle(log->paWait);
    // ANA has three scripted logins, but the open one has no time and is left out: 2 logins, and
    // 244 + 205 = 449 minutes. Changing either time or the open login in the script changes this
    // check.
    expect(log->grid->cell(1, 0) == QStringLiteral("2") && log->grid->cell(1, 8) == QStringLiteral("449"),
           "ANA's two finished logins are summed");
    editor.gallery.shoot(log, QStringLiteral("showlog_user"));
    delete log;

    auto* longLogins = new TfmLongLogins(editor.main);
    longLogins->show();
    longLogins->edDatum->setText(QStringLiteral("01.03.2024"));
    longLogins->btRefreshClick();
    settle(longLogins->paWait);
    expect(!longLogins->dbLogini->isHidden(), "the sessions are listed");
    editor.gallery.shoot(longLogins, QStringLiteral("longlogins"));
    delete longLogins;
}
