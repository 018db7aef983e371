#include "sqleditor/core/batch/batchinterpreter.h"

#include "tests/sqleditor/editorfixture.h"
#include "tests/fixtures/scriptedpipe.h"
#include "tests/fixtures/windowwaiting.h"

#include "platform/app/nodisplay.h"
#include "platform/oracle/oracleerror.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/plsql/errors.h"
#include "sqleditor/core/versioncheck/checkversion.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;
using oracle::scripted::Row;

// A program started with parameters and no display, on the scripted server: the databases TEST, DB1 and DB2
// are offered by the alias file, SCOTT and VESK may log on, the registration number is 4711.
class BatchRun : public ::testing::Test {
protected:
    BatchRun()
    {
        NoDisplay::setActive(true);
        NoDisplay::clearRecorded();
        qputenv("MIVO_A_DIR", QFile::encodeName(folder("a")));
        qputenv("MIVO_PRENOS_DIR", QFile::encodeName(folder("prenos")));
        fixture.scriptLogon({{"SCOTT", 1}});
        IniFile aliases(fixture.folder.filePath("TNSNAMES.INI"));
        for (const char* database : {"TEST", "DB1", "DB2"})
            aliases.writeString("ALIAS", database, database);
        fixture.settings().writeString("ALIAS", "CURR_TARVELO_DIR", fixture.folder.path());
        fixture.server->onPattern("from vesk\\.pr107par where attr_007=:ime").answers([](const Call& call) {
            Response response;
            response.columns = {{"VALUE"}};
            if (call.binds.value("IME") == "aiOrganizationBPI")
                response.rows = {{"4711"}};
            return response;
        });
    }
    ~BatchRun() override
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NoDisplay::setActive(false);
        qunsetenv("MIVO_A_DIR");
        qunsetenv("MIVO_PRENOS_DIR");
        qunsetenv("MIVO_C_DIR");
        qunsetenv("MIVO_D_DIR");
        EXPECT_TRUE(fixture.unmatched.isEmpty()) << fixture.unmatched.join(" | ").toStdString();
    }

    QString folder(const QString& name) const { return fixture.folder.filePath(name); }

    QString commandFile(const QStringList& lines, const QString& name = "commands.txt")
    {
        const QString path = folder(name);
        TextFile::save(path, lines);
        return "@" + path;
    }

    // Starts the program with `arguments` and lets its first activation log on and run the batch.
    void run(const QStringList& arguments, const std::function<void(TfmMain&)>& before = {})
    {
        main = std::make_unique<TfmMain>(arguments);
        batch.programFolder = fixture.folder.path();
        batch.attach(*main);
        if (before)
            before(*main);
        main->FormActivate();
    }

    QString reportText() const { return batch.report().lines().join('\n'); }

    // A small database for the system report; the backup history is searched in folders of the test.
    void scriptSystemReport()
    {
        qputenv("MIVO_C_DIR", QFile::encodeName(folder("c")));
        qputenv("MIVO_D_DIR", QFile::encodeName(folder("d")));
        auto& server = *fixture.server;
        server.onPattern("from dba_data_files order by file_name").returns({{"FILE_NAME"}}, {{"/u01/system01.dbf"}});
        server.onPattern("from v\\$parameter where name=:name").returns({{"VALUE"}}, {{"TRUE"}});
        server.onPattern("from dba_free_space").returns({{"TABLESPACE_NAME"}, {"VELIKOST"}, {"PROSTO"}});
        server.onPattern("from dba_constraints where owner in")
            .returns({{"TABLE_NAME"}, {"CONSTRAINT_NAME"}, {"R_CONSTRAINT_NAME"}});
        server.onPattern("from mivo_util\\.mivo_exs group by script_name").returns({{"SCRIPT_NAME"}});
        server.onPattern("from dba_tables where owner in").returns({{"OWNER"}, {"TABLE_NAME"}}, {{"VESK", "PARTNER"}});
        server.onPattern("count\\(\\*\\) stevec from")
            .returns({{"N", FieldType::Integer}, {"STEVEC", FieldType::Integer}}, {{0, 7}});
    }

    QList<Call> logons() const
    {
        QList<Call> found;
        for (const Call& call : fixture.server->calls()) {
            if (call.kind == Call::Kind::LogOn)
                found.append(call);
        }
        return found;
    }

    QList<Call> executed(const QString& part) const
    {
        QList<Call> found;
        for (const Call& call : fixture.server->executed()) {
            if (oracle::scripted::ScriptedServer::normalised(call.sql).contains(part, Qt::CaseInsensitive))
                found.append(call);
        }
        return found;
    }

    EditorFixture fixture;
    std::unique_ptr<TfmMain> main;
    BatchInterpreter batch;
};

