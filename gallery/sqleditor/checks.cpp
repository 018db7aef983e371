// The table checks in the gallery: the structure check with its list and with the damaged rows it found, the
// disabled foreign keys with a key's orphan rows, the disabled triggers, the index clean-up and the table
// repair with the first unreadable record found.

#include "gallery/sqleditor/editorgallery.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/checks/disref.h"
#include "sqleditor/utilities/checks/distrigg.h"
#include "sqleditor/utilities/checks/repair.h"
#include "sqleditor/utilities/checks/sqlutl.h"
#include "sqleditor/utilities/checks/valistru.h"
#include "tests/fixtures/windowwaiting.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using gallery::expect;
using gallery::processEvents;

// Registers the canned answers that the five check windows query, so it has to run before one of
// them loads. The answers depend on each other: tables, keys, columns and counts named in one
// reply are looked up again by later statements, so a changed name or number must be followed
// through the replies below and the checks in shootCheckWindows.
void scriptChecksDatabase(EditorFixture& fixture)
{
    using oracle::scripted::Call;
    using oracle::scripted::Response;
    auto& server = *fixture.server;
    server.onPattern("^select table_name from all_tables where owner=:upor and table_name like :tabfilter$")
        .returns({{"TABLE_NAME"}}, {{"DOBAVNICA"}, {"NAROCILO"}, {"PARTNER"}, {"RACUN"}, {"POSTAVKA"}});
    server.on("truncate table invalid_rows");
    server.onPattern("VALIDATE STRUCTURE");
    // RACUN's statement matches the general pattern above as well as this one. The expected two
    // failed tables need the failure to win over the plain success, so keep this specific answer
    // after the general one.
    server.onPattern("\"RACUN\" VALIDATE STRUCTURE").fails(1499, "table/index cross reference failure - see trace file");
    // Both damaged rows belong to POSTAVKA, so they add one damaged table, not two. Together with
    // RACUN's error 1499 that makes the two failed tables expected later.
    server.on("select * from invalid_rows")
        .returns({{"OWNER_NAME"}, {"TABLE_NAME"}, {"PARTITION_NAME"}, {"SUBPARTITION_NAME"}, {"HEAD_ROWID"},
                  {"ANALYZE_TIMESTAMP"}},
                 {{"VESK", "POSTAVKA", "", "", "AAAR3sAAEAAAACXAAA", "13.12.2026"},
                  {"VESK", "POSTAVKA", "", "", "AAAR3sAAEAAAACXAAB", "13.12.2026"}});
    // The constraint names here are the keys for the next two lookups: CONSTRAINT_NAME selects the
    // child columns and R_CONSTRAINT_NAME the parent columns.
    server.onPattern("from all_constraints where \\(:upor is null")
        .returns({{"OWNER"}, {"TABLE_NAME"}, {"CONSTRAINT_NAME"}, {"R_OWNER"}, {"R_CONSTRAINT_NAME"}},
                 {{"VESK", "NAROCILO", "FK_NAROCILO_PARTNER", "VESK", "PK_PARTNER"},
                  {"VESK", "POSTAVKA", "FK_POSTAVKA_RACUN", "VESK", "PK_RACUN"}});
    // A key's child columns must match the parent columns below in number and order. PARTNER_SIFRA
    // pairs with SIFRA, and RACUN_LETO, RACUN_ST pair with LETO, ST, which gives one single-column
    // and one two-column key. A name other than FK_NAROCILO_PARTNER gets the two-column answer.
    server.onPattern("^select column_name,position from ALL_CONS_COLUMNS where owner=:upor").answers([](const Call& call) {
        Response response;
        response.columns = {{"COLUMN_NAME"}, {"POSITION", oracle::FieldType::Integer}};
        if (call.binds.value("CONS_NAME") == "FK_NAROCILO_PARTNER")
            response.rows = {{"PARTNER_SIFRA", 1}};
        else
            response.rows = {{"RACUN_LETO", 1}, {"RACUN_ST", 2}};
        return response;
    });
    server.onPattern("where owner=:r_owner and constraint_name=:r_cons").answers([](const Call& call) {
        Response response;
        response.columns = {{"TABLE_NAME"}, {"COLUMN_NAME"}};
        if (call.binds.value("R_CONS") == "PK_PARTNER")
            response.rows = {{"PARTNER", "SIFRA"}};
        else
            response.rows = {{"RACUN", "LETO"}, {"RACUN", "ST"}};
        return response;
    });
    // Orphan rows are scripted for NAROCILO alone, so the window's orphan query has to be made for
    // FK_NAROCILO_PARTNER to get these two orders.
    server.onPattern("^select \\* from \"VESK\"\\.\"NAROCILO\" tbl where")
        .returns({{"ST"}, {"PARTNER_SIFRA"}, {"DATUM"}}, {{"1042", "P0917", "02.12.2026"}, {"1077", "P1203", "09.12.2026"}});
    server.onPattern("^select table_owner,table_name ,trigger_name,trigger_body from all_triggers")
        .returns({{"TABLE_OWNER"}, {"TABLE_NAME"}, {"TRIGGER_NAME"}, {"TRIGGER_BODY"}},
                 {{"VESK", "RACUN", "TRG_RACUN_BIU", "begin\n  :new.spremenjeno := sysdate;\nend;"},
                  {"VESK", "PARTNER", "TRG_PARTNER_AUD", "begin\n  vesk.audit_pkg.log('PARTNER');\nend;"}});
    server.on("select * from \"VESK\".\"RACUN\" where rownum=1").returns({{"LETO"}, {"ST"}}, {{"2026", "1"}});
    server.onPattern("^select index_name from all_constraints where owner=:lastnik").returns({{"INDEX_NAME"}}, {{"PK_RACUN"}});
    server.onPattern("^select column_name from ALL_IND_COLUMNS where index_owner=:lastnik").returns({{"COLUMN_NAME"}}, {{"LETO"}, {"ST"}});
    // A full count of RACUN hits the corrupt block and fails, while the count hinted to the index
    // PK_RACUN below still answers 5000. The repair can thus learn the number of records without
    // reading the table's blocks.
    server.on("select count(*) vseh from \"VESK\".\"RACUN\"").fails(1578, "ORACLE data block corrupted (file # 7, block # 2201)");
    server.onPattern("INDEX\\(t \"PK_RACUN\"\\) \\*/ count").returns({{"VSEH", oracle::FieldType::Integer}}, {{5000}});
    // Simulates a table whose first 1202 records can be read. A count limited to n=1202 returns
    // 1202, while n=1203 or more raises error 1578, so a search over n ends at 1203 as the first
    // unreadable record.
    server.onPattern("\"RACUN\" where rownum<=:n").answers([](const Call& call) {
        if (call.binds.value("N").toLongLong() >= 1203)
            throw oracle::OracleError::server(1578, "ORACLE data block corrupted (file # 7, block # 2201)");
        Response response;
        response.columns = {{"COUNT(*)", oracle::FieldType::Integer}};
        // A readable prefix of n records counts exactly n, which holds because every n that
        // reaches this line is below the scripted total of 5000.
        response.rows = {{call.binds.value("N").toLongLong()}};
        return response;
    });
    server.onPattern("^select table_name,index_name from all_indexes")
        .returns({{"TABLE_NAME"}, {"INDEX_NAME"}},
                 {{"NAROCILO", "IX_NAROCILO_DATUM"}, {"PARTNER", "IX_PARTNER_IME"}, {"RACUN", "IX_RACUN_STARO"}});
}

