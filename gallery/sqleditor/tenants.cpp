// The tenant window in the gallery: the installations of the fixture, and the record of a new tenant whose
// VESK user already existed ("NAPAKA:" with the password masked) while its RUZIVI user was created, and the
// import-log repair with a trigger that failed again ("NOK:"), the tenants' executed scripts with a failed
// statement, a tenant's invalid objects with a trigger's source, and the stored scripts with a deletion filter.

#include "gallery/sqleditor/editorgallery.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "common/themeddbgrid.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/utilities/tenants/moreusers.h"
#include "platform/text/textfile.h"
#include "tests/fixtures/windowwaiting.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using gallery::expect;
using gallery::processEvents;

// Takes one tenant window through its pages against a scripted server, checking each page's
// content before shooting it. scriptTenantDatabase lays down the base rules, cutting the columns
// each query needs out of one fixture table. scriptTenantOperations then adds rules that override
// some of these, so it has to run second. shootTenantWindows keeps the same window throughout, and
// steps that query the server are followed by a wait, because the answers arrive after the
// triggering call has returned.
void scriptTenantDatabase(EditorFixture& fixture)
{
    using oracle::scripted::Row;
    auto& server = *fixture.server;
    const fixtures::SchemaTable& table = fixtures::schemaTable(QStringLiteral("MIVO_UTIL.MIVO_INSTALATIONS"));
    // This order is the order of the result columns, and the index lists further down count on it:
    // 0 is USERINDEX, 3 is INSTANCE, 6 is LASTSCRIPTSTATUS. Inserting or moving a name means
    // adjusting those lists too.
    const QStringList shown = {"USERINDEX", "USERNAME", "FULLNAME", "INSTANCE", "USER_VESK", "USER_RUZIVI",
                               "LASTSCRIPTSTATUS", "LASTSCRIPTDATE", "LASTSCRIPTERRORS"};
    QList<oracle::scripted::Column> columns;
    QList<int> from;
    // Looks each name up in the fixture table and remembers its source position in from. A name
    // the table lacks would be skipped silently and shift all later indexes, so all nine have to
    // exist there.
    for (const QString& name : shown) {
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            if (table.columns.at(i).name == name) {
                columns.append(table.columns.at(i));
                from.append(int(i));
            }
        }
    }
    QList<Row> rows;
    // Rebuilds each row through from, so that its values line up with columns even though the
    // table stores them in another order.
    for (const Row& row : table.rows) {
        Row picked;
        for (int i : from)
            picked.append(row.at(i));
        rows.append(picked);
    }
    server.onPattern("^select userIndex, userName, fullName, instance").returns(columns, rows);
    // The log page's tenant list: the same rows without the description and the last run.
    QList<oracle::scripted::Column> logColumns;
    QList<Row> logRows;
    // Positions 0, 1, 3, 4 and 5 leave out FULLNAME and the three last-run columns; the rows below
    // must pick the same positions in the same order.
    for (int keep : {0, 1, 3, 4, 5})
        logColumns.append(columns.at(keep));
    for (const Row& row : rows)
        logRows.append(Row{row.at(0), row.at(1), row.at(3), row.at(4), row.at(5)});
    server.onPattern("^select userIndex, userName, instance, user_Vesk, user_Ruzivi from").returns(logColumns, logRows);
    // "Izvedene skripte": the tenants with their last batch runs, a tenant's script rows since the day of the
    // last run (one failed), and the script it lacks.
    const QDateTime day(QDate(2024, 1, 15), QTime(0, 0));
    // The day is midnight of 15.01.2024, like the truncated maximum the query asks for. The
    // scripted rows below are from 10:30 and 10:31 that day, so they fall on or after it.
    server.onPattern("^select trunc\\(max\\(script_date\\)\\) datum from mivo_util\\.mivo_exs")
        .returns({{"DATUM", oracle::FieldType::Date}}, {{day}});
    server.onPattern("^select script_name from mivo_util\\.mivo_exs where script_date>=:datum")
        .returns({{"SCRIPT_NAME"}}, {{"B170"}, {"SETUP"}});
    QList<oracle::scripted::Column> ranColumns;
    QList<Row> ranRows;
    // This time the two schema user columns, 4 and 5, are left out and the last-run columns kept.
    for (int keep : {0, 1, 2, 3, 6, 7, 8})
        ranColumns.append(columns.at(keep));
    for (const Row& row : rows)
        ranRows.append(Row{row.at(0), row.at(1), row.at(2), row.at(3), row.at(6), row.at(7), row.at(8)});
    // The shorter pattern for the installations list also matches this query's beginning. This
    // rule wins because it is added later, so the two must not change places.
    server.onPattern("^select userIndex, userName, fullName, instance, lastScriptStatus").returns(ranColumns, ranRows);
    // The failed statement comes first, so it is the current row when the page opens and its
    // ORA-00955 text is the one displayed.
    server.onPattern("^select script_name, script_counter, script_stat")
        .returns({{"SCRIPT_NAME"}, {"SCRIPT_COUNTER", oracle::FieldType::Integer}, {"SCRIPT_STAT"},
                  {"SCRIPT_DATE", oracle::FieldType::Date}, {"SCRIPT_ERR"}, {"SCRIPT_CONT", oracle::FieldType::Long}},
                 {{"SETUP", 1, "E", QDateTime(QDate(2024, 1, 15), QTime(10, 30)),
                   "ORA-00955: name is already used by an existing object", "create table t (a number)"},
                  {"SETUP", 2, "N", QDateTime(QDate(2024, 1, 15), QTime(10, 31)), QString(), "insert into t values (1)"}});
    server.onPattern("^select script_name from mivo_util\\.mivo_exs where script_date >= :datum .* minus")
        .returns({{"SCRIPT_NAME"}}, {{"B170"}});
    // The invalid objects' page: a tenant's passwords, and no invalid objects.
    server.onPattern("^select pass_Vesk, pass_Ruzivi").returns({{"PASS_VESK"}, {"PASS_RUZIVI"}}, {{"P1", "R1"}});
    // No rows, so a window using only these base rules has no invalid objects;
    // scriptTenantOperations replaces this answer with two.
    server.onPattern("^select object_name, object_type,").returns({{"OBJECT_NAME"}, {"OBJECT_TYPE"}, {"SPREMENJENO"}, {"KLJUC"}});
}

