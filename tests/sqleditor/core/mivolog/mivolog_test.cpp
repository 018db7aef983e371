/*
 * Drives the log viewer window against a scripted database that hands out a small log piece by
 * piece, and checks what the window binds, lists, describes, saves and reports. The fixture keeps
 * the scripted log in shared state, so a test can change its text or failure between two refreshes
 * and see how the window reacts. A refresh calls the package procedure again and again until it
 * answers END, so a test waits for the reading to end before it looks at the list. The last tests
 * go through the batch entry and the menu item, which make the window themselves.
 */
#include "sqleditor/core/mivolog/mivolog.h"

#include "tests/sqleditor/editorfixture.h"

#include "tests/fixtures/windowwaiting.h"

#include "platform/app/nodisplay.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/mivolog/logmodel.h"
#include "sqleditor/core/mivolog/mivologwindows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace oracle::scripted;

// Two entries, oldest first, in 113 characters. Cut into pieces of 16, the first piece ends inside
// NOVAK ("##01 08:00:00/NO") and the last is a lone line feed, so the entries are whole only after
// the pieces are joined.
const QString kLog = "##01 08:00:00/NOVAK/INVOICE/\r\n"
                     "  invoice 17 took 12 s\r\n"
                     "##02 09:30:00/KRAJNC/LOCK/\r\n"
                     "  lock on ORDERS\r\n"
                     "  held 40 s\r\n";

// The host package's log, answered in pieces of `pieceSize` characters and then "END"; or the answer
// `failure` ("NOK") as the first answer.
struct LogPackage {
    QString text;
    int pieceSize = 16;
    QString failure;
    // Start of the next piece. It goes back to 0 with END, so a refresh after a complete reading
    // begins at the top of the text again.
    qsizetype at = 0;

    // Looks at `failure` first and leaves `at` alone in that case. An empty text gives END at
    // once, as 0 >= 0.
    Response answer()
    {
        Response response;
        if (!failure.isEmpty()) {
            response.outValues.insert("RETNIZ", failure);
        } else if (at >= text.size()) {
            response.outValues.insert("RETNIZ", QStringLiteral("END"));
            at = 0;
        } else {
            response.outValues.insert("RETNIZ", text.mid(at, pieceSize));
            at += pieceSize;
        }
        return response;
    }
};

class MivoLogTest : public EditorWindowTest {
protected:
    MivoLogTest()
    {
        package->text = kLog;
        // The blanks and the empty part between the commas must not reach the combo box: just
        // three kinds are expected from this.
        main->currShowLogType = "LONG, LOCK,,INVOICE ";
        server().onPattern("select val1_107 from vesk.pr107par where attr_007='LogDirPath'")
            .returns({{"VAL1_107"}}, {{"/var/log/vesk"}});
        // The handler reads the package at each call, so a change a test makes to it later counts
        // from the next call on.
        server().onPattern("vesk.pckOsnUtil.MIVO_showLog").answers([this](const Call&) { return package->answer(); });
    }
    ~MivoLogTest() override
    {
        if (window)
            window->close();
    }

    // Returns after the folder has been read, a statement the window starts by itself. The check
    // is an EXPECT because gtest's ASSERT macros need a function returning void.
    TfmMivoLog* open()
    {
        window = new TfmMivoLog(*main);
        window->show();
        EXPECT_TRUE(fixtures::answered(*window->paWait)) << "the folder of the logs is read";
        return window;
    }

    // Refresh, then the pieces read one after another until the reading has ended.
    void refresh()
    {
        window->btRefresh->click();
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_TRUE(fixtures::answered(*window->paWait));
    }

    QStringList gridRows() const
    {
        QStringList rows;
        for (int row = 0; row < window->logModel->rowCount(); ++row)
            rows.append(window->logModel->cell(row, 0) + "|" + window->logModel->cell(row, 1) + "|"
                        + window->logModel->cell(row, 2));
        return rows;
    }

    QList<Call> logCalls() const { return executedMatching("MIVO_showLog"); }