TEST_F(BatchRun, EachLineOfACommandFileGetsItsOutcome)
{
    fixture.server->onPattern("PCKSTRUKTURE.GETALLSTRUCTURE")
        .fails(6550, "PLS-00201: identifier 'MIVO_UTIL.PCKSTRUKTURE' must be declared");
    fixture.server->onPattern("from all_tables where owner=:upor").returns({{"TABLE_NAME"}});
    fixture.server->on("truncate table invalid_rows");
    fixture.server->on("select * from invalid_rows").returns({{"OWNER_NAME"}, {"TABLE_NAME"}});
    fixture.server->onPattern("\"VESK\"\\.dodelipravice").out("VIZHOD", "OK");
    scriptSystemReport();
    QDir().mkpath(folder("a"));
    QFile file(folder("commands.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("CONNECT SCOTT 1 TEST\r\nOwner hr\r\n\r\nGRANT vesk PLV\r\nCOMPARE /data/Ref.sfg /data/Cur.sfg\r\n"
               "SISTEM\r\nCHECK_TABLES NULL T% CASCADE\r\nREFRESH /srv/Osvezi.RFS\r\n\xC8I\x8A\xC8" "ENJE x\r\n"
               "LANGUAGE SLO\r\n");
    file.close();
    run({"@" + folder("commands.txt")});

    ASSERT_TRUE(batch.ran());
    EXPECT_EQ(main->currOwner, "HR");
    const QStringList lines = batch.report().lines();
    const QString a = folder("a") + "/";
    const QStringList expected{
        "pass",
        "  line 1: CONNECT SCOTT 1 TEST -- nothing to do: applied at start-up",
        "  line 2: Owner hr -- ok",
        "  line 4: GRANT vesk PLV -- ok: rights of VESK to PLV granted",
        "  line 5: COMPARE /data/Ref.sfg /data/Cur.sfg -- FAILED: structure comparison: ORA-06550: PLS-00201: "
        "identifier 'MIVO_UTIL.PCKSTRUKTURE' must be declared",
        "  line 6: SISTEM -- ok: report " + a + "SI4711.txt, copy " + a + "SH4711!.txt",
        "  line 7: CHECK_TABLES NULL T% CASCADE -- ok: tables of HR: no damaged row, no error",
        "  line 8: REFRESH /srv/Osvezi.RFS -- FAILED: refresh script /srv/Osvezi.RFS: /srv/Osvezi.RFS: not run (Cannot read the "
        "file \"/srv/Osvezi.RFS\": No such file or directory); messages: Cannot read the file \"/srv/Osvezi.RFS\": No "
        "such file or directory",
        QString::fromUtf8("  line 9: ČIŠČENJE x -- FAILED: unknown command"),
        "  line 10: LANGUAGE SLO -- nothing to do: applied at start-up",
        "exit code 1"};
    EXPECT_EQ(lines, expected) << lines.join('\n').toStdString();
    EXPECT_TRUE(main->tiCloseForm->isActive());
}

TEST_F(BatchRun, APlainPasswordLogsOnButIsMaskedInTheReport)
{
    run({commandFile({"CONNECT SCOTT Tiger7 TEST", "OWNER X", "CONNECT SCOTT Tiger7 TEST"})});
    ASSERT_EQ(logons().size(), 2);
    EXPECT_EQ(main->osOracle->logonPassword(), "TIGER7");
    EXPECT_EQ(batch.report().exitCode(), 0);
    EXPECT_EQ(reportText().indexOf("TIGER7", 0, Qt::CaseInsensitive), -1) << reportText().toStdString();
    EXPECT_NE(reportText().indexOf("line 3: CONNECT SCOTT **** TEST -- ok: SCOTT@TEST"), -1) << reportText().toStdString();
}

TEST_F(BatchRun, AFailedImportIsNotForgottenByTheVersionCheckThatEndsTheList)
{
    fixture.server->onPattern("select count\\(\\*\\) nasel from").returns({{"NASEL", FieldType::Integer}}, {{0}});
    run({commandFile({"CONNECT SCOTT 1 TEST", "OWNER X", "IMPORT \"userid=scott/tiger@TEST file=x.dmp\"",
                      "LASTVERSIONCHECK V700,v701", "OWNER Y"})},
        [](TfmMain& m) { m.currLoader = "false"; });

    EXPECT_TRUE(batch.importFailed);
    EXPECT_TRUE(batch.stopList);
    const QList<Call> count = executed("select count(*) nasel from");
    ASSERT_EQ(count.size(), 1);
    EXPECT_EQ(count[0].binds.value("DOVOLJENO"), "V700,V701,");
    EXPECT_EQ(TextFile::load(folder("prenos") + "/mivo_sql.err").lines, QStringList{"V700,V701"});
    EXPECT_EQ(main->currOwner, "X");
    const QString report = reportText();
    EXPECT_NE(report.indexOf("line 3: IMPORT \"userid=scott/****@TEST file=x.dmp\" -- FAILED: false "
                             "userid=scott/****@TEST file=x.dmp: exit code 1"),
              -1)
        << report.toStdString();
    EXPECT_NE(report.indexOf("line 5: OWNER Y -- skipped: an earlier line ended the list"), -1) << report.toStdString();
    EXPECT_EQ(report.indexOf("tiger"), -1);
    EXPECT_TRUE(NoDisplay::recorded().contains(QString::fromUtf8("NAPAČEN LOAD UKAZ: false userid=scott/****@TEST file=x.dmp")))
        << NoDisplay::recorded().join('|').toStdString();
    EXPECT_EQ(batch.report().exitCode(), 1);
}

TEST_F(BatchRun, ALostConnectionFailsTheCommandAndSkipsTheRestOfThePass)
{
    fixture.server->onPattern("select count\\(\\*\\) nasel from").fails(3113, "end-of-file on communication channel");
    run({commandFile({"CONNECT SCOTT 1 TEST", "OWNER X", "LASTVERSIONCHECK V1", "OWNER Y", "SISTEM"})});
    const QString report = reportText();
    EXPECT_NE(report.indexOf("line 3: LASTVERSIONCHECK V1 -- FAILED: ORA-03113"), -1) << report.toStdString();
    EXPECT_NE(report.indexOf("line 4: OWNER Y -- skipped: the connection was lost"), -1) << report.toStdString();
    EXPECT_NE(report.indexOf("line 5: SISTEM -- skipped: the connection was lost"), -1) << report.toStdString();
    EXPECT_EQ(main->currOwner, "X");
}

TEST_F(BatchRun, EveryDatabaseOfTheListLogsOnUnattendedAndAnUnreachableOneFailsAlone)
{
    TextFile::save(folder("instance.txt"), {"DB1", "", "  DB2 "});
    fixture.server->setLogonErrorFor("DB1", oracle::OracleError(12154, "ORA-12154: could not resolve the connect identifier"));
    run({commandFile({"CONNECT SCOTT 1 TEST", "OWNER X"})});

    QStringList databases;
    for (const Call& call : logons())
        databases.append(call.binds.value("DATABASE").toString());
    EXPECT_EQ(databases, (QStringList{"TEST", "DB1", "DB2"}));
    EXPECT_TRUE(main->osOracle->connected());
    EXPECT_EQ(main->osOracle->logonPassword(), "PELIK71");
    const QString report = reportText();
    EXPECT_NE(report.indexOf("pass: database DB1\n  logon FAILED: no session on DB1"), -1) << report.toStdString();
    EXPECT_NE(report.indexOf("ORA-12154"), -1) << report.toStdString();
    EXPECT_NE(report.indexOf("pass: database DB2\n  line 1: CONNECT SCOTT 1 TEST -- nothing to do"), -1);
    EXPECT_EQ(batch.report().exitCode(), 1);
    EXPECT_TRUE(main->tiCloseForm->isActive());
}

TEST_F(BatchRun, RestrictedLoginStopsAtItsLimitWithoutADisplay)
{
    fixture.server->onPattern("^alter system (enable|disable) restricted session$");
    fixture.server->onPattern("from v\\$session").returns({{"USERNAME"}, {"OSUSER"}, {"TERMINAL"}, {"PROGRAM"}},
                                                           {{"HR", "hr", "pts/1", "sqlplus"}});
    batch.restrictedRecheckMs = 5;
    batch.restrictedRecheckLimitMs = 400; // room for a second look on a slow (sanitizer) build
    run({commandFile({"CONNECT SCOTT 1 TEST", "OWNER X", "RESTRICTEDLOGIN ENABLE STOP", "OWNER Y"})});

    const QStringList restricted = fixture.sent("restricted session");
    ASSERT_GE(restricted.size(), 2);
    EXPECT_TRUE(restricted.first().contains("ENABLE", Qt::CaseInsensitive));
    EXPECT_TRUE(restricted.last().contains("DISABLE", Qt::CaseInsensitive));
    EXPECT_GE(executed("from v$session").size(), 2);
    const QString report = reportText();
    EXPECT_NE(report.indexOf("line 3: RESTRICTEDLOGIN ENABLE STOP -- FAILED: sessions outside the privileged group "
                             "remained, restricted session disabled and the list ended: HR sqlplus pts/1 hr"),
              -1)
        << report.toStdString();
    EXPECT_NE(report.indexOf("line 4: OWNER Y -- skipped"), -1);
}

TEST_F(BatchRun, ShowLogReadsTheLogOfItsKindAndClosesAndAFailedReadingFails)
{
    fixture.server->onPattern("from vesk\\.pr107par where attr_007='LogDirPath'").returns({{"VAL1_107"}}, {{"/log"}});
    fixture.server->onPattern("vesk\\.pckOsnUtil\\.MIVO_showLog").fails(6550, "PLS-00302: component 'MIVO_SHOWLOG' must be declared");
    run({commandFile({"CONNECT SCOTT 1 TEST", "OWNER X", "SHOWLOG \"long run\""})});
    const QList<Call> reads = executed("MIVO_showLog");
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_EQ(reads.first().binds.value("TIP"), "LONG RUN");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QDialog*>(window), nullptr) << "the log viewer was left open";
    EXPECT_NE(reportText().indexOf("line 3: SHOWLOG \"long run\" -- FAILED: the log of kind LONG RUN could not be read"), -1)
        << reportText().toStdString();
}

