#include "sqleditor/core/projects/project.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "sqleditor/core/plsql/editpl.h"
#include "sqleditor/core/projects/createscript.h"
#include "sqleditor/core/projects/projectdialogs.h"
#include "sqleditor/core/projects/projectwindows.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>

#include <deque>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;
using oracle::scripted::Row;

class ChosenDialogs : public ProjectDialogs {
public:
    QStringList sourceFiles(QWidget*, const QString&) override { return files; }
    QString folder(QWidget*, const QString&) override { return chosenFolder; }
    QStringList files;
    QString chosenFolder;
};

QList<oracle::scripted::Column> rowColumns()
{
    return {{"PROJECT"}, {"TYPE"}, {"NAME"}, {"POSITION", FieldType::Integer}, {"FILE_DIR"}, {"DESCRIPTION"},
            {"COMMENT_LONG"}, {"ROWID"}};
}

QList<TfmEditPL*> editors()
{
    QList<TfmEditPL*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<TfmEditPL*>(widget); editor && editor->isVisible())
            found.append(editor);
    }
    return found;
}

// A project BILLING of four files under the key #SRC, which DIRECTORY maps under the root "#DRIVE"; the
// files lie in folders and names of another case than the rows give.
class ProjectTest : public EditorWindowTest {
protected:
    ProjectTest()
    {
        const QString src = files.path() + "/Src/PlSql/";
        write(src + "PckBill.sql", "create or replace package pckbill is\n  x number;\nend;\n/\n");
        write(src + "p_fail.SQL", "create or replace procedure p_fail is\nbegin\n  nothing;\nend;\n/\n");
        write(src + "P_Ok.sql", "create or replace procedure p_ok is\nbegin\n  null;\nend;\n/\n");
        write(src + "P_Old.sql", "create or replace procedure p_old is\nbegin\n  null;\nend;\n/\n");
        projectRows["BILLING"] = {{"BILLING", "PACKAGE", "PCKBILL", 1, "#SRC", "desc", QVariant(), "R1"},
                                  {"BILLING", "PROCEDURE", "P_FAIL", 2, "#SRC", "desc", QVariant(), "R2"},
                                  {"BILLING", "PROCEDURE", "P_OK", 3, "#SRC", "desc", QVariant(), "R3"},
                                  {"BILLING", "PROCEDURE", "P_OLD", 100, "#SRC", "desc", QVariant(), "R4"}};
        projectRows["DIRECTORY"] = {{"DIRECTORY", "ALL", "#SRC", -1000, "#DRIVE\\SRC\\PLSQL", QVariant(), QVariant(), "D1"}};
        server().on("select project from mivo_util.mivo_pl group by project order by project")
            .returns({{"PROJECT"}}, {{"BILLING"}, {"DIRECTORY"}});
        server().onPattern("where position=-1000 and project='DIRECTORY'")
            .returns({{"PROJECT"}, {"TYPE"}, {"NAME"}, {"POSITION", FieldType::Integer}, {"FILE_DIR"}},
                     {{"DIRECTORY", "ALL", "#DRIVE", -1000, files.path()},
                      {"DIRECTORY", "ALL", "#SRC", -1000, "#DRIVE\\SRC\\PLSQL"}});
        server().onPattern("^select proj\\.\\*,proj\\.rowid").answers([this](const Call& call) {
            Response response;
            response.columns = rowColumns();
            response.rows = projectRows.value(call.binds.value("PROJECT").toString());
            return response;
        });
        server().on("select  sysdate cas from dual").returns({{"CAS", FieldType::Date}}, {{QDateTime::currentDateTime()}});
        main->CurrentActiveProject = "billing";
        main->CurrentActiveType = "ALL";
        window = new TfmProject(*main);
        dialogs = std::make_shared<ChosenDialogs>();
        window->setDialogs(dialogs);
        window->show();
        EXPECT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); }));
    }
    ~ProjectTest() override
    {
        for (TfmEditPL* editor : editors())
            editor->close();
        delete window;
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    void settle() { ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window || !window->busy(); })); }

    // Opens a transaction of another window on the main session.
    void openOtherWork()
    {
        server().on("update emp set sal = sal").rowsProcessed(1);
        oracle::Query other(main->osOracle);
        other.setSQL("update emp set sal = sal");
        other.execute();
        ASSERT_TRUE(main->osOracle->inTransaction());
    }

    // Answers the next message boxes with `buttons` in turn and keeps their texts.
    void answer(QStringList buttons)
    {
        if (buttons.isEmpty())
            return;
        const QString button = buttons.takeFirst();
        onNextModal([this, button, buttons](QWidget* box) {
            asked.push_back(box->findChild<QLabel*>("Message")->text());
            box->findChild<QAbstractButton*>(button)->click();
            answer(buttons);
        });
    }

    QStringList sentCreates()
    {
        QStringList names;
        for (const Call& call : server().executed()) {
            const QString sql = oracle::scripted::ScriptedServer::normalised(call.sql);
            if (sql.startsWith("CREATE OR REPLACE"))
                names << sql.section(' ', 4, 4).toLower();
        }
        return names;
    }

    QTemporaryDir files;
    QMap<QString, QList<Row>> projectRows;
    QPointer<TfmProject> window;
    std::shared_ptr<ChosenDialogs> dialogs;
    std::deque<QString> asked;
};