    std::shared_ptr<LogPackage> package = std::make_shared<LogPackage>();
    QPointer<TfmMivoLog> window;
};

TEST_F(MivoLogTest, OpensOnTodaysMonthWithTheKindsOfTheSetting)
{
    open();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(window->edMonth->text(), QString::asprintf("%02d", today.month()));
    EXPECT_EQ(window->edYear->text(), QString::number(today.year()));
    EXPECT_EQ(window->windowTitle(), "Show TARVELO Log File     pot: /VAR/LOG/VESK");
    QStringList kinds;
    for (int item = 0; item < window->cbKind->count(); ++item)
        kinds.append(window->cbKind->itemText(item));
    EXPECT_EQ(kinds, (QStringList{"LONG", "LOCK", "INVOICE"}));
    EXPECT_EQ(window->cbKind->currentText(), "LONG");
    EXPECT_EQ(gridRows(), QStringList{"||"}) << "an empty list shows one empty row";
}

TEST_F(MivoLogTest, RefreshReadsThePiecesAndListsTheEntriesNewestFirst)
{
    open();
    window->edMonth->setText("03");
    window->edYear->setText("2024");
    window->cbKind->setCurrentText("LOCK");
    QTest::keyClicks(window->edFilter, "ord");
    window->edTraja->setText("5");
    refresh();

    const QList<Call> calls = logCalls();
    // 113 characters give (113 + 15) / 16 = 8 pieces, and END makes the ninth call.
    ASSERT_EQ(calls.size(), (kLog.size() + 15) / 16 + 1) << "one call per piece and one for END";
    for (const Call& call : calls) {
        EXPECT_EQ(call.binds.value("LETO").toString(), "2024");
        EXPECT_EQ(call.binds.value("MESEC").toString(), "03");
        EXPECT_EQ(call.binds.value("TIP").toString(), "LOCK");
        EXPECT_EQ(call.binds.value("FLT").toString(), "ORD");
        EXPECT_EQ(call.binds.value("CAS").toLongLong(), 5);
    }
    // The log's header holds just the day, so ##02 with the month 03 and year 2024 typed above
    // becomes 02.03.2024. The entry later in the log comes first.
    EXPECT_EQ(gridRows(), (QStringList{" 02.03.2024  09:30:00|  KRAJNC|  LOCK", " 01.03.2024  08:00:00|  NOVAK|  INVOICE"}));
    EXPECT_EQ(window->meOpis->toPlainText(), "  lock on ORDERS\n  held 40 s\n");
    EXPECT_TRUE(window->logRead());

    window->sgPrikaz->setFocus();
    QTest::keyClick(window->sgPrikaz, Qt::Key_Down);
    EXPECT_EQ(window->meOpis->toPlainText(), "  invoice 17 took 12 s\n");
    EXPECT_TRUE(prompts->errors.isEmpty());
}