TEST_F(BatchRun, RefreshRunsItsScriptAndATableNotAskedToCommitIsRolledBackAndReported)
{
    auto& server = *fixture.server;
    fixtures::ScriptedPipe pipe(server);
    server.onPattern("from all_tab_columns where owner= :upor and table_name=:tabela order by column_id")
        .returns({{"COLUMN_NAME"}, {"DATA_TYPE"}}, {{"ID", "NUMBER"}, {"NAME", "VARCHAR2"}});
    server.onPattern("constraint_type='P'").returns({{"COLUMN_NAME"}, {"DATA_TYPE"}}, {{"ID", "NUMBER"}});
    server.onPattern("^DECLARE").answers([&pipe](const Call&) {
        pipe.send({"#/?S3?U1?I2?D0?"});
        Response response;
        response.transaction = true;
        return response;
    });
    TextFile::save(folder("nightly.RFS"), {"OWNERS=SCOTT", "TABLES=DEST", "OWNERD=SCOTT", "TABLED=SRC", "COMMIT=TRUE",
                                           "#", "OWNERS=SCOTT", "TABLES=DEST2", "OWNERD=SCOTT", "TABLED=SRC",
                                           "COMMIT=FALSE", "#"});
    run({commandFile({"CONNECT SCOTT 1 TEST", "REFRESH " + folder("nightly.RFS")})});
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return !batch.report().empty() && batch.report().exitCode() != 0; }));

    EXPECT_EQ(executed("CURSOR cPrava is select * from SCOTT.SRC").size(), 2);
    EXPECT_EQ(server.commits(), 1);
    EXPECT_EQ(server.rollbacks(), 1);
    const QString report = reportText();
    EXPECT_NE(report.indexOf("line 2: REFRESH " + folder("nightly.RFS") + " -- FAILED: refresh script " +
                             folder("nightly.RFS") + ": SCOTT.DEST2: not committed (read 3, updated 1, inserted 2, "
                                                     "deleted 0, rolled back)"),
              -1)
        << report.toStdString();
    EXPECT_EQ(batch.report().exitCode(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName(), "fmRefresh") << "the refresh window was left open";
}

