/*
 * Drives the window that lists the columns holding a table's key and writes a script that updates
 * the key's value in them. Entering a table reads its key, refreshing lists the columns that refer
 * to it, and the rules of the table's .rpl file then take columns away or add others. The user's
 * deletions and additions change these rules until they are saved. The files are named after owner
 * and table and lie in the current folder, so the fixture makes a temporary folder current for
 * each test.
 */
#include "sqleditor/utilities/replproc/genreplproc.h"

#include "platform/text/textfile.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QDir>
#include <QListWidget>
#include <QTableWidget>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;

class GenReplProc : public EditorWindowTest {
protected:
    GenReplProc()
    {
        previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        // Set in lower case, while the file names, the binds and the rules are all expected with
        // VESK.
        main->currOwner = "vesk";
        auto& server = *fixture.server;
        server.onPattern("from all_constraints k, all_cons_columns c, all_tab_columns t")
            .returns({{"COLUMN_NAME"}, {"CONSTRAINT_NAME"}, {"DATA_TYPE"}, {"LEN"}},
                     {{"ID", "PK_PARTNER", "NUMBER", "6"}});
        // Two of these rows do not belong in the list: PARTNER.ID is the key column itself, and
        // ZIVI.DOBAVA.ID has another owner and a length of 8 against the key's 6. RACUN and STARO
        // remain.
        server.onPattern("r.constraint_type = 'R'")
            .returns({{"OWNER"}, {"TABLE_NAME"}, {"COLUMN_NAME"}, {"DATA_TYPE"}, {"LEN"}},
                     {{"VESK", "PARTNER", "ID", "NUMBER", "6"},
                      {"VESK", "RACUN", "PARTNER_ID", "NUMBER", "6"},
                      {"VESK", "STARO", "PARTNER_ID", "NUMBER", "6"},
                      {"ZIVI", "DOBAVA", "ID", "NUMBER", "8"}});
        // Of these three only NAROCILO.ID_PARTNER is a new candidate: IME_PARTNER is a VARCHAR2
        // while the key is a NUMBER, and RACUN.PARTNER_ID is in the list already.
        server.onPattern("where column_name like :filter")
            .returns({{"OWNER"}, {"TABLE_NAME"}, {"COLUMN_NAME"}, {"DATA_TYPE"}, {"LEN"}},
                     {{"VESK", "NAROCILO", "ID_PARTNER", "NUMBER", "6"},
                      {"VESK", "NAROCILO", "IME_PARTNER", "VARCHAR2", "6"},
                      {"VESK", "RACUN", "PARTNER_ID", "NUMBER", "6"}});
        window = new TfmGenReplProc(*main);
        window->show();
    }
    ~GenReplProc() override
    {
        delete window;
        // The temporary folder is removed after this body, and some systems refuse to remove the
        // current folder, so the process has to leave it first.
        QDir::setCurrent(previous);
    }

    void openTable(const QString& table)
    {
        window->edTabela->setText(table);
        // Stands in for the focus leaving the field, which is what starts the reading of the key.
        window->tableLeft();
        ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); }));
    }

    // Gives each grid row as OWNER.TABLE.COLUMN, in the order shown.
    QStringList gridRows() const
    {
        QStringList rows;
        for (int row = 0; row < window->sgTab->rowCount(); ++row)
            rows << window->sgTab->item(row, 0)->text() + "." + window->sgTab->item(row, 1)->text() + "."
                        + window->sgTab->item(row, 2)->text();
        return rows;
    }

    QTemporaryDir folder;
    QString previous;
    TfmGenReplProc* window = nullptr;
};

TEST_F(GenReplProc, ListsTheKeysColumnsWithTheRulesAndSavesTheUsersCorrections)
{
    // A "-" line takes a column out of the list and a "+" line adds one. The file is written
    // before the table is opened, so that its rules are there for the listing: STARO disappears
    // and RUZIVI.T2.C2 is appended.
    TextFile::save(folder.filePath("VESK_PARTNER.rpl"), {"-VESK STARO PARTNER_ID", "+RUZIVI T2 C2"});
    window->edLastniki->setText("RUZIVI");
    openTable("PARTNER");
    EXPECT_EQ(window->edPolje->text(), "ID");
    EXPECT_EQ(window->edPK->text(), "PK_PARTNER");
    window->btRefreshClick();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); }));
    EXPECT_EQ(gridRows(), QStringList({"VESK.RACUN.PARTNER_ID", "RUZIVI.T2.C2"}));
    const Call listing = fixture.server->executed().last();
    // The window's own owner is joined to the typed one, and commas enclose every name, so that a
    // search with commas finds whole names only.
    EXPECT_EQ(listing.binds.value("LASTNIKI").toString(), ",VESK,RUZIVI,");
    EXPECT_EQ(listing.binds.value("KLJUC").toString(), "PK_PARTNER");

    // Row 1 came from the "+" rule. Deleting it turns the rule into a "-" one, while the rule for
    // STARO stays as it was.
    window->sgTab->setCurrentCell(1, 0);
    window->spDeleteClick();
    window->spSaveClick();
    EXPECT_EQ(TextFile::load(folder.filePath("VESK_PARTNER.rpl")).lines,
              QStringList({"-VESK STARO PARTNER_ID", "-RUZIVI T2 C2"}));
    EXPECT_TRUE(prompts->questions.isEmpty());
}

