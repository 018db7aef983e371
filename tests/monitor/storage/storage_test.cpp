/*
 * Drives the storage manager window against a scripted Oracle server: its tree of tablespaces,
 * data files and rollback segments, the page for each kind, and the DDL that Apply and Delete
 * send. The fixture scripts the dictionary queries, opens the window and clears the recorded
 * calls, so that ddl() returns what a test itself caused. A test selects a node, edits the page,
 * applies, calls settle() and compares statements and prompts. The lists and the data file row are
 * fixture members read at the time of the query, so a test changes them before the action that
 * reads them again.
 */
#include "tests/monitor/monitorfixture.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "monitor/openers.h"
#include "monitor/storage/storage.h"
#include "platform/widgets/datasetmodel.h"
#include "tests/fixtures/windowwaiting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

// Holds the scripted database and the open window. The handlers capture this and read tablespaces
// and file when they are called, so a change to either shows in the next read without new
// scripting.
class StorageManager : public ::testing::Test {
protected:
    StorageManager()
    {
        f.scriptLogon();
        f.server->on("select tablespace_name name from dba_tablespaces order by tablespace_name")
            .answers([this](const Call&) {
                Response response;
                response.columns = {{"NAME"}};
                for (const QString& name : tablespaces)
                    response.rows.append({name});
                return response;
            });
        // The quote in o'k.dbf is there to test that file names are escaped in DDL.
        f.server->on("select name from v$datafile order by name")
            .returns({{"NAME"}}, {{"/u01/o'k.dbf"}, {"/u01/system01.dbf"}});
        // RBS1 and rbs cover both kinds of name: one in upper case, and one in lower case that
        // Oracle finds only when it is quoted.
        f.server->on("select segment_name name from dba_rollback_segs order by segment_name")
            .returns({{"NAME"}}, {{"RBS1"}, {"rbs"}});
        f.server->on("select tablespace_name from dba_tablespaces").returns({{"TABLESPACE_NAME"}},
                                                                            {{"RBS"}, {"TS1"}, {"USERS"}});
        // The answer does not depend on the bind: whichever tablespace is asked for, the row is
        // that of TS1. The tests therefore open TS1 when they check this page.
        f.server->onPattern("^select \\* from dba_tablespaces where tablespace_name=:ime")
            .returns({{"TABLESPACE_NAME"}, {"STATUS"}, {"CONTENTS"}, {"INITIAL_EXTENT", FieldType::Number},
                      {"NEXT_EXTENT", FieldType::Number}, {"PCT_INCREASE", FieldType::Number},
                      {"MIN_EXTENTS", FieldType::Number}, {"MAX_EXTENTS", FieldType::Number}},
                     {{"TS1", "ONLINE", "PERMANENT", "65536", "131072", "50", "1", "505"}});
        f.server->onPattern("^select \\* from dba_data_files where tablespace_name=:tsName")
            .returns({{"FILE_NAME"}, {"BYTES", FieldType::Number}, {"BLOCKS", FieldType::Number}},
                     {{"/u01/ts1.dbf", "104857600", "51200"}});
        // Answers with the current value of file for any data file node, so a test sets the row
        // first and then clicks.
        f.server->onPattern("^select df\\.\\*,vdf\\.status statOnline").answers([this](const Call&) {
            Response response;
            response.columns = {{"FILE_NAME"}, {"TABLESPACE_NAME"}, {"BYTES", FieldType::Number},
                                {"AUTOEXTENSIBLE"}, {"INCREMENT_BY", FieldType::Number},
                                {"MAXBLOCKS", FieldType::Number}, {"STATONLINE"}, {"BLOCKSIZE", FieldType::Number}};
            response.rows = {file};
            return response;
        });
        f.server->onPattern("^select \\* from dba_rollback_segs where segment_name=:ime")
            .returns({{"SEGMENT_NAME"}, {"TABLESPACE_NAME"}, {"STATUS"}, {"INITIAL_EXTENT", FieldType::Number},
                      {"NEXT_EXTENT", FieldType::Number}, {"MIN_EXTENTS", FieldType::Number},
                      {"MAX_EXTENTS", FieldType::Number}, {"PCT_INCREASE", FieldType::Number}},
                     {{"RBS1", "RBS", "ONLINE", "102400", "102400", "2", "32765", "0"}});
        // Accepts DDL with no rows. A test that wants a failure adds a narrower pattern of its
        // own, which then answers instead.
        f.server->onPattern("^(CREATE|ALTER|DROP) ");
        f.logOnAtStart();
        registerWindowOpeners(*f.window);
        f.window->mnStoragemanager1->trigger();
        w = qobject_cast<TfmStorage*>(f.window->mdiArea()->subWindowList().last());
        settle();
        // Forgets the statements of the logon and the opening, so the tests see their own.
        f.server->clearCalls();
    }

