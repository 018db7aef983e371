// The table refresh window in the gallery: a run under way, a run that ended with row errors, the block it
// builds, a script's errors and the help of the script format.

#include "gallery/sqleditor/editorgallery.h"

#include "platform/text/textfile.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/refresh/refresh.h"
#include "tests/fixtures/scriptedpipe.h"
#include "tests/fixtures/windowwaiting.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

using gallery::expect;
using gallery::processEvents;
using oracle::scripted::Call;
using oracle::scripted::Response;

namespace {

// What the block of the fixture sends: its progress every 100 rows, two rows it could not insert, its end.
QStringList progressMessages()
{
    QStringList messages{QString()};
    for (int row = 100; row <= 1200; row += 100)
        messages << QStringLiteral(" ?S%1?U%2?I%3?").arg(row).arg(row / 4).arg(row / 10);
    messages << QStringLiteral("# ?+1042  KOPER\r\n    ORA-00001: unique constraint (VESK.PK_PARTNER) violated?")
             << QStringLiteral("# ?+1077  IZOLA\r\n    ORA-12899: value too large for column \"VESK\".\"PARTNER\".\"NAZIV\"?")
             << QStringLiteral("#/?S1234?U301?I122?D0?");
    return messages;
}

} // namespace

void scriptRefreshDatabase(EditorFixture& fixture, bool blockUntilBreak)
{
    auto& server = *fixture.server;
    auto pipe = std::make_shared<fixtures::ScriptedPipe>(server);
    server.on("select username from all_users order by userName").returns({{"USERNAME"}}, {{"ARHIV"}, {"VESK"}});
    server.on("select db_link from user_db_links").returns({{"DB_LINK"}}, {{"PRODUKCIJA.WORLD"}, {"TEST"}});
    server.onPattern("from all_tab_columns where owner= :upor and table_name=:tabela order by column_id")
        .returns({{"COLUMN_NAME"}, {"DATA_TYPE"}},
                 {{"SIFRA", "NUMBER"}, {"NAZIV", "VARCHAR2"}, {"KRAJ", "VARCHAR2"}, {"DAVCNA", "VARCHAR2"},
                  {"DATUMIPL", "DATE"}, {"USER_IPL", "VARCHAR2"}});
    server.onPattern("constraint_type='P'").returns({{"COLUMN_NAME"}, {"DATA_TYPE"}}, {{"SIFRA", "NUMBER"}});
    server.onPattern("^DECLARE").answers([pipe, blockUntilBreak](const Call&) {
        const QStringList messages = progressMessages();
        pipe->send(blockUntilBreak ? messages.mid(0, 6) : messages);
        Response response;
        response.transaction = true;
        response.blockUntilBreak = blockUntilBreak;
        return response;
    });
}

void shootRefreshWindows(EditorGallery& editor)
{
    editor.gallery.promise({QStringLiteral("refresh_running"), QStringLiteral("refresh_errors"),
                            QStringLiteral("refresh_block"), QStringLiteral("refresh_script_errors"),
                            QStringLiteral("refresh_rfs_structure")});
    const auto open = [&editor] {
        auto* window = new TfmRefresh(editor.main);
        window->show();
        fixtures::processEventsUntil([window] { return !window->busy(); });
        window->cbUserSource->setEditText(QStringLiteral("VESK"));
        window->cbTableSource->setEditText(QStringLiteral("PARTNER"));
        window->cbDBLDest->setEditText(QStringLiteral("PRODUKCIJA"));
        window->cbUserDest->setEditText(QStringLiteral("ARHIV"));
        window->cbTableDest->setEditText(QStringLiteral("PARTNER"));
        window->loadColumns();
        fixtures::processEventsUntil([window] { return !window->busy(); });
        window->sgSelCol->item(1, 0)->setText(QStringLiteral(" + "));
        window->sgSelCol->item(2, 0)->setText(QStringLiteral(" + "));
        return window;
    };

    scriptRefreshDatabase(editor.fixture, true);
    QPointer<TfmRefresh> window = open();
    window->btRefreshClick();
    fixtures::processEventsUntil([&] { return window->laCounter->text() == QLatin1String("500"); });
    processEvents(100);
    expect(window->laStatus->text() == QLatin1String("RUNNING"), "the refresh runs and counts its rows");
    editor.gallery.shoot(window, QStringLiteral("refresh_running"));
    window->close(); // asks to break the run: the recorded prompts say yes
    fixtures::processEventsUntil([&] { return window.isNull(); });
    delete window.data();

    scriptRefreshDatabase(editor.fixture, false);
    window = open();
    window->btRefreshClick();
    fixtures::processEventsUntil([&] { return !window->running(); });
    processEvents(100);
    expect(window->laStatus->text() == QLatin1String("ENDED") && window->meErr->blockCount() >= 2,
           "the refresh ended with the rows it could not insert");
    expect(window->pcRefresh->currentWidget() == window->tsErrors, "the errors page is shown");
    editor.gallery.shoot(window, QStringLiteral("refresh_errors"));
    window->btRollbackClick();
    fixtures::processEventsUntil([&] { return !window->busy(); });

    window->btSkriptClick();
    processEvents(50);
    expect(window->meBlock->toPlainText().contains(QStringLiteral("LOCK TABLE ARHIV.PARTNER IN EXCLUSIVE MODE NOWAIT;")),
           "the block writes the destination");
    editor.gallery.shoot(window, QStringLiteral("refresh_block"));

    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("NOCNO.RFS"));
    TextFile::save(script, {QStringLiteral("#partners"), QStringLiteral("OWNERS=ARHIV"), QStringLiteral("TABLES=PARTNER"),
                            QStringLiteral("OWNERD=VESK"), QStringLiteral("TABLED=PARTNER"), QStringLiteral("DBLD=PRODUKCIJA"),
                            QStringLiteral("FIELDS=NAZIV,TELEFON"), QStringLiteral("#"), QStringLiteral("OWNERS=ARHIV"),
                            QStringLiteral("TABLES=KRAJ")});
    window->runScript = true;
    window->runScriptFile(script);
    fixtures::processEventsUntil([&] { return !window->scriptRunning(); });
    processEvents(100);
    expect(window->pcRefresh->currentWidget() == window->tsScriptErrors, "the script's errors are shown");
    editor.gallery.shoot(window, QStringLiteral("refresh_script_errors"));

    window->pcRefresh->setCurrentWidget(window->tsHelp);
    processEvents(50);
    editor.gallery.shoot(window, QStringLiteral("refresh_rfs_structure"));
    delete window.data();
}
