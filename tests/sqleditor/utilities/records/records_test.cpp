/*
 * Checks the windows for installation records, user comments and files read from the server, with
 * the functions that build the record statements. The installation tests run against a small table
 * kept in memory, so what a post, insert or delete changes is what the following select returns. A
 * post goes from the typed fields to a statement with binds, then to the commit, and last to a
 * fresh read of the list. The comments tests use real files in a temporary folder, and the reader
 * tests script the text the server would send back. Opening a record or reader window already
 * starts a read, so a test waits for its answer before going on.
 */
#include "sqleditor/utilities/records/berifile.h"
#include "sqleditor/utilities/records/comments.h"
#include "sqleditor/utilities/records/instusers.h"
#include "sqleditor/utilities/records/recordslogic.h"
#include "sqleditor/utilities/records/recordswindows.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/text/textfile.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;
using oracle::scripted::Row;
using Values = QList<std::pair<QString, QVariant>>;
using Button = widgets::TDBNavigator::Button;

// ---------------------------------------------------------------------------------------------------------
// The statements a post sends

TEST(InstStatements, AnUpdateSendsOnlyTheChangedColumnsAsBinds)
{
    // INST_SAVE starts as null and the last case sets it to an empty text. Oracle stores both as
    // null, so this is no change and the column must not appear in the update.
    const Values before{{"INST_DESC", "MAIN OFFICE"}, {"INST_VERSION", "19.3"}, {"INST_OS", "Debian 12"},
                        {"INST_SAVE", QVariant()}};
    struct Case {
        const char* name;
        Values after;
        QString sql; // empty: nothing to send
        Values binds;
    };
    // The description is upper-cased before it is sent, and a text that was emptied is bound as
    // null. The quote in main'office needs no treatment because it travels in a bind.
    const Case cases[] = {
        {"nothing changed", before, QString(), {}},
        {"one column", {{"INST_DESC", "MAIN OFFICE"}, {"INST_VERSION", "21.1"}, {"INST_OS", "Debian 12"}, {"INST_SAVE", QVariant()}},
         "update mivo_util.mivo_inst set INST_VERSION = :INST_VERSION where rowid = :RID",
         {{"INST_VERSION", "21.1"}, {"RID", "AAA1"}}},
        {"the key typed in lower case, a text emptied, an empty text left empty",
         {{"INST_DESC", "main'office"}, {"INST_VERSION", "19.3"}, {"INST_OS", ""}, {"INST_SAVE", ""}},
         "update mivo_util.mivo_inst set INST_DESC = :INST_DESC, INST_OS = :INST_OS where rowid = :RID",
         {{"INST_DESC", "MAIN'OFFICE"}, {"INST_OS", QVariant()}, {"RID", "AAA1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<records::InstStatement> update = records::updateStatement("AAA1", before, c.after);
        // Without a change there is no statement at all, which spares the server an update with an
        // empty set list.
        if (c.sql.isEmpty()) {
            EXPECT_FALSE(update.has_value());
            continue;
        }
        ASSERT_TRUE(update.has_value());
        EXPECT_EQ(update->sql, c.sql);
        // The comparison is of lists, so the order counts as well: the binds follow the columns in
        // the set clause, and the rowid comes last.
        EXPECT_EQ(update->binds, c.binds);
    }
}

// Both the description and the instance are required. A value made of blanks counts as missing,
// and so does a column that is not in the list at all.
TEST(InstStatements, AnInsertNeedsTheInstallationAndItsInstanceAndReturnsTheNewRowid)
{
    EXPECT_EQ(records::missingRequired({{"INST_DESC", "X"}, {"INST_INSTANCE", "  "}}), "INST_INSTANCE");
    EXPECT_EQ(records::missingRequired({{"INST_INSTANCE", "PROD"}}), "INST_DESC");
    EXPECT_FALSE(records::missingRequired({{"INST_DESC", "X"}, {"INST_INSTANCE", "prod"}}).has_value());

    // The null column is left out of the statement, and so is ROWID, which the server assigns
    // itself. The last bind, RID, starts empty because the returning clause fills it with the new
    // rowid.
    const records::InstStatement insert =
        records::insertStatement({{"INST_DESC", "new site"}, {"INST_INSTANCE", "test"}, {"INST_VERSION", QVariant()},
                                  {"INST_INIT", "db_name=TEST"}, {"ROWID", "ignored"}});
    EXPECT_EQ(insert.sql, "insert into mivo_util.mivo_inst (INST_DESC, INST_INSTANCE, INST_INIT) values "
                          "(:INST_DESC, :INST_INSTANCE, :INST_INIT) returning rowid into :RID");
    EXPECT_EQ(insert.binds, (Values{{"INST_DESC", "NEW SITE"}, {"INST_INSTANCE", "TEST"}, {"INST_INIT", "db_name=TEST"},
                                    {"RID", QString()}}));
}

TEST(CommentsText, TheMemoGoesToTheFileAndBackUnchanged)
{
    // The samples are the awkward ones for splitting into lines: no text, no final line end, an
    // empty line in the middle, a final line end, and letters outside ASCII with a tab and a space
    // before the line end.
    for (const QString& memo : {QString(), QStringLiteral("one"), QStringLiteral("one\n\nthree\n"),
                                QStringLiteral("čšž \t x\n")}) {
        const TextList read = TextFile::decode(TextFile::encode(records::commentLines(memo), TextFormat{}));
        EXPECT_EQ(records::memoText(read.lines), memo);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The installation records

// MIVO_UTIL.MIVO_INST on the scripted server: its select by the search pattern, updates, inserts and
// deletes by ROWID change the rows the next select returns.
class InstTable {
public:
    // The handlers below capture this object and change its rows, so it must not move or be
    // destroyed while the server can still call them.
    explicit InstTable(oracle::scripted::ScriptedServer& server)
    {
        const fixtures::SchemaTable& table = fixtures::schemaTable("MIVO_UTIL.MIVO_INST");
        columns = table.columns;
        columns.append({"ROWID", FieldType::RowId, 18});
        // The rowid is the last cell of a row, and indexOf() relies on that place. The first row
        // comes from the schema fixture and gets AAA1.
        Row main = table.rows.at(0);
        main.append("AAA1");
        rows.append(main);
        // The second row is null except for four cells. Its init file text of 5003 characters ends
        // in END, so a text cut anywhere on the way to the window shows up in the comparison.
        Row production(columns.size());
        production[0] = "PRODUCTION";
        production[1] = "PRD";
        production[6] = QString(5000, 'i') + "END";
        production[columns.size() - 1] = "AAA2";
        rows.append(production);

        server.onPattern("^select xxx\\.\\*,xxx\\.rowid from mivo_util\\.mivo_inst xxx where inst_desc like :uporabnik$")
            .answers([this](const Call& call) {
                // The LIKE pattern is turned into a regular expression: it is split at each %, the
                // pieces are escaped and then joined with ".*". "PRO%" becomes "^PRO.*$", which
                // finds PRODUCTION but not MAIN OFFICE, and a single "%" finds both rows.
                QStringList parts = call.binds.value("UPORABNIK").toString().split('%');
                for (QString& part : parts)
                    part = QRegularExpression::escape(part);
                const QRegularExpression like("^" + parts.join(".*") + "$");
                Response response;
                response.columns = columns;
                for (const Row& row : rows) {
                    if (like.match(row.at(0).toString()).hasMatch())
                        response.rows.append(row);
                }
                return response;
            });
        server.onPattern("^update mivo_util\\.mivo_inst set ").answers([this](const Call& call) {
            // The row is taken by reference so that the change stays in the table. RID picks the
            // row and is no column, so the loop skips it.
            Row& row = rows[indexOf(call.binds.value("RID").toString())];
            for (auto it = call.binds.begin(); it != call.binds.end(); ++it) {
                if (it.key() != "RID")
                    row[column(it.key())] = it.value();
            }
            Response response;
            response.rowsProcessed = 1;
            return response;
        });
        server.onPattern("^insert into mivo_util\\.mivo_inst ").answers([this](const Call& call) {
            Row row(columns.size());
            for (auto it = call.binds.begin(); it != call.binds.end(); ++it) {
                if (it.key() != "RID")
                    row[column(it.key())] = it.value();
            }
            // The new row gets a rowid unlike the two existing ones. The same value goes back in
            // the out bind, which is how the window learns which record it has just inserted.
            row[columns.size() - 1] = "AAA9";
            rows.append(row);
            Response response;
            response.rowsProcessed = 1;
            response.outValues.insert("RID", "AAA9");
            return response;
        });
        server.onPattern("^delete from mivo_util\\.mivo_inst where rowid = :rid$").answers([this](const Call& call) {
            rows.removeAt(indexOf(call.binds.value("RID").toString()));
            Response response;
            response.rowsProcessed = 1;
            return response;
        });
    }

    // An unknown name marks the test as failed and then returns 0, so a handler can finish its
    // answer instead of reading outside the row.
    int column(const QString& name) const
    {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns.at(i).name == name)
                return int(i);
        }
        ADD_FAILURE() << "no column " << name.toStdString();
        return 0;
    }
    // Rows are found by the rowid in their last cell. A missing one fails the test and falls back
    // to the first row, which exists as long as the table is not empty.
    int indexOf(const QString& rowId) const
    {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).last().toString() == rowId)
                return int(i);
        }
        ADD_FAILURE() << "no row " << rowId.toStdString();
        return 0;
    }

    QList<oracle::scripted::Column> columns;
    QList<Row> rows;
};