    // Waits for the window's background work. ASSERT_TRUE needs a void function, and a failure
    // leaves this helper but not the test that called it.
    void settle() { ASSERT_TRUE(fixtures::answered(*w->paWait)); }

    // Returns the recorded statements that do not begin with "select", in the order they were
    // sent. Nothing is cleared, so calls add up over a test unless it calls clearCalls() in
    // between.
    QStringList ddl() const
    {
        QStringList sent;
        for (const QString& sql : f.server->statements())
            if (!sql.startsWith("select", Qt::CaseInsensitive))
                sent.append(sql);
        return sent;
    }

    // Clicks a node with a real mouse event and waits for its page to be read. It must not be used
    // while the server holds a call, because settle() would wait for the answer; such a test calls
    // tvStorageClick() itself.
    void click(QTreeWidgetItem* node)
    {
        w->tvStorage->scrollToItem(node);
        QTest::mouseClick(w->tvStorage->viewport(), Qt::LeftButton, {}, w->tvStorage->visualItemRect(node).center());
        settle();
    }

    // Finds a direct child by its exact text, so "RBS1" and "rbs" stay apart. Returns null when
    // there is none, and click() does not check for that, so the name has to be in the tree.
    QTreeWidgetItem* child(QTreeWidgetItem* root, const QString& name) const
    {
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == name)
                return root->child(i);
        return nullptr;
    }

    static QStringList children(QTreeWidgetItem* root)
    {
        QStringList names;
        for (int i = 0; i < root->childCount(); ++i)
            names.append(root->child(i)->text(0));
        return names;
    }

    static QStringList items(const QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts.append(combo->itemText(i));
        return texts;
    }

    MonitorFixture f;
    QStringList tablespaces = {"RBS", "TS1", "USERS"};
    // The order follows the columns of the data file script, so file[2] is BYTES. Here 209715200
    // bytes are 200 MB, and the increment and maximum are counted in blocks of the last value,
    // 8192 bytes.
    QVariantList file = {"/u01/o'k.dbf", "USERS", "209715200", "YES", "1000", "4194302", "ONLINE", "8192"};
    TfmStorage* w = nullptr;
};

TEST_F(StorageManager, OpensFromTheMenuWhileConnectedWithItsTreeMenusAndTablespaceLists)
{
    for (QAction* item : {f.window->mnStoragemanager1, f.window->tbStorage, f.window->TableSpace1})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    EXPECT_EQ(w->windowTitle(), "Upravljalec uskladiščenja");
    EXPECT_EQ(w->pcStorage->currentWidget(), w->TabEmpty);
    EXPECT_EQ(w->tnTS->text(0), "Tablespaces");
    EXPECT_EQ(w->tnDF->text(0), "DataFiles");
    EXPECT_EQ(w->tnRB->text(0), "Rollback Segments");
    EXPECT_EQ(children(w->tnTS), QStringList({"RBS", "TS1", "USERS"}));
    EXPECT_EQ(children(w->tnDF), QStringList({"/u01/o'k.dbf", "/u01/system01.dbf"}));
    EXPECT_EQ(children(w->tnRB), QStringList({"RBS1", "rbs"}));
    EXPECT_EQ(items(w->cbDFTS), QStringList({"RBS", "TS1", "USERS"}));
    EXPECT_EQ(items(w->cbRBTableSpace), QStringList({"RBS", "TS1", "USERS"}));
    QStringList menus;
    // Flattens the menu bar into one list, each item indented by two blanks under its menu, so a
    // single comparison covers texts, order and nesting.
    for (QAction* menu : w->mmStorage->actions()) {
        menus.append(menu->text());
        for (QAction* item : menu->menu()->actions())
            menus.append("  " + item->text());
    }
    EXPECT_EQ(menus, QStringList({"&Datoteka", "  Izhod", "Tablespace", "  Kreiranje", "  Brisanje", "Datafile",
                                  "  Kreiranje", "  Brisanje", "Rollback Segment", "  Kreiranje", "  Brisanje"}));
    EXPECT_EQ(w->pmCreateDelete->actions().size(), 2);
    EXPECT_EQ(w->ppmCreate->text(), "Create");
    EXPECT_EQ(w->ppmDelete->text(), "Delete");
    EXPECT_TRUE(f.unmatched.isEmpty()) << f.unmatched.join('\n').toStdString();

    // After a disconnect the menu entries that need a session must be disabled again.
    f.window->mnDisconnectClick();
    EXPECT_FALSE(f.window->mnStoragemanager1->isEnabled());
    EXPECT_FALSE(f.window->mnAnalize->menuAction()->isEnabled());
}