// A reading waits for the server in the background: the window shows the seconds and keeps its list and
// edits; only Refresh waits. Esc breaks the piece being read and leaves the list as it was; closing the
// window meanwhile closes it at once and breaks the statement.
TEST_F(MivoLogTest, AReadingWaitsInTheBackgroundAndEscOrClosingStopsIt)
{
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "Esc");
        // The server counts breaks over both passes, so each pass compares with its own start.
        const int breaksBefore = server().breaks();
        open();
        refresh();
        const QStringList listed = gridRows();
        ASSERT_EQ(listed.size(), 2);
        const qsizetype callsBefore = logCalls().size();

        // Through once() just the first piece is held. The later refresh in the Esc pass gets the
        // package's answers again, from the top, as the held call never moved `at`.
        server().onPattern("vesk.pckOsnUtil.MIVO_showLog").blocksUntilBreak().once();
        window->btRefresh->click();
        ASSERT_TRUE(server().waitForBlockedCall());
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->paWait->strip()->isVisible());
        EXPECT_TRUE(window->paWait->label()->text().contains(" s")) << window->paWait->label()->text().toStdString();
        EXPECT_FALSE(window->btRefresh->isEnabled());
        EXPECT_TRUE(window->edFilter->isEnabled());
        EXPECT_TRUE(window->btSave->isEnabled());
        EXPECT_EQ(gridRows(), listed);

        if (closing) {
            window->close();
            // The window deletes itself after closing, so wait for the pointer first and then for
            // the server, where the break need not have arrived yet.
            ASSERT_TRUE(fixtures::processEventsUntil([&] { return window.isNull(); }));
            ASSERT_TRUE(fixtures::processEventsUntil([&] { return server().breaks() == breaksBefore + 1; }));
        } else {
            QApplication::setActiveWindow(window);
            QTest::keyClick(window, Qt::Key_Escape);
            ASSERT_TRUE(fixtures::answered(*window->paWait));
            EXPECT_TRUE(window->isVisible()) << "Esc breaks the statement, it does not close the window";
            EXPECT_EQ(server().breaks(), breaksBefore + 1);
            EXPECT_EQ(logCalls().size(), callsBefore + 1) << "no further piece is read after the break";
            EXPECT_EQ(gridRows(), listed);
            EXPECT_FALSE(window->logRead());
            EXPECT_TRUE(window->btRefresh->isEnabled());
            refresh();
            EXPECT_TRUE(window->logRead()) << "the next refresh reads the log";
            window->close();
            ASSERT_TRUE(fixtures::processEventsUntil([&] { return window.isNull(); }));
        }
        EXPECT_TRUE(prompts->errors.isEmpty()) << "a break is no error";
    }
}

TEST_F(MivoLogTest, ADurationThatIsNoNumberBecomesZero)
{
    open();
    // "12a" is not cut down to 12: text that is not wholly a number counts as 0, and the field
    // itself is rewritten.
    for (const char* typed : {"", "12a", " "}) {
        window->edTraja->setText(QString::fromLatin1(typed));
        refresh();
        EXPECT_EQ(window->edTraja->text(), "0") << typed;
        EXPECT_EQ(logCalls().last().binds.value("CAS").toLongLong(), 0) << typed;
    }
}

TEST_F(MivoLogTest, NokOrAFailingCallKeepsTheListAsItWas)
{
    open();
    refresh();
    const QStringList listed = gridRows();
    ASSERT_EQ(listed.size(), 2);

    package->failure = "NOK";
    refresh();
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_EQ(prompts->errors.last(),
              "Check existence of file ! (PR107PAR-LogDirPath  or in INITxxx.ORA : UTL_FILE_DIR=xxxxx ");
    EXPECT_EQ(gridRows(), listed);
    EXPECT_FALSE(window->logRead());

    // Scripted after the package's handler and so used in its place, though `failure` is still
    // set.
    server().onPattern("vesk.pckOsnUtil.MIVO_showLog").fails(6550, "PLS-00302: component 'MIVO_SHOWLOG' must be declared");
    refresh();
    ASSERT_EQ(prompts->errors.size(), 2);
    EXPECT_TRUE(prompts->errors.last().contains("ORA-06550"));
    EXPECT_EQ(gridRows(), listed);
    EXPECT_EQ(window->meOpis->toPlainText(), "  lock on ORDERS\n  held 40 s\n");
}

TEST_F(MivoLogTest, ALogWithoutHeadersShowsOneEmptyRow)
{
    open();
    // Fills the list first, so that the empty row below shows the old entries were removed.
    refresh();
    package->text = "no header here\r\nnor here\r\n";
    // 26 characters make pieces of 16 and 10, then END. The reading is complete, so it counts as
    // read though no entry was found.
    refresh();
    EXPECT_EQ(gridRows(), QStringList{"||"});
    EXPECT_TRUE(window->meOpis->toPlainText().isEmpty());
    EXPECT_TRUE(window->logRead());
}