class InstUsers : public EditorWindowTest {
protected:
    // The table has to script its answers before the window is built, which the initializer list
    // guarantees. EXPECT is used here because the ASSERT macros return from the function and
    // cannot be used in a constructor.
    InstUsers() : table(server())
    {
        window = new TfmInstUsers(*main);
        window->show();
        EXPECT_TRUE(fixtures::answered(*window->paWait));
    }
    ~InstUsers() override { delete window; }

    // Reads the field of the current record in the data set, not the text of a control, so it also
    // works for columns without an edit field.
    QString shown(const char* column) const { return window->quInstUsers->fieldByName(column)->asString(); }
    // Selecting the whole text first makes the insert replace it rather than add to it. The
    // textEdited signal is then sent explicitly, because it is the one that stands for a change
    // made by the user.
    void type(widgets::TDBEdit* edit, const QString& value)
    {
        edit->setFocus();
        edit->selectAll();
        edit->insert(value);
        emit edit->textEdited(edit->text());
    }
    // Opens a transaction on the main session, as another window's unsaved change does.
    void openTransaction()
    {
        server().on("update vesk.partner set naziv = naziv");
        oracle::Query other(main->osOracle);
        other.setSQL("update vesk.partner set naziv = naziv");
        other.execute();
        // Without an open transaction the tests built on this helper would pass or fail for the
        // wrong reason, so the state is confirmed here.
        ASSERT_TRUE(main->osOracle->inTransaction());
    }
    // Returns the search patterns in the order sent. Its length also tells how often the list was
    // read, the read on opening included.
    QStringList selectPatterns()
    {
        QStringList patterns;
        for (const Call& call : executedMatching("from mivo_util.mivo_inst xxx"))
            patterns.append(call.binds.value("UPORABNIK").toString());
        return patterns;
    }