TEST_F(StorageManager, RootsListEveryTablespaceWithItsFreeSpaceJoinedAndKeepTheColumnBlanks)
{
    // TEMP has neither a size nor free space. It still belongs in the list, which is what the
    // outer joins checked below are for: an inner join would drop a tablespace without a match.
    f.server->onPattern("from dba_tablespaces a,").returns(
        {{"TABLESPACE"}, {"STATUS"}, {"  size (M)"}, {"  free (M)"}},
        {{"USERS", "ONLINE", "        100.00", QVariant()}, {"TEMP", "ONLINE", QVariant(), QVariant()}});
    click(w->tnTS);
    EXPECT_EQ(w->pcStorage->currentWidget(), w->tabShow);
    const QString list = f.server->statements().last();
    EXPECT_TRUE(list.contains("a.tablespace_name=df.tablespace_name(+)  and  a.tablespace_name=f.tablespace_name(+)"))
        << list.toStdString();
    widgets::DataSetModel* model = w->dbgShow->dataModel();
    // Asserted, not just expected, because the checks below read columns 2 and 3.
    ASSERT_EQ(model->columnCount(), 4);
    // The leading blanks are part of the column name and have to reach the header untrimmed.
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "  size (M)");
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "  free (M)");
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->displayText(1, 0), "TEMP");

    f.server->onPattern("from dba_data_files order by").returns({{"FILE_NAME"}, {" SIZE (M)"}, {"STATUS"}},
                                                                 {{"/u01/ts1.dbf", "      100.00", "AVAILABLE"}});
    click(w->tnDF);
    // The alias needs its double quotes, as Oracle takes a name with blanks and brackets only when
    // quoted.
    EXPECT_TRUE(f.server->statements().last().contains("\" SIZE (M)\""));
    EXPECT_EQ(w->dbgShow->dataModel()->headerData(1, Qt::Horizontal).toString(), " SIZE (M)");

    f.server->on("select segment_name,status from dba_rollback_segs").returns({{"SEGMENT_NAME"}, {"STATUS"}},
                                                                              {{"SYSTEM", "ONLINE"}});
    click(w->tnRB);
    EXPECT_EQ(w->dbgShow->dataModel()->displayText(0, 0), "SYSTEM");
    EXPECT_TRUE(f.unmatched.isEmpty()) << f.unmatched.join('\n').toStdString();
}