TEST_F(ProjectTest, OpensTheActiveProjectAndShowsAFileFoundIgnoringCase)
{
    const Call rows = executedMatching("select proj.*,proj.rowid").last();
    EXPECT_EQ(rows.binds.value("PROJECT").toString(), "BILLING");
    EXPECT_EQ(rows.binds.value("TIP").toString(), "ALL");
    EXPECT_EQ(rows.binds.value("NAME").toString(), "%%");
    EXPECT_EQ(window->cbActiveProject->currentText(), "BILLING");
    EXPECT_EQ(window->cbActiveProject->count(), 2);
    EXPECT_EQ(window->quMIVO_PL->recordCount(), 4);

    window->quMIVO_PL->setRecNo(2);
    window->showCurrentFile();
    EXPECT_EQ(window->activeFile, files.path() + "/Src/PlSql/P_Ok.sql");
    EXPECT_TRUE(window->meFileCont->toPlainText().startsWith("create or replace procedure p_ok is"));
    window->quMIVO_PL->setRecNo(1);
    EXPECT_TRUE(window->meFileCont->toPlainText().isEmpty());

    // The type filter reads the rows again with the type chosen.
    window->cbType->setCurrentText("PROCEDURE");
    window->cbTypeChange();
    settle();
    EXPECT_EQ(executedMatching("select proj.*,proj.rowid").last().binds.value("TIP").toString(), "PROCEDURE");
    EXPECT_EQ(main->CurrentActiveType, "PROCEDURE");
}

// Every project and every folder row is taken, however many lie beyond the first read buffer.
TEST_F(ProjectTest, TheListsHoldEveryProjectAndFolderBeyondTheFirstReadBuffer)
{
    server().on("select project from mivo_util.mivo_pl group by project order by project")
        .generates({{"PROJECT"}}, 150, [](qint64 row, oracle::RowStore& into) {
            into.appendText(row < 149 ? QString("P%1").arg(row, 3, 10, QChar('0')) : QString("BILLING"));
        });
    const QString drive = files.path();
    server().onPattern("where position=-1000 and project='DIRECTORY'")
        .generates({{"PROJECT"}, {"TYPE"}, {"NAME"}, {"POSITION", FieldType::Integer}, {"FILE_DIR"}}, 151,
                   [drive](qint64 row, oracle::RowStore& into) {
                       into.appendText(QString("DIRECTORY"));
                       into.appendText(QString("ALL"));
                       into.appendText(row < 149 ? QString("#F%1").arg(row) : row == 149 ? QString("#DRIVE") : QString("#SRC"));
                       into.appendInteger(-1000);
                       into.appendText(row < 149 ? QString("C:\\OTHER") : row == 149 ? drive : QString("#DRIVE\\SRC\\PLSQL"));
                   });
    QPointer<TfmProject> many = new TfmProject(*main);
    const auto freeMany = qScopeGuard([&] { delete many.data(); });
    many->setDialogs(dialogs);
    many->show();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !many->busy(); }));
    EXPECT_EQ(many->cbActiveProject->count(), 150);
    EXPECT_EQ(many->cbActiveProject->findText("BILLING"), 149);
    ASSERT_EQ(many->quMIVO_PL->recordCount(), 4);
    many->quMIVO_PL->setRecNo(2);
    many->showCurrentFile();
    EXPECT_EQ(many->activeFile, files.path() + "/Src/PlSql/P_Ok.sql") << "the folders of the last rows are known";
}