namespace {

// What the pictures' operations send, after the other families' pictures (these rules take precedence).
void scriptTenantOperations(oracle::scripted::ScriptedServer& server)
{
    using oracle::scripted::Row;
    // Answered per call because the result depends on the bound tenant: the first column of the
    // user table is compared with USERINDEX and the second is returned. A tenant without users
    // gets an empty list, not an error.
    server.onPattern("^select userName from mivo_util\\.mivo_inst_users").answers([](const oracle::scripted::Call& call) {
        oracle::scripted::Response response;
        response.columns = {{"USERNAME"}};
        for (const Row& row : fixtures::schemaTable(QStringLiteral("MIVO_UTIL.MIVO_INST_USERS")).rows)
            if (row.at(0).toInt() == call.binds.value("USERINDEX").toInt())
                response.rows.append(Row{row.at(1)});
        return response;
    });
    server.onPattern("^select owner, count\\(\\*\\) stevilo from all_objects")
        .returns({{"OWNER"}, {"STEVILO", oracle::FieldType::Integer}}, {{"RUZIVI2", 1}, {"VESK1", 2}});
    // The trigger is deliberately usable as the last row: shootTenantWindows moves to the last
    // record to display its source.
    server.onPattern("^select object_name, object_type,")
        .returns({{"OBJECT_NAME"}, {"OBJECT_TYPE"}, {"SPREMENJENO"}, {"KLJUC"}},
                 {{"PCKSEMAPHOR", "PACKAGE BODY", "01.03.2024  09:07", "B"},
                  {"BTPR107PAR", "TRIGGER", "01.03.2024  09:05", "C"}});
    server.onPattern("^select line,position,text,message_number")
        .returns({{"LINE", oracle::FieldType::Integer}, {"POSITION", oracle::FieldType::Integer}, {"TEXT"},
                  {"MESSAGE_NUMBER", oracle::FieldType::Integer}},
                 {{12, 7, "PLS-00201: identifier 'VESK.MIVOSEMAPHOR' must be declared", 201},
                  {12, 7, "PL/SQL: Statement ignored", 0}});
    server.onPattern("^select pass_Vesk, pass_Ruzivi").returns({{"PASS_VESK"}, {"PASS_RUZIVI"}}, {{"P1", "R1"}});
    // The description starts with the quoted trigger name and ends with a line break, so CREATE OR
    // REPLACE TRIGGER placed before it and the body after it make a full statement. That prefix is
    // not part of the answer; the window has to supply it.
    server.onPattern("^select description, trigger_body from all_triggers")
        .returns({{"DESCRIPTION"}, {"TRIGGER_BODY", oracle::FieldType::Long}},
                 {{"\"BTPR107PAR\" BEFORE INSERT OR UPDATE ON \"PR107PAR\" FOR EACH ROW\n",
                   "BEGIN\n  :NEW.STAT_107 := NVL(:NEW.STAT_107, '1');\n  VESK.PCKSEMAPHOR.ZAKLENI(:NEW.SIFRA107);\nEND;\n"}});
    // Accepts any CREATE TRIGGER, while the narrower rule after it makes one trigger fail. In the
    // opposite order the general rule would win and nothing would be reported as NOK.
    server.onPattern("^CREATE TRIGGER");
    server.onPattern("^CREATE TRIGGER VESK1\\.BTPR107PAR")
        .fails(4098, "trigger 'VESK1.BTPR107PAR' is invalid and failed re-validation");
    // The highest index in use is 2, so the new tenant becomes number 3, which is the digit at the
    // end of IKOR3 and FKOR3.
    server.onPattern("^select max\\(userIndex\\)")
        .returns({{"USERINDEX", oracle::FieldType::Integer}, {"INSTANCE"}}, {{2, "PROD"}});
    server.onPattern("^insert into mivo_util\\.mivo_instalations").rowsProcessed(1);
    // Lets user creation and grants succeed by default; the last rule of this function singles out
    // IKOR3 for failure, so the other user can still be set up.
    server.onPattern("^(create user|grant)");
    server.onPattern("^declare uporabnik varchar2");
    QList<Row> scripts;
    // A script has one row per statement, so its name can repeat in the table; contains() keeps
    // each name once and in order of first appearance.
    for (const Row& row : fixtures::schemaTable(QStringLiteral("MIVO_UTIL.MIVO_EXS")).rows)
        if (!scripts.contains(Row{row.first()}))
            scripts.append(Row{row.first()});
    scripts.append(Row{QStringLiteral("B170")});
    // The pattern has no end anchor, so it also matches longer queries that begin this way,
    // including those with a script_date condition, and as a later rule it takes precedence over
    // their answers.
    server.onPattern("^select script_name from mivo_util\\.mivo_exs").returns({{"SCRIPT_NAME"}}, scripts);
    // Later rules take precedence.
    server.onPattern("^create user IKOR3").fails(1920, "user name 'IKOR3' conflicts with another user or role name");
}

} // namespace