TEST_F(BatchRun, IzvediSqlWritesItsReportBesideTheStatementsAndAStoppedRunFails)
{
    fixture.server->on("select deptno, dname from dept").returns({{"DEPTNO", FieldType::Integer}, {"DNAME"}}, {{10, "RAZVOJ"}});
    fixture.server->on("select * from nothing").fails(942, "table or view does not exist", 14);
    QDir().mkpath(folder("Poizvedbe"));
    TextFile::save(folder("Poizvedbe/Dan.sql"), {"select deptno, dname from dept", "/"});
    TextFile::save(folder("Noc.sql"), {"select * from nothing", "/"});
    run({commandFile({"CONNECT SCOTT 1 TEST", "OWNER X", "IZVEDISQL " + folder("Poizvedbe/Dan.sql"),
                      "IZVEDISQL " + folder("Noc.sql") + " ignored"})});

    const QString first = folder("Poizvedbe/QU4711.txt");
    ASSERT_TRUE(QFileInfo::exists(first));
    EXPECT_NE(TextFile::load(first).lines.join('\n').indexOf("RAZVOJ"), -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName(), "fmSQLPart") << "the statements window was left open";
    const QString report = reportText();
    EXPECT_NE(report.indexOf("line 3: IZVEDISQL " + folder("Poizvedbe/Dan.sql") + " -- ok: report " + first), -1)
        << report.toStdString();
    EXPECT_NE(report.indexOf("line 4: IZVEDISQL " + folder("Noc.sql") + " ignored -- FAILED: the run of " +
                             folder("Noc.sql") + " stopped; report " + folder("QU4711.txt")),
              -1)
        << report.toStdString();
}

TEST_F(BatchRun, IzvediSqlReportsAUnitCompiledWithErrorsAsDoneWithItsWarningAndCountsIt)
{
    fixture.server->onPattern("^create or replace procedure p").compilesWithErrors();
    fixture.server->onPattern("^create or replace procedure q");
    TextFile::save(folder("Units.sql"), {"create or replace procedure p is begin x; end;", "/",
                                          "create or replace procedure q is begin null; end;", "/"});
    run({commandFile({"CONNECT SCOTT 1 TEST", "OWNER X", "IZVEDISQL " + folder("Units.sql")})});

    const QString units = folder("QU4711.txt");
    const QStringList lines = TextFile::load(units).lines;
    const qsizetype warning = lines.indexOf("ORA-24344: success with compilation error");
    ASSERT_NE(warning, -1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.at(warning - 1), "Done");
    EXPECT_EQ(lines.count("ORA-24344: success with compilation error"), 1);
    const QString report = reportText();
    EXPECT_NE(report.indexOf("line 3: IZVEDISQL " + folder("Units.sql") + " -- ok: report " + units +
                             ", compiled with errors: 1"),
              -1)
        << report.toStdString();
}

