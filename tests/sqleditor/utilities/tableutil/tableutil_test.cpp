#include "sqleditor/utilities/tableutil/tableutil.h"

#include "tests/sqleditor/editorfixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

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

    std::unique_ptr<TfmtableUtil> window;
};

TEST_F(TableUtil, CountsFromTheLimitUpAndListsTablesThatCannotBeCounted)
{
    server().onPattern("^select table_name from all_tables where owner=:owner and table_name like :tabela")
        .returns({{"TABLE_NAME"}}, {{"ORDERS"}, {"ORDER\"S"}, {"ORDER_LOG"}});
    server().on("select count(*) stevec from \"VESK\".\"ORDERS\"").returns({{"STEVEC", FieldType::Integer}}, {{120}});
    server().on("select count(*) stevec from \"VESK\".\"ORDER\"\"S\"").returns({{"STEVEC", FieldType::Integer}}, {{3}});
    server().on("select count(*) stevec from \"VESK\".\"ORDER_LOG\"").fails(1031, "insufficient privileges");
    EXPECT_EQ(window->edOwner->text(), "VESK");
    window->edTable->setText("ORD");
    window->edRecc->setText("5");
    window->btRefresh->click();

    EXPECT_EQ(lines(window->meReccounts),
              (QStringList{"ORDERS\t\t\t       120", "ORDER_LOG\t\t\tORA-01031: insufficient privileges"}));
    const QList<Call> tables = executedMatching("from all_tables where owner");
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.at(0).binds.value("OWNER"), "VESK");
    EXPECT_EQ(tables.at(0).binds.value("TABELA"), "ORD%");
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(TableUtil, ALimitThatIsNoNumberListsNothing)
{
    window->meReccounts->setPlainText("kept");
    window->edRecc->setText("abc");
    window->btRefresh->click();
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
            if (call.binds.value("OWNER") == "X' OR '1'='1" && call.binds.value("TABELA") == "ORD%")
                response.rows = {{"ORDERS", "2026-12-01:10:00:00"}};
            return response;
        });
    window->pcTabUtil->setCurrentWidget(window->tabLastUpdates);
    window->edOwner->setText("X' OR '1'='1");
    window->edTable->setText("ORD");
    window->btRefresh->click();
    EXPECT_EQ(window->meLastUpdates->toPlainText(), "ORDERS\t\t\t2026-12-01:10:00:00");
}

TEST_F(TableUtil, TotalsAddTheCountsAndNameTheTablesThatFailed)
{
    server().onPattern("^declare vseh number := 0;")
        .out("RETVSEH", 1500)
        .out("RETTABEL", 3)
        .out("RETNAPAKE", "VESK.SECRET: ORA-01031: insufficient privileges\n");
    window->meReccounts->setPlainText("ORDERS\t\t\t       120");
    window->btVseh->click();
    EXPECT_EQ(lines(window->meReccounts), (QStringList{"ORDERS\t\t\t       120", "Tabel   : 3", "Zapisov : 1500",
                                                       "VESK.SECRET: ORA-01031: insufficient privileges"}));
}

} // namespace