    InstTable table;
    TfmInstUsers* window = nullptr;
};

TEST_F(InstUsers, OpensOnEveryRecordWithTheInitFileWholeAndSearchesByTheBeginningOfTheName)
{
    EXPECT_EQ(window->quInstUsers->recordCount(), 2);
    EXPECT_EQ(window->dbeInstDesc->text(), "MAIN OFFICE");
    EXPECT_EQ(window->pcInst->currentWidget(), window->tabFiles);
    // The long init text belongs to the second record, so the test has to move there before
    // comparing.
    window->DBNavigator1->click(Button::Next);
    EXPECT_EQ(window->meInit->toPlainText(), QString(5000, 'i') + "END");

    // Leaves the files page on purpose, so that the check below proves the refresh brings it back
    // to the front.
    window->pcInst->setCurrentWidget(window->tabHints);
    window->edUpor->setText("PRO");
    window->btRefresh->click();
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(window->quInstUsers->recordCount(), 1);
    EXPECT_EQ(window->dbeInstDesc->text(), "PRODUCTION");
    EXPECT_EQ(window->pcInst->currentWidget(), window->tabFiles);

    window->edUpor->clear();
    window->btRefresh->click();
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(window->quInstUsers->recordCount(), 2);
    // The typed beginning gets a % added, and an empty search field becomes "%" alone, which
    // brings back the full list.
    EXPECT_EQ(selectPatterns(), (QStringList{"%", "PRO%", "%"}));
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(InstUsers, ARefreshWhileTheSessionHoldsATransactionIsRefused)
{
    openTransaction();
    window->edUpor->setText("PRO");
    window->btRefresh->click();
    EXPECT_EQ(prompts->messages, QStringList{"Finish Transaction!"});
    // The only pattern is the one from opening: the refresh was stopped before a statement was
    // sent, and the two records remain on show.
    EXPECT_EQ(selectPatterns(), QStringList{"%"});
    EXPECT_EQ(window->quInstUsers->recordCount(), 2);
}

TEST_F(InstUsers, APostSendsTheChangedColumnCommitsItAndShowsTheRecordAsTheServerHoldsIt)
{
    // The edit is made on the second record, so a reread that simply landed on the first one would
    // be noticed.
    window->DBNavigator1->click(Button::Next);
    window->DBNavigator1->click(Button::Edit);
    type(window->dbeVersion, "21.3");
    window->DBNavigator1->click(Button::Post);
    ASSERT_TRUE(fixtures::answered(*window->paWait));

    const QList<Call> updates = executedMatching("update mivo_util.mivo_inst");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.at(0).sql, "update mivo_util.mivo_inst set INST_VERSION = :INST_VERSION where rowid = :RID");
    EXPECT_EQ(updates.at(0).binds.value("RID"), "AAA2");
    EXPECT_EQ(server().commits(), 1);
    EXPECT_FALSE(main->osOracle->inTransaction());
    // One select came from opening and one from the post. After that second read the window must
    // stand on the same record again and show the value the server now holds.
    EXPECT_EQ(selectPatterns().size(), 2);
    EXPECT_EQ(window->quInstUsers->state(), oracle::DataSet::State::Browse);
    EXPECT_EQ(shown("INST_DESC"), "PRODUCTION");
    EXPECT_EQ(shown("INST_VERSION"), "21.3");
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(InstUsers, APostAsksFirstAboutOtherWorkOnTheSessionAndCancelSendsNothing)
{
    openTransaction();
    window->DBNavigator1->click(Button::Edit);
    type(window->dbeVersion, "21.3");
    QString question;
    // The answer has to be arranged before the click, because the message box is opened and closed
    // while the click is still running.
    answerNextMessage("Cancel", &question);
    window->DBNavigator1->click(Button::Post);
    EXPECT_FALSE(question.isEmpty());
    EXPECT_TRUE(executedMatching("update mivo_util.mivo_inst").isEmpty());
    EXPECT_EQ(server().commits(), 0);
    // Cancel returns to the state before the post: nothing committed, the other work still open,
    // and the record still being edited with the typed value.
    EXPECT_EQ(window->quInstUsers->state(), oracle::DataSet::State::Edit);
    EXPECT_EQ(window->dbeVersion->text(), "21.3");
}

TEST_F(InstUsers, ARefusedPostShowsTheServerErrorAndKeepsTheRecordAsTyped)
{
    // This narrower pattern has to win over the update handler the table registered earlier. Error
    // number 1 is shown padded to five digits, as ORA-00001.
    server().onPattern("^update mivo_util\\.mivo_inst set inst_desc").fails(1, "unique constraint (MIVO_UTIL.INST_PK) violated");
    window->DBNavigator1->click(Button::Edit);
    type(window->dbeInstDesc, "PRODUCTION");
    window->DBNavigator1->click(Button::Post);
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).contains("ORA-00001"));
    EXPECT_EQ(server().commits(), 0);
    EXPECT_EQ(window->quInstUsers->state(), oracle::DataSet::State::Edit);
    EXPECT_EQ(window->dbeInstDesc->text(), "PRODUCTION");
}

