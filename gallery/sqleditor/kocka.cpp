// The cube server window: a load running with its live counter, and a load ended partly with errors.
#include "gallery/sqleditor/editorgallery.h"

#include "common/windowwait.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/kocka.h"
#include "sqleditor/utilities/jobs/kockalogic.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QTimer>

namespace {

using gallery::expect;
using oracle::FieldType;

// Both answers to the newest-run query share this list, so the running row and the finished row
// must give their six values in the same order. The last one, DATUMDO, is null as long as the run
// goes on.
const QList<oracle::scripted::Column> kRunColumns = {{"PROCES_ID", FieldType::Integer}, {"STATUS"}, {"DELNOIZVEDENO"},
                                                     {"TRENUTNOSTANJEPROCESA"}, {"USTAVIPROCES"}, {"DATUMDO", FieldType::Date}};

// The result of waitFor is dropped, so a window that stays busy shows up only in the expect calls
// that follow. The wait and the refresh timer are tested in one condition, because either alone
// could be idle while the other still works.
void settle(TfmKocka* window)
{
    gallery::waitFor([window] { return !window->paWait->running() && !window->Panel1->tiRefreshJobs->isActive(); });
    gallery::processEvents(100);
}

} // namespace

void scriptCubeDatabase(EditorFixture& fixture)
{
    oracle::scripted::ScriptedServer& server = *fixture.server;
    server.on(kocka::serverDateSql()).returns({{"DATUM"}}, {{"01.03.2024"}});
    server.on(kocka::jobsSql()).returns(
        {{"JOB", FieldType::Integer}, {"LOG_USER"}, {"NEXT_DATE", FieldType::Date}, {"BROKEN"}, {"WHAT"},
         {"FAILURES", FieldType::Integer}, {"LAST_DATE", FieldType::Date}, {"TOTAL_TIME", FieldType::Integer}},
        {{61, "SCOTT", QDateTime(QDate(2024, 3, 2), QTime(0, 0)), "N", "begin vesk.FILL_ETL_MDW('MIVO', 'TRUE'); end;", 0,
          QDateTime(QDate(2024, 3, 1), QTime(23, 55)), 2760}});
    server.on(kocka::runningJobsSql()).returns({{"STEVILO", FieldType::Integer}}, {{1}});
    // Newest first: two rows of process 77, the same run that the newest-run query names, and an
    // older one of process 76 with an Oracle error in its status.
    server.onPattern("from zgodovina@dorvek")
        .returns({{"ZGODOVINA_ID", FieldType::Integer}, {"PROCES"}, {"DATUM", FieldType::Date}, {"CAS", FieldType::Integer},
                  {"AKTIVNOST"}, {"STATUS"}, {"PROCES_ID", FieldType::Integer}},
                 {{1204, "FILL", QDateTime(QDate(2024, 3, 1), QTime(23, 55)), 95, "POLNJENJE DEJSTEV PRODAJE", "OK", 77},
                  {1203, "FILL", QDateTime(QDate(2024, 3, 1), QTime(22, 10)), 62, "POLNJENJE DIMENZIJ", "OK", 77},
                  {1188, "FILL", QDateTime(QDate(2024, 2, 29), QTime(23, 55)), 71, "POLNJENJE DEJSTEV ZALOG",
                   "NOK ORA-12170", 76}});
    server.on(kocka::newestRunSql()).returns(kRunColumns, {{77, "I", "", "Polnjenje dejstev prodaje", "", QVariant()}});
    // The counter comes back through the out bind cNiz, not as a row, and its text reaches
    // edStevec unchanged.
    server.on(kocka::pipeSql()).out("cNiz", "184 200 / 320 000");
}

void shootCubeWindows(EditorGallery& editor)
{
    editor.gallery.promise({QStringLiteral("kocka_running"), QStringLiteral("kocka_done")});
    scriptCubeDatabase(editor.fixture);
    editor.main.currCubeCompany = QStringLiteral("MIVO");

    auto* window = new TfmKocka(editor.main);
    window->show();
    settle(window);
    // The condition in settle says nothing of the counter, so its text is waited for by itself.
    // The second settle then lets any work still under way end before the picture.
    gallery::waitFor([window] { return !window->edStevec->text().isEmpty(); });
    settle(window);
    expect(window->edStatus->text() == QStringLiteral("V IZVAJANJU"), "the newest run is in progress");
    expect(window->edStevec->text() == QStringLiteral("184 200 / 320 000"), "the counter from the pipe");
    editor.gallery.shoot(window, QStringLiteral("kocka_running"));

    // Gives the same statement a new answer: run 77 now has status N, the part mark P and an end
    // date. It must stand before the click, which reads the run again.
    editor.fixture.server->on(kocka::newestRunSql()).returns(
        kRunColumns, {{77, "N", "P", "Polnjenje dejstev prodaje", "", QDateTime(QDate(2024, 3, 2), QTime(1, 12))}});
    window->btRZadnjiClick();
    settle(window);
    expect(window->edStatus->text() == QStringLiteral("DELNO IZVEDENO Z NAPAKAMI"), "the run ended partly with errors");
    expect(!window->cbAutoOsvezi->isChecked(), "the automatic refresh is off");
    editor.gallery.shoot(window, QStringLiteral("kocka_done"));
    delete window;
}