// The version check of SCOTT's code against a version file: the file agrees with the database unless a test
// writes another version.
// The structure comparison run unattended: the tool package hands out the current structure of VESK's tables.
TEST_F(BatchRun, GrantRunsUnattendedAndFailsNamingTheObjects)
{
    fixture.server->onPattern("\"RUZIVI\"\\.dodelipravice").out("VIZHOD", "OK");
    fixture.server->onPattern("\"VESK\"\\.dodelipravice")
        .out("VIZHOD", "T1 - ORA-01917: user or role 'PLV' does not exist\r\nP2 - ORA-01917\r\n");
    fixture.server->onPattern("\"ZIVI\"\\.dodelipravice")
        .fails(6550, "PLS-00201: identifier 'ZIVI.DODELIPRAVICE' must be declared");
    run({commandFile({"CONNECT SCOTT 1 TEST", "OWNER X", "GRANT ruzivi PLV", "GRANT VESK PLV", "GRANT ZIVI PLV"})});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QStringList lines = batch.report().lines();
    EXPECT_TRUE(lines.contains("  line 3: GRANT ruzivi PLV -- ok: rights of RUZIVI to PLV granted")) << reportText().toStdString();
    EXPECT_TRUE(lines.contains("  line 4: GRANT VESK PLV -- FAILED: rights of VESK to PLV: failed on T1, P2"));
    EXPECT_TRUE(lines.contains("  line 5: GRANT ZIVI PLV -- FAILED: rights of ZIVI to PLV: PROCEDURE ZIVI.DODELIPRAVICE "
                               "NE OBSTAJA ! ORA-06550: PLS-00201: identifier 'ZIVI.DODELIPRAVICE' must be declared"));
    EXPECT_EQ(batch.report().exitCode(), 1);
    const QList<Call> blocks = executed("bulk collect into objekti");
    ASSERT_EQ(blocks.size(), 3);
    const Call& block = blocks.first();
    EXPECT_EQ(block.binds.value("VLASTNIK").toString(), "RUZIVI");
    EXPECT_EQ(block.binds.value("VUPORABNIK").toString(), "PLV");
    EXPECT_EQ(block.binds.value("VFILTER").toString(), "%");
    EXPECT_EQ(block.binds.value("VAKCIJA").toString(), "GRANT");
    EXPECT_EQ(block.binds.value("VPRAVICE").toString(), "ALL");
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->objectName().startsWith("fmGrantAll")) << "the rights window was left open";
}

TEST_F(BatchRun, SistemWritesBothFilesAndAFailedReportFailsTheCommand)
{
    scriptSystemReport();
    int tableLists = 0;
    fixture.server->onPattern("from dba_tables where owner in").answers([&tableLists](const Call&) {
        Response response;
        response.columns = {{"OWNER"}, {"TABLE_NAME"}};
        if (++tableLists == 1)
            response.rows = {{"VESK", "PARTNER"}};
        else
            response.error = oracle::OracleError(3113, "ORA-03113: end-of-file on communication channel");
        return response;
    });
    QDir().mkpath(folder("rep"));
    QDir().mkpath(folder("rep2"));
    run({commandFile({"CONNECT SCOTT 1 TEST", "OWNER X", "SISTEM " + folder("rep/s.txt"), "SISTEM " + folder("rep2/s.txt")})});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_NE(reportText().indexOf("line 3: SISTEM " + folder("rep/s.txt") + " -- ok: report " + folder("rep/SI4711.txt") +
                                   ", copy " + folder("rep/SH4711!.txt")),
              -1)
        << reportText().toStdString();
    EXPECT_TRUE(TextFile::load(folder("rep/SI4711.txt")).lines.contains("VESK.PARTNER     \t\t\t7"));
    EXPECT_NE(reportText().indexOf("line 4: SISTEM " + folder("rep2/s.txt") +
                                   " -- FAILED: system report: ORA-03113: end-of-file on communication channel; copy " +
                                   folder("rep2/SH4711!.txt")),
              -1)
        << reportText().toStdString();
    EXPECT_TRUE(QFile::exists(folder("rep2/SH4711!.txt")));
    EXPECT_FALSE(QFile::exists(folder("rep2/SI4711.txt")));
    EXPECT_FALSE(QFile::exists(folder("rep2/SI4711!.txt")));
    EXPECT_EQ(batch.report().exitCode(), 1);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName(), "fmSysCheck") << "the system check was left open";
}

class BatchCompare : public BatchRun {
protected:
    BatchCompare()
    {
        fixture.server->onPattern("PCKSTRUKTURE.GETALLSTRUCTURE");
        fixture.server->onPattern("PCKSTRUKTURE.GETFROMTABLE").answers([](const Call&) {
            const QStringList lines{"###TABLE#ORDERS#", "ID NUMBER(10)", "###END##"};
            Response response;
            QString lengths;
            for (const QString& line : lines)
                lengths += QString::number(line.size()) + ",";
            response.outValues.insert("LINES", lines.join(QString()));
            response.outValues.insert("LENS", lengths);
            response.outValues.insert("DONE", 1);
            return response;
        });
    }