TEST_F(InstUsers, ARefusedCommitIsShownAndTheRecordStaysAsTypedWithNothingLeftOpen)
{
    // The update itself succeeds and only the commit fails. A rollback must follow, or the change
    // would stay open in the session while the window shows the record as unsaved.
    server().refuseNextCommit(oracle::OracleError::server(2091, "transaction rolled back"));
    window->DBNavigator1->click(Button::Edit);
    type(window->dbeVersion, "21.3");
    window->DBNavigator1->click(Button::Post);
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).contains("ORA-02091"));
    EXPECT_EQ(server().rollbacks(), 1);
    EXPECT_FALSE(main->osOracle->inTransaction());
    EXPECT_EQ(window->quInstUsers->state(), oracle::DataSet::State::Edit);
    EXPECT_EQ(window->dbeVersion->text(), "21.3");
}

TEST_F(InstUsers, ANewRecordNeedsItsInstanceThenIsInsertedCommittedAndShown)
{
    window->DBNavigator1->click(Button::Insert);
    type(window->dbeInstDesc, "branch");
    window->DBNavigator1->click(Button::Post);
    // The description was typed but the instance was not, so the post stops before the server is
    // asked. The record stays in insert mode, and the missing field can be filled in and posted
    // again.
    EXPECT_EQ(prompts->errors, QStringList{"Field 'INST_INSTANCE' must have a value."});
    EXPECT_TRUE(executedMatching("insert into").isEmpty());

    type(window->dbeInstance, "br");
    // The memo gets the focus first, as it would when a user types into it, and its text is then
    // replaced as a whole.
    window->meInit->setFocus();
    window->meInit->setPlainText("db_name=BR");
    window->DBNavigator1->click(Button::Post);
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    const QList<Call> inserts = executedMatching("insert into mivo_util.mivo_inst");
    ASSERT_EQ(inserts.size(), 1);
    EXPECT_EQ(inserts.at(0).binds.value("INST_DESC"), "BRANCH");
    EXPECT_EQ(inserts.at(0).binds.value("INST_INSTANCE"), "BR");
    EXPECT_EQ(inserts.at(0).binds.value("INST_INIT"), "db_name=BR");
    EXPECT_EQ(server().commits(), 1);
    EXPECT_EQ(window->quInstUsers->recordCount(), 3);
    // After the reread the window stands on the row with the rowid returned by the insert, not on
    // the first row of the list.
    EXPECT_EQ(shown("ROWID"), "AAA9");
    EXPECT_EQ(window->dbeInstDesc->text(), "BRANCH");
    // Still the one error from the first attempt; the second post must not add another.
    EXPECT_EQ(prompts->errors.size(), 1);
}