TEST_F(ProjectTest, FilesThatCannotBeShownSayWhy)
{
    write(files.path() + "/Src/PlSql/Binary.sql", QByteArray("MZ\x90\0\x03\0", 6));
    projectRows["BILLING"] = {{"BILLING", "PROCEDURE", "GONE", 1, "#SRC", "desc", QVariant(), "R1"},
                              {"BILLING", "PROCEDURE", "BINARY", 2, "#SRC", "desc", QVariant(), "R2"},
                              {"BILLING", "PROCEDURE", "P_OK", 3, "#NOWHERE", "desc", QVariant(), "R3"}};
    window->cbActiveProjectChange();
    settle();
    const QStringList reasons = {"does not exist", "is not a text file", "#NOWHERE"};
    for (int record = 0; record < reasons.size(); ++record) {
        window->quMIVO_PL->setRecNo(record);
        window->showCurrentFile();
        EXPECT_TRUE(window->meFileCont->toPlainText().isEmpty());
        EXPECT_TRUE(window->meFileCont->placeholderText().contains(reasons.at(record)))
            << window->meFileCont->placeholderText().toStdString();
    }
    // The search stops at the first file it cannot read, naming it.
    window->BitBtn1Click();
    settle();
    EXPECT_FALSE(window->searching());
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains("GONE.SQL")) << prompts->errors.first().toStdString();
    EXPECT_TRUE(editors().isEmpty());
}

TEST_F(ProjectTest, SearchOpensEachChosenFileAndGoesOnWhenItsEditorCloses)
{
    window->edSearch->setText("PROCEDURE");
    answer({"Yes"});
    window->BitBtn1Click();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return editors().size() == 1; }));
    EXPECT_EQ(asked.at(0), "EDIT : P_FAIL");
    EXPECT_TRUE(editors().first()->mePLSQL->text().contains("procedure p_fail"));
    // The search waits for the editor without holding the window: nothing more is asked meanwhile.
    EXPECT_TRUE(window->searching());
    EXPECT_TRUE(window->searchWaiting());
    EXPECT_TRUE(window->isEnabled());
    fixtures::processEventsUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(asked.size(), 1u);

    answer({"No", "Cancel"});
    editors().first()->close();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->searching(); }));
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked.at(1), "EDIT : P_OK");
    EXPECT_EQ(asked.at(2), "EDIT : P_OLD");
    EXPECT_TRUE(editors().isEmpty());
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(ProjectTest, ClosingTheProjectWindowEndsTheSearch)
{
    window->edSearch->setText("PROCEDURE");
    answer({"Yes"});
    window->BitBtn1Click();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return editors().size() == 1; }));
    EXPECT_TRUE(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    QTimer* watcher = answerNextMessage("Cancel");
    editors().first()->close();
    fixtures::processEventsUntil([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_TRUE(watcher->isActive()) << "a question was asked after the project window closed";
    delete watcher;
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(ProjectTest, CompileAllReportsAFailingFileAndGoesOn)
{
    server().onPattern("^create or replace package pckbill");
    server().onPattern("^create or replace procedure p_fail").fails(6550, "line 3, column 3: PLS-00201: identifier 'NOTHING' must be declared");
    server().onPattern("^create or replace procedure p_ok");
    const int commitsBefore = server().commits() + static_cast<int>(executedMatching("commit").size());

    // Other work on the session is settled first; Cancel sends nothing.
    openOtherWork();
    answer({"Cancel"});
    window->btCompileAllClick();
    EXPECT_TRUE(sentCreates().isEmpty());
    EXPECT_FALSE(window->compiling());

    answer({"No"});
    window->btCompileAllClick();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->compiling(); }));
    EXPECT_FALSE(main->osOracle->inTransaction());
    // The failing file is compiled again in its own editor, which shows its errors; P_OLD (position 100) is
    // never sent.
    EXPECT_EQ(sentCreates(), QStringList({"pckbill", "p_fail", "p_fail", "p_ok"}));
    ASSERT_EQ(editors().size(), 1);
    EXPECT_EQ(editors().first()->CurrentFile, files.path() + "/Src/PlSql/p_fail.SQL");
    ASSERT_FALSE(prompts->errors.isEmpty());
    EXPECT_TRUE(prompts->errors.last().startsWith("P_FAIL: ORA-06550")) << prompts->errors.last().toStdString();
    EXPECT_FALSE(prompts->errors.last().contains("P_OK"));
    EXPECT_GE(server().commits() + static_cast<int>(executedMatching("commit").size()), commitsBefore + 3);

    // From the third row on, the first two are skipped.
    server().clearCalls();
    window->quMIVO_PL->setRecNo(2);
    window->btCompileAllClick();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->compiling(); }));
    EXPECT_EQ(sentCreates(), QStringList({"p_ok"}));
}

