/*
 * Runs the Oracle check window against a scripted server and a temporary folder, then compares the
 * files it writes, the labels it sets and the statements it sends. The fixture answers from maps
 * that a test may change before a run, and replaces the window's disk lookups in the same way. The
 * start button begins a report in the background, so results are read only after
 * outcome().finished. Findings put an exclamation mark into a file's name, while a failed count or
 * a Break leaves no report file at all.
 */
#include "sqleditor/utilities/syscheck/syscheck.h"

#include "platform/text/textfile.h"
#include "sqleditor/editorwindows.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

// Bytes in one Mb; disk sizes are given in bytes and reported in Mb.
const qint64 kMb = 1048576;

// The server's callbacks and the window's disk functions read the maps through this at the moment
// of the call, so a change made after construction counts in the next run.
class SysCheck : public EditorWindowTest {
protected:
    // The folders and their environment variables are in place before the window is created, and
    // the scripted answers before a report can start.
    SysCheck()
    {
        for (const char* name : {"c", "d", "prenos", "rep"})
            QDir(folder.path()).mkpath(name);
        qputenv("MIVO_C_DIR", QFile::encodeName(folder.filePath("c")));
        qputenv("MIVO_D_DIR", QFile::encodeName(folder.filePath("d")));
        qputenv("MIVO_PRENOS_DIR", QFile::encodeName(folder.filePath("prenos")));
        auto& server = *fixture.server;
        // One statement serves several settings; the bound name picks the value, and an unknown
        // name gets no row.
        server.onPattern("from vesk\\.pr107par where attr_007=:ime").answers([](const Call& call) {
            const QMap<QString, QString> values{{"aiOrganization", "Tarvelo d.o.o."}, {"aiAddress", "Cesta 1"},
                                                {"aiCity", "Kranj"}, {"aiPhone", "04 123"}};
            Response response;
            response.columns = {{"VALUE"}};
            const QString name = call.binds.value("IME").toString();
            if (values.contains(name))
                response.rows = {{values.value(name)}};
            return response;
        });
        server.onPattern("from dba_data_files order by file_name")
            .returns({{"FILE_NAME"}}, {{"/u01/oradata/system01.dbf"}, {"/u01/oradata/vesk01.dbf"}, {"/u02/oradata/x.dbf"}});
        // The question mark stands for the Oracle home: with /opt/oracle the report shows
        // /opt/oracle/dbs/arch.
        parameters = {{"log_archive_start", ""}, {"standby_archive_dest", "?/dbs/arch"}};
        server.onPattern("from v\\$parameter where name=:name").answers([this](const Call& call) {
            Response response;
            response.columns = {{"VALUE"}};
            const QString name = call.binds.value("NAME").toString();
            if (parameters.contains(name))
                response.rows = {{parameters.value(name)}};
            return response;
        });
        server.on("select log_mode from v$database").returns({{"LOG_MODE"}}, {{"ARCHIVELOG"}});
        server.onPattern("from dba_free_space")
            .returns({{"TABLESPACE_NAME"}, {"VELIKOST"}, {"PROSTO"}}, {{"VESK_DATA", "  1,000.00", "    120.50"}});
        server.onPattern("from dba_constraints where owner in").returns({{"TABLE_NAME"}, {"CONSTRAINT_NAME"}, {"R_CONSTRAINT_NAME"}});
        server.onPattern("from mivo_util\\.mivo_exs group by script_name")
            .returns({{"SCRIPT_NAME"}}, {{"V702"}, {"V701"}});
        // Neither sorted by owner nor by count, so the order in the report has to come from the
        // window. Mixed needs quotes in SQL because of its lower-case letters.
        server.onPattern("from dba_tables where owner in")
            .returns({{"OWNER"}, {"TABLE_NAME"}}, {{"VESK", "A"}, {"RUZIVI", "B"}, {"VESK", "C"}, {"VESK", "Mixed"}});
        // Keys are written as the table appears in the statement, quotes included; an unquoted
        // Mixed would not be found and would fail the count.
        counts = {{"VESK.A", 10}, {"RUZIVI.B", 500}, {"VESK.C", 500}, {"VESK.\"Mixed\"", 3}};
        // Counts of several tables in one statement, each part numbered; a table not listed fails the whole.
        server.onPattern("count\\(\\*\\) stevec from").answers([this](const Call& call) {
            Response response;
            response.columns = {{"N", FieldType::Integer}, {"STEVEC", FieldType::Integer}};
            // Counts statements and not tables, which lets a test see that several tables went out
            // together.
            ++countStatements;
            for (const QString& part : call.sql.split("union all")) {
                // Each part carries its own number and table: one that starts with select 2 n, and
                // ends with from VESK.C gives row number 2 and the key VESK.C.
                const QString table = part.section(" from ", 1).trimmed();
                if (!counts.contains(table)) {
                    response.error = oracle::OracleError(942, "ORA-00942: table or view does not exist");
                    return response;
                }
                response.rows.append({part.section("select ", 1).section(" n,", 0, 0).toInt(), counts.value(table)});
            }
            return response;
        });
        window = new TfmSysCheck(*main);
        window->oracleHome = "/opt/oracle";
        // The first path element serves as the file system: /u01/oradata/system01.dbf gives /u01.
        window->fileSystemOf = [](const QString& path) { return "/" + path.section('/', 1, 1); };
        window->spaceOf = [this](const QString& system) { return spaces.value(system); };
        // Size first, then free space. /opt holds the Oracle home and is nearly full, with 10 of
        // 500 Mb free, but no data file lies on it.
        spaces = {{"/u01", {2000 * kMb, 900 * kMb}}, {"/u02", {1000 * kMb, 500 * kMb}}, {"/opt", {500 * kMb, 10 * kMb}}};
        // Given without an extension; the window adds .txt and writes the file name in upper case,
        // so sh4711 becomes SH4711.txt.
        window->edShrani->setText(folder.filePath("rep/SI4711"));
        window->edShraniSHR->setText(folder.filePath("rep/sh4711"));
        window->show();
    }
    // The window goes first, while the maps its functions read still exist. Closing it only hides
    // it, so it has to be deleted here. The variables are unset because they would otherwise point
    // later tests to a removed folder.
    ~SysCheck() override
    {
        delete window;
        for (const char* name : {"MIVO_C_DIR", "MIVO_D_DIR", "MIVO_PRENOS_DIR"})
            qunsetenv(name);
    }