TEST_F(StorageManager, ATablespaceSendsOnlyWhatChanged)
{
    click(child(w->tnTS, "TS1"));
    EXPECT_EQ(w->pcStorage->currentWidget(), w->TabTablespace);
    EXPECT_EQ(w->edTSName->text(), "TS1");
    // An existing tablespace is opened for changes, so its name is fixed and no data file can be
    // added from here.
    EXPECT_FALSE(w->edTSName->isEnabled());
    EXPECT_FALSE(w->btTSDFAdd->isEnabled());
    EXPECT_TRUE(w->rbTSOnline->isChecked());
    EXPECT_TRUE(w->rbTSPermanent->isChecked());
    // Sizes are shown in K: 65536 / 1024 = 64, and 131072 / 1024 = 128 for the next extent.
    EXPECT_EQ(w->edTSIniSize->text(), "64");
    EXPECT_EQ(w->edTSNextSize->text(), "128");
    EXPECT_EQ(w->edTSInc->text(), "50");
    EXPECT_EQ(w->edTSMin->text(), "1");
    EXPECT_TRUE(w->rbTSValue->isChecked());
    EXPECT_EQ(w->edTSValue->text(), "505");
    ASSERT_EQ(w->sgTSDataFiles->rowCount(), 1);
    EXPECT_EQ(w->sgTSDataFiles->item(0, 0)->text(), "/u01/ts1.dbf");
    // Data file sizes are shown in M: 104857600 / 1048576 = 100.
    EXPECT_EQ(w->sgTSDataFiles->item(0, 1)->text(), "100");
    EXPECT_EQ(w->sgTSDataFiles->item(0, 2)->text(), "51200");
    EXPECT_EQ(w->sgTSDataFiles->horizontalHeaderItem(1)->text(), "Size(M)");
    EXPECT_EQ(w->currAction, "Tablespace");
    EXPECT_EQ(w->currNewUpdate, "Modify");

    // Read Only alone runs nothing, and says so.
    w->cbTSReadOnly->click();
    // Drops the select statements of the page just read; ddl() would skip them anyway, but the DDL
    // of earlier steps has to go before each new comparison.
    f.server->clearCalls();
    w->btTSApply->click();
    settle();
    EXPECT_TRUE(ddl().isEmpty());
    EXPECT_EQ(f.prompts->messages, QStringList{"Nothing changed: no statement was run."});

    // Offline clears and disables Read Only; only the status change runs.
    w->rbTSOffline->click();
    EXPECT_FALSE(w->cbTSReadOnly->isChecked());
    EXPECT_FALSE(w->cbTSReadOnly->isEnabled());
    w->btTSApply->click();
    settle();
    // One statement although the page holds sizes, limits and contents as well: values equal to
    // those read are left out.
    EXPECT_EQ(ddl(), QStringList{"ALTER TABLESPACE \"TS1\" OFFLINE NORMAL"});
    EXPECT_EQ(f.prompts->messages.last(), "TABLESPACE UPDATED!");
    EXPECT_FALSE(w->meSQL->isVisible());

    // The page is the new snapshot: a changed next size alone goes next.
    w->edTSNextSize->setText("2");
    // The unit goes into the statement as chosen, so 2 with M becomes "NEXT 2 M" and is not
    // converted to K. The earlier status change is not sent a second time.
    w->spTSMNext->click();
    f.server->clearCalls();
    w->btTSApply->click();
    settle();
    EXPECT_EQ(ddl(), QStringList{"ALTER TABLESPACE TS1 DEFAULT STORAGE ( NEXT 2 M)"});

    // A size that is no number names its field and runs nothing.
    w->edTSIniSize->setText("6x");
    f.server->clearCalls();
    w->btTSApply->click();
    settle();
    EXPECT_TRUE(ddl().isEmpty());
    EXPECT_EQ(f.prompts->messages.last(), "Initial Size is not a whole number: 6x");
}