    void compareWith(const QStringList& reference)
    {
        TextFile::save(folder("ref.sfg"), reference);
        run({commandFile({"CONNECT SCOTT 1 TEST", "OWNER X",
                          "COMPARE " + folder("ref.sfg") + " " + folder("cur.sfg") + " " + folder("rep/x.txt")})});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<QDialog*>(window), nullptr) << "the comparison was left open";
    }
};

TEST_F(BatchCompare, TheSameStructureHasNoDifferencesAndWritesNoFile)
{
    QDir().mkpath(folder("rep"));
    compareWith({"###TABLE#ORDERS#", "ID NUMBER(10)", "###END##"});
    EXPECT_NE(reportText().indexOf("COMPARE " + folder("ref.sfg") + " " + folder("cur.sfg") + " " + folder("rep/x.txt") +
                                   " -- ok: no differences"),
              -1)
        << reportText().toStdString();
    EXPECT_FALSE(QFile::exists(folder("rep/DF4711!.txt")));
    EXPECT_EQ(TextFile::load(folder("cur.sfg")).lines, (QStringList{"###TABLE#ORDERS#", "ID NUMBER(10)", "###END##"}));
    EXPECT_EQ(batch.report().exitCode(), 0);
}

TEST_F(BatchCompare, DifferencesAreWrittenAndCounted)
{
    QDir().mkpath(folder("rep"));
    compareWith({"###TABLE#ORDERS#", "ID NUMBER(12)", "###SEQUENCE#S#", "1", "###END##"});
    EXPECT_NE(reportText().indexOf("-- ok: 2 differences written to " + folder("rep/DF4711!.txt")), -1)
        << reportText().toStdString();
    const QStringList lines = TextFile::load(folder("rep/DF4711!.txt")).lines;
    EXPECT_TRUE(lines.contains("TABLE ORDERS  "));
    EXPECT_TRUE(lines.contains("      ID NUMBER(12)  -->  ID NUMBER(10)"));
    EXPECT_EQ(batch.report().exitCode(), 0);
}

TEST_F(BatchCompare, AnEmptyReferenceFailsTheCommandWithoutWaiting)
{
    compareWith({});
    EXPECT_NE(reportText().indexOf("-- FAILED: structure comparison: SOURCE IS EMPTY"), -1) << reportText().toStdString();
    EXPECT_EQ(batch.report().exitCode(), 1);
}

class BatchVersion : public BatchRun {
protected:
    BatchVersion()
    {
        fixture.server->onPattern("from all_objects where owner=:upor")
            .returns({{"OBJECT_TYPE"}, {"OBJECT_NAME"}, {"TIMESTAMP"}}, {{"PROCEDURE", "P_PLAIN", "2024-01-05:10:00:00"}});
        fixture.server->onPattern("from all_source where owner=:upor").returns({{"NAME"}, {"TYPE"}, {"TEXT"}});
        fixture.server->onPattern("from all_triggers where owner=:upor")
            .returns({{"TRIGGER_NAME"}, {"TRIGGER_BODY", FieldType::Long}});
    }
};

TEST_F(BatchVersion, AnAgreeingFileIsRenamedAndADifferingOneFailsWithItsWindowClosed)
{
    TextFile::save(folder("Osn.VER"), {"PROCEDURE#P_PLAIN#      #2024-01-05:10:00:00#"});
    TextFile::save(folder("Osn.COP"), {"old copy"});
    TextFile::save(folder("Dru.VER"), {"PROCEDURE#P_PLAIN#      #2024-01-05:10:00:00#",
                                       "PROCEDURE#P_GONE#V01.00#2024-01-05:10:00:00#"});
    run({commandFile({"CONNECT SCOTT 1 TEST", "OWNER X", "VERSION " + folder("Osn") + " scott", "VERSION " + folder("Dru") + " scott PROCEDURE"})});

    EXPECT_FALSE(QFileInfo::exists(folder("Osn.VER")));
    EXPECT_EQ(TextFile::load(folder("Osn.COP")).lines.first(), "PROCEDURE#P_PLAIN#      #2024-01-05:10:00:00#");
    EXPECT_TRUE(QFileInfo::exists(folder("Dru.VER")));
    for (const Call& call : executed("from all_objects where owner=:upor"))
        EXPECT_EQ(call.binds.value("UPOR"), "SCOTT");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfmCheckVersion*>(window), nullptr) << "a version window was left open";
    const QString report = reportText();
    EXPECT_NE(report.indexOf("line 3: VERSION " + folder("Osn") + " scott -- ok: versions agree; " + folder("Osn.VER") +
                             " renamed to " + folder("Osn.COP")),
              -1)
        << report.toStdString();
    EXPECT_NE(report.indexOf("line 4: VERSION " + folder("Dru") + " scott PROCEDURE -- FAILED: the versions of " +
                             folder("Dru.VER") + " differ from the database"),
              -1)
        << report.toStdString();
    EXPECT_FALSE(main->VersionOK);
    EXPECT_FALSE(batch.runDone);
}