TEST_F(InstUsers, ADeleteIsAskedThenCommittedAndTheListReadAgain)
{
    window->DBNavigator1->click(Button::Delete);
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(prompts->questions, QStringList{"Delete record?"});
    const QList<Call> deletes = executedMatching("delete from mivo_util.mivo_inst");
    ASSERT_EQ(deletes.size(), 1);
    // The first record, AAA1, is current after opening and is the one to go. The reread then
    // leaves PRODUCTION as the only row and the current one.
    EXPECT_EQ(deletes.at(0).binds.value("RID"), "AAA1");
    EXPECT_EQ(server().commits(), 1);
    EXPECT_EQ(window->quInstUsers->recordCount(), 1);
    EXPECT_EQ(window->dbeInstDesc->text(), "PRODUCTION");
}

TEST_F(InstUsers, TheOperatingSystemTemplateFillsAnEmptyPageOnlyWhileTheRecordIsEdited)
{
    window->DBNavigator1->click(Button::Next); // PRODUCTION has no operating system yet
    window->pcInst->setCurrentWidget(window->tabOS);
    // Showing the page in browse state must not fill the template in, because that would change a
    // record nobody has begun to edit.
    EXPECT_EQ(window->meOS->toPlainText(), "");
    EXPECT_EQ(window->quInstUsers->state(), oracle::DataSet::State::Browse);
    EXPECT_TRUE(prompts->errors.isEmpty());

    // The page is already in front when editing starts, so the start of editing has to fill the
    // template in without another change of page.
    window->DBNavigator1->click(Button::Edit);
    EXPECT_EQ(window->quInstUsers->fieldByName("INST_OS")->value().toString(), records::osTemplate());
    EXPECT_TRUE(window->meOS->toPlainText().startsWith("OS                   :   "));

    // The filled template is an unsaved change. Cancelling drops it before the move to the other
    // record.
    window->DBNavigator1->click(Button::Cancel);
    window->DBNavigator1->click(Button::Prior); // MAIN OFFICE has one: it is left alone
    window->DBNavigator1->click(Button::Edit);
    EXPECT_EQ(shown("INST_OS"), "Debian 12");
}

