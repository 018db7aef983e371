#include "tests/sqleditor/editorfixture.h"

#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "sqleditor/core/plsql/errors.h"
#include "tests/fixtures/windowwaiting.h"

#include <QCheckBox>
#include <QEvent>
#include <QTimer>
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

// Counts the times the watched button is shown, and presses it at the next turn of the event loop when told to.
class ShownWatcher : public QObject {
public:
    ShownWatcher(QAbstractButton* button, bool press) : button_(button), press_(press) { button->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            ++shown;
            if (press_)
                QTimer::singleShot(0, button_, [b = button_] { b->click(); });
        }
        return false;
    }

private:
    QAbstractButton* button_;
    bool press_;
};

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
        // A unit that stays invalid compiles as the server answers it: a success with the warning ORA-24344.
        server().onPattern("^alter ").answers([this](const Call& call) {
            alters.append(call.sql);
            Response response;
            if (!stillInvalid.isEmpty() && call.sql.contains(QString(stillInvalid).replace("\"", "\"\"")))
                response.warning = oracle::OracleError::server(24344, "success with compilation error");
            return response;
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

    void open()
    {
        window = openErrors(*main);
        settle();
    }
    void settle() { ASSERT_TRUE(fixtures::processEventsUntil([this] { return !window || !window->busy(); })); }
    // A long list takes its time under a sanitizer: a compile and an error lookup an object.
    void compileAll(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        bool finished = false;
        window->tbCompileAllClick([&finished] { finished = true; });
        ASSERT_TRUE(fixtures::processEventsUntil([&finished] { return finished; }, limit));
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
    open();
    EXPECT_EQ(window->edOwner->text(), "VESK");
    EXPECT_EQ(window->windowTitle(), "INVALID OBJECTS");
    EXPECT_TRUE(window->tbCompile->isEnabled());
    const QList<Call> opened = executedMatching("from all_objects where owner=:lastnik");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].sql.endsWith("order by Poz,object_type,object_name"));
    EXPECT_EQ(opened[0].binds.value("LASTNIK"), "VESK");
    EXPECT_EQ(opened[0].binds.value("STAT"), "INVALID");

    ShownWatcher cancel(window->cbPrekini, false);
    compileAll();
    EXPECT_EQ(cancel.shown, 1);  // offered once, after the view that stays invalid
    EXPECT_TRUE(prompts->errors.isEmpty());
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

TEST_F(ErrorsTest, AUnitThatStaysInvalidOffersCancelWhichStopsTheLoop)
{
    invalid = {object("P1", "PROCEDURE     ", "C"), object("P2", "PROCEDURE     ", "C"), object("P3", "PROCEDURE     ", "C")};
    stillInvalid = "P1";
    open();
    ShownWatcher cancel(window->cbPrekini, true);
    compileAll();
    EXPECT_EQ(cancel.shown, 1);
    EXPECT_TRUE(prompts->errors.isEmpty());  // compiled with errors is no failure: no box
    // Cancel pressed while P2 was next: P2 is compiled, P3 is not.
    EXPECT_EQ(alters, (QStringList{"ALTER PROCEDURE \"VESK\".\"P1\" COMPILE ", "ALTER PROCEDURE \"VESK\".\"P2\" COMPILE "}));
    EXPECT_FALSE(window->cbPrekini->isVisible());
    EXPECT_FALSE(window->cbPrekini->isChecked());
}

TEST_F(ErrorsTest, ARejectedAlterIsShownAndTheLoopGoesOn)
{
    invalid = {object("P1", "PROCEDURE     ", "C"), object("P2", "PROCEDURE     ", "C")};
    server().onPattern("^alter procedure \"vesk\"\\.\"p1\"").fails(4045, "errors during recompilation");
    open();
    compileAll();
    EXPECT_EQ(prompts->errors, QStringList{"ORA-04045: errors during recompilation"});
    EXPECT_EQ(executedMatching("alter procedure").size(), 2);
    EXPECT_EQ(alters.size(), 1);
    EXPECT_FALSE(window->lNapaka);
}

TEST_F(ErrorsTest, StateViewSearchesAndOrders)
{
    open();
    window->tbSP->click();
    settle();
    EXPECT_EQ(window->windowTitle(), "OBJECTS STATE");
    EXPECT_FALSE(window->tbCompile->isEnabled());
    window->edSearch->setText("CUST");
    window->cbInvalid->setChecked(true);
    window->rbType->setChecked(true);
    settle();
    const QList<Call> opened = executedMatching("from all_objects where owner=:lastnik");
    ASSERT_GE(opened.size(), 3);
    EXPECT_TRUE(opened.last().sql.endsWith("order by object_type,object_name"));
    EXPECT_EQ(opened.last().binds.value("IME"), "%CUST%");
    EXPECT_EQ(opened.last().binds.value("STAT"), "INVALID");
}

} // namespace

