/*
 * Drives the system parameters window through its real controls against a scripted server whose
 * table lives in memory. A test opens the window, waits for the background list, types or clicks,
 * and then checks three places: the window, the stored rows and the calls the server saw.
 * Statements run in the background, so a result may be read only after the window has its answer.
 * Messages are collected in the fixture's prompts, and tests clear them between steps to see only
 * the latest. The later tests hold, break or fail single statements to pin the order of work and
 * what is committed.
 */
#include "sqleditor/core/sysparams/sistemskiparametri.h"
#include "tests/sqleditor/core/sysparams/paramtable.h"

#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include "common/themeddbgrid.h"
#include "platform/app/silentabort.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "common/windowwait.h"
#include "sqleditor/core/sysparams/sysparamswindows.h"

#include <QAction>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace oracle::scripted;
using Button = widgets::TDBNavigator::Button;

// Each test gets a fresh table and server script; windows are created by the tests themselves.
class SistemskiParametriTest : public EditorWindowTest {
protected:
    SistemskiParametriTest()
    {
        // The rows cover the three outcomes of a copy from SETUP to ACME: DAYS has an equal
        // definition with a value of its own, MODE differs in allowed values and entry definition,
        // and START is missing.
        table.add("SETUP", "DAYS", "N", "", "1");
        table.add("SETUP", "MODE", "C", "DA,NE", "12M");
        table.add("SETUP", "START", "D", "", "1");
        table.add("ACME", "DAYS", "N", "", "1", "30");
        table.add("ACME", "MODE", "C", "DA", "1");
        table.install(server());
    }
    ~SistemskiParametriTest() override
    {
        if (window) {
            // A test may have left Cancel as the answer, which would keep a window with a pending
            // edit open. The pointer is null when the window has already been deleted.
            prompts->threeWayAnswer = Prompts::Answer::No;
            window->close();
        }
    }

    TfmSistemskiParametri* open()
    {
        window = new TfmSistemskiParametri(*main);
        window->show();
        // Showing the window starts the list, so it must be answered before a test touches the
        // rows. EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(answered());
        return window;
    }

    bool answered() const { return fixtures::answered(*window->paWait); }

    void click(QPushButton* button)
    {
        button->click();
        // ASSERT leaves only this helper; the calling test goes on after a failure.
        ASSERT_TRUE(answered());
    }

    // The Vnos page listing partner `partner`, on the row of parameter `name`.
    void listPartner(const QString& partner, const QString& name)
    {
        window->pcStrani->setCurrentWidget(window->tabVnos);
        // The partner has to be in the field before the refresh, since the list is asked for by
        // it.
        window->edPartner->setText(partner);
        click(window->btVnosOsvezi);
        ASSERT_TRUE(window->quSisPar->locate("PARAM_IME", name));
    }

    // Goes through the keyboard, so the field puts the data set into edit as a user's typing does.
    // With everything selected, the typed text replaces the old value instead of being added to
    // it.
    void typeValue(widgets::TDBEdit* edit, const QString& value)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, value);
    }

    // Walks the data set itself, so the cursor ends on the last row and a pending edit would be
    // posted on the way. A test that needs a certain row must locate it afterwards.
    QStringList listedNames() const
    {
        QStringList names;
        oracle::DataSet& list = *window->quSisPar;
        for (list.first(); !list.eof(); list.next())
            names.append(list.fieldByName("PARAM_PARTNER")->asString() + "/" + list.fieldByName("PARAM_IME")->asString());
        return names;
    }

    ParamTable table;
    // The window deletes itself after closing; this pointer then turns null, which tests use as
    // proof that it is gone.
    QPointer<TfmSistemskiParametri> window;
};

TEST_F(SistemskiParametriTest, ListsTheMasterDefinitionsAndFiltersByName)
{
    open();
    EXPECT_EQ(window->windowTitle(), "Sistemski parametri");
    // ACME's rows are in the table too and must not appear here.
    EXPECT_EQ(listedNames(), (QStringList{"SETUP/DAYS", "SETUP/MODE", "SETUP/START"}));
    window->edParam->setText("MO");
    click(window->btOsvezi);
    EXPECT_EQ(listedNames(), QStringList{"SETUP/MODE"});
    // Opening the window already ran the same query once, so the last call is the one of the
    // refresh. The typed "MO" is sent as a prefix pattern.
    const Call last = executedMatching("xxx where").last();
    EXPECT_EQ(last.binds.value("PARTNER").toString(), "SETUP");
    EXPECT_EQ(last.binds.value("VRED").toString(), "MO%");
}