void shootTenantWindows(EditorGallery& editor)
{
    editor.gallery.promise({QStringLiteral("tenants_installations"), QStringLiteral("tenants_users"),
                            QStringLiteral("tenants_executed"), QStringLiteral("tenants_errors"),
                            QStringLiteral("tenants_importlog"), QStringLiteral("tenants_invalid"),
                            QStringLiteral("tenants_scripts")});
    scriptTenantDatabase(editor.fixture);
    scriptTenantOperations(*editor.fixture.server);
    auto* window = new TfmMoreUsers(editor.main);
    window->show();
    // The window starts querying when shown, and pressing the button for a new tenant before the
    // list has arrived would work on incomplete data.
    fixtures::answered(*window->paWait);
    window->btNov->click();
    fixtures::answered(*window->paWait);
    window->edPassVesk->setText(QStringLiteral("Vesk-3"));
    window->edPassRuzivi->setText(QStringLiteral("Ruzivi-3"));
    window->btShrani->click();
    fixtures::answered(*window->paWait);
    processEvents(100);
    const QString record = window->meKoraki->toPlainText();
    // The failed statement is recorded with asterisks in place of the password typed above. The
    // next check shows that this failure did not stop the second user from being created and
    // granted its rights.
    expect(record.contains(QStringLiteral("NAPAKA: CREATE USER IKOR3 IDENTIFIED BY \"********\"")),
           "the record shows the failed CREATE USER with the password masked");
    expect(record.contains(QStringLiteral("OK: GRANT CONNECT,PLV,DBA TO FKOR3")), "the RUZIVI user was set up");
    editor.gallery.shoot(window, QStringLiteral("tenants_installations"));
    // The failure was shown as the window shows it; the gallery expects it.
    if (auto* recorded = dynamic_cast<RecordingPrompts*>(&editor.main.prompts()))
        recorded->errors.removeIf([](const QString& text) { return text.startsWith(QStringLiteral("NAPAKA: CREATE USER IKOR3")); });
    window->pcMain->setCurrentWidget(window->tsUporabniki);
    fixtures::answered(*window->paWait);
    processEvents(100);
    expect(window->dbgUpor->model()->rowCount() == 1, "the first tenant's user is listed");
    editor.gallery.shoot(window, QStringLiteral("tenants_users"));
    // Set before the page is opened, because the page fills in its date on opening and the check
    // below expects the day as 15.01.2024.
    editor.main.currentDateFormat = QStringLiteral("DD.MM.YYYY");
    window->pcMain->setCurrentWidget(window->tsIzvedene);
    fixtures::answered(*window->paWait);
    processEvents(100);
    expect(window->eddatumOD->text() == QStringLiteral("15.01.2024"), "the day of the last run is filled in");
    expect(window->dbgNapake->model()->rowCount() == 2, "the first tenant's script rows are listed");
    expect(window->dbmNapaka->toPlainText().startsWith(QStringLiteral("ORA-00955")), "the row's error is shown");
    editor.gallery.shoot(window, QStringLiteral("tenants_executed"));
    window->pcMain->setCurrentWidget(window->tsNapake);
    fixtures::answered(*window->paWait);
    processEvents(100);
    expect(window->DBGrid3->model()->rowCount() == 2, "the first invalid object's errors are listed");
    editor.gallery.shoot(window, QStringLiteral("tenants_errors"));

    const QString logs = editor.fixture.folder.filePath(QStringLiteral("importlog"));
    QDir().mkpath(logs);
    // The statements are wrapped as an import log wraps them: each piece stands in its own quotes
    // after a space, and a break can split a word, as in EACH R and OW. Pieces therefore have to
    // be joined with nothing between them. Of the two triggers, BTPR107PAR meets the failing rule
    // and BTISEC_LOG the accepting one. The log names the schema VESK, whereas the failing rule
    // expects VESK1, the tenant's own.
    TextFile::save(logs + QStringLiteral("/VESK1.log"),
                   {QStringLiteral("IMP-00017: following statement failed with ORACLE error 4098:"),
                    QStringLiteral(" \"CREATE TRIGGER \"VESK\".\"BTPR107PAR\" BEFORE INSERT OR UPDATE ON \"VESK\".\"PR107PAR\" FOR EACH R\""),
                    QStringLiteral(" \"OW BEGIN\""), QStringLiteral(" \"  :NEW.STAT_107 := NVL(:NEW.STAT_107, '1');\""),
                    QStringLiteral(" \"END;\""),
                    QStringLiteral("IMP-00017: following statement failed with ORACLE error 4098:"),
                    QStringLiteral(" \"CREATE TRIGGER \"VESK\".\"BTISEC_LOG\" BEFORE INSERT ON \"VESK\".\"ISEC_LOG\" FOR EACH ROW\""),
                    QStringLiteral(" \"BEGIN :NEW.LOG_DATETO := SYSDATE; END;\""),
                    QStringLiteral("Import terminated successfully with warnings.")});
    window->pcMain->setCurrentWidget(window->tsLog);
    fixtures::answered(*window->paWait);
    window->edLogFile->setText(logs);
    window->btPreberi->click();
    window->btIzvedi->click();
    // Waiting for busy() alone could end before any result had been listed, so the text must have
    // appeared as well.
    fixtures::processEventsUntil([window] { return !window->busy() && !window->meTrigg->toPlainText().isEmpty(); });
    fixtures::answered(*window->paWait);
    processEvents(100);
    expect(window->meTrigg->toPlainText().startsWith(QStringLiteral("NOK:")), "the failed trigger is listed as NOK");
    expect(window->meLogFile->toPlainText().startsWith(QStringLiteral("IMP-00017")), "the head of the log is shown");
    editor.gallery.shoot(window, QStringLiteral("tenants_importlog"));

    window->pcMain->setCurrentWidget(window->tsInvalidni);
    fixtures::answered(*window->paWait);
    // Moves from the package body to the trigger, the second of the two invalid objects. The move
    // leads to a new query for the source, hence another wait before the checks.
    window->quUserNapake->last();
    fixtures::answered(*window->paWait);
    processEvents(100);
    expect(window->laLastnik->text() == QStringLiteral("VESK1"), "the first tenant's VESK schema is the owner");
    expect(window->meProcedura->toPlainText().startsWith(QStringLiteral("CREATE OR REPLACE TRIGGER \"BTPR107PAR\"")),
           "the chosen trigger's source is shown");
    editor.gallery.shoot(window, QStringLiteral("tenants_invalid"));

    window->pcMain->setCurrentWidget(window->tsBrisiSkripte);
    fixtures::answered(*window->paWait);
    // The two conditions are only typed in for the picture; no button is pressed afterwards, so no
    // script is deleted.
    window->edBrisiSkripteManjse->setText(QStringLiteral("B17"));
    window->edBrisiSkripteLike->setText(QStringLiteral("B%"));
    processEvents(100);
    expect(window->sbBrisaneSkripte->model()->rowCount() == 2, "the stored scripts are listed");
    editor.gallery.shoot(window, QStringLiteral("tenants_scripts"));
    delete window;
}
