// The storage windows in the gallery: the storage manager on its list of tablespaces and on each of its
// edit pages, and the free-space window on a tablespace's segments.

#include "gallery/monitor/monitorgallery.h"
#include "gallery/monitor/openedwindow.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/storage/freespace.h"
#include "monitor/storage/storage.h"
#include "platform/oracle/dataset.h"
#include "platform/widgets/datasetmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

using oracle::FieldType;
using oracle::scripted::Column;
using oracle::scripted::Row;

// Shared by two replies below. The lists with sizes and with free space repeat the same seven
// names in their own rows, so a tablespace added here has to be added there too, and the row count
// of 7 checked in shootMonitorStorageWindows changes with it.
const QList<Row> kTablespaces = {{"SYSAUX"}, {"SYSTEM"}, {"TEMP"}, {"UNDOTBS1"}, {"USERS"}, {"VESK_IDX"},
                                 {"VESK_PR"}};

} // namespace

// Registers a fixed reply for each query of the storage windows. on() is given the full text of a
// statement, while onPattern() is given a regular expression, which is why dots, stars and
// brackets of the SQL are escaped there. The replies don't depend on bound values, so the shooting
// code has to select the very objects that the single-row replies describe.
void scriptMonitorStorageServer(oracle::scripted::ScriptedServer& server)
{
    server.on("select tablespace_name name from dba_tablespaces order by tablespace_name").returns({{"NAME"}}, kTablespaces);
    server.on("select tablespace_name from dba_tablespaces").returns({{"TABLESPACE_NAME"}}, kTablespaces);
    server.on("select name from v$datafile order by name")
        .returns({{"NAME"}}, {{"/u02/oradata/PROD/sysaux01.dbf"}, {"/u02/oradata/PROD/system01.dbf"},
                              {"/u02/oradata/PROD/undotbs01.dbf"}, {"/u02/oradata/PROD/users01.dbf"},
                              {"/u03/oradata/PROD/vesk_idx01.dbf"}, {"/u03/oradata/PROD/vesk_pr01.dbf"},
                              {"/u03/oradata/PROD/vesk_pr02.dbf"}});
    server.on("select segment_name name from dba_rollback_segs order by segment_name")
        .returns({{"NAME"}}, {{"RBS01"}, {"RBS02"}, {"SYSTEM"}});
    // Sizes are ready-made text, padded on the left as the query would format them; a null
    // QVariant stands for a missing figure. VESK_PR agrees with its two data files below: 2 x
    // 10,737,418,240 bytes / 1,048,576 = 20,480 M.
    server.onPattern("^select a\\.tablespace_name tablespace,a\\.status")
        .returns({{"TABLESPACE"}, {"STATUS"}, {"  size (M)"}, {"  free (M)"}},
                 {{"VESK_PR", "ONLINE", "     20,480.00", "      3,112.25"},
                  {"VESK_IDX", "ONLINE", "      8,192.00", "        950.69"},
                  {"SYSAUX", "ONLINE", "      1,350.00", "         71.50"},
                  {"SYSTEM", "ONLINE", "        940.00", "          6.88"},
                  {"UNDOTBS1", "ONLINE", "        525.00", "        491.06"},
                  {"USERS", "ONLINE", "          5.00", QVariant()},
                  {"TEMP", "ONLINE", QVariant(), QVariant()}});
    // The one row is VESK_PR whatever :ime is bound to, so the tablespace page fits the tree only
    // when VESK_PR is selected.
    server.onPattern("^select \\* from dba_tablespaces where tablespace_name=:ime")
        .returns({{"TABLESPACE_NAME"}, {"STATUS"}, {"CONTENTS"}, {"INITIAL_EXTENT", FieldType::Number},
                  {"NEXT_EXTENT", FieldType::Number}, {"PCT_INCREASE", FieldType::Number},
                  {"MIN_EXTENTS", FieldType::Number}, {"MAX_EXTENTS", FieldType::Number}},
                 {{"VESK_PR", "ONLINE", "PERMANENT", "1048576", "1048576", "0", "1", "2147483645"}});
    // Blocks and bytes agree at 8,192 bytes a block: 1,310,720 x 8,192 = 10,737,418,240.
    server.onPattern("^select \\* from dba_data_files where tablespace_name=:tsName")
        .returns({{"FILE_NAME"}, {"BYTES", FieldType::Number}, {"BLOCKS", FieldType::Number}},
                 {{"/u03/oradata/PROD/vesk_pr01.dbf", "10737418240", "1310720"},
                  {"/u03/oradata/PROD/vesk_pr02.dbf", "10737418240", "1310720"}});
    // INCREMENT_BY and MAXBLOCKS count blocks, not bytes. With BLOCKSIZE 8192 the increment is
    // 12,800 x 8,192 = 104,857,600 bytes, or 100 M, which is the "100" checked in edDFIncrement;
    // the maximum is 3,932,160 blocks, or 30,720 M.
    server.onPattern("^select df\\.\\*,vdf\\.status statOnline")
        .returns({{"FILE_NAME"}, {"TABLESPACE_NAME"}, {"BYTES", FieldType::Number}, {"AUTOEXTENSIBLE"},
                  {"INCREMENT_BY", FieldType::Number}, {"MAXBLOCKS", FieldType::Number}, {"STATONLINE"},
                  {"BLOCKSIZE", FieldType::Number}},
                 {{"/u03/oradata/PROD/vesk_pr02.dbf", "VESK_PR", "10737418240", "YES", "12800", "3932160", "ONLINE",
                   "8192"}});
    // NEXT_EXTENT is in bytes: 524,288 / 1,024 = 512, the text checked in edRBNextSize. Changing
    // the figure here means changing that check.
    server.onPattern("^select \\* from dba_rollback_segs where segment_name=:ime")
        .returns({{"SEGMENT_NAME"}, {"TABLESPACE_NAME"}, {"STATUS"}, {"INITIAL_EXTENT", FieldType::Number},
                  {"NEXT_EXTENT", FieldType::Number}, {"MIN_EXTENTS", FieldType::Number},
                  {"MAX_EXTENTS", FieldType::Number}},
                 {{"RBS01", "UNDOTBS1", "ONLINE", "524288", "524288", "2", "32765"}});

    // The same free space as in the tablespace list, but in bytes: for VESK_PR 3,263,430,656 /
    // 1,048,576 = 3,112.25 M. TEMP and USERS are null in both replies. The two have to be changed
    // together to keep the pictures consistent.
    server.onPattern("tablespace,to_char\\(f\\.freeSpace")
        .returns({{"TABLESPACE"}, {"FREESPACE"}},
                 {{"SYSAUX", "        74,973,184"}, {"SYSTEM", "         7,208,960"}, {"TEMP", QVariant()},
                  {"UNDOTBS1", "       514,916,352"}, {"USERS", QVariant()}, {"VESK_IDX", "       996,868,096"},
                  {"VESK_PR", "     3,263,430,656"}});
    // The rows are consistent in themselves: PR_KNJIZBE has 2,048 extents of 1,048,576 bytes,
    // which makes 2,147,483,648 bytes or 262,144 blocks of 8,192. BYTES is formatted text, while
    // the other figures are integers. The six rows are what the check on dbgSegments counts.
    server.onPattern("^select substr\\(owner,1,15\\) owner")
        .returns({{"OWNER"}, {"SEGMENT_NAME"}, {"BYTES"}, {"BLOCKS", FieldType::Integer}, {"EXTENTS", FieldType::Integer},
                  {"NEXT_EXTENT", FieldType::Integer}, {"INITIAL_EXTENT", FieldType::Integer}, {"SEGMENT_TYPE"},
                  {"FULL_OWNER"}, {"FULL_SEGMENT_NAME"}},
                 {{"VESK", "PR_KNJIZBE", "     2,147,483,648", 262144, 2048, 1048576, 1048576, "TABLE", "VESK",
                   "PR_KNJIZBE"},
                  {"VESK", "PR_PARTNERJI", "       805,306,368", 98304, 768, 1048576, 1048576, "TABLE", "VESK",
                   "PR_PARTNERJI"},
                  {"VESK", "SYS_LOB0000081234C00007$$", "       536,870,912", 65536, 512, 1048576, 1048576, "LOBSEGMENT",
                   "VESK", "SYS_LOB0000081234C00007$$"},
                  {"VESK", "PR_DOKUMENTI", "       268,435,456", 32768, 256, 1048576, 1048576, "TABLE", "VESK",
                   "PR_DOKUMENTI"},
                  {"VESK", "PR107PAR", "         1,048,576", 128, 1, 1048576, 1048576, "TABLE", "VESK", "PR107PAR"},
                  {"VESK", "ISEC_USERS", "         1,048,576", 128, 1, 1048576, 1048576, "TABLE", "VESK",
                   "ISEC_USERS"}});
}