TEST_F(SistemskiParametriTest, ANewDefinitionBelongsToSetup)
{
    open();
    window->dbnSisPar->click(Button::Insert);
    typeValue(window->dbeParIme, "LIMIT");
    window->dbeParTip->setFocus();
    // Signals the choice of the second entry in the type list, which stores N.
    window->dbeParTip->activated(1);
    typeValue(window->dbeVnosDef, "1");
    window->dbnSisPar->click(Button::Post);
    // No partner was typed; that the row is found under SETUP shows the window filled it in.
    EXPECT_EQ(table.value("SETUP", "LIMIT", "PARAM_TIP"), "N");
    EXPECT_EQ(table.value("SETUP", "LIMIT", "PARAM_VNOS_VREDNOSTI"), "1");
    // User and date come from the posted record: rows made by ParamTable::add() would carry SCOTT
    // and 2024.
    EXPECT_EQ(table.value("SETUP", "LIMIT", "USER_IPL"), "MIV");
    EXPECT_TRUE(table.value("SETUP", "LIMIT", "DATUMIPL").startsWith("2011-01-01"));
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join("|").toStdString();
}

TEST_F(SistemskiParametriTest, TheValueFieldsFollowTheEntryDefinition)
{
    open();
    listPartner("SETUP", "MODE");
    window->DBGrid2CellClick();
    // MODE is defined with "12M": first and second value and the memo, but no third. isHidden()
    // reports the field's own setting and does not depend on its page being shown.
    EXPECT_FALSE(window->dbeParVred1->isHidden());
    EXPECT_FALSE(window->dbeParVred2->isHidden());
    EXPECT_TRUE(window->dbeParVred3->isHidden());
    EXPECT_FALSE(window->DBEParMemo->isHidden());
    // Moving the cursor alone must switch the fields, without a click in the grid. DAYS has "1",
    // so only the first value remains.
    window->quSisPar->locate("PARAM_IME", "DAYS");
    EXPECT_FALSE(window->dbeParVred1->isHidden());
    EXPECT_TRUE(window->dbeParVred2->isHidden());
    EXPECT_TRUE(window->DBEParMemo->isHidden());
}

TEST_F(SistemskiParametriTest, AValueThatDoesNotFitIsNotPostedAndStaysInItsField)
{
    open();
    listPartner("ACME", "DAYS");
    // Counted beforehand, because the check compares the difference and not a total.
    const int rollbacks = server().rollbacks();
    typeValue(window->dbeParVred1, "12a");
    window->DBNVnos->click(Button::Post);
    EXPECT_EQ(prompts->errors, QStringList{"Vrednost:  '12a'   ni tipa N!"});
    EXPECT_EQ(window->quSisPar->state(), oracle::DataSet::State::Edit) << "the edit is kept";
    EXPECT_EQ(window->dbeParVred1->text(), "12a");
    EXPECT_EQ(table.value("ACME", "DAYS", "PARAM_VRED1"), "30") << "nothing was stored";
    EXPECT_EQ(server().rollbacks(), rollbacks) << "other windows' work on the session is kept";
    EXPECT_TRUE(executedMatching("set PARAM_VRED1").isEmpty());

    // Moving to another row posts the record too: the same check stops it.
    prompts->errors.clear();
    // The message has been shown by then; the exception stops the move, so the cursor stays on the
    // record with the wrong value.
    EXPECT_THROW(window->quSisPar->last(), SilentAbort);
    EXPECT_EQ(prompts->errors, QStringList{"Vrednost:  '12a'   ni tipa N!"});
    EXPECT_EQ(table.value("ACME", "DAYS", "PARAM_VRED1"), "30");

    prompts->errors.clear();
    // Still the same edit: correcting the text and posting again is all it takes to store it.
    typeValue(window->dbeParVred1, "45");
    window->DBNVnos->click(Button::Post);
    EXPECT_TRUE(prompts->errors.isEmpty());
    EXPECT_EQ(window->quSisPar->state(), oracle::DataSet::State::Browse);
    EXPECT_EQ(table.value("ACME", "DAYS", "PARAM_VRED1"), "45");
}