TEST_F(InstUsers, ClosingWithAChangedRecordAsksAndStaysOpenWhenTheUserKeepsIt)
{
    window->DBNavigator1->click(Button::Edit);
    type(window->dbeVersion, "21.3");
    // Answering no keeps the window open and the edit alive. The update list is checked too, since
    // closing must not post the change by itself.
    prompts->answer = false;
    window->close();
    EXPECT_EQ(prompts->questions.size(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->quInstUsers->state(), oracle::DataSet::State::Edit);
    EXPECT_TRUE(executedMatching("update mivo_util.mivo_inst").isEmpty());
}

TEST_F(InstUsers, EachWindowSpeaksSlovenianWhenTheLanguageIsSlo)
{
    // The language is read while a window is being built. The window of the fixture is already
    // there, so the test creates new ones after the switch.
    main->currLanguage = "SLO";
    server().onPattern("getpot").out("RETPOT", "MIVO_LOG");
    auto* records = new TfmInstUsers(*main);
    EXPECT_TRUE(fixtures::answered(*records->paWait));
    EXPECT_EQ(records->pcInst->tabText(4), "Instalacijski dodatki");
    QStringList labels;
    // The labels are gathered and searched by text, so the test does not depend on the name of the
    // label or its place on the page.
    for (const QLabel* label : records->findChildren<QLabel*>())
        labels.append(label->text());
    EXPECT_TRUE(labels.contains("Zadnja instalacija:"));
    delete records;
    TfmBeriFile reader(*main);
    EXPECT_TRUE(fixtures::answered(*reader.paWait));
    EXPECT_EQ(reader.windowTitle(), "Prikaži Oracle datoteko");
    EXPECT_EQ(reader.btRead->text(), "&Beri");
    EXPECT_EQ(reader.btExit->text(), "&Konec");
    // The folder setting ends in a slash because the file name is appended directly to it.
    main->currCommentsFile = fixture.folder.path() + "/";
    TfmComments* comments = new TfmComments(*main);
    EXPECT_EQ(comments->windowTitle(), "Uporabniške pripombe");
    EXPECT_EQ(comments->btSave->text(), main->nizSave);
    delete comments;
}

// ---------------------------------------------------------------------------------------------------------
// The user comments

class Comments : public EditorWindowTest {
protected:
    // Points the window at the temporary folder. The setting has to be in place before a test
    // creates the window, which loads the file while it is built.
    Comments() { main->currCommentsFile = fixture.folder.path() + "/"; }
    QString file() const { return fixture.folder.path() + "/sqlComm.txt"; }
};

TEST_F(Comments, AMissingFileOpensEmptyAndSaveCreatesIt)
{
    auto* window = new TfmComments(*main);
    EXPECT_EQ(window->meComments->toPlainText(), "");
    window->meComments->setPlainText("check the listener\nrestart on Monday");
    window->btSave->click();
    // Compared as lines, since a new file has no earlier encoding or line end to keep.
    EXPECT_EQ(TextFile::load(file()).lines, (QStringList{"check the listener", "restart on Monday"}));
    EXPECT_TRUE(prompts->errors.isEmpty());
    delete window;
}

TEST_F(Comments, AFileIsShownAndSavedBackInItsOwnEncodingAndLineEnds)
{
    const QByteArray bytes("Opombe \x9a\xe8\xa0x\r\nvrstica 2\r\n"); // Windows-1250 "šč", a no-break space, CR LF
    QFile out(file());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // The file is closed before the window opens it, so that the bytes are really on disk.
    out.close();
    auto* window = new TfmComments(*main);
    // CR LF shows as a plain line break, and the final line end does not appear as an empty third
    // line.
    EXPECT_EQ(window->meComments->toPlainText(), QString::fromUtf8("Opombe šč x\nvrstica 2"));
    window->btSave->click();
    QFile in(file());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Saving without a change must give back the same bytes: the code page, the no-break space, CR
    // LF and the line end after the last line.
    EXPECT_EQ(in.readAll(), bytes);
    delete window;
}

TEST_F(Comments, AFileThatCannotBeReadIsShownAsAnErrorAndNeverOverwritten)
{
    // A folder with the name of the file exists but cannot be opened as a file. That sets this
    // case apart from a missing file, which is a normal empty start.
    ASSERT_TRUE(QDir(fixture.folder.path()).mkdir("sqlComm.txt"));
    auto* window = new TfmComments(*main);
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).contains("sqlComm.txt"));
    EXPECT_FALSE(window->btSave->isEnabled());
    window->meComments->setPlainText("new");
    // The slot is called directly because click() does nothing on a disabled button. The slot has
    // to refuse by itself, whatever path leads to it.
    window->btSaveClick();
    EXPECT_TRUE(QFileInfo(file()).isDir());
    delete window;
}