TEST_F(BatchRun, ErrorsRecompilesThreeTimesAndReportsWhatRemains)
{
    fixture.server->onPattern("from all_objects where owner=:lastnik").answers([](const Call& call) {
        Response response;
        response.columns = {{"OBJECT_NAME"}, {"OBJECT_TYPE"}, {"STATUS"}, {"LAST_MODIFICATION"}, {"TIMESTAMP"},
                            {"FULL_NAME"}, {"POZ"}};
        if (call.binds.value("STAT") == "INVALID" || call.binds.value("STAT") == "ALL")
            response.rows = {{"P_BAD", "PROCEDURE     ", "INVALID", "12.12.2026  10:00", "2026-12-12:10:00:00", "P_BAD", "A"}};
        return response;
    });
    fixture.server->onPattern("^alter procedure");
    fixture.server->onPattern("from all_objects where owner=:upor").returns({{"OBJECT_NAME"}}, {{"P_BAD"}});
    run({commandFile({"CONNECT SCOTT 1 TEST", "OWNER X", "ERRORS AUDIT"})});

    EXPECT_EQ(executed("alter procedure").size(), 3);
    ASSERT_FALSE(executed("from all_objects where owner=:lastnik").isEmpty());
    EXPECT_EQ(executed("from all_objects where owner=:lastnik").last().binds.value("LASTNIK"), "SCOTT");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfmErrors*>(window), nullptr) << "the invalid-objects window was left open";
    EXPECT_NE(reportText().indexOf("line 3: ERRORS AUDIT -- FAILED: 1 invalid objects of SCOTT remain after three "
                                   "recompilations"),
              -1)
        << reportText().toStdString();
    EXPECT_FALSE(batch.runDone);
}

// Hosting mode: a command file named MU_... in the current folder and the marker file "vecInstalacij".
class BatchHosting : public BatchRun {
protected:
    BatchHosting() : previous(QDir::currentPath())
    {
        QDir::setCurrent(fixture.folder.path());
        TextFile::save("vecInstalacij", {"TEST=TRUE"});
        TextFile::save("MU_run.txt", {"CONNECT VESK 1 TEST", "OWNER VESK ", "COMPARE a b"});
        fixture.server->clearRules();
        fixture.scriptLogon({{"SCOTT", 1}, {"VESK01", 1}, {"VESK02", 1}});
        fixture.server->onPattern("from vesk\\.pr107par").returns({{"VALUE"}});
        fixture.server->onPattern("select \\* from MIVO_UTIL\\.MIVO_INSTALATIONS order by userIndex")
            .returns({{"USERINDEX", FieldType::Integer}, {"INSTANCE"}, {"USER_VESK"}, {"PASS_VESK"}, {"USER_RUZIVI"},
                      {"PASS_RUZIVI"}},
                     {{1, "DB1", "VESK01", "Geslo01", "RUZIVI01", "Rgeslo01"},
                      {2, "DB2", "VESK02", "Geslo02", "RUZIVI02", "Rgeslo02"}});
        fixture.server->onPattern("select \\* from MIVO_UTIL\\.MIVO_INSTALATIONS$").returns({{"INSTANCE"}});
        fixture.server->onPattern("from MIVO_UTIL\\.MIVO_INSTALATIONS\\s+where userIndex in")
            .returns({{"INSTANCE"}, {"USERINDEX", FieldType::Integer}, {"USER_VESK"}, {"USER_RUZIVI"}, {"PASS_VESK"},
                      {"PASS_RUZIVI"}});
    }
    ~BatchHosting() override { QDir::setCurrent(previous); }

    QString previous;
};

TEST_F(BatchHosting, EachInstallationRunsTheListAndGetsItsStatusWithADate)
{
    fixture.server->onPattern("^update mivo_util\\.mivo_instalations");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    run({"@MU_run.txt"});

    QStringList users;
    for (const Call& call : logons())
        users.append(call.binds.value("USER").toString() + "@" + call.binds.value("DATABASE").toString());
    EXPECT_EQ(users, (QStringList{"VESK@TEST", "VESK01@DB1", "VESK02@DB2"}));
    const QList<Call> updates = executed("update mivo_util.mivo_instalations");
    ASSERT_EQ(updates.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(updates[i].binds.value("UPOR").toInt(), i + 1);
        EXPECT_EQ(updates[i].binds.value("STATUS"), "X");
        const QDateTime date = updates[i].binds.value("DATUM").toDateTime();
        EXPECT_TRUE(date.isValid() && date >= before && date <= QDateTime::currentDateTime()) << updates[i].sql.toStdString();
        EXPECT_FALSE(updates[i].sql.contains("to_date"));
    }
    EXPECT_EQ(fixture.server->commits(), 2);
    EXPECT_EQ(main->connUser, "VESK");
    const QString report = reportText();
    EXPECT_NE(report.indexOf("pass: installation 1 on DB1\n  line 1: CONNECT VESK 1 TEST -- nothing to do: applied at "
                             "start-up\n  line 2: OWNER VESK  -- ok"),
              -1)
        << report.toStdString();
    EXPECT_EQ(main->currOwner, "VESK02");
    EXPECT_NE(report.indexOf("line 3: COMPARE a b -- nothing to do: not run for a hosted installation"), -1);
    EXPECT_EQ(report.indexOf("Geslo0"), -1);
    EXPECT_EQ(batch.report().exitCode(), 0) << report.toStdString();
    EXPECT_TRUE(main->tiCloseForm->isActive());
}

