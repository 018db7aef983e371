/*
 * Drives the table utility window against a scripted Oracle server. A test registers statements
 * with their answers, fills in the fields, clicks a button and waits until the window's background
 * work has been answered. It then checks the memo, the bind values the server received and the
 * prompts raised. The fixture sets the current owner before it builds the window, because the
 * window takes its owner field from there.
 */
#include "sqleditor/utilities/tableutil/tableutil.h"

#include "tests/sqleditor/editorfixture.h"

#include "tests/fixtures/windowwaiting.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

class TableUtil : public EditorWindowTest {
protected:
    TableUtil()
    {
        main->currOwner = "vesk";
        window = std::make_unique<TfmtableUtil>(*main);
    }

    // The memo's lines.
    static QStringList lines(const QPlainTextEdit* memo) { return memo->toPlainText().split('\n'); }

    // Clicks `button` and waits for the statements it runs, one after another.
    void clickAndWait(QPushButton* button)
    {
        // The click returns before the answers are in, so the memo may be read only after the
        // wait. A failed ASSERT leaves just this helper, and the calling test goes on to its own
        // checks.
        button->click();
        ASSERT_TRUE(fixtures::answered(*window->paWait));
    }

    // Being a member of the derived fixture, the window is destroyed before the base class part
    // that holds the main window it was built on.
    std::unique_ptr<TfmtableUtil> window;
};

TEST_F(TableUtil, CountsFromTheLimitUpAndListsTablesThatCannotBeCounted)
{
    // The second name contains a double quote, which must be doubled inside the quoted identifier:
    // ORDER"S is counted as "ORDER""S". Without that the scripted statement would not match.
    server().onPattern("^select table_name from all_tables where owner=:owner and table_name like :tabela")
        .returns({{"TABLE_NAME"}}, {{"ORDERS"}, {"ORDER\"S"}, {"ORDER_LOG"}});
    server().on("select count(*) stevec from \"VESK\".\"ORDERS\"").returns({{"STEVEC", FieldType::Integer}}, {{120}});
    // A count of 3 lies below the limit of 5 typed further down, so this table is missing from the
    // expected list.
    server().on("select count(*) stevec from \"VESK\".\"ORDER\"\"S\"").returns({{"STEVEC", FieldType::Integer}}, {{3}});
    // A table that cannot be counted is listed with its error in place of the number, whatever the
    // limit. The error goes to the memo and raises no prompt, as the last check shows.
    server().on("select count(*) stevec from \"VESK\".\"ORDER_LOG\"").fails(1031, "insufficient privileges");
    // The owner was set as vesk; the field shows it in capitals, and the statements use that form.
    EXPECT_EQ(window->edOwner->text(), "VESK");
    window->edTable->setText("ORD");
    window->edRecc->setText("5");
    clickAndWait(window->btRefresh);

    EXPECT_EQ(lines(window->meReccounts),
              (QStringList{"ORDERS\t\t\t       120", "ORDER_LOG\t\t\tORA-01031: insufficient privileges"}));
    const QList<Call> tables = executedMatching("from all_tables where owner");
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.at(0).binds.value("OWNER"), "VESK");
    // The typed text is a prefix: the window appends the percent sign to the bound value.
    EXPECT_EQ(tables.at(0).binds.value("TABELA"), "ORD%");
    EXPECT_TRUE(prompts->errors.isEmpty());
}