namespace {

// Looks through the direct children of root only, comparing column 0 exactly and with case, and
// returns the first match. Gives null when no child has the name, for example when the tree has
// not been filled yet, so callers let the window settle first.
QTreeWidgetItem* child(QTreeWidgetItem* root, const QString& name)
{
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == name)
            return root->child(i);
    }
    return nullptr;
}

} // namespace

// Opens the storage manager once and walks it through four tree nodes, then does the same for the
// free-space window with one tablespace. Each step selects, waits for the reading to end, checks a
// value that comes from the scripted replies, and only then shoots.
void shootMonitorStorageWindows(MonitorGallery& monitor)
{
    monitor.gallery.promise({"storage_tablespaces", "storage_tablespace", "storage_datafile", "storage_rollback",
                             "freespace"});
    // Has to come before the windows are opened, because opening them already starts queries.
    scriptMonitorStorageServer(monitor.server);
    TfmMonitor& frame = monitor.monitor;

    auto* storage = openedWindow<TfmStorage>(frame, frame.mnStoragemanager1, "the storage manager");
    // The window reads in the background while paWait runs, so its fields can be relied on only
    // after this wait. The result of the wait is not looked at here; the checks that follow test
    // the loaded values.
    const auto settle = [storage] { gallery::waitFor([storage] { return !storage->paWait->running(); }); };
    settle();
    storage->showMaximized();
    storage->tvStorage->expandAll();
    storage->tvStorage->setCurrentItem(storage->tnTS);
    // Setting the current item in code is not a mouse click, so the click handler is called by
    // hand to load the page.
    storage->tvStorageClick();
    settle();
    gallery::expect(storage->dbgShow->dataModel()->rowCount() == 7, "the list of tablespaces");
    monitor.gallery.shoot(storage, QStringLiteral("storage_tablespaces"));

    storage->tvStorage->setCurrentItem(child(storage->tnTS, QStringLiteral("VESK_PR")));
    storage->tvStorageClick();
    settle();
    gallery::expect(storage->edTSName->text() == QStringLiteral("VESK_PR"), "the tablespace VESK_PR");
    monitor.gallery.shoot(storage, QStringLiteral("storage_tablespace"));

    // This file is the one that the scripted data file row describes; the other files of the tree
    // would get the same row back.
    storage->tvStorage->setCurrentItem(child(storage->tnDF, QStringLiteral("/u03/oradata/PROD/vesk_pr02.dbf")));
    storage->tvStorageClick();
    settle();
    // Page indexes start at 0, so this turns to the second page, to have the auto extend fields in
    // the picture.
    storage->pcDatafile->setCurrentIndex(1);
    gallery::expect(storage->cbDFEnableAuto->isChecked() && storage->edDFIncrement->text() == QStringLiteral("100"),
                    "the data file's auto extend");
    monitor.gallery.shoot(storage, QStringLiteral("storage_datafile"));

    storage->tvStorage->setCurrentItem(child(storage->tnRB, QStringLiteral("RBS01")));
    storage->tvStorageClick();
    settle();
    storage->pcRollback->setCurrentIndex(1);
    gallery::expect(storage->edRBNextSize->text() == QStringLiteral("512"), "the rollback segment RBS01");
    monitor.gallery.shoot(storage, QStringLiteral("storage_rollback"));
    storage->close();

    auto* freeSpace = openedWindow<TfmFreeSpace>(frame, frame.TableSpace1, "the free-space window");
    freeSpace->FormActivate();
    gallery::waitFor([freeSpace] { return !freeSpace->paWait->running(); });
    // Moves the list from its first row to VESK_PR. The new row can start another read, hence the
    // second wait before the segments are counted.
    freeSpace->quFree->locate(QStringLiteral("TABLESPACE"), QStringLiteral("VESK_PR"));
    gallery::waitFor([freeSpace] { return !freeSpace->paWait->running(); });
    // The six segments come back whichever tablespace is current, so it is locate() above that
    // makes the selected row match them.
    gallery::expect(freeSpace->dbgSegments->dataModel()->rowCount() == 6, "the segments of VESK_PR");
    monitor.gallery.shoot(freeSpace, QStringLiteral("freespace"));
    freeSpace->close();
}