TEST_F(ProjectTest, CompileAllEndsWithOneMessageWhenTheSessionIsLost)
{
    server().dropConnections();
    window->btCompileAllClick();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->compiling(); }));
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains("ORA-03113")) << prompts->errors.first().toStdString();
    EXPECT_TRUE(editors().isEmpty());
}

TEST_F(ProjectTest, AddedFilesGetTheirFoldersKeyAndWaitWhileTheGuardIsCancelled)
{
    server().onPattern("^insert into MIVO_UTIL\\.MIVO_PL").out("ROWID_", "NEW").rowsProcessed(1);
    dialogs->files = {files.path() + "/Src/PlSql/New_One.sql", files.path() + "/Other/Two.sql"};
    openOtherWork();
    answer({"Cancel"});
    window->tbInsertClick();
    EXPECT_TRUE(executedMatching("insert into MIVO_UTIL.MIVO_PL").isEmpty());
    EXPECT_EQ(window->openWork(), OpenWork::Waiting);
    EXPECT_EQ(window->quMIVO_PL->recordCount(), 6);

    // Closing the window settles the rows with the rest of the session's work.
    answer({"Yes"});
    const int commits = server().commits();
    EXPECT_TRUE(window->close());
    const QList<Call> inserts = executedMatching("insert into MIVO_UTIL.MIVO_PL");
    ASSERT_EQ(inserts.size(), 2);
    EXPECT_EQ(server().commits(), commits + 1);
    const QList<QVariant> first = inserts.at(0).binds.values();
    for (const QVariant& value : QVariantList{"BILLING", "#SRC", "New_One", "desc", "ALL"})
        EXPECT_TRUE(first.contains(value)) << value.toString().toStdString();
    EXPECT_TRUE(inserts.at(1).binds.values().contains(QVariant((files.path() + "/Other").toUpper())));
}

TEST_F(ProjectTest, ADirectoryRowIsKeptAsAKeyAndEachPostIsCommitted)
{
    server().onPattern("^insert into MIVO_UTIL\\.MIVO_PL").out("ROWID_", "NEW").rowsProcessed(1);
    window->cbActiveProject->setCurrentText("directory");
    window->cbActiveProjectChange();
    settle();
    EXPECT_EQ(window->cbType->currentText(), "ALL");
    const int commits = server().commits();
    window->quMIVO_PL->append();
    window->quMIVO_PL->fieldByName("NAME")->setValue("LIB");
    window->quMIVO_PL->fieldByName("FILE_DIR")->setValue("/opt/lib");
    window->quMIVO_PL->post();
    settle(); // the change and its commit go in the background
    const QList<Call> inserts = executedMatching("insert into MIVO_UTIL.MIVO_PL");
    ASSERT_EQ(inserts.size(), 1);
    const QList<QVariant> values = inserts.first().binds.values();
    for (const QVariant& value : QVariantList{"DIRECTORY", "#LIB", "/OPT/LIB", -1000})
        EXPECT_TRUE(values.contains(value)) << value.toString().toStdString();
    EXPECT_EQ(server().commits(), commits + 1);
    EXPECT_EQ(window->openWork(), OpenWork::None);
}