// The counts run table after table in the background: the window shows the seconds, Refresh and the totals
// wait, the counts so far are listed. Esc or closing the window breaks the count running and ends the
// counting without an error.
TEST_F(TableUtil, CountsWaitInTheBackgroundAndEscOrClosingStopsThem)
{
    server().onPattern("^select table_name from all_tables where owner=:owner")
        .returns({{"TABLE_NAME"}}, {{"ORDERS"}, {"ORDER_LOG"}, {"PARTNERS"}});
    server().on("select count(*) stevec from \"VESK\".\"ORDERS\"").returns({{"STEVEC", FieldType::Integer}}, {{120}});
    // This count hangs until it is broken, which holds the window in its waiting state long enough
    // to check it.
    server().on("select count(*) stevec from \"VESK\".\"ORDER_LOG\"").blocksUntilBreak();
    // Both rounds use the same window, so the second one also shows that counting can start again
    // after a break.
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "Esc");
        // The server's breaks and calls add up over both rounds, so each round compares with the
        // numbers it started from.
        const int breaksBefore = server().breaks();
        const qsizetype blockedBefore = executedMatching("\"ORDER_LOG\"").size();
        window->show();
        window->btRefresh->click();
        // The steps before run on the answers of each other, on this thread's events.
        ASSERT_TRUE(fixtures::processEventsUntil(
            [&] { return executedMatching("\"ORDER_LOG\"").size() > blockedBefore; }));
        ASSERT_TRUE(server().waitForBlockedCall());
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->paWait->strip()->isVisible());
        EXPECT_FALSE(window->btRefresh->isEnabled());
        EXPECT_FALSE(window->btVseh->isEnabled());
        EXPECT_TRUE(window->edOwner->isEnabled());
        // The second round again expects a single ORDERS line, so a new run replaces the old list
        // and does not add to it.
        EXPECT_EQ(lines(window->meReccounts), QStringList{"ORDERS\t\t\t       120"}) << "the counts before are listed";
        if (closing) {
            window->close();
        } else {
            QApplication::setActiveWindow(window.get());
            QTest::keyClick(window.get(), Qt::Key_Escape);
        }
        ASSERT_TRUE(fixtures::answered(*window->paWait));
        EXPECT_EQ(server().breaks(), breaksBefore + 1);
        // PARTNERS comes after the blocked table in the list, so a count for it would mean that
        // the loop went on after the break.
        EXPECT_TRUE(executedMatching("\"PARTNERS\"").isEmpty()) << "no table is counted after the break";
        EXPECT_TRUE(window->btRefresh->isEnabled());
        EXPECT_TRUE(prompts->errors.isEmpty()) << "a break is no error";
    }
}

TEST_F(TableUtil, ALimitThatIsNoNumberListsNothing)
{
    // The text put in beforehand shows that the limit is checked before the memo is cleared and
    // before the table list is queried.
    window->meReccounts->setPlainText("kept");
    window->edRecc->setText("abc");
    clickAndWait(window->btRefresh);
    EXPECT_EQ(prompts->messages, QStringList{"Number is incorrect"});
    EXPECT_EQ(window->meReccounts->toPlainText(), "kept");
    EXPECT_TRUE(executedMatching("all_tables where owner").isEmpty());
}

TEST_F(TableUtil, LastUpdatesBindTheOwnerAndPrefix)
{
    server().onPattern("^select object_name,timestamp cas from all_OBJECTS where object_type='TABLE' and owner=:owner "
                       "and object_name like :tabela order by timestamp desc$")
        .answers([](const Call& call) {
            Response response;
            response.columns = {{"OBJECT_NAME"}, {"CAS"}};
            // Rows come back only if both binds arrive exactly as typed, apart from the added
            // percent sign. The quotes in the owner must travel as part of one value; otherwise
            // the answer has its columns but no rows, and the memo check fails.
            if (call.binds.value("OWNER") == "X' OR '1'='1" && call.binds.value("TABELA") == "ORD%")
                response.rows = {{"ORDERS", "2026-12-01:10:00:00"}};
            return response;
        });
    // Refresh works for the tab that is current, so the tab has to be chosen before the click.
    window->pcTabUtil->setCurrentWidget(window->tabLastUpdates);
    window->edOwner->setText("X' OR '1'='1");
    window->edTable->setText("ORD");
    clickAndWait(window->btRefresh);
    EXPECT_EQ(window->meLastUpdates->toPlainText(), "ORDERS\t\t\t2026-12-01:10:00:00");
}

TEST_F(TableUtil, TotalsAddTheCountsAndNameTheTablesThatFailed)
{
    // A single PL/SQL block returns the totals through three out binds: rows, tables and the
    // failures as text. The line break that ends the failures must not leave an empty line in the
    // memo.
    server().onPattern("^declare vseh number := 0;")
        .out("RETVSEH", 1500)
        .out("RETTABEL", 3)
        .out("RETNAPAKE", "VESK.SECRET: ORA-01031: insufficient privileges\n");
    // Totals are added below the counts already listed, so this line has to survive.
    window->meReccounts->setPlainText("ORDERS\t\t\t       120");
    clickAndWait(window->btVseh);
    EXPECT_EQ(lines(window->meReccounts), (QStringList{"ORDERS\t\t\t       120", "Tabel   : 3", "Zapisov : 1500",
                                                       "VESK.SECRET: ORA-01031: insufficient privileges"}));
}

} // namespace
