#include "sqleditor/core/querywindows/masterdetail.h"

#include "tests/sqleditor/editorfixture.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/text/textfile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace oracle::scripted;

const QString kMasterText = "SELECT rowid, d.*\nFROM \"SCOTT\".\"DEPT\" d\nwhere dname like :SNAME";
const QString kDetailText = "SELECT\n*\nFROM \"SCOTT\".\"EMP\"\nWHERE \"DEPTNO\"=:DEPTNO";

class MasterDetailTest : public EditorWindowTest {
protected:
    MasterDetailTest()
    {
        main->connUser = "scott";
        ScriptedServer& server = *fixture.server;
        server.onPattern("SELECT USERNAME FROM ALL_USERS").returns({{"USERNAME"}}, {{"HR"}, {"SCOTT"}});
        server.onPattern("FROM ALL_TAB_COLUMNS WHERE OWNER=:upor").answers([](const Call& call) {
            Response response;
            response.columns = {{"COLUMN_NAME"}, {"DATA_TYPE"}};
            if (call.binds.value("TABELA") == "DEPT")
                response.rows = {{"DEPTNO", "NUMBER"}, {"DNAME", "VARCHAR2"}};
            else
                response.rows = {{"EMPNO", "NUMBER"}, {"ENAME", "VARCHAR2"}, {"DEPTNO", "NUMBER"}};
            return response;
        });
        server.onPattern("from all_cons_columns pk").answers([](const Call& call) {
            Response response;
            response.columns = {{"COLUMN_NAME"}, {"DATA_TYPE"}};
            if (call.binds.value("TABELA") == "DEPT")
                response.rows = {{"DEPTNO", "NUMBER"}};
            return response;
        });
        server.onPattern("select table_name from all_tab_columns").returns({{"TABLE_NAME"}}, {{"DEPT"}, {"EMP"}});
        server.onPattern("where dname like :SNAME").answers([](const Call& call) {
            Response response;
            response.columns = {{"ROWID", oracle::FieldType::RowId}, {"DEPTNO", oracle::FieldType::Integer}, {"DNAME"}};
            if (call.binds.value("SNAME") == "%")
                response.rows = {{"AAA1", 10, "ACCOUNTING"}, {"AAA2", 20, "RESEARCH"}};
            else
                response.rows = {{"AAA2", 20, "RESEARCH"}};
            return response;
        });
        server.onPattern("WHERE \"DEPTNO\"=:DEPTNO").answers([](const Call& call) {
            Response response;
            response.columns = {{"EMPNO", oracle::FieldType::Integer}, {"ENAME"}, {"DEPTNO", oracle::FieldType::Integer}};
            const qint64 dept = call.binds.value("DEPTNO").toLongLong();
            if (dept == 10)
                response.rows = {{7782, "CLARK", 10}};
            else if (dept == 20)
                response.rows = {{7369, "SMITH", 20}, {7566, "JONES", 20}};
            return response;
        });
    }
    ~MasterDetailTest() override
    {
        if (window) {
            for (oracle::DataSet* dataSet : window->quD) {
                dataSet->cancel();
                dataSet->cancelUpdates();
            }
            window->close();
        }
    }

    QString mdqFile(const MdqDefinitions& definitions)
    {
        const QString path = folder.filePath("dept.mdq");
        TextFile::save(path, writeMdq(definitions, path));
        return path;
    }

    TfmMasterDetail* openWithFile()
    {
        const QString path = mdqFile({MdqQuery{"SCOTT", "", "DEPT", kMasterText},
                                      MdqQuery{"SCOTT", "DEPT", "EMP", kDetailText}, MdqQuery()});
        main->CurrentMDQInitDir = folder.path();
        main->CurrentMDQLast = "dept.mdq";
        window = new TfmMasterDetail(*main);
        window->show();
        EXPECT_TRUE(settled());
        return window;
    }
    // The window's reads have their answers.
    bool settled() const
    {
        return QTest::qWaitFor([this] { return !window || !window->busy(); }, 5000);
    }

    QTemporaryDir folder;
    QPointer<TfmMasterDetail> window;
};