TEST_F(BatchHosting, AStatusThatCannotBeSavedEndsTheRunWithCode2)
{
    fixture.server->onPattern("^update mivo_util\\.mivo_instalations").fails(942, "table or view does not exist");
    run({"@MU_run.txt"});
    EXPECT_EQ(executed("update mivo_util.mivo_instalations").size(), 1);
    EXPECT_NE(reportText().indexOf("run ENDED: the status of installation 1 cannot be saved: ORA-00942"), -1)
        << reportText().toStdString();
    EXPECT_EQ(batch.report().exitCode(), 2);
}

// The real program, with no display and a command file whose logon cannot succeed, ends by itself with
// exit code 2 and its report.
TEST(BatchProgram, AFailedLogonWithoutADisplayEndsWithCode2AndAReport)
{
    QTemporaryDir home;
    TextFile::save(home.filePath("cron.txt"), {"CONNECT SCOTT Tiger7 NOSUCHDB", "SCRIPT V701 /srv/skripte"});
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ORACLE_HOME", "TNS_ADMIN"})
        environment.remove(name);
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home.path());
    program.start(MIVO_SQL_BINARY, {"@" + home.filePath("cron.txt")});
    ASSERT_TRUE(program.waitForFinished(60000)) << program.errorString().toStdString();
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2) << errors.toStdString();
    EXPECT_NE(errors.indexOf("Mivo_sql batch: exit code 2"), -1) << errors.toStdString();
    EXPECT_NE(errors.indexOf("logon FAILED"), -1) << errors.toStdString();
    EXPECT_EQ(errors.indexOf("Tiger7", 0, Qt::CaseInsensitive), -1) << errors.toStdString();
}

// A command file that cannot be run is named on the standard error output and the program ends with code 2
// before any logon.
TEST(BatchProgram, ACommandFileThatCannotBeRunIsNamedAndEndsWithCode2)
{
    QTemporaryDir home;
    QDir(home.path()).mkdir("folder");
    TextFile::save(home.filePath("empty.txt"), {"", "  "});
    QFile binary(home.filePath("binary.txt"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    binary.write(QByteArray("CONNECT\0\x01\x02", 10));
    binary.close();
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {"missing.txt", "command file not found: "},
        {"folder", "command file is a folder: "},
        {"empty.txt", "command file holds no command: "},
        {"binary.txt", "command file is not a text file: "},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ORACLE_HOME", "TNS_ADMIN"})
        environment.remove(name);
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home.path());
        program.start(MIVO_SQL_BINARY, {"@" + home.filePath(c.file)});
        ASSERT_TRUE(program.waitForFinished(60000)) << program.errorString().toStdString();
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitCode(), 2) << errors.toStdString();
        EXPECT_NE(errors.indexOf("Mivo_sql batch: " + c.message + home.filePath(c.file)), -1) << errors.toStdString();
    }
}

TEST_F(BatchRun, CheckTablesPassesOnlyWhenNoRowIsDamagedAndClosesItsWindow)
{
    fixture.server->onPattern("from all_tables where owner=:upor").answers([](const Call& call) {
        Response response;
        response.columns = {{"TABLE_NAME"}};
        if (call.binds.value("UPOR") == "HR")
            response.rows = {{"EMP"}};
        return response;
    });
    fixture.server->on("truncate table invalid_rows");
    fixture.server->onPattern("VALIDATE STRUCTURE");
    auto reads = std::make_shared<int>(0);
    fixture.server->on("select * from invalid_rows").answers([reads](const Call&) {
        Response response;
        response.columns = {{"OWNER_NAME"}, {"TABLE_NAME"}};
        if (++*reads > 1)
            response.rows = {{"HR", "EMP"}};
        return response;
    });
    run({commandFile({"CONNECT SCOTT 1 TEST", "OWNER X", "CHECK_TABLES NULL NULL", "CHECK_TABLES hr E% CASCADE"})});

    const QList<Call> validated = executed("VALIDATE STRUCTURE");
    ASSERT_EQ(validated.size(), 1);
    EXPECT_EQ(validated[0].sql, "ANALYZE TABLE \"HR\".\"EMP\" VALIDATE STRUCTURE  CASCADE");
    EXPECT_EQ(executed("from all_tables where owner=:upor").last().binds.value("TABFILTER"), "E%%");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName(), "fmValiStru") << "the structure check was left open";
    const QString report = reportText();
    EXPECT_NE(report.indexOf("line 3: CHECK_TABLES NULL NULL -- ok: tables of X: no damaged row, no error"), -1)
        << report.toStdString();
    EXPECT_NE(report.indexOf("line 4: CHECK_TABLES hr E% CASCADE -- FAILED: tables of HR damaged or not validated: HR.EMP"),
              -1)
        << report.toStdString();
    EXPECT_EQ(batch.report().exitCode(), 1);
}

} // namespace