    // Presses the button and runs the event loop until the report has ended, whether it succeeded
    // or failed.
    void start()
    {
        window->btSistem->click();
        ASSERT_TRUE(fixtures::processEventsUntil([&] { return window->outcome().finished; }));
    }

    QStringList lines(const QString& name) const { return TextFile::load(folder.filePath(name)).lines; }

    QTemporaryDir folder;
    QMap<QString, QString> parameters;
    QMap<QString, qint64> counts;
    int countStatements = 0;
    QMap<QString, sysreport::DiskSpace> spaces;
    TfmSysCheck* window = nullptr;
};

// The healthy case, compared line by line, so that blank lines, tabs and order are fixed too. The
// history copy repeats the history file below the same head as the report.
TEST_F(SysCheck, WritesTheReportAndTheHistoryCopyUnderOneHead)
{
    QDir(folder.path()).mkpath("d/backup");
    TextFile::save(folder.filePath("d/backup/SHRANI.HST"), {"01.12.2026 shranjeno"});
    // 2 * 1048576 one-byte characters, which the report gives as 2 Mb of archive files.
    TextFile::save(folder.filePath("prenos/arch1.arc"), QStringList{QString(2 * kMb, 'x')});
    start();

    // The organization is put in upper case, address and city share a line, and three blank lines
    // end the head.
    const QStringList head{QString(48, '*'), "TARVELO D.O.O.", "Cesta 1,Kranj", "04 123", QString(48, '*'), "", "", ""};
    EXPECT_EQ(lines("rep/SH4711.txt"), head + QStringList{"01.12.2026 shranjeno"});
    EXPECT_EQ(window->laDatotekaShrOpoz->text(), folder.filePath("d/backup/SHRANI.HST"));

    const QString rule(74, '_');
    const QStringList empty{"", "", ""};
    // Sections are parted by three blank lines. The three data files lie on two disks, so /u01
    // appears once, and the home's /opt follows. Row counts run from the largest down: the two of
    // 500 first, then 10 and 3.
    const QStringList expected = head + QStringList{"ORACLE - SPLOŠNO   ", rule,
                                                    "ORACLE UPORABLJA DISKE:   /u01  /u02  /opt",
                                                    "ARHIVIRANJE : ARCHIVELOG",
                                                    "POT ZA ARHIVIRANJE : /opt/oracle/dbs/arch",
                                                    "ARHIVIRANJE ZASEDE : 2 Mb"} +
                                 empty +
                                 QStringList{"ZASEDENOST (DISKI) ", rule,
                                             "DISK /u01 :    VELIKOST: 2,000 Mb    PROSTO: 900 Mb",
                                             "DISK /u02 :    VELIKOST: 1,000 Mb    PROSTO: 500 Mb",
                                             "DISK /opt :    VELIKOST: 500 Mb    PROSTO: 10 Mb"} +
                                 empty +
                                 QStringList{"ZASEDENOST (TABLESPACE) ) ", rule,
                                             "VESK_DATA    \t  1,000.00 velikost(M)\t    120.50 prosto(M)"} +
                                 empty + QStringList{"IZKLOPLJENI KOSTRAINTI ", rule} + empty +
                                 QStringList{"IZVEDENE SKRIPTE ", rule, "V702", "V701"} + empty +
                                 QStringList{"ŠTEVILO ZAPISOV V TABELAH", rule, "RUZIVI.B     \t\t\t500",
                                             "VESK.C     \t\t\t500", "VESK.A     \t\t\t10", "VESK.Mixed     \t\t\t3"} +
                                 empty;
    EXPECT_EQ(lines("rep/SI4711.txt"), expected);
    EXPECT_EQ(window->laOracleOpoz->text(), "VKLOPLJENO");
    EXPECT_EQ(window->laZasedenostOpoz->text(), "OK") << "the home's full file system holds no data file";
    EXPECT_EQ(window->laKonec->text(), "KONČANO");
    EXPECT_TRUE(prompts->errors.isEmpty());
    // Every value went as a bind; a mixed-case table is counted under its quoted name.
    EXPECT_EQ(executedMatching("from v$parameter where name=:name").size(), 2);
    EXPECT_EQ(executedMatching("stevec from VESK.\"Mixed\"").size(), 1);
    EXPECT_EQ(countStatements, 1) << "the tables are counted together";
}