TEST_F(MasterDetailTest, TheLastFileOpensAndADetailFollowsItsMaster)
{
    openWithFile();
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join("|").toStdString();
    EXPECT_EQ(window->pcPages->currentWidget(), window->tabGrid);
    ASSERT_TRUE(window->quD[0]->active());
    ASSERT_TRUE(window->quD[1]->active());
    EXPECT_TRUE(window->dbgD2->isVisibleTo(window));
    EXPECT_EQ(window->dbgD2->model()->rowCount(), 1) << "CLARK of department 10";

    window->quD[0]->next();
    ASSERT_TRUE(settled());
    EXPECT_EQ(window->dbgD2->model()->rowCount(), 2) << "the detail reopened for department 20";
    EXPECT_EQ(fixture.server->executed().last().binds.value("DEPTNO").toLongLong(), 20);

    EXPECT_TRUE(window->paBott->isVisibleTo(window)) << "the master has a variable";
    EXPECT_EQ(window->laGet[0]->text(), "NAME:");
    EXPECT_EQ(window->edGet[0]->text(), "%");
    EXPECT_FALSE(window->edGet[1]->isVisibleTo(window));
    window->edGet[0]->setText("RES%");
    window->btRefresh->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(window->dbgD1->model()->rowCount(), 1);
    QStringList sent;
    for (const Call& call : fixture.server->executed()) {
        if (call.sql.contains(":SNAME"))
            sent.append(call.binds.value("SNAME").toString());
    }
    EXPECT_EQ(sent.last(), "RES%") << "the value typed is bound, never pasted";
}

TEST_F(MasterDetailTest, DefiningAQueryOnTheDefinitionPage)
{
    window = new TfmMasterDetail(*main);
    window->show();
    ASSERT_TRUE(settled());
    window->tbD1->click();
    EXPECT_EQ(window->pcPages->currentWidget(), window->tabDefinition);
    EXPECT_EQ(window->cbUser->currentText(), "SCOTT") << "the connected user, upper-cased";
    window->cbTabela->setCurrentText("DEPT");
    EXPECT_TRUE(window->BtKolone->isEnabled());
    window->BtKolone->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(window->meMastQuery->toPlainText(), "SELECT\n*\nFROM \"SCOTT\".\"DEPT\"");
    ASSERT_EQ(window->sgMastCol->rowCount(), 2);
    window->sgMastColClick(1);
    EXPECT_EQ(window->meMastQuery->toPlainText(), "SELECT\n\"DNAME\"\nFROM \"SCOTT\".\"DEPT\"");

    window->meMastQuery->setPlainText("select * from dept where a=:IA and b=:IB and c=:SC and d=:SD");
    window->btMastExecute->click();
    EXPECT_EQ(prompts->messages.value(0), "The master query may have at most 3 different variables!");
    window->meMastQuery->setPlainText("select * from dept where t > to_date('10:30','HH24:MI')");
    window->btMastExecute->click();
    EXPECT_EQ(prompts->messages.value(1), "VARIABLE MUST BEGIN WITH I(integer),S(string)!");
    EXPECT_FALSE(window->quD[0]->active());
    EXPECT_FALSE(fixture.server->statements().join("|").contains("from dept where")) << "nothing was opened";
}

TEST_F(MasterDetailTest, AMasterWithoutPrimaryKeyCannotBeFollowed)
{
    openWithFile();
    window->aQuerry[0].table = "NOKEY";
    window->tbD2->click();
    window->cbMaster->setItemText(0, "NOKEY");
    window->linkToMaster(true);
    ASSERT_TRUE(settled());
    EXPECT_EQ(prompts->messages.value(0), "Table NOKEY has no primary key: a detail cannot follow it.");
    EXPECT_TRUE(window->currWherePogoj.isEmpty());
}

TEST_F(MasterDetailTest, CommitSendsTheRowsInTheBackgroundAndABreakCommitsNothing)
{
    openWithFile();
    oracle::DataSet* master = window->quD[0];
    master->edit();
    master->fieldByName("DNAME")->setAsString("FINANCE");
    master->post();
    ASSERT_TRUE(window->spCommit->isEnabled());
    fixture.server->onPattern("update .*DEPT.* set .*DNAME").blocksUntilBreak();

    window->spCommit->click();
    ASSERT_TRUE(fixture.server->waitForBlockedCall());
    EXPECT_TRUE(window->busy());
    window->wait->breakRun();
    ASSERT_TRUE(settled());
    EXPECT_EQ(fixture.server->commits(), 0);
    EXPECT_TRUE(prompts->errors.isEmpty()) << "a break is no error";
    EXPECT_TRUE(master->updatesPending());
    EXPECT_TRUE(window->spCommit->isEnabled());

    fixture.server->onPattern("update .*DEPT.* set .*DNAME").fails(54, "resource busy and acquire with NOWAIT specified");
    window->spCommit->click();
    ASSERT_TRUE(settled());
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains("ORA-00054"));
    EXPECT_EQ(fixture.server->commits(), 0);
    EXPECT_TRUE(master->updatesPending());

    fixture.server->onPattern("update .*DEPT.* set .*DNAME").rowsProcessed(1);
    window->spCommit->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(fixture.server->commits(), 1);
    EXPECT_FALSE(master->updatesPending());
    EXPECT_FALSE(window->spCommit->isEnabled());
    EXPECT_EQ(master->fieldByName("DNAME")->asString(), "FINANCE");
}