TEST_F(StorageManager, ANewTablespaceTakesItsDataFileFromTheDataFilePage)
{
    // Create follows the selected node, so the tablespace root is made current first.
    // setCurrentItem() alone does not read a page here, unlike click().
    w->tvStorage->setCurrentItem(w->tnTS);
    w->ppmCreate->trigger();
    settle();
    EXPECT_EQ(w->pcStorage->currentWidget(), w->TabTablespace);
    EXPECT_TRUE(w->edTSName->isEnabled());
    EXPECT_EQ(w->sgTSDataFiles->rowCount(), 1);
    QTest::keyClicks(w->edTSName, "ts9");
    EXPECT_EQ(w->edTSName->text(), "TS9");
    // Applied without a data file on purpose: the page must ask for one instead of sending an
    // incomplete statement.
    w->btTSApply->click();
    settle();
    EXPECT_EQ(f.prompts->messages, QStringList{"Define DATAFILE"});

    w->btTSDFAdd->click();
    EXPECT_EQ(w->pcStorage->currentWidget(), w->TabDatafile);
    // The file will belong to the tablespace being created, so neither its tablespace nor its
    // status can be chosen.
    EXPECT_FALSE(w->cbDFTS->isEnabled());
    EXPECT_FALSE(w->rbDFOnline->isEnabled());
    EXPECT_TRUE(w->edDFName->isEnabled());
    EXPECT_FALSE(w->edDFSize->isEnabled());
    QTest::keyClicks(w->edDFName, "f.dbf");
    w->rbDFFileSize->click();
    EXPECT_TRUE(w->edDFSize->isEnabled());
    w->edDFSize->setText("100");
    EXPECT_FALSE(w->edDFIncrement->isEnabled());
    // The background colour follows the enabled state: barvaForma while the field is locked,
    // barvaVnos once it takes input.
    EXPECT_EQ(w->edDFIncrement->palette().color(QPalette::Base), w->barvaForma);
    w->cbDFEnableAuto->click();
    EXPECT_TRUE(w->edDFIncrement->isEnabled());
    EXPECT_EQ(w->edDFIncrement->palette().color(QPalette::Base), w->barvaVnos);
    w->edDFIncrement->setText("10");
    w->rbDFUnlimited->click();
    EXPECT_FALSE(w->edDFValue->isEnabled());
    // On this path Apply sends nothing. It stores the clause in currDFNiz and goes back to the
    // tablespace page, where the next Apply puts it into CREATE TABLESPACE.
    w->btDFApply->click();
    settle();
    EXPECT_TRUE(ddl().isEmpty());
    EXPECT_EQ(w->pcStorage->currentWidget(), w->TabTablespace);
    EXPECT_EQ(w->currDFNiz, " DATAFILE 'f.dbf'  SIZE 100M  AUTOEXTEND ON  NEXT 10 M MAXSIZE UNLIMITED");

    // Added before Apply, because the tree is read again as soon as the tablespace has been
    // created.
    tablespaces.append("TS9");
    w->btTSApply->click();
    settle();
    EXPECT_EQ(ddl(), QStringList{"CREATE TABLESPACE TS9 DATAFILE 'f.dbf'  SIZE 100M  AUTOEXTEND ON  NEXT 10 M "
                                 "MAXSIZE UNLIMITED PERMANENT"});
    EXPECT_EQ(f.prompts->messages.last(), "TABLESPACE CREATED!");
    // TS9 comes last because the script returns the names in list order and does not sort.
    EXPECT_EQ(children(w->tnTS), QStringList({"RBS", "TS1", "USERS", "TS9"}));
    EXPECT_EQ(w->tvStorage->currentItem(), w->tnTS);
}

TEST_F(StorageManager, ADataFileShowsItsIncrementAtItsBlockSizeAndResizes)
{
    click(child(w->tnDF, "/u01/o'k.dbf"));
    EXPECT_EQ(w->pcStorage->currentWidget(), w->TabDatafile);
    EXPECT_FALSE(w->edDFName->isEnabled());
    EXPECT_FALSE(w->cbDFTS->isEnabled());
    EXPECT_EQ(w->cbDFTS->currentText(), "USERS");
    EXPECT_TRUE(w->rbDFOnline->isChecked());
    EXPECT_TRUE(w->rbDFUseExFile->isChecked());
    EXPECT_EQ(w->edDFSize->text(), "200");
    EXPECT_TRUE(w->cbDFEnableAuto->isChecked());
    // 1000 blocks of 8 KB.
    EXPECT_EQ(w->edDFIncrement->text(), "7.8125");
    EXPECT_TRUE(w->spDFMIncrement->isChecked());
    EXPECT_TRUE(w->rbDFUnlimited->isChecked());
    EXPECT_TRUE(w->edDFValue->text().isEmpty());

    w->rbDFFileSize->click();
    w->edDFSize->setText("300");
    // 300 * 1048576 bytes. Set before Apply, since the page is read again after the change and
    // would otherwise show 200.
    file[2] = "314572800";
    w->btDFApply->click();
    settle();
    // The quote in the name is doubled, as a string literal in SQL requires. The increment was not
    // touched, so no AUTOEXTEND clause is sent.
    EXPECT_EQ(ddl(), QStringList{"ALTER DATABASE DATAFILE '/u01/o''k.dbf'  RESIZE 300M"});
    EXPECT_EQ(f.prompts->messages, QStringList{"DATAFILE UPDATED!"});
    // The selected node is shown again.
    EXPECT_EQ(w->edDFSize->text(), "300");
    EXPECT_EQ(w->rDF.FileSize, "300");

    // A small increment of 2 KB blocks shows in K; a maximum below unlimited in M.
    file = {"/u01/o'k.dbf", "USERS", "209715200", "YES", "100", "5000", "OFFLINE", "2048"};
    // Another node is clicked to have the page read again; the row still comes from file.
    click(child(w->tnDF, "/u01/system01.dbf"));
    EXPECT_EQ(w->edDFIncrement->text(), "200");
    EXPECT_TRUE(w->spDFKIncrement->isChecked());
    EXPECT_TRUE(w->rbDFValue->isChecked());
    EXPECT_EQ(w->edDFValue->text(), "9.765625");
    EXPECT_TRUE(w->rbDFOffline->isChecked());
}

