/*
 * Drives the structure comparison window against a scripted server, by clicks as well as through
 * runUnattended. The fixture's two server rules share one line list and one position: the
 * GETALLSTRUCTURE rule records the binds and rewinds, and each GETFROMTABLE call hands out the
 * next batch until DONE is 1. A test that checks generated lines has to call makeStructure first.
 * The interactive comparison test skips the fetching and fills sourceLines and destLines itself.
 */
#include "sqleditor/utilities/compare/cmpstru.h"

#include "common/windowwait.h"
#include "platform/app/nodisplay.h"
#include "platform/text/textfile.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <Qsci/qsciscintilla.h>

namespace {

using oracle::scripted::Call;
using oracle::scripted::Response;

// The tool package's structure of schema VESK: `count` tables of two columns, handed out by GETFROMTABLE.
class CompareStructure : public EditorWindowTest {
protected:
    CompareStructure()
    {
        main->meVhod = {"MIVO REPORT", "database TEST"};
        server().onPattern("PCKSTRUKTURE.GETALLSTRUCTURE").answers([this](const Call& call) {
            prepared = call.binds;
            // Rewinds to the first line, so generating again hands out the whole structure rather
            // than nothing.
            at = 0;
            return Response{};
        });
        server().onPattern("PCKSTRUKTURE.GETFROMTABLE").answers([this](const Call&) {
            // A batch of up to 40 lines a call, as the block gathers them.
            Response response;
            QString lines;
            QString lengths;
            int taken = 0;
            // Both limits matter: 151 lines go out as 40, 40, 40 and 31, and the last batch ends
            // at the list's end.
            while (at < structure.size() && taken < 40) {
                lines += structure.at(at);
                // Each length is followed by a comma, the last one too, so "###TABLE#T0#" adds
                // "12,". The joined text has no separators, which leaves the lengths as the only
                // way to find the line ends.
                lengths += QString::number(structure.at(at).size()) + ",";
                ++at;
                ++taken;
            }
            response.outValues.insert("LINES", lines);
            response.outValues.insert("LENS", lengths);
            // Tested after the batch is taken, so a structure of exactly 40 lines is done after
            // one call, without an extra empty one.
            response.outValues.insert("DONE", at >= structure.size() ? 1 : 0);
            return response;
        });
    }

    void makeStructure(int tables)
    {
        structure.clear();
        // Three lines a table plus the end marker: 50 tables make 151 lines, 3 tables make 10.
        for (int i = 0; i < tables; ++i)
            structure << QString("###TABLE#T%1#").arg(i) << "ID NUMBER(10)" << "NAME VARCHAR2(30)";
        structure << "###END##";
    }

    // ASSERT_TRUE returns from this helper only; the test goes on, marked as failed.
    void settle() { ASSERT_TRUE(fixtures::answered(*window->wait)); }

    // Turns null by itself once the window is deleted, so it cannot dangle after close().
    QPointer<TfmCmpStru> window;
    QStringList structure;
    QMap<QString, QVariant> prepared;
    // Index of the next line to hand out.
    int at = 0;
    QTemporaryDir files;
};

TEST_F(CompareStructure, GeneratingFetchesManyLinesARoundTripAndShowsThemOnce)
{
    makeStructure(50);
    window = new TfmCmpStru(*main);
    window->show();
    window->spCreateClick();
    window->cbType->setCurrentText("ALL");
    window->edName->setText("T%");
    window->btCreateScript->click();
    settle();
    EXPECT_EQ(prepared.value("OWNER"), "SCOTT");
    EXPECT_EQ(prepared.value("NAME"), "T%");
    EXPECT_TRUE(prepared.value("TIP").isNull()) << "ALL binds NULL";
    EXPECT_EQ(executedMatching("GETFROMTABLE").size(), 4); // 151 lines, 40 a call
    EXPECT_EQ(window->meTemp->text().split('\n'), structure);
    EXPECT_TRUE(window->spSave->isEnabled());
    window->close();
}

TEST_F(CompareStructure, AFailingPackageIsShownAndNothingIsKept)
{
    // This drops the constructor's rules as well, so the logon is scripted again before the
    // package rules. The first call then succeeds and the failure comes from the fetch.
    server().clearRules();
    fixture.scriptLogon({{"SCOTT", 1}});
    server().onPattern("PCKSTRUKTURE.GETALLSTRUCTURE");
    server().onPattern("PCKSTRUKTURE.GETFROMTABLE").fails(6508, "PL/SQL: could not find program unit");
    window = new TfmCmpStru(*main);
    window->show();
    window->btCreateScript->click();
    settle();
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).contains("ORA-06508"));
    EXPECT_FALSE(window->spSave->isEnabled());
    window->close();
}

