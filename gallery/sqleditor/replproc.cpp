// The replacement-procedure generator in the gallery: a table's key with its referring columns, and the
// similar columns offered for the list.

#include "gallery/sqleditor/editorgallery.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/replproc/genreplproc.h"
#include "tests/fixtures/windowwaiting.h"

#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using gallery::expect;
using gallery::processEvents;

void scriptReplProcDatabase(EditorFixture& fixture)
{
    auto& server = *fixture.server;
    server.onPattern("from all_constraints k, all_cons_columns c, all_tab_columns t")
        .returns({{"COLUMN_NAME"}, {"CONSTRAINT_NAME"}, {"DATA_TYPE"}, {"LEN"}}, {{"SIFRA", "PK_PARTNER", "VARCHAR2", "10"}});
    server.onPattern("r.constraint_type = 'R'")
        .returns({{"OWNER"}, {"TABLE_NAME"}, {"COLUMN_NAME"}, {"DATA_TYPE"}, {"LEN"}},
                 {{"VESK", "NAROCILO", "PARTNER_SIFRA", "VARCHAR2", "10"},
                  {"VESK", "RACUN", "PARTNER_SIFRA", "VARCHAR2", "10"},
                  {"RUZIVI", "DOBAVNICA", "SIFRA", "CHAR", "10"}});
    server.onPattern("where column_name like :filter")
        .returns({{"OWNER"}, {"TABLE_NAME"}, {"COLUMN_NAME"}, {"DATA_TYPE"}, {"LEN"}},
                 {{"VESK", "KONTAKT", "SIFRA_PARTNERJA", "VARCHAR2", "10"},
                  {"RUZIVI", "POGODBA", "SIFRA_PARTNERJA", "CHAR", "10"}});
}

void shootReplProcWindows(EditorGallery& editor)
{
    editor.gallery.promise({QStringLiteral("replproc_columns"), QStringLiteral("replproc_similar")});
    scriptReplProcDatabase(editor.fixture);
    auto* window = new TfmGenReplProc(editor.main);
    window->edLastnik->setText(QStringLiteral("VESK"));
    window->edLastniki->setText(QStringLiteral("RUZIVI"));
    window->edTabela->setText(QStringLiteral("PARTNER"));
    window->show();
    window->tableLeft();
    fixtures::processEventsUntil([&] { return !window->busy(); });
    window->btRefreshClick();
    fixtures::processEventsUntil([&] { return !window->busy(); });
    processEvents(100);
    expect(window->sgTab->rowCount() == 3, "the generator lists the three referring columns");
    editor.gallery.shoot(window, QStringLiteral("replproc_columns"));
    window->edFilter->setText(QStringLiteral("SIFRA%"));
    window->btDodatClick();
    fixtures::processEventsUntil([&] { return !window->busy(); });
    processEvents(100);
    expect(window->cbDodatno->count() == 2, "the generator offers the two similar columns");
    editor.gallery.shoot(window, QStringLiteral("replproc_similar"));
    delete window;
}