namespace {

TEST_F(ErrorsTest, DropAsksFirstAndNoKeepsTheUnit)
{
    invalid = {object("OLD_P", "PROCEDURE     ", "C")};
    server().onPattern("^drop ");
    open();
    window->tbSP->click();
    settle();
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        prompts->questions.clear();
        prompts->messages.clear();
        prompts->answer = yes;
        window->btDropObject->click();
        settle();
        EXPECT_EQ(prompts->questions, QStringList{"DROP VESK.OLD_P PROCEDURE?"});
        EXPECT_EQ(executedMatching("drop ").size(), yes ? 1 : 0);
    }
    EXPECT_EQ(prompts->messages, QStringList{"VESK.OLD_P PROCEDURE  DROPED"});
}

// A compile the server holds: the window answers meanwhile, Break ends the compile-all at once with no box
// and leaves the list as it was; a window closed during a compile-all drops the rest.
TEST_F(ErrorsTest, CompileAllCompilesTheObjectsPastTheFetchedRowsToo)
{
    for (int i = 1; i <= 130; ++i)
        invalid.append(object(QStringLiteral("P%1").arg(i), "PROCEDURE     ", "@"));
    open();
    ASSERT_LT(window->quInvalid->recordCount(), 130) << "the grid holds its first read buffer";
    compileAll(std::chrono::minutes(5));
    EXPECT_EQ(alters.size(), 130);
    EXPECT_TRUE(alters.last().contains("\"P130\""));
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(ErrorsTest, CompileAllWaitsInTheBackgroundAndBreakOrCloseEndsIt)
{
    invalid = {object("P1", "PROCEDURE     ", "C"), object("P2", "PROCEDURE     ", "C")};
    open();
    const int listed = int(executedMatching("from all_objects where owner=:lastnik").size());
    server().onPattern("^alter procedure \"vesk\"\\.\"p1\"").blocksUntilBreak().once();
    bool finished = false;
    window->tbCompileAllClick([&finished] { finished = true; });
    ASSERT_TRUE(server().waitForBlockedCall());
    EXPECT_TRUE(window->busy());
    EXPECT_FALSE(window->tbSP->isEnabled()) << "the session's controls wait for the answer";
    window->wait->breakRun();
    ASSERT_TRUE(fixtures::processEventsUntil([&finished] { return finished; }));
    EXPECT_TRUE(prompts->errors.isEmpty());
    EXPECT_EQ(executedMatching("alter procedure").size(), 1) << "P2 is not compiled after Break";
    EXPECT_EQ(executedMatching("from all_objects where owner=:lastnik").size(), listed);
    EXPECT_TRUE(window->tbSP->isEnabled());

    server().onPattern("^alter procedure \"vesk\"\\.\"p1\"").blocksUntilBreak().once();
    window->tbCompileAllClick();
    ASSERT_TRUE(server().waitForBlockedCall());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    QCoreApplication::processEvents();
    EXPECT_EQ(executedMatching("alter procedure").size(), 2) << "nothing compiled after the window closed";
}

} // namespace