TEST_F(StorageManager, ANewSizeAndAnAutoextendChangeOfOneFileGoInTwoStatements)
{
    click(child(w->tnDF, "/u01/o'k.dbf"));
    w->rbDFFileSize->click();
    w->edDFSize->setText("300");
    // The page was read with M selected for the increment, so 16 goes out as "NEXT 16 M". The
    // maximum is unchanged and left out.
    w->edDFIncrement->setText("16");
    w->btDFApply->click();
    settle();
    // Oracle takes either RESIZE or an AUTOEXTEND clause in one ALTER DATABASE DATAFILE, so the
    // two changes cannot share a statement. One message covers both.
    EXPECT_EQ(ddl(), QStringList({"ALTER DATABASE DATAFILE '/u01/o''k.dbf'  RESIZE 300M",
                                  "ALTER DATABASE DATAFILE '/u01/o''k.dbf'   AUTOEXTEND ON  NEXT 16 M"}));
    EXPECT_EQ(f.prompts->messages, QStringList{"DATAFILE UPDATED!"});
}

TEST_F(StorageManager, AFailedStatementShowsTheServersMessageAloneAndSkipsTheStatusChange)
{
    click(child(w->tnDF, "/u01/o'k.dbf"));
    w->rbDFFileSize->click();
    w->edDFSize->setText("10");
    // Asks for a second statement, the status change, which must not be sent once the resize has
    // failed.
    w->rbDFOffline->click();
    f.server->onPattern("RESIZE").fails(3297, "file contains used data beyond requested RESIZE value");
    // With this flag set the window shows a statement in a box before running it, which accounts
    // for the one message below.
    f.window->debugFlag = true;
    w->btDFApply->click();
    settle();
    EXPECT_EQ(ddl(), QStringList{"ALTER DATABASE DATAFILE '/u01/o''k.dbf'  RESIZE 10M"});
    // The statement is shown before it runs, and in the memo while it runs.
    EXPECT_EQ(f.prompts->messages, QStringList{"ALTER DATABASE DATAFILE '/u01/o''k.dbf'  RESIZE 10M"});
    EXPECT_EQ(f.prompts->errors, QStringList{"ORA-03297: file contains used data beyond requested RESIZE value"});
    // After a failure the memo keeps the statement and the page keeps the typed size, so the user
    // can correct it and apply again.
    EXPECT_EQ(w->meSQL->toPlainText(), "ALTER DATABASE DATAFILE '/u01/o''k.dbf'  RESIZE 10M");
    EXPECT_EQ(w->pcStorage->currentWidget(), w->TabDatafile);
    EXPECT_EQ(w->edDFSize->text(), "10");
}