TEST_F(SistemskiParametriTest, AllowedValuesAndDatesAreChecked)
{
    open();
    listPartner("SETUP", "MODE");
    // "D" is only the beginning of the allowed "DA" and must not pass. The type is C, so the
    // choice message comes alone.
    typeValue(window->dbeParVred1, "D");
    window->DBNVnos->click(Button::Post);
    EXPECT_EQ(prompts->errors, QStringList{"Vrednost:  'D'  ni v definiranih vrednostih!"});
    typeValue(window->dbeParVred1, "DA");
    window->DBNVnos->click(Button::Post);
    EXPECT_EQ(table.value("SETUP", "MODE", "PARAM_VRED1"), "DA");

    prompts->errors.clear();
    // Leaving the row would post a pending edit, so this works only because "DA" has been stored
    // before.
    ASSERT_TRUE(window->quSisPar->locate("PARAM_IME", "START"));
    typeValue(window->dbeParVred1, "31.02.2024");
    window->DBNVnos->click(Button::Post);
    EXPECT_EQ(prompts->errors, QStringList{"Vrednost:  '31.02.2024'   ni tipa D!"});
    // Cancel drops the impossible date without checking it and brings the data set back to
    // browsing.
    window->DBNVnos->click(Button::Cancel);
    EXPECT_EQ(window->quSisPar->state(), oracle::DataSet::State::Browse);
}

TEST_F(SistemskiParametriTest, CopyingToAPartnerInsertsMissingAndUpdatesChangedDefinitions)
{
    open();
    window->pcStrani->setCurrentWidget(window->tabVnos);
    window->edPartner->setText("ACME");
    const int commits = server().commits();
    click(window->btNovPartner);

    // One insert for START and one update for MODE; DAYS is equal and must cause no write.
    EXPECT_EQ(executedMatching("insert into mivo_util.sistemski_parametri (param_partner,param_ime").size(), 1);
    EXPECT_EQ(table.value("ACME", "START", "PARAM_TIP"), "D");
    const QList<Call> updates = executedMatching("update mivo_util.sistemski_parametri set param_tip=");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].binds.value("IME").toString(), "MODE");
    EXPECT_EQ(table.value("ACME", "MODE", "PARAM_NABOR"), "DA,NE");
    EXPECT_EQ(table.value("ACME", "MODE", "PARAM_VNOS_VREDNOSTI"), "12M");
    EXPECT_EQ(table.value("ACME", "DAYS", "PARAM_VRED1"), "30") << "the partner's values stay";
    // One commit covers the whole copy, not one for each definition.
    EXPECT_EQ(server().commits(), commits + 1);
    EXPECT_EQ(listedNames(), (QStringList{"ACME/DAYS", "ACME/MODE", "ACME/START"}));

    // Everything equal now: nothing written, still committed and listed.
    server().clearCalls();
    click(window->btNovPartner);
    EXPECT_TRUE(executedMatching("insert into").isEmpty());
    EXPECT_TRUE(executedMatching("update mivo_util").isEmpty());
    EXPECT_EQ(server().commits(), 1);
    EXPECT_EQ(listedNames().size(), 3);
}

TEST_F(SistemskiParametriTest, CopyingNeedsAPartner)
{
    open();
    window->pcStrani->setCurrentWidget(window->tabVnos);
    // Blanks alone count as no partner. The plain click is enough, as the message comes before any
    // statement is started.
    window->edPartner->setText("  ");
    window->btNovPartner->click();
    EXPECT_EQ(prompts->errors, QStringList{"Vnesi partnerja!"});
    EXPECT_TRUE(executedMatching("insert into").isEmpty());
}