TEST_F(MivoLogTest, SlovenianTexts)
{
    // Set before open(), so that the window is built with these texts.
    main->currLanguage = "SLO";
    main->nizExit = "Izhod";
    open();
    EXPECT_EQ(window->windowTitle(), "Prikaži MIVOLOG datoteko     pot: /VAR/LOG/VESK");
    EXPECT_EQ(window->logModel->header(1), "Uporabnik");
    EXPECT_EQ(window->btExit->text(), "Izhod");
    EXPECT_EQ(window->btRefresh->text(), "Osveži");
    EXPECT_EQ(window->nizDecrease,
              "Preveri obstoj datoteke ! (PR107PAR-LogDirPath  ali v INITxxx.ORA : UTL_FILE_DIR=xxxxx ");
}

TEST_F(MivoLogTest, SaveWritesTheListWithIndentedDescriptions)
{
    open();
    window->edMonth->setText("03");
    window->edYear->setText("2024");
    refresh();
    const QString path = fixture.folder.filePath("log.txt");
    // Queued before the click, which returns only once the file dialog is closed.
    onNextModal([path](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        files->selectFile(path);
        // QFileDialog::accept() is protected, so it is called by name.
        QMetaObject::invokeMethod(files, "accept");
    });
    window->btSave->click();
    // Each description line starts with a tab, which leaves the date column empty, and keeps its
    // own two blanks.
    EXPECT_EQ(TextFile::load(path).lines,
              (QStringList{"Date\tUser\tAction", " 02.03.2024  09:30:00\t  KRAJNC\t  LOCK", "\t  lock on ORDERS",
                           "\t  held 40 s", " 01.03.2024  08:00:00\t  NOVAK\t  INVOICE", "\t  invoice 17 took 12 s"}));
}

TEST_F(MivoLogTest, TheBatchEntryReadsTheKindAndClosesWithoutADisplay)
{
    NoDisplay::setActive(true);
    const bool read = TfmMivoLog::runUnattended(*main, "INVOICE");
    NoDisplay::setActive(false);
    EXPECT_TRUE(read);
    EXPECT_EQ(fmMivoLog, nullptr) << "the window closed itself and is gone";
    ASSERT_FALSE(logCalls().isEmpty());
    EXPECT_EQ(logCalls().first().binds.value("TIP").toString(), "INVOICE");
    EXPECT_EQ(logCalls().first().binds.value("MESEC").toString(), QString::asprintf("%02d", QDate::currentDate().month()));

    package->failure = "NOK";
    NoDisplay::setActive(true);
    NoDisplay::clearRecorded();
    EXPECT_FALSE(TfmMivoLog::runUnattended(*main, "LONG"));
    NoDisplay::setActive(false);
}

TEST_F(MivoLogTest, TheBatchEntryWaitsForTheUserWithADisplay)
{
    bool modal = false;
    int rows = 0;
    // Has to be queued first: runUnattended() returns only when the modal window is closed, which
    // the click on Exit does here. `modal` and `rows` are therefore filled before they are
    // checked.
    onNextModal([&](QWidget* dialog) {
        auto* log = qobject_cast<TfmMivoLog*>(dialog);
        ASSERT_NE(log, nullptr);
        modal = log->isModal();
        QTRY_VERIFY(log->logRead());
        rows = log->logModel->rowCount();
        log->btExit->click();
    });
    EXPECT_TRUE(TfmMivoLog::runUnattended(*main, "LOCK"));
    EXPECT_TRUE(modal);
    EXPECT_EQ(rows, 2);
}

TEST_F(MivoLogTest, TheMenuItemOpensAViewerEachTime)
{
    registerMivoLogWindows(*main);
    ASSERT_TRUE(main->mmMivoLog->isEnabled());
    main->mmMivoLog->trigger();
    // fmMivoLog moves on to the newest window, so the first is kept here. The fixture's `window`
    // is not set in this test, hence both are closed by hand.
    QPointer<TfmMivoLog> first = fmMivoLog;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    main->mmMivoLog->trigger();
    EXPECT_NE(fmMivoLog, first.data());
    fmMivoLog->close();
    first->close();
}

} // namespace