TEST_F(MasterDetailTest, ClosingWithPendingChangesAsks)
{
    openWithFile();
    oracle::DataSet* master = window->quD[0];
    ASSERT_TRUE(master->cachedUpdates()) << "the master selects ROWID";
    master->edit();
    master->fieldByName("DNAME")->setAsString("FINANCE");
    master->post();
    EXPECT_TRUE(window->spCommit->isEnabled());

    QString question;
    answerNextMessage("Cancel", &question);
    window->close();
    EXPECT_TRUE(question.contains("\n - " + window->windowTitle() + "\n")) << question.toStdString();
    ASSERT_TRUE(window);
    EXPECT_TRUE(master->updatesPending());

    fixture.server->onPattern("update .*DEPT.* set .*DNAME").rowsProcessed(1);
    answerNextMessage("Yes");
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_GE(fixture.server->commits(), 1);
    EXPECT_EQ(fixture.server->inTransaction(), false);
}

TEST_F(MasterDetailTest, ABadFileChangesNothingAndSavingKeepsTheDefinitions)
{
    openWithFile();
    const MdqDefinitions before = window->aQuerry;
    const QString bad = folder.filePath("bad.mdq");
    TextFile::save(bad, {"SCOTT", "", "DEPT", "select 1 from dual", ""});
    EXPECT_THROW(window->loadMdqFile(bad), MdqError);
    EXPECT_EQ(window->aQuerry, before);
    EXPECT_TRUE(window->quD[0]->active() && window->quD[1]->active());
    EXPECT_EQ(main->CurrentMDQLast, "dept.mdq");

    const QString saved = folder.filePath("copy.mdq");
    window->saveMdqFile(saved);
    EXPECT_EQ(main->CurrentMDQLast, "copy.mdq");
    EXPECT_EQ(readMdq(TextFile::load(saved).lines, saved), before);

    window->tbClearClick();
    EXPECT_FALSE(window->quD[0]->active());
    EXPECT_EQ(window->pcPages->currentWidget(), window->tabEmpty);
    EXPECT_FALSE(window->aQuerry[0].defined());
}

// The master's row changes while the detail of the row before is still read: that read is broken and the
// detail is read again with the master's values of the moment, so the last row wins.
TEST_F(MasterDetailTest, ARowChangeDuringADetailReadReadsItAgainForTheLastRow)
{
    openWithFile();
    fixture.server->onPattern("WHERE \"DEPTNO\"=:DEPTNO").once().blocksUntilBreak();
    window->quD[0]->next(); // department 20: its employees are held on the server
    ASSERT_TRUE(fixture.server->waitForBlockedCall());
    EXPECT_TRUE(window->busy());
    EXPECT_TRUE(window->wait->strip()->isVisible());
    EXPECT_FALSE(window->btRefresh->isEnabled());

    window->quD[0]->prior(); // back to department 10 before the answer
    ASSERT_TRUE(settled());
    EXPECT_EQ(fixture.server->breaks(), 1);
    ASSERT_EQ(window->dbgD2->model()->rowCount(), 1);
    EXPECT_EQ(window->quD[1]->fieldByName("ENAME")->asString(), "CLARK");
    EXPECT_EQ(executedMatching("WHERE \"DEPTNO\"=:DEPTNO").last().binds.value("DEPTNO").toLongLong(), 10);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join("|").toStdString();
    EXPECT_FALSE(window->wait->strip()->isVisible());
    EXPECT_TRUE(window->btRefresh->isEnabled());
}

// The master read again (Refresh) as the user meets a server that answers late or fails.
TEST_F(MasterDetailTest, BreakAFailureOrClosingEndTheMastersReadCleanly)
{
    enum class End { Break, Failure, Close };
    for (const End end : {End::Break, End::Failure, End::Close}) {
        SCOPED_TRACE(int(end));
        prompts->errors.clear();
        openWithFile();
        const int breaks = fixture.server->breaks();
        oracle::scripted::Rule& rule = fixture.server->onPattern("where dname like :SNAME").once();
        if (end == End::Failure)
            rule.fails(942, "table or view does not exist");
        else
            rule.blocksUntilBreak();
        window->btRefresh->click();
        if (end != End::Failure) {
            ASSERT_TRUE(fixture.server->waitForBlockedCall());
        }
        if (end == End::Break) {
            window->wait->breakButton()->click();
        } else if (end == End::Close) {
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(window) << "the window closes at once";
            EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.server->breaks() == breaks + 1; }));
            continue;
        }
        ASSERT_TRUE(settled());
        EXPECT_EQ(prompts->errors, end == End::Failure ? QStringList{"ORA-00942: table or view does not exist"}
                                                       : QStringList{});
        EXPECT_FALSE(window->quD[0]->active());
        EXPECT_FALSE(window->quD[1]->active()) << "the detail follows its closed master";
        EXPECT_TRUE(window->btRefresh->isEnabled());
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