TEST_F(Comments, ASaveIntoAFolderThatCannotBeWrittenShowsWhyAndKeepsTheText)
{
    // The folder does not exist, so loading counts as a missing file and stays silent. The single
    // error checked below therefore comes from the save.
    main->currCommentsFile = fixture.folder.path() + "/missing/";
    auto* window = new TfmComments(*main);
    window->meComments->setPlainText("keep me");
    window->btSave->click();
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).contains("sqlComm.txt"));
    EXPECT_EQ(window->meComments->toPlainText(), "keep me");
    // The button stays usable so that the save can be tried again with the text still in the
    // window.
    EXPECT_TRUE(window->btSave->isEnabled());
    delete window;
}

// ---------------------------------------------------------------------------------------------------------
// The server-file reader

class BeriFile : public EditorWindowTest {
protected:
    // The window asks for the log folder as soon as it is built, so the answer is scripted before
    // any test creates one.
    BeriFile() { server().onPattern("^begin :retpot:=vesk\\.pckosnutil\\.getpot; end;$").out("RETPOT", "MIVO_LOG"); }
};

TEST_F(BeriFile, OpensOnTheLogFolderAndShowsTheFileTheServerRead)
{
    server().onPattern("utl_file\\.fopen\\(:direktorij, :datoteka, 'R', 32767\\)")
        .out("RETNIZ", "\r\nfirst line\r\nsecond line\r\n\r\nPREVELIKA DATOTEKA");
    TfmBeriFile window(*main);
    window.show();
    ASSERT_TRUE(fixtures::answered(*window.paWait));
    EXPECT_EQ(window.edPath->text(), "MIVO_LOG");

    window.edFileName->setText("alert.log");
    window.btRead->click();
    ASSERT_TRUE(fixtures::answered(*window.paWait));
    const QList<Call> reads = executedMatching("utl_file.fopen");
    ASSERT_EQ(reads.size(), 1);
    // The folder in the bind is the one the server returned on opening; the test typed nothing but
    // the file name.
    EXPECT_EQ(reads.at(0).binds.value("DIREKTORIJ"), "MIVO_LOG");
    EXPECT_EQ(reads.at(0).binds.value("DATOTEKA"), "alert.log");
    // Line ends become plain breaks, and the empty lines at the start and before the closing
    // remark are kept. The remark is part of the text sent by the server.
    EXPECT_EQ(window.meTekst->toPlainText(), "\nfirst line\nsecond line\n\nPREVELIKA DATOTEKA");
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(BeriFile, WithoutTheLogFolderFunctionTheFolderIsTypedAndAFileNotOpenedIsSaid)
{
    // Replaces the answer set up by the fixture, so that asking for the folder fails while the
    // window opens.
    server().onPattern("getpot").fails(6550, "PLS-00302: component 'GETPOT' must be declared");
    server().onPattern("utl_file\\.fopen").out("RETNIZ", "NE MOREM ODPRETI DATOTEKE ");
    TfmBeriFile window(*main);
    window.show();
    ASSERT_TRUE(fixtures::answered(*window.paWait));
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).contains("GETPOT"));
    // The failure costs just the preset folder: the field stays empty, and the read below works
    // with a typed path.
    EXPECT_EQ(window.edPath->text(), "");

    window.edPath->setText("/u01/log");
    window.edFileName->setText("missing.log");
    window.btRead->click();
    ASSERT_TRUE(fixtures::answered(*window.paWait));
    // A file that cannot be opened is no server error here. The remark arrives in RETNIZ like file
    // contents and is shown in the same place.
    EXPECT_EQ(window.meTekst->toPlainText(), "NE MOREM ODPRETI DATOTEKE ");
}

