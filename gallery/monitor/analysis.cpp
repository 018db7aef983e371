// The analysis, database files and installer windows in the gallery: table statistics with the table
// tree, structure validation with its errors, object memory, the system analysis, the files window on its
// list and its copy script, the backup check and the installer.

#include "gallery/monitor/monitorgallery.h"
#include "gallery/monitor/openedwindow.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "monitor/analysis/analsystem.h"
#include "monitor/analysis/analyze.h"
#include "monitor/analysis/memobj.h"
#include "monitor/analysis/tablecontent.h"
#include "monitor/analysis/valistru.h"
#include "monitor/dbfiles/backup.h"
#include "monitor/dbfiles/oraused.h"
#include "monitor/install/install.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

using oracle::FieldType;
using oracle::scripted::Row;

} // namespace

void scriptMonitorAnalysisServer(oracle::scripted::ScriptedServer& server)
{
    server.on("select name Name,Value from v$parameter where name='db_block_size'")
        .returns({{"NAME"}, {"VALUE"}}, {{"db_block_size", "8192"}});
    server.onPattern("^select \\* from dba_tables")
        .returns({{"OWNER"}, {"TABLE_NAME"}, {"TABLESPACE_NAME"}, {"CLUSTER_NAME"}, {"PCT_FREE", FieldType::Number},
                  {"PCT_USED", FieldType::Number}, {"PCT_INCREASE", FieldType::Number},
                  {"INITIAL_EXTENT", FieldType::Number}, {"NEXT_EXTENT", FieldType::Number},
                  {"MIN_EXTENTS", FieldType::Number}, {"MAX_EXTENTS", FieldType::Number}, {"BLOCKS", FieldType::Number},
                  {"EMPTY_BLOCKS", FieldType::Number}, {"AVG_ROW_LEN", FieldType::Number},
                  {"CHAIN_CNT", FieldType::Number}, {"NUM_ROWS", FieldType::Number}, {"AVG_SPACE", FieldType::Number}},
                 {{"SCOTT", "BONUS", "USERS", QVariant(), "10", "40", "0", "65536", "1048576", "1", "2147483645", "0", "0", "0", "0", "0", "0"},
                  {"SCOTT", "DEPT", "USERS", QVariant(), "10", "40", "0", "65536", "1048576", "1", "2147483645", "5", "3", "20", "0", "4", "7980"},
                  {"SCOTT", "EMP", "USERS", QVariant(), "10", "40", "0", "65536", "1048576", "1", "2147483645", "5", "3", "38", "0", "14", "7620"},
                  {"SCOTT", "SALGRADE", "USERS", QVariant(), "10", "40", "0", "65536", "1048576", "1", "2147483645", "5", "3", "10", "0", "5", "8010"}});
    server.onPattern("^select max\\(last_analyzed\\)")
        .returns({{"LAST", FieldType::Date}}, {{QDateTime(QDate(2026, 12, 1), QTime(8, 30, 12))}});
    server.onPattern("from dba_triggers").returns({{"OWNER"}, {"TRIGGER_NAME"}}, {{"SCOTT", "EMP_BIU"}});
    server.onPattern("from dba_cons_columns")
        .returns({{"CONSTRAINT_NAME"}, {"COLUMN_NAME"}},
                 {{"CK_EMP_SAL", "SAL"}, {"FK_DEPTNO", "DEPTNO"}, {"PK_EMP", "EMPNO"}, {"UQ_EMP_ENAME", "ENAME"}});
    server.onPattern("^select \\* from dba_constraints")
        .returns({{"OWNER"}, {"CONSTRAINT_NAME"}, {"CONSTRAINT_TYPE"}, {"SEARCH_CONDITION"}, {"R_CONSTRAINT_NAME"},
                  {"DELETE_RULE"}},
                 {{"SCOTT", "CK_EMP_SAL", "C", "SAL >= 0", QVariant(), QVariant()},
                  {"SCOTT", "PK_EMP", "P", QVariant(), QVariant(), QVariant()},
                  {"SCOTT", "FK_DEPTNO", "R", QVariant(), "PK_DEPT", "NO ACTION"},
                  {"SCOTT", "UQ_EMP_ENAME", "U", QVariant(), QVariant(), QVariant()}});
    server.onPattern("from dba_ind_columns")
        .returns({{"INDEX_NAME"}, {"COLUMN_NAME"}},
                 {{"EMP_JOB_IX", "JOB"}, {"EMP_JOB_IX", "HIREDATE"}, {"PK_EMP", "EMPNO"}, {"UQ_EMP_ENAME", "ENAME"}});
    server.onPattern("from dba_indexes")
        .returns({{"OWNER"}, {"INDEX_NAME"}, {"UNIQUENESS"}},
                 {{"SCOTT", "EMP_JOB_IX", "NONUNIQUE"}, {"SCOTT", "PK_EMP", "UNIQUE"}, {"SCOTT", "UQ_EMP_ENAME", "UNIQUE"}});
    server.onPattern("^select table_name from dba_tables")
        .returns({{"TABLE_NAME"}}, {{"BONUS"}, {"DEPT"}, {"EMP"}, {"SALGRADE"}});
    server.on("ANALYZE TABLE SCOTT.EMP VALIDATE STRUCTURE  CASCADE")
        .fails(1499, "table/index cross reference failure - see trace file");
    server.onPattern("^ANALYZE TABLE SCOTT\\.");
    server.onPattern("from dba_object_size")
        .returns({{"SUBSTR(OWNER,1,20)"}, {"NAME"}, {"TYPE"}, {"SOURCE_SIZE", FieldType::Integer},
                  {"PARSED_SIZE", FieldType::Integer}, {"CODE_SIZE", FieldType::Integer}, {"ERROR_SIZE", FieldType::Integer}},
                 {{"SCOTT", "P_EMP_BONUS", "PROCEDURE", 1840, 612, 1296, 0},
                  {"SCOTT", "PKG_PAYROLL", "PACKAGE", 2210, 1408, 996, 0},
                  {"SCOTT", "PKG_PAYROLL", "PACKAGE BODY", 18640, 0, 14872, 0},
                  {"SCOTT", "F_NET_SALARY", "FUNCTION", 960, 344, 812, 120}});
    server.onPattern("mivo_util\\.mivo_perform")
        .out("RESULT", QStringLiteral("Zanka 1:  CPU 0,41 s  branja 1204  pisanja 12\n"
                                      "Zanka 2:  CPU 0,39 s  branja 1187  pisanja 9\n"
                                      "Zanka 3:  CPU 0,40 s  branja 1195  pisanja 11"));
    server.onPattern("^select 'DataFile' vrsta,status,name")
        .returns({{"VRSTA"}, {"STATUS"}, {"NAME"}},
                 {{"ControlFile", QVariant(), "/u02/oradata/PROD/control01.ctl"},
                  {"ControlFile", QVariant(), "/u03/oradata/PROD/control01.ctl"},
                  {"DataFile", "SYSTEM", "/u02/oradata/PROD/system01.dbf"},
                  {"DataFile", "ONLINE", "/u02/oradata/PROD/sysaux01.dbf"},
                  {"DataFile", "ONLINE", "/u02/oradata/PROD/users01.dbf"},
                  {"LogFile", QVariant(), "/u02/oradata/PROD/redo01.log"},
                  {"LogFile", QVariant(), "/u02/oradata/PROD/redo02.log"}});
    server.onPattern("^select 'DataFile' vrsta,name")
        .returns({{"VRSTA"}, {"NAME"}},
                 {{"ControlFile", "/u02/oradata/PROD/control01.ctl"},
                  {"DataFile", "/u02/oradata/PROD/system01.dbf"},
                  {"DataFile", "/u02/oradata/PROD/users01.dbf"},
                  {"LogFile", "/u02/oradata/PROD/redo01.log"}});
    server.on("select user from dual").returns({{"USER"}}, {{"MIVO_UTIL"}});
}