TEST_F(CompareStructure, ComparingShowsTheDifferencesAndSavesThemAfterTheHead)
{
    window = new TfmCmpStru(*main);
    window->show();
    window->sourceLines = {"###TABLE#ORDERS#", "ID NUMBER(10)", "AMOUNT NUMBER(10)", "###PROCEDURE#P#", "begin null; end;",
                           "###END##"};
    // The destination lacks the column AMOUNT and the whole procedure P, which gives one row for
    // the table and one for the procedure.
    window->destLines = {"###TABLE#ORDERS#", "ID NUMBER(10)", "###END##"};
    ASSERT_TRUE(window->btCompareClick());
    ASSERT_EQ(window->sgError->rowCount(), 2);
    EXPECT_EQ(window->sgError->item(0, 2)->text(), "AMOUNT  DOES NOT EXISTS");
    EXPECT_EQ(window->sgError->item(1, 0)->text(), "PROCEDURE");
    // The memo holds the text of the first row although no row was clicked.
    EXPECT_EQ(window->meError->toPlainText(), "AMOUNT  DOES NOT EXISTS");
    EXPECT_TRUE(window->btSaveDiff->isEnabled());

    // Without a file chosen nothing is saved and the window stays with its differences.
    NoDisplay::setActive(true);
    EXPECT_FALSE(window->btSaveDiffClick());
    NoDisplay::setActive(false);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->btSaveDiff->isEnabled());

    window->destLines = window->sourceLines;
    ASSERT_TRUE(window->btCompareClick());
    EXPECT_EQ(prompts->messages, QStringList{"SHEMAS ARE EQUAL"});
    // A list holding one empty line counts as an empty destination: the comparison returns false
    // and reports an error.
    window->destLines = {""};
    EXPECT_FALSE(window->btCompareClick());
    EXPECT_EQ(prompts->errors, QStringList{"DESTINATION IS EMPTY"});
    window->close();
}

TEST_F(CompareStructure, AnUnattendedRunGeneratesComparesAndSavesTheDifferences)
{
    makeStructure(3);
    const QString reference = files.filePath("ref.sfg");
    // T0 differs in its ID column and T9 is not generated, hence two differences. T1 and T2 exist
    // only in the generated script and are not reported, because the comparison goes from the
    // reference to the current structure.
    TextFile::save(reference, {"###TABLE#T0#", "ID NUMBER(12)", "NAME VARCHAR2(30)", "###TABLE#T9#", "ID NUMBER(10)",
                               "###END##"});
    const TfmCmpStru::RunOutcome outcome =
        TfmCmpStru::runUnattended(*main, reference, files.filePath("cur.sfg"), files.filePath("diff.dfr"));
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.differences, 2);
    // The clicked run above bound SCOTT and NULL; this one binds VESK and TABLE.
    EXPECT_EQ(prepared.value("OWNER"), "VESK");
    EXPECT_EQ(prepared.value("TIP"), "TABLE");
    EXPECT_EQ(TextFile::load(files.filePath("cur.sfg")).lines, structure);
    const QStringList diff = TextFile::load(files.filePath("diff.dfr")).lines;
    // The 2 skips the head, which is the two lines of main->meVhod checked below.
    EXPECT_EQ(structure::readDifferencesFile(diff, 2),
              (QList<structure::StruDifference>{{"TABLE", "T0", "ID NUMBER(12)  -->  ID NUMBER(10)"},
                                                {"TABLE", "T9", "DOES NOT EXISTS"}}));
    EXPECT_EQ(diff.mid(0, 2), main->meVhod);
    EXPECT_TRUE(outcome.finished);
}

TEST_F(CompareStructure, AnUnattendedRunWithAnEmptyReferenceFailsWithoutABox)
{
    makeStructure(1);
    const QString reference = files.filePath("ref.sfg");
    TextFile::save(reference, {});
    const TfmCmpStru::RunOutcome outcome =
        TfmCmpStru::runUnattended(*main, reference, files.filePath("cur.sfg"), files.filePath("diff.dfr"));
    EXPECT_FALSE(outcome.ok);
    // The failure comes back in the outcome instead of through the prompts, and no differences
    // file is left behind.
    EXPECT_EQ(outcome.message, "SOURCE IS EMPTY");
    EXPECT_TRUE(prompts->errors.isEmpty());
    EXPECT_FALSE(QFile::exists(files.filePath("diff.dfr")));
}

} // namespace