TEST_F(ProjectTest, FindPathStoresTheKeyOfARowsFolder)
{
    server().onPattern("^update MIVO_UTIL\\.MIVO_PL set").rowsProcessed(1);
    projectRows["BILLING"][2][4] = (files.path() + "/Src/PlSql").toUpper();
    window->cbActiveProjectChange();
    settle();
    window->quMIVO_PL->setRecNo(2);
    const int commits = server().commits();
    window->miFindPathClick();
    settle(); // the change and its commit go in the background
    const QList<Call> updates = executedMatching("update MIVO_UTIL.MIVO_PL set");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_TRUE(updates.first().binds.values().contains(QVariant("#SRC")));
    EXPECT_EQ(updates.first().binds.value("ROWID_").toString(), "R3");
    EXPECT_EQ(server().commits(), commits + 1);
    EXPECT_EQ(window->quMIVO_PL->fieldByName("FILE_DIR")->asString(), "#SRC");
}

TEST_F(ProjectTest, TheProjectItemIsShownAndOpensTheWindow)
{
    delete window;
    EXPECT_FALSE(main->Project1->isVisible());
    registerProjectWindows(*main);
    ASSERT_TRUE(main->Project1->isVisible());
    ASSERT_TRUE(main->Project1->isEnabled());
    main->Project1->trigger();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* opened = qobject_cast<TfmProject*>(widget); opened && opened->isVisible())
            window = opened;
    }
    ASSERT_FALSE(window.isNull());
    settle();
    EXPECT_EQ(window->quMIVO_PL->recordCount(), 4);
    EXPECT_EQ(window->windowTitle(), "PROJECT  (SCOTT@TEST)");
}

class CreateScriptTest : public ProjectTest {
protected:
    TfmCreateScript* script(const QString& type)
    {
        auto* dialog = new TfmCreateScript(*main, {"BILLING", type, "", window->directoryMap()}, window);
        dialog->setDialogs(dialogs);
        dialog->show();
        EXPECT_TRUE(fixtures::processEventsUntil([&] { return !dialog->busy(); }));
        return dialog;
    }
};

TEST_F(CreateScriptTest, JoinsEveryBuiltFileOnceAndWritesTheScript)
{
    TfmCreateScript* dialog = script("ALL");
    EXPECT_EQ(executedMatching("select proj.*,proj.rowid").last().binds.value("TIP").toString(), "ALL");
    ASSERT_TRUE(dialog->meCreate->isVisible());
    EXPECT_TRUE(dialog->btCreate->isEnabled());
    const QStringList lines = dialog->meCreate->toPlainText().split('\n');
    EXPECT_EQ(lines.count("/"), 3 + 3);  // each file's own "/" line and the one after it
    EXPECT_EQ(lines.filter("create or replace").size(), 3);
    EXPECT_TRUE(lines.filter("p_old").isEmpty());

    dialog->btCreateClick();
    EXPECT_EQ(prompts->messages, QStringList({"DEFINE SCRIPT NAME!"}));
    dialogs->chosenFolder = files.path() + "/out";
    QDir().mkpath(dialogs->chosenFolder);
    dialog->btFolderClick();
    dialog->edName->setText("ALLPL");
    dialog->btCreateClick();
    EXPECT_EQ(prompts->messages.last(), "SCRIPT IS PREPARED");
    EXPECT_EQ(TextFile::load(files.path() + "/out/ALLPL.SQL").lines, lines);
    delete dialog;
}

TEST_F(CreateScriptTest, AFileThatCannotBeReadLeavesTheScriptHidden)
{
    QFile::remove(files.path() + "/Src/PlSql/P_Ok.sql");
    TfmCreateScript* dialog = script("PROCEDURE");
    EXPECT_EQ(executedMatching("select proj.*,proj.rowid").last().binds.value("TIP").toString(), "PROCEDURE");
    EXPECT_FALSE(dialog->meCreate->isVisible());
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains("P_OK.SQL")) << prompts->errors.first().toStdString();
    EXPECT_FALSE(dialog->btCreate->isEnabled());
    delete dialog;
}

} // namespace
