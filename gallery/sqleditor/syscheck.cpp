// The system check in the gallery: a report written with one full data-file system and a disabled key.

#include "gallery/sqleditor/editorgallery.h"

#include "platform/text/textfile.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/syscheck/syscheck.h"
#include "tests/fixtures/windowwaiting.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using gallery::expect;
using gallery::processEvents;

// Scripts the database answers that a system check reads, runs the check in its window and shoots
// the result. The rules have to be in place before the button is clicked, because the check's
// queries are answered from them. What does not come from the database is supplied separately:
// folders through environment variables, file systems and their space through two replaced
// functions on the window. The picture is taken only after the check has reported itself finished.
void scriptSysCheckDatabase(EditorFixture& fixture)
{
    auto& server = *fixture.server;
    server.onPattern("from vesk\\.pr107par where attr_007=:ime").returns({{"VALUE"}}, {{"Tarvelo d.o.o."}});
    server.onPattern("from dba_data_files order by file_name")
        .returns({{"FILE_NAME"}}, {{"/u01/oradata/system01.dbf"}, {"/u02/oradata/vesk01.dbf"}});
    // Columns without rows: the query succeeds but finds no parameter, whatever name is bound.
    server.onPattern("from v\\$parameter where name=:name").returns({{"VALUE"}});
    server.on("select log_mode from v$database").returns({{"LOG_MODE"}}, {{"ARCHIVELOG"}});
    server.onPattern("from dba_free_space")
        .returns({{"TABLESPACE_NAME"}, {"VELIKOST"}, {"PROSTO"}}, {{"VESK_DATA", "  1,000.00", "    120.50"}});
    server.onPattern("from dba_constraints where owner in")
        .returns({{"TABLE_NAME"}, {"CONSTRAINT_NAME"}, {"R_CONSTRAINT_NAME"}}, {{"RACUN", "FK_RACUN_PARTNER", "PK_PARTNER"}});
    server.onPattern("from mivo_util\\.mivo_exs group by script_name").returns({{"SCRIPT_NAME"}}, {{"V702"}, {"V701"}});
    server.onPattern("from dba_tables where owner in")
        .returns({{"OWNER"}, {"TABLE_NAME"}}, {{"VESK", "PARTNER"}, {"VESK", "RACUN"}, {"RUZIVI", "DOBAVA"}});
    server.onPattern("count\\(\\*\\) stevec from")
        .returns({{"N", oracle::FieldType::Integer}, {"STEVEC", oracle::FieldType::Integer}}, {{0, 1200}, {1, 830}, {2, 45}});
}

void shootSysCheckWindows(EditorGallery& editor)
{
    editor.gallery.promise({QStringLiteral("syscheck_report")});
    scriptSysCheckDatabase(editor.fixture);
    QTemporaryDir files;
    // All three folders point at the same temporary directory. The variables are unset at the end,
    // since the directory is removed when files goes out of scope and a later window would
    // otherwise inherit a dead path.
    for (const char* name : {"MIVO_C_DIR", "MIVO_D_DIR", "MIVO_PRENOS_DIR"})
        qputenv(name, QFile::encodeName(files.path()));
    TextFile::save(files.filePath("SHRANI.HST"), {QStringLiteral("12.12.2026 22:00 shranjeno")});
    auto* window = new TfmSysCheck(editor.main);
    window->oracleHome = QStringLiteral("/opt/oracle");
    // Section 0 is the empty text before the leading slash, so section 1 is the first folder:
    // /u02/oradata/vesk01.dbf gives /u02.
    window->fileSystemOf = [](const QString& path) { return QLatin1Char('/') + path.section(QLatin1Char('/'), 1, 1); };
    window->spaceOf = [](const QString& system) {
        // The 64-bit type matters: 50000 * 1048576 is about 52 billion and would overflow a 32-bit
        // int.
        const qint64 mb = 1048576;
        return system == QLatin1String("/u02") ? sysreport::DiskSpace{20000 * mb, 30 * mb}
                                               : sysreport::DiskSpace{50000 * mb, 12000 * mb};
    };
    window->edShrani->setText(files.filePath(QStringLiteral("SI4711")));
    window->edShraniSHR->setText(files.filePath(QStringLiteral("SH4711")));
    window->show();
    window->btSistem->click();
    // The click does not guarantee a complete outcome, so events are processed until the check
    // says it has finished; reading the outcome or the labels earlier could catch a half-done
    // report.
    fixtures::processEventsUntil([&] { return window->outcome().finished; });
    processEvents(100);
    expect(window->outcome().reportWritten && window->laUkinjeniKonstraintiOpoz->text() == QLatin1String("NOK"),
           "the system check wrote its report and marks the disabled key");
    editor.gallery.shoot(window, QStringLiteral("syscheck_report"));
    delete window;
    for (const char* name : {"MIVO_C_DIR", "MIVO_D_DIR", "MIVO_PRENOS_DIR"})
        qunsetenv(name);
}