TEST_F(SistemskiParametriTest, ClosingWithAnEditAsksFirst)
{
    open();
    listPartner("ACME", "DAYS");
    typeValue(window->dbeParVred1, "31");
    // Cancel stops the closing and leaves the typed value in its field.
    prompts->threeWayAnswer = Prompts::Answer::Cancel;
    window->Button1->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->dbeParVred1->text(), "31");

    // Yes posts the edit first and then closes.
    prompts->threeWayAnswer = Prompts::Answer::Yes;
    window->Button1->click();
    EXPECT_EQ(table.value("ACME", "DAYS", "PARAM_VRED1"), "31");
    // The deletion is deferred, and no event loop runs here to carry it out, so the test delivers
    // that event itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(SistemskiParametriTest, EachPostIsCommittedAndARefusedCommitKeepsTheValueInEdit)
{
    open();
    listPartner("ACME", "DAYS");
    typeValue(window->dbeParVred1, "31");
    // Counts from zero, so that the one commit belongs to this post.
    server().clearCalls();
    window->quSisPar->post();
    EXPECT_EQ(server().commits(), 1);
    EXPECT_FALSE(server().inTransaction());
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();

    typeValue(window->dbeParVred1, "32");
    // The update itself succeeds and only the commit is refused, as with a constraint checked at
    // the end of the transaction. The post must report it and return to edit with no transaction
    // left open.
    server().refuseNextCommit(oracle::OracleError::server(2290, "check constraint (MIVO_UTIL.CK_VRED) violated"));
    window->quSisPar->post();
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().startsWith("Vrednost ni shranjena")) << prompts->errors.first().toStdString();
    EXPECT_TRUE(prompts->errors.first().contains("ORA-02290"));
    EXPECT_TRUE(window->dsSisPar->editing()) << "the value stays to be corrected and posted again";
    EXPECT_EQ(window->dbeParVred1->text(), "32");
    EXPECT_FALSE(server().inTransaction());
}

// The list runs in the background: the window shows the seconds with its session's controls disabled, Esc
// breaks the statement and keeps the window, closing it meanwhile closes at once.
TEST_F(SistemskiParametriTest, TheListWaitsInTheBackgroundAndEscOrClosingStopsIt)
{
    // Both rounds share one server, so its break count runs on: one after the Esc round, two after
    // the closing round.
    for (const bool closing : {false, true}) {
        // Holds only the next list call; the later refresh is answered from the table again.
        server().onPattern("from mivo_util\\.sistemski_parametri xxx where").blocksUntilBreak().once();
        // Created directly, because open() would wait for an answer that is being held back.
        window = new TfmSistemskiParametri(*main);
        window->show();
        ASSERT_TRUE(server().waitForBlockedCall());
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->busy());
        EXPECT_TRUE(window->paWait->strip()->isVisible());
        EXPECT_FALSE(window->btOsvezi->isEnabled());
        EXPECT_FALSE(window->btNovPartner->isEnabled());
        EXPECT_TRUE(window->edParam->isEnabled()) << "what needs no session keeps working";
        if (closing) {
            window->btKonec->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(window.isNull()) << "closed at once";
            // The window no longer exists to be waited on, so the server's count shows that its
            // statement was broken.
            ASSERT_TRUE(fixtures::processEventsUntil([&] { return server().breaks() == 2; }));
        } else {
            QApplication::setActiveWindow(window);
            QTest::keyClick(window, Qt::Key_Escape);
            ASSERT_TRUE(answered());
            EXPECT_TRUE(window->isVisible()) << "Esc breaks the statement, it does not close the window";
            EXPECT_EQ(server().breaks(), 1);
            EXPECT_TRUE(window->btOsvezi->isEnabled());
            // A broken list leaves the data set closed rather than half filled.
            EXPECT_FALSE(window->quSisPar->active());
            click(window->btOsvezi);
            EXPECT_EQ(listedNames().size(), 3) << "the next refresh lists";
            prompts->threeWayAnswer = Prompts::Answer::No;
            window->close();
        }
        EXPECT_TRUE(prompts->errors.isEmpty()) << "a break is no error: " << prompts->errors.join('|').toStdString();
    }
}