TEST_F(GenReplProc, SimilarColumnsAndTypedOnesJoinTheList)
{
    openTable("PARTNER");
    window->btRefreshClick();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); }));
    window->edFilter->setText("%PARTNER%");
    window->btDodatClick();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); }));
    ASSERT_EQ(window->cbDodatno->count(), 1);
    EXPECT_EQ(window->cbDodatno->item(0)->text(), "VESK NAROCILO ID_PARTNER");
    EXPECT_TRUE(window->spPrenos->isVisible());
    window->cbDodatno->item(0)->setCheckState(Qt::Checked);
    // Moving the ticked columns over empties the choice: the button hides and the filter goes back
    // to "%".
    window->spPrenosClick();
    EXPECT_FALSE(window->spPrenos->isVisible());
    EXPECT_EQ(window->edFilter->text(), "%");

    // Insertion is a state of its own: until the new row is saved, no second one can be started.
    // The typed "zivi" is put in upper case on saving.
    window->spInsertClick();
    EXPECT_TRUE(window->spSaveInsert->isEnabled());
    EXPECT_FALSE(window->spInsert->isEnabled());
    const int last = window->sgTab->rowCount() - 1;
    window->sgTab->item(last, 0)->setText("zivi");
    window->sgTab->item(last, 1)->setText("T9");
    window->sgTab->item(last, 2)->setText("C9");
    window->spSaveInsertClick();
    EXPECT_EQ(gridRows(), QStringList({"VESK.RACUN.PARTNER_ID", "VESK.STARO.PARTNER_ID", "VESK.NAROCILO.ID_PARTNER",
                                       "ZIVI.T9.C9"}));
    // The ticked column and the typed one both become added rules, so saving would keep them for
    // the next time.
    EXPECT_EQ(window->rules.added, QList<replproc::ColumnRef>({{"VESK", "NAROCILO", "ID_PARTNER"}, {"ZIVI", "T9", "C9"}}));
}

TEST_F(GenReplProc, ALongListIsReadWhole)
{
    QList<oracle::scripted::Row> rows;
    // Numbers the tables T0000 to T4999, so that all 5000 rows differ and none can be dropped as a
    // duplicate.
    for (int i = 0; i < 5000; ++i)
        rows.append({"VESK", QString("T%1").arg(i, 4, 10, QChar('0')), "PARTNER_ID", "NUMBER", "6"});
    fixture.server->onPattern("r.constraint_type = 'R'")
        .returns({{"OWNER"}, {"TABLE_NAME"}, {"COLUMN_NAME"}, {"DATA_TYPE"}, {"LEN"}}, rows);
    openTable("PARTNER");
    window->btRefreshClick();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); }));
    EXPECT_EQ(window->sgTab->rowCount(), 5000);
}

TEST_F(GenReplProc, WritesTheScriptInTheCurrentFolder)
{
    openTable("PARTNER");
    window->btRefreshClick();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); }));
    window->edOldNiz->setText("7");
    window->edNewNiz->setText("9");
    window->btPripraviProc->click();
    // NUMBER(6) follows the type and length of the key column, and each of the two listed columns
    // gets one update.
    EXPECT_EQ(TextFile::load(folder.filePath("VESK_PARTNER.sql")).lines,
              QStringList({"DECLARE", "  stariNiz NUMBER(6):=9;", "  noviNiz  NUMBER(6):=7;", "BEGIN",
                           "    update VESK.RACUN set PARTNER_ID=NoviNiz where PARTNER_ID=stariNiz;",
                           "    update VESK.STARO set PARTNER_ID=NoviNiz where PARTNER_ID=stariNiz;", "END;"}));
    EXPECT_EQ(prompts->messages, QStringList({"PROCEDURE VESK_PARTNER.sql  IS CREATED !"}));

    // The defaults are no numbers: nothing is written, the reason is shown.
    QFile::remove(folder.filePath("VESK_PARTNER.sql"));
    window->edOldNiz->setText("AAAAA");
    window->btPripraviProc->click();
    // The first script was removed above, so a file found here could only come from this second
    // attempt.
    EXPECT_FALSE(QFile::exists(folder.filePath("VESK_PARTNER.sql")));
    EXPECT_EQ(prompts->errors.size(), 1);
}

TEST_F(GenReplProc, ChangedRulesAreAskedForBeforeATableChangeOrClose)
{
    openTable("PARTNER");
    window->btRefreshClick();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !window->busy(); }));
    window->sgTab->setCurrentCell(0, 0);
    window->spDeleteClick();

    // The rules belong to PARTNER, so Cancel puts that name back in the field and keeps the window
    // open. Each attempt asks once, and nothing is written.
    prompts->threeWayAnswer = Prompts::Answer::Cancel;
    window->edTabela->setText("RACUN");
    window->tableLeft();
    EXPECT_EQ(window->edTabela->text(), "PARTNER");
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompts->questions.size(), 2);
    EXPECT_FALSE(QFile::exists(folder.filePath("VESK_PARTNER.rpl")));

    prompts->threeWayAnswer = Prompts::Answer::Yes;
    EXPECT_TRUE(window->close());
    // The window has accepted its closing, so the destructor must not delete it again; deleting
    // null does nothing.
    window = nullptr;
    EXPECT_EQ(TextFile::load(folder.filePath("VESK_PARTNER.rpl")).lines, QStringList({"-VESK RACUN PARTNER_ID"}));
}

} // namespace