TEST_F(BeriFile, AReadTheServerRefusesShowsItsErrorAndKeepsWhatWasShown)
{
    server().onPattern("utl_file\\.fopen").fails(29284, "file read error");
    TfmBeriFile window(*main);
    window.show();
    ASSERT_TRUE(fixtures::answered(*window.paWait));
    // Puts a text in place first, so that a failed read that emptied the memo would be noticed.
    window.meTekst->setPlainText("earlier file");
    window.edFileName->setText("huge.log");
    window.btRead->click();
    ASSERT_TRUE(fixtures::answered(*window.paWait));
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).contains("ORA-29284"));
    EXPECT_EQ(window.meTekst->toPlainText(), "earlier file");
}

// ---------------------------------------------------------------------------------------------------------
// The openers

TEST_F(InstUsers, TheMenuItemsOpenTheWindowsAndTheInstallationsItemIsShown)
{
    // The menu item below opens a reader window, which asks for its folder at once, so the answer
    // must be ready.
    server().onPattern("^begin :retpot:=vesk\\.pckosnutil\\.getpot; end;$").out("RETPOT", "MIVO_LOG");
    registerRecordWindows(*main);
    EXPECT_TRUE(main->mmInstalations->isVisible());
    EXPECT_TRUE(main->mmInstalations->isEnabled());
    main->mmShowOraclesfile->trigger();
    auto* reader = main->findChild<TfmBeriFile*>();
    // The pointer is used in the next step, so a reader that did not open has to end the test
    // here.
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(fixtures::answered(*reader->paWait));
    main->mmInstalations->trigger();
    const QList<TfmInstUsers*> records = main->findChildren<TfmInstUsers*>();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(fixtures::answered(*records.at(0)->paWait));
    main->currCommentsFile = fixture.folder.path() + "/";
    // The handler is set before the trigger because the comments dialog is modal: the trigger
    // returns only once the dialog has been closed, and the handler is what closes it.
    onNextModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "User Comments");
        dialog->close();
    });
    main->mmUserComments->trigger();
    EXPECT_TRUE(prompts->errors.isEmpty());
}

} // namespace