// Each finding is set up separately, yet one is enough for the marked name. The history copy and
// the report are marked independently, since the first depends on the history file alone.
TEST_F(SysCheck, FailuresMarkTheFileNames)
{
    parameters["log_archive_start"] = "FALSE";
    // 40 of 1000 Mb is 4 percent free and is reported as full. /opt has even less and is still
    // missing from the label, as it holds no data file.
    spaces["/u02"] = {1000 * kMb, 40 * kMb};
    // Laid after the constructor's rule for the same text, this one takes its place and returns a
    // disabled constraint.
    fixture.server->onPattern("from dba_constraints where owner in")
        .returns({{"TABLE_NAME"}, {"CONSTRAINT_NAME"}, {"R_CONSTRAINT_NAME"}}, {{"RACUN", "FK_RACUN_PARTNER", "PK_PARTNER"}});
    start();

    EXPECT_TRUE(QFile::exists(folder.filePath("rep/SH4711!.txt"))) << "no history file was found";
    EXPECT_EQ(lines("rep/SH4711!.txt").last(), "SHRANI.HST datoteke ni na C in D disku!");
    EXPECT_EQ(window->laDatotekaShrOpoz->text(), "NI NASEL");
    const QStringList report = lines("rep/SI4711!.txt");
    EXPECT_TRUE(report.contains("ARHIVIRANJE : FALSE"));
    EXPECT_TRUE(report.contains("ARHIVIRANJE ZASEDE : 0 Mb"));
    EXPECT_TRUE(report.contains("RACUN    \tFK_RACUN_PARTNER    \tPK_PARTNER"));
    EXPECT_EQ(window->laOracleOpoz->text(), "ARHIVIRANJE NI VKLOPLJENO");
    EXPECT_EQ(window->laZasedenostOpoz->text(), "ZASEDENI DISKI   /u02");
    EXPECT_EQ(window->laUkinjeniKonstraintiOpoz->text(), "NOK");
    // The report exists under one name only, the marked one.
    EXPECT_FALSE(QFile::exists(folder.filePath("rep/SI4711.txt")));
}

