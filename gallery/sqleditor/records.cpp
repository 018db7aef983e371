// The installation records on each of their pages, the user's comments, and a server file larger than the
// reader shows, ending with "PREVELIKA DATOTEKA".

#include "gallery/sqleditor/editorgallery.h"

#include "platform/oracle/dataset.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/records/berifile.h"
#include "sqleditor/utilities/records/comments.h"
#include "sqleditor/utilities/records/instusers.h"
#include "tests/fixtures/windowwaiting.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

using gallery::expect;
using gallery::processEvents;

// Builds two installations from the shared schema fixture, one with long texts for the pages and
// one nearly empty, then the log folder and a log text just under 32000 characters. The row values
// are set by position, so they hang on the column order of the fixture's MIVO_INST table.
void scriptRecordsDatabase(EditorFixture& fixture)
{
    using oracle::scripted::Row;
    const fixtures::SchemaTable& table = fixtures::schemaTable(QStringLiteral("MIVO_UTIL.MIVO_INST"));
    // A copy, so the shared table stays as it is. ROWID goes last because the statement selects it
    // after all the other columns, and both rows must end with it too.
    QList<oracle::scripted::Column> columns = table.columns;
    columns.append({QStringLiteral("ROWID"), oracle::FieldType::RowId, 18});
    Row main = table.rows.at(0);
    main[5] = QStringLiteral("/u01/app/oracle/oradata/PROD/system01.dbf\r\n/u01/app/oracle/oradata/PROD/users01.dbf\r\n"
                             "/u02/arch/PROD_%t_%s.arc");
    main[6] = QStringLiteral("db_name=PROD\r\ndb_block_size=8192\r\nprocesses=300\r\nsga_target=4G\r\n"
                             "log_archive_dest_1='LOCATION=/u02/arch'");
    main[7] = QStringLiteral("OS                   :   Debian 12\r\nHARD DISK    :   2 x 900 GB RAID 1\r\n"
                             "MEMORY        :  32 GB\r\n");
    main[8] = QStringLiteral("RMAN level 0 on Sunday, level 1 every night at 01:00\r\nArchive logs kept 7 days");
    main.append(QStringLiteral("AAAR3sAAEAAAACXAAA"));
    // Made with a null for every column; only the first three and the ROWID at the last index are
    // filled.
    Row branch(columns.size());
    branch[0] = QStringLiteral("BRANCH OFFICE");
    branch[1] = QStringLiteral("BRN");
    branch[2] = QStringLiteral("21.3");
    branch[columns.size() - 1] = QStringLiteral("AAAR3sAAEAAAACXAAB");
    const QList<Row> rows{main, branch};
    fixture.server->onPattern(QStringLiteral("^select xxx\\.\\*,xxx\\.rowid from mivo_util\\.mivo_inst xxx"))
        .returns(columns, rows);
    fixture.server->onPattern(QStringLiteral("^begin :retpot:=vesk\\.pckosnutil\\.getpot; end;$"))
        .out(QStringLiteral("RETPOT"), QStringLiteral("MIVO_LOG"));
    QString text;
    // Each line adds 67 characters, line break included, and the loop stops once 31920 is reached:
    // 476 lines make 31892, so a 477th is added and gives 31959. With the 22 characters of the
    // closing mark the text ends at 31981, still below 32000.
    for (int line = 1; text.size() < 32000 - 80; ++line)
        text += QStringLiteral("\r\n%1 14.12.2026 00:%2 LOCK server: request %3 handled in 12 ms")
                    .arg(line, 5)
                    .arg(line % 60, 2, 10, QLatin1Char('0'))
                    .arg(4700 + line);
    text += QStringLiteral("\r\n\r\nPREVELIKA DATOTEKA");
    fixture.server->onPattern(QStringLiteral("utl_file\\.fopen\\(:direktorij, :datoteka, 'R', 32767\\)"))
        .out(QStringLiteral("RETNIZ"), text);
}

void shootRecordWindows(EditorGallery& editor)
{
    // In the order of the window's tabs, since the loop below takes a name by the page's index. A
    // page more than there are names would read past the end of the list.
    const QStringList pages{QStringLiteral("records_instusers_files"), QStringLiteral("records_instusers_init"),
                            QStringLiteral("records_instusers_os"), QStringLiteral("records_instusers_archiving"),
                            QStringLiteral("records_instusers_hints")};
    editor.gallery.promise(pages + QStringList{QStringLiteral("records_comments"), QStringLiteral("records_berifile")});
    scriptRecordsDatabase(editor.fixture);

    auto* records = new TfmInstUsers(editor.main);
    records->show();
    fixtures::answered(*records->paWait);
    expect(records->quInstUsers->recordCount() == 2, "two installations");
    for (int page = 0; page < records->pcInst->count(); ++page) {
        records->pcInst->setCurrentIndex(page);
        processEvents(50);
        editor.gallery.shoot(records, pages.at(page));
    }
    delete records;

    // Despite its name the setting holds a folder with a closing slash, to which sqlComm.txt is
    // added. It is kept here and put back after the comments window is gone.
    const QString folder = editor.main.currCommentsFile;
    editor.main.currCommentsFile = editor.fixture.folder.path() + QStringLiteral("/");
    TextFile::save(editor.main.currCommentsFile + QStringLiteral("sqlComm.txt"),
                   {QStringLiteral("PROD: move the archive logs to /u03 before Friday"),
                    QStringLiteral("TEST: refresh from PROD every first Monday"), QString(),
                    QStringLiteral("Listener passwords are in the safe, not here.")});
    auto* comments = new TfmComments(editor.main);
    comments->show();
    expect(comments->meComments->toPlainText().startsWith(QStringLiteral("PROD: move")), "the notes are read");
    editor.gallery.shoot(comments, QStringLiteral("records_comments"));
    delete comments;
    editor.main.currCommentsFile = folder;

    auto* reader = new TfmBeriFile(editor.main);
    reader->show();
    // The first answer brings the log folder that edPath shows; the read itself needs a second
    // wait after the click.
    fixtures::answered(*reader->paWait);
    reader->edFileName->setText(QStringLiteral("lock_20261214.log"));
    reader->btReadClick();
    fixtures::answered(*reader->paWait);
    // The scripted text has CR LF line ends, but the memo gives its plain text with LF alone, so
    // the check looks for "\n\n" before the mark.
    expect(reader->edPath->text() == QLatin1String("MIVO_LOG")
               && reader->meTekst->toPlainText().endsWith(QStringLiteral("\n\nPREVELIKA DATOTEKA")),
           "the log folder, and a file too large to show whole");
    // The mark is the last line, so the view is moved to the end to have it in the picture.
    reader->meTekst->moveCursor(QTextCursor::End);
    editor.gallery.shoot(reader, QStringLiteral("records_berifile"));
    delete reader;
}