void shootMonitorAnalysisWindows(MonitorGallery& monitor)
{
    monitor.gallery.promise({"analyze", "tablecontent", "valistru", "memobj", "analsystem", "oraused_files",
                             "oraused_copyscript", "backup", "install"});
    scriptMonitorAnalysisServer(monitor.server);
    TfmMonitor& frame = monitor.monitor;
    frame.currBaseUser = QStringLiteral("SCOTT");

    auto* analyze = openedWindow<TfmAnalyze>(frame, frame.Table1, "the table statistics");
    const auto settle = [analyze] { gallery::waitFor([analyze] { return !analyze->paWait->running(); }); };
    settle();
    analyze->edUpor->setText(QStringLiteral("SCOTT"));
    analyze->btRefreshClick();
    settle();
    analyze->quTabela->locate(QStringLiteral("TABLE_NAME"), QStringLiteral("EMP"));
    settle();
    gallery::expect(analyze->laBlockSize->text() == QLatin1String("8192"), "the block size");
    monitor.gallery.shoot(analyze, QStringLiteral("analyze"));
    {
        TfmTableContent content(frame, analyze);
        content.cUpor = QStringLiteral("SCOTT");
        content.cTabela = QStringLiteral("EMP");
        content.show();
        content.FormActivate();
        gallery::waitFor([&content] { return !content.paWait->running(); });
        gallery::expect(content.TvTable->topLevelItem(1)->childCount() == 3, "the indexes of EMP");
        monitor.gallery.shoot(&content, QStringLiteral("tablecontent"));
        content.hide();
    }
    analyze->close();

    auto* valistru = openedWindow<TfmValiStru>(frame, frame.UserTableStructures1, "the structure validation");
    valistru->btRefreshClick();
    gallery::waitFor([valistru] { return !valistru->paWait->running(); });
    valistru->cbCascade->setChecked(true);
    valistru->meNapake->clear();
    // The errors as a run over all tables leaves them; the run itself ends with a box.
    valistru->meNapake->appendPlainText(QStringLiteral("ORA-01499: table/index cross reference failure - see trace file"));
    valistru->meNapake->appendPlainText(QString(53, u'-'));
    valistru->quTables->locate(QStringLiteral("TABLE_NAME"), QStringLiteral("EMP"));
    valistru->laAnalTable->setText(QStringLiteral("EMP"));
    gallery::expect(valistru->paValid->isVisibleTo(valistru), "the tables of SCOTT");
    monitor.gallery.shoot(valistru, QStringLiteral("valistru"));
    valistru->close();

    frame.currUser = QStringLiteral("SCOTT");
    auto* memobj = openedWindow<TfmMemObj>(frame, frame.MemoryObjects1, "the object memory");
    memobj->btRefreshClick();
    gallery::waitFor([memobj] { return !memobj->paWait->running(); });
    gallery::expect(memobj->dbgMemObj->isVisibleTo(memobj), "the objects of SCOTT");
    monitor.gallery.shoot(memobj, QStringLiteral("memobj"));
    memobj->close();

    auto* system = openedWindow<TfmAnalSystem>(frame, frame.Sistem1, "the system analysis");
    system->edLoops->setText(QStringLiteral("3"));
    system->btPerformClick();
    gallery::waitFor([system] { return !system->paWait->running(); });
    gallery::expect(system->mePerform->toPlainText().startsWith(QStringLiteral("Zanka 1")), "the analysis result");
    monitor.gallery.shoot(system, QStringLiteral("analsystem"));
    system->close();

    auto* files = openedWindow<TfmOraUsed>(frame, frame.mmUsedOracle, "the database files");
    files->FormActivate();
    gallery::expect(gallery::waitFor([files] { return !files->paWait->running(); }), "the files listed");
    files->pcFiles->setCurrentIndex(TfmOraUsed::tabFiles);
    monitor.gallery.shoot(files, QStringLiteral("oraused_files"));
    files->pcFiles->setCurrentIndex(TfmOraUsed::tabSave);
    files->edDest->setText(QStringLiteral("/backup/PROD"));
    files->btSavePrepareClick();
    gallery::expect(files->meSave->toPlainText().contains(QStringLiteral("cp -- ")), "the copy script");
    monitor.gallery.shoot(files, QStringLiteral("oraused_copyscript"));
    files->close();

    auto* backup = new TfmBackup(frame);
    backup->show();
    gallery::waitFor([backup] { return !backup->paWait->running(); });
    gallery::expect(backup->sgFIle->rowCount() == 4, "the files to check");
    backup->sgFIle->item(0, TfmBackup::colStat)->setText(QStringLiteral("OK"));
    backup->sgFIle->item(1, TfmBackup::colStat)->setText(QStringLiteral("not exists"));
    monitor.gallery.shoot(backup, QStringLiteral("backup"));
    backup->close();

    auto* install = openedWindow<TfmInstall>(frame, frame.Install1, "the installer");
    install->FormActivate();
    gallery::waitFor([install] { return !install->paWait->running(); });
    gallery::expect(install->edUser->text() == QLatin1String("MIVO_UTIL"), "the tool schema's logon");
    monitor.gallery.shoot(install, QStringLiteral("install"));
    install->close();
}