// The history copy is written before the counts, so it remains; the report is not written until
// its data is complete, so none appears. The window can be used again afterwards.
TEST_F(SysCheck, ACountThatFailsStopsTheReportWithTheServersTextAndWritesNoHalfReport)
{
    counts.remove("VESK.C");
    start();
    ASSERT_EQ(prompts->errors.size(), 1);
    // The statement covers four tables and the scripted error names none of them, so the window
    // has to find out which one failed and put its name in front.
    EXPECT_EQ(prompts->errors.first(), "VESK.C: ORA-00942: table or view does not exist");
    EXPECT_TRUE(QFile::exists(folder.filePath("rep/SH4711!.txt")));
    EXPECT_FALSE(QFile::exists(folder.filePath("rep/SI4711.txt")));
    EXPECT_FALSE(QFile::exists(folder.filePath("rep/SI4711!.txt")));
    EXPECT_FALSE(window->outcome().reportWritten);
    EXPECT_EQ(window->laKonec->text(), "");
    // A report without a name is not started.
    window->edShraniSHR->clear();
    // The refused start leaves the earlier outcome finished, so the wait inside start() ends at
    // once.
    start();
    EXPECT_EQ(prompts->errors.last(), "Give the names of the report and of the SHRANI.SHR copy.");
    // Still the one query of the first run: the names are checked before anything is sent.
    EXPECT_EQ(executedMatching("from dba_data_files order by file_name").size(), 1);
    window->edShraniSHR->setText(folder.filePath("rep/sh4711"));
    // A second run after the table is back writes the whole report.
    counts["VESK.C"] = 1;
    start();
    EXPECT_TRUE(window->outcome().reportWritten);
    EXPECT_TRUE(QFile::exists(folder.filePath("rep/SI4711.txt")));
}

// Closing during a run acts as a Break. The window is hidden and not destroyed, so its outcome can
// still be read.
TEST_F(SysCheck, ClosingTheWindowBreaksTheReportAndWritesNothingMore)
{
    fixture.server->onPattern("from dba_tables where owner in").blocksUntilBreak();
    window->btSistem->click();
    // Waits until the table list has been asked for, so that close() meets a running report and
    // not one about to start.
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !executedMatching("from dba_tables").isEmpty(); }));
    EXPECT_TRUE(window->running());
    window->close();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return window->outcome().finished; }));
    EXPECT_FALSE(window->outcome().reportWritten);
    EXPECT_FALSE(QFile::exists(folder.filePath("rep/SI4711.txt")));
    EXPECT_TRUE(prompts->errors.isEmpty()) << "a Break is no failure to show";
    // The counts come after the table list, so none may be sent once that was broken.
    EXPECT_TRUE(executedMatching("stevec from").isEmpty());
}

// A batch of a hundred counts fills the first read buffer exactly: the fetch that finds its end runs on the
// worker too, so a server slow to give it holds the report's wait, never the window, and Break ends it.
TEST_F(SysCheck, AFullBatchOfCountsIsReadToItsEndInTheBackground)
{
    // As many tables as one batch holds, so a single statement returns exactly that number of
    // rows.
    QList<oracle::scripted::Row> tables;
    for (int i = 0; i < TfmSysCheck::kCountBatch; ++i)
        tables.append({"VESK", QString("T%1").arg(i)});
    fixture.server->onPattern("from dba_tables where owner in").returns({{"OWNER"}, {"TABLE_NAME"}}, tables);
    fixture.server->onPattern("count\\(\\*\\) stevec from").answers([](const Call& call) {
        Response response;
        response.columns = {{"N", FieldType::Integer}, {"STEVEC", FieldType::Integer}};
        const QStringList parts = call.sql.split("union all");
        for (int n = 0; n < parts.size(); ++n)
            response.rows.append({n, 7});
        // Rows 0 to size - 1 are delivered; the block comes at the next fetch, the one that would
        // learn there are no more.
        response.fetchBlockedAt = parts.size();
        return response;
    });
    window->btSistem->click();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !executedMatching("stevec from").isEmpty(); }));
    ASSERT_TRUE(fixture.server->waitForBlockedCall()) << "the end of the batch is fetched on the worker";
    // Gives the window a chance to handle whatever the worker has reported; it must still count as
    // running, because the end has not been reached.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->running());
    window->close();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return window->outcome().finished; }));
    EXPECT_FALSE(window->outcome().reportWritten);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
}

// Unlike the table structure window, this one stays alive after closing.
TEST_F(SysCheck, TheMenuItemOpensANewWindowThatHidesWhenClosed)
{
    registerEditorWindows(*main);
    main->mmSistem->trigger();
    auto* opened = main->findChild<TfmSysCheck*>();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle(), "Oracle check");
    EXPECT_TRUE(opened->isVisible());
    opened->btKonec->click();
    // Carries out pending deletions, so a window that deleted itself on closing would be gone
    // before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->findChild<TfmSysCheck*>(), opened);
    EXPECT_FALSE(opened->isVisible());
    // Closing left it alive, so the test removes it itself.
    delete opened;
}

} // namespace