// The copy's statements run one after another on the answers: a write held on the server keeps the next
// ones back; Break ends the copy with nothing more written and nothing committed, and a failing write ends
// it with its box.
TEST_F(SistemskiParametriTest, TheCopyRunsInOrderAndABreakOrAFailureEndsIt)
{
    open();
    window->pcStrani->setCurrentWidget(window->tabVnos);
    window->edPartner->setText("ACME");
    // MODE's update is the first write of the copy, since DAYS needs none.
    server().onPattern("^update mivo_util\\.sistemski_parametri set param_tip=").blocksUntilBreak().once();
    server().clearCalls();
    // The click() helper would wait for the end of the copy, which cannot come while the update is
    // held.
    window->btNovPartner->click();
    // The steps before run on the answers of each other, on this thread's events.
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !executedMatching("update mivo_util").isEmpty(); }));
    ASSERT_TRUE(server().waitForBlockedCall());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->busy());
    EXPECT_FALSE(window->btNovPartner->isEnabled());
    EXPECT_FALSE(window->dbeParVred1->isEnabled());
    // The list query has "xxx" before its "where", so this text counts only the checks.
    EXPECT_EQ(executedMatching("from mivo_util.sistemski_parametri where").size(), 2) << "DAYS and MODE checked, START not yet";
    EXPECT_TRUE(executedMatching("insert into").isEmpty()) << "START waits for MODE's update";
    window->paWait->breakButton()->click();
    ASSERT_TRUE(answered());
    EXPECT_TRUE(executedMatching("insert into").isEmpty());
    // The counters were cleared before the copy, so zero means no commit at all.
    EXPECT_EQ(server().commits(), 0);
    EXPECT_TRUE(prompts->errors.isEmpty());
    EXPECT_TRUE(window->btNovPartner->isEnabled());

    // The hold on the update is used up, so this run gets past MODE and fails at START's insert.
    // The update before it must not be committed either.
    server().onPattern("^insert into mivo_util\\.sistemski_parametri").fails(1, "unique constraint violated").once();
    click(window->btNovPartner);
    EXPECT_EQ(prompts->errors, QStringList{"ORA-00001: unique constraint violated"});
    EXPECT_EQ(server().commits(), 0);
    EXPECT_EQ(table.value("ACME", "START", "PARAM_TIP"), "<none>");
}

// The copy ends with a commit of the session: work another window left open there is asked about before
// anything runs, and Cancel leaves everything as it was.
TEST_F(SistemskiParametriTest, TheCopyAsksAboutOpenWorkOnTheSessionFirst)
{
    open();
    // The scripted delete reports an open transaction, which makes the session look as if
    // unfinished work were on it. No window stands behind this query, hence the wording of the
    // question.
    server().on("delete from scratch").rowsProcessed(1).inTransaction(true);
    oracle::Query other(main->osOracle);
    other.setSQL("delete from scratch");
    other.execute();
    window->pcStrani->setCurrentWidget(window->tabVnos);
    window->edPartner->setText("ACME");
    server().clearCalls();
    QString question;
    // Must be arranged before the click, because the box is answered while the click is still
    // running.
    answerNextMessage("Cancel", &question);
    window->btNovPartner->click();
    EXPECT_TRUE(question.contains("a statement of no open window")) << question.toStdString();
    EXPECT_FALSE(window->busy());
    EXPECT_TRUE(executedMatching("sistemski_parametri").isEmpty());
    // Neither way of ending the transaction may have been used; the sum is zero only if both
    // counts are.
    EXPECT_EQ(server().commits() + server().rollbacks(), 0);
    EXPECT_TRUE(server().inTransaction()) << "the other work stays open";
}

TEST_F(SistemskiParametriTest, TheMenuItemOpensItModally)
{
    registerSysParamsWindows(*main);
    main->mmSistemskiParametri->setVisible(true); // as the logon shows it where the table exists
    bool modal = false;
    // The trigger returns only when the modal window has closed, so checking and closing it have
    // to be arranged beforehand. The result is carried out in a flag and tested at the end, which
    // also fails if no such window came up.
    onNextModal([&modal](QWidget* dialog) {
        auto* parameters = qobject_cast<TfmSistemskiParametri*>(dialog);
        ASSERT_NE(parameters, nullptr);
        modal = parameters->isModal();
        parameters->btKonec->click();
    });
    main->mmSistemskiParametri->trigger();
    EXPECT_TRUE(modal);
}

} // namespace
