#include "tests/sqleditor/editorfixture.h"

#include "platform/oracle/dataset.h"
#include "sqleditor/core/plsql/errors.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;
using oracle::scripted::Row;

QList<oracle::scripted::Column> objectColumns()
{
    return {{"OBJECT_NAME"}, {"OBJECT_TYPE"}, {"STATUS"}, {"LAST_MODIFICATION"}, {"TIMESTAMP"}, {"FULL_NAME"}, {"POZ"}};
}

Row object(const QString& name, const QString& type, const QString& poz)
{
    return {name.left(40), type, "INVALID", "12.12.2026  10:00", "2026-12-12:10:00:00", name, poz};
}

class ErrorsTest : public EditorWindowTest {
protected:
    ErrorsTest()
    {
        main->currOwner = "vesk";
        // The invalid objects of the owner until they compile; the first stays invalid.
        server().onPattern("from all_objects where owner=:lastnik").answers([this](const Call& call) {
            Response response;
            response.columns = objectColumns();
            if (call.binds.value("STAT") == "INVALID" || call.binds.value("STAT") == "ALL")
                response.rows = invalid;
            return response;
        });
        server().onPattern("^alter ").answers([this](const Call& call) {
            alters.append(call.sql);
            return Response();
        });
        server().onPattern("from all_objects where owner=:upor").answers([this](const Call& call) {
            Response response;
            response.columns = {{"OBJECT_NAME"}};
            if (call.binds.value("IME") == stillInvalid)
                response.rows = {{stillInvalid}};
            return response;
        });
    }
    ~ErrorsTest() override
    {
        if (window)
            window->close();
    }

    QList<Row> invalid;
    QString stillInvalid;
    QStringList alters;
    QPointer<TfmErrors> window;
};

TEST_F(ErrorsTest, CompileAllCompilesByTheFullQuotedNameAndOffersCancel)
{
    const QString longName = "PCK_" + QString(50, 'X');
    invalid = {object("GETSEQUENCE", "FUNCTION     ", "@"), object(longName, "PACKAGE     ", "A"),
               object(longName, "PACKAGE BODY     ", "B"), object("V_\"Q", "VIEW     ", "C")};
    stillInvalid = "V_\"Q";
    window = openErrors(*main);
    EXPECT_EQ(window->edOwner->text(), "VESK");
    EXPECT_EQ(window->windowTitle(), "INVALID OBJECTS");
    EXPECT_TRUE(window->tbCompile->isEnabled());
    const QList<Call> opened = executedMatching("from all_objects where owner=:lastnik");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].sql.endsWith("order by Poz,object_type,object_name"));
    EXPECT_EQ(opened[0].binds.value("LASTNIK"), "VESK");
    EXPECT_EQ(opened[0].binds.value("STAT"), "INVALID");

    window->tbCompileAllClick();
    EXPECT_EQ(alters, (QStringList{"ALTER FUNCTION \"VESK\".\"GETSEQUENCE\" COMPILE ",
                                   "ALTER PACKAGE \"VESK\".\"" + longName + "\" COMPILE PACKAGE",
                                   "ALTER PACKAGE \"VESK\".\"" + longName + "\" COMPILE BODY",
                                   "ALTER VIEW \"VESK\".\"V_\"\"Q\" COMPILE "}));
    const QList<Call> checks = executedMatching("from all_objects where owner=:upor");
    ASSERT_EQ(checks.size(), 4);
    EXPECT_TRUE(checks[0].sql.contains("(:ime is null or object_name =:ime)"));
    EXPECT_EQ(checks[3].binds.value("TIP"), "VIEW");
    EXPECT_TRUE(window->lNapaka);
    EXPECT_FALSE(window->cbPrekini->isVisible());  // hidden again when the loop ends
    EXPECT_EQ(executedMatching("from all_objects where owner=:lastnik").size(), 2);  // the list reopened
}

TEST_F(ErrorsTest, ARejectedAlterIsShownAndTheLoopGoesOn)
{
    invalid = {object("P1", "PROCEDURE     ", "C"), object("P2", "PROCEDURE     ", "C")};
    server().onPattern("^alter procedure \"vesk\"\\.\"p1\"").fails(4045, "errors during recompilation");
    window = openErrors(*main);
    window->tbCompileAllClick();
    EXPECT_EQ(prompts->errors, QStringList{"ORA-04045: errors during recompilation"});
    EXPECT_EQ(executedMatching("alter procedure").size(), 2);
    EXPECT_EQ(alters.size(), 1);
    EXPECT_FALSE(window->lNapaka);
}

TEST_F(ErrorsTest, StateViewSearchesAndOrders)
{
    window = openErrors(*main);
    window->tbSP->click();
    EXPECT_EQ(window->windowTitle(), "OBJECTS STATE");
    EXPECT_FALSE(window->tbCompile->isEnabled());
    window->edSearch->setText("CUST");
    window->cbInvalid->setChecked(true);
    window->rbType->setChecked(true);
    const QList<Call> opened = executedMatching("from all_objects where owner=:lastnik");
    ASSERT_GE(opened.size(), 3);
    EXPECT_TRUE(opened.last().sql.endsWith("order by object_type,object_name"));
    EXPECT_EQ(opened.last().binds.value("IME"), "%CUST%");
    EXPECT_EQ(opened.last().binds.value("STAT"), "INVALID");
}

} // namespace