TEST_F(StorageManager, ARollbackSegmentSendsItsNextSizeWithoutAnOptimalSize)
{
    click(child(w->tnRB, "RBS1"));
    EXPECT_EQ(w->pcStorage->currentWidget(), w->TabRollback);
    EXPECT_EQ(w->cbRBTableSpace->currentText(), "RBS");
    EXPECT_EQ(w->edRBInitSize->text(), "100");
    EXPECT_EQ(w->edRBNextSize->text(), "100");
    // The scripted row has no column for the optimal size, so the field stays empty.
    EXPECT_TRUE(w->edRBOptSize->text().isEmpty());
    EXPECT_EQ(w->edRBMinNum->text(), "2");
    EXPECT_EQ(w->edRBMax->text(), "32765");
    // The list type is spelled out because the pointers are of different widget classes and would
    // not deduce to one type.
    for (QWidget* fixed : std::initializer_list<QWidget*>{w->edRBName, w->cbRBTableSpace, w->edRBInitSize, w->edRBMinNum})
        EXPECT_FALSE(fixed->isEnabled()) << fixed->objectName().toStdString();
    EXPECT_TRUE(w->edRBNextSize->isEnabled());
    w->edRBNextSize->setText("64");
    w->btRBApply->click();
    settle();
    // The empty optimal size is sent as OPTIMAL NULL along with the changed size; 64 is in K, the
    // unit in which 102400 bytes were shown as 100.
    EXPECT_EQ(ddl(), QStringList{"ALTER ROLLBACK SEGMENT RBS1 STORAGE ( NEXT 64 K OPTIMAL NULL )"});
    EXPECT_EQ(f.prompts->messages, QStringList{"ROLLBACK SEGMENT UPDATED"});
}

TEST_F(StorageManager, ARollbackSegmentRefusedUnderAutomaticUndoLeavesTheWindowUsable)
{
    // Started from the menu with no node selected: this action names its own kind of object,
    // unlike the popup's Create.
    w->mnRBKreiranje->trigger();
    settle();
    EXPECT_EQ(w->pcStorage->currentWidget(), w->TabRollback);
    EXPECT_TRUE(w->edRBName->isEnabled());
    // Typed in lower case; the field turns it into RBS2, as the statement below shows.
    QTest::keyClicks(w->edRBName, "rbs2");
    w->btRBApply->click();
    settle();
    EXPECT_EQ(f.prompts->messages, QStringList{"Define TABLESPACE NAME"});
    w->cbRBTableSpace->setCurrentText("RBS");
    // Narrower than the fixture's DDL pattern and added later, so this statement fails while other
    // DDL would still be accepted.
    f.server->onPattern("^CREATE ROLLBACK SEGMENT")
        .fails(30019, "Illegal rollback Segment operation in Automatic Undo mode");
    w->btRBApply->click();
    settle();
    EXPECT_EQ(ddl(), QStringList{"CREATE ROLLBACK SEGMENT RBS2 TABLESPACE \"RBS\""});
    EXPECT_EQ(f.prompts->errors, QStringList{"ORA-30019: Illegal rollback Segment operation in Automatic Undo mode"});
    EXPECT_EQ(w->edRBName->text(), "RBS2");
    // Opening another page proves that the failed run has ended and the tree takes clicks again.
    click(child(w->tnTS, "TS1"));
    EXPECT_EQ(w->pcStorage->currentWidget(), w->TabTablespace);
}