// Each window is created with new, driven through its own controls, checked against the scripted
// data, shot and then deleted here, so its pointer must not be used after the delete. A check
// comes before the picture it vouches for.
void shootCheckWindows(EditorGallery& editor)
{
    // These names must stay equal to the ones passed to shoot below; each of the six is shot once.
    editor.gallery.promise({QStringLiteral("checks_valistru_list"), QStringLiteral("checks_valistru_damaged"),
                            QStringLiteral("checks_disref"), QStringLiteral("checks_distrigg"),
                            QStringLiteral("checks_sqlutl"), QStringLiteral("checks_repair")});
    scriptChecksDatabase(editor.fixture);
    // The scripted rows and the quoted table names in the patterns use the owner VESK, so the main
    // window is set to the same owner before the windows are created from it.
    editor.main.currOwner = QStringLiteral("VESK");

    auto* validation = new TfmValiStru(editor.main);
    validation->show();
    validation->btRefresh->click();
    // The answer arrives while events are processed, so the record count is meaningful only once
    // the window is no longer busy.
    fixtures::processEventsUntil([&] { return !validation->busy(); });
    processEvents(100);
    expect(validation->quTables->recordCount() == 5, "the structure check lists the owner's five tables");
    editor.gallery.shoot(validation, QStringLiteral("checks_valistru_list"));
    validation->cbCascade->setChecked(true);
    validation->btAnalAll->click();
    fixtures::processEventsUntil([&] { return !validation->busy(); });
    processEvents(100);
    // RACUN fails with error 1499 and POSTAVKA through its entries in invalid_rows; DOBAVNICA,
    // NAROCILO and PARTNER pass.
    expect(validation->outcome().failedTables.size() == 2, "the structure check names the two damaged tables");
    expect(!validation->meNapake->toPlainText().isEmpty(), "the structure check shows the failed validation");
    editor.gallery.shoot(validation, QStringLiteral("checks_valistru_damaged"));
    delete validation;

    auto* references = new TfmDisRef(editor.main);
    references->show();
    // The list of keys loads without a click, and the orphan query needs a key from it, so this
    // first wait must finish before btNapake is clicked.
    fixtures::processEventsUntil([&] { return !references->busy(); });
    references->btNapake->click();
    fixtures::processEventsUntil([&] { return !references->busy(); });
    processEvents(100);
    expect(references->quNapake->recordCount() == 2, "the disabled keys show the two orphan orders");
    editor.gallery.shoot(references, QStringLiteral("checks_disref"));
    delete references;

    auto* triggers = new TfmDisTrigg(editor.main);
    triggers->show();
    triggers->FormActivate();
    fixtures::processEventsUntil([&] { return !triggers->busy(); });
    triggers->cbShowMemo->click();
    processEvents(100);
    expect(triggers->quTrigg->recordCount() == 2, "the disabled triggers list two triggers");
    editor.gallery.shoot(triggers, QStringLiteral("checks_distrigg"));
    delete triggers;

    auto* utilities = new TfmSQLUtl(editor.main);
    utilities->show();
    // The index clean-up is chosen first, so that the refresh further down fills quDropIndexes for
    // the owner entered in between.
    utilities->mmDropindexes->trigger();
    utilities->edOwner->setText(QStringLiteral("VESK"));
    utilities->btRefresh->click();
    fixtures::processEventsUntil([&] { return !utilities->busy(); });
    processEvents(100);
    expect(utilities->quDropIndexes->recordCount() == 3, "the index clean-up lists three indexes");
    editor.gallery.shoot(utilities, QStringLiteral("checks_sqlutl"));
    delete utilities;

    auto* repairing = new TfmRepairTable(editor.main);
    repairing->show();
    repairing->edTabela->setText(QStringLiteral("RACUN"));
    repairing->edNewTable->setText(QStringLiteral("RACUN_REPAIRED"));
    // The table is refreshed to the end before the search for the error starts; clicking both
    // without the wait between them would start the search while the window is still busy.
    repairing->btOsvezi->click();
    fixtures::processEventsUntil([&] { return !repairing->busy(); });
    repairing->btFindError->click();
    fixtures::processEventsUntil([&] { return !repairing->busy(); });
    processEvents(100);
    expect(repairing->p_napaka == 1203, "the repair finds the first unreadable record 1203");
    editor.gallery.shoot(repairing, QStringLiteral("checks_repair"));
    delete repairing;
}