TEST_F(StorageManager, DeleteAsksAndDropsByDictionaryName)
{
    // Without a current node neither Delete nor Create knows its kind of object, so both just
    // prompt.
    w->tvStorage->setCurrentItem(nullptr);
    w->ppmDelete->trigger();
    settle();
    w->ppmCreate->trigger();
    settle();
    EXPECT_EQ(f.prompts->messages, QStringList({"Choose Action !", "Choose Action !"}));

    w->tvStorage->setCurrentItem(w->tnRB);
    // The selected node decides, not the menu: a tablespace action with the rollback root current
    // asks for a rollback segment.
    w->mnTSBrisanje->trigger();
    settle();
    EXPECT_EQ(f.prompts->messages.last(), "Chose ROLLBACK SEGMENT");

    w->tvStorage->setCurrentItem(child(w->tnDF, "/u01/o'k.dbf"));
    w->ppmDelete->trigger();
    settle();
    EXPECT_EQ(f.prompts->questions.last(), "DELETE DATAFILES   /u01/o'k.dbf");
    // The question is asked first and the refusal follows it, so a data file never leads to DDL
    // here.
    EXPECT_EQ(f.prompts->messages.last(), "YOU CAN DELETE DATAFILE ONLY WITH DROP TABLESPACE STATEMENT");
    EXPECT_TRUE(ddl().isEmpty());

    f.prompts->answer = false;
    w->tvStorage->setCurrentItem(child(w->tnTS, "TS1"));
    w->ppmDelete->trigger();
    settle();
    EXPECT_EQ(f.prompts->questions.last(), "DELETE TABLESPACES   TS1");
    EXPECT_TRUE(ddl().isEmpty());

    f.prompts->answer = true;
    // Taken out of the scripted list before the drop, so that the tree read afterwards no longer
    // holds TS1.
    tablespaces.removeAll("TS1");
    w->ppmDelete->trigger();
    settle();
    w->tvStorage->setCurrentItem(child(w->tnRB, "rbs"));
    w->mnRBBrisanje->trigger();
    settle();
    EXPECT_EQ(f.prompts->questions.last(), "DELETE ROLLBACK SEGMENTS   rbs");
    // Oracle folds unquoted names to upper case, so TS1 can go bare, but rbs without quotes would
    // mean RBS. Both drops appear because nothing was cleared between them.
    EXPECT_EQ(ddl(), QStringList({"DROP TABLESPACE TS1", "DROP ROLLBACK SEGMENT \"rbs\""}));
    EXPECT_EQ(children(w->tnTS), QStringList({"RBS", "USERS"}));
}

// Does not use the fixture, which scripts working dictionary queries and opens the window before a
// test body runs. Here the reads have to fail from the very first one.
TEST(StorageManagerRights, WithoutRightsOnTheDictionaryTheWindowOpensAndSaysWhy)
{
    MonitorFixture f;
    f.scriptLogon();
    f.server->onPattern("dba_tablespaces|v\\$datafile|dba_rollback_segs")
        .fails(942, "table or view does not exist");
    f.logOnAtStart();
    registerWindowOpeners(*f.window);
    f.window->mnStoragemanager1->trigger();
    auto* w = qobject_cast<TfmStorage*>(f.window->mdiArea()->subWindowList().last());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    // The opening's reads stop at the first failure: one box.
    EXPECT_EQ(f.prompts->errors, QStringList{"ORA-00942: table or view does not exist"});
    // The three roots exist without any data, so the window can still be worked.
    EXPECT_EQ(w->tvStorage->topLevelItemCount(), 3);
    w->tvStorage->setCurrentItem(w->tnTS);
    w->tvStorageClick();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    // The click reads again and fails again, adding one more box to the one from the opening.
    EXPECT_EQ(f.prompts->errors.size(), 2);
    // The page for a new tablespace has to open even though the dictionary cannot be read.
    w->mnTSKreiranje->trigger();
    EXPECT_EQ(w->pcStorage->currentWidget(), w->TabTablespace);
}

// A page the server holds: the tree waits for the answer, Break leaves the page as it was with no box, and
// the next click reads again.
TEST_F(StorageManager, APageIsReadInTheBackgroundAndBreakLeavesThePageAsItWas)
{
    // Holds the first read of the page only; the click at the end of the test gets the fixture's
    // answer.
    f.server->onPattern("^select \\* from dba_tablespaces where tablespace_name=:ime").blocksUntilBreak().once();
    w->tvStorage->setCurrentItem(child(w->tnTS, "TS1"));
    // Called directly, because click() would wait for the held answer.
    w->tvStorageClick();
    ASSERT_TRUE(f.server->waitForBlockedCall());
    EXPECT_FALSE(w->tvStorage->isEnabled());
    EXPECT_FALSE(w->btTSApply->isEnabled());
    w->paWait->breakRun();
    settle();
    EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
    // The page changes once its data has arrived, so after Break the empty page from the opening
    // is still there.
    EXPECT_EQ(w->pcStorage->currentWidget(), w->TabEmpty);
    EXPECT_TRUE(w->tvStorage->isEnabled());
    click(child(w->tnTS, "TS1"));
    EXPECT_EQ(w->pcStorage->currentWidget(), w->TabTablespace);
    EXPECT_EQ(w->edTSName->text(), "TS1");
}

} // namespace
