#pragma once

#include "tests/sqleditor/editorfixture.h"

#include "common/windowwait.h"
#include "tests/fixtures/windowwaiting.h"

#include "common/themeddbgrid.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/worksheet/worksheet.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <atomic>

#include <gtest/gtest.h>

// A main window logged on as SCOTT@TEST to a scripted server that answers what every worksheet asks at
// creation and around a run (history, session number, statistics, server time, compile errors), and
// helpers that drive a worksheet as a user does.
class WorksheetTest : public EditorWindowTest {
protected:
    WorksheetTest()
    {
        using namespace oracle::scripted;
        server().onPattern("from mivo_util\\.mivo_hist where hist_user=:lastnik order by hist_zpst")
            .answers([this](const Call& call) {
                Response response;
                response.columns = historyColumns();
                response.rows = histories.value(call.binds.value("LASTNIK").toString());
                return response;
            });
        // Each connection has its own session number: 40 + the connection's number.
        server().onPattern("select sid from gv\\$session").answers([](const Call& call) {
            Response response;
            response.columns = {{"SID", oracle::FieldType::Integer}};
            response.rows = {{40 + call.connection}};
            return response;
        });
        server().on("select * from v$sess_io where sid=:sid").answers([this](const Call&) {
            Response response;
            if (statisticsFail) {
                response.error = oracle::OracleError::server(942, "table or view does not exist");
                return response;
            }
            response.columns = {{"BLOCK_GETS", oracle::FieldType::Integer}, {"CONSISTENT_GETS", oracle::FieldType::Integer},
                                {"PHYSICAL_READS", oracle::FieldType::Integer}, {"BLOCK_CHANGES", oracle::FieldType::Integer},
                                {"CONSISTENT_CHANGES", oracle::FieldType::Integer}};
            const qint64 n = ++statReads;
            response.rows = {{10 * n, 20 * n, 30 * n, 40 * n, 50 * n}};
            return response;
        });
        server().on("select  sysdate cas from dual")
            .returns({{"CAS", oracle::FieldType::Date}}, {{QDateTime(QDate(2026, 12, 12), QTime(10, 0))}});
        server().onPattern("from sys\\.obj\\$ o, sys\\.error\\$ e").returns(compileErrorColumns());
    }

    // Every worksheet a test opened is closed, so none answers a statement of this test in the next one,
    // after this test's session is gone.
    ~WorksheetTest() override
    {
        opened.append(sheet);
        for (const QPointer<TfmWorkSheet>& window : opened) {
            if (window)
                window->close();
        }
    }

    static QList<oracle::scripted::Column> historyColumns()
    {
        return {{"HIST_ZPST", oracle::FieldType::Integer}, {"HIST_UKAZ"}, {"HIST_USER"}};
    }
    // The 101 history rows of a user: slot 0 holds `head`, the other slots the given texts or nothing.
    static QList<oracle::scripted::Row> historyOf(const QString& user, const QString& head,
                                                  const QMap<int, QString>& texts)
    {
        QList<oracle::scripted::Row> rows = {{0, head, user}};
        for (int slot = 1; slot <= 100; ++slot)
            rows.append({slot, texts.value(slot), user});
        return rows;
    }
    static QList<oracle::scripted::Column> compileErrorColumns()
    {
        return {{"OBJECT"}, {"LINE", oracle::FieldType::Integer}, {"POSITION", oracle::FieldType::Integer}, {"TEXT"}};
    }

    // Opens a worksheet and waits for its opening statements, unless another statement holds the session
    // (they then wait for it in the background).
    TfmWorkSheet* open()
    {
        const bool busy = main->osOracle->busyElsewhere();
        sheet = openWorkSheet(*main);
        opened.append(sheet);
        if (!busy) {
            EXPECT_TRUE(fixtures::answered(*sheet->wait));
        }
        return sheet;
    }

    // Types the text into the editor and presses F9.
    void run(const QString& text)
    {
        sheet->meWork->setText(text);
        QTest::keyClick(sheet->meWork, Qt::Key_F9);
    }
    bool waitIdle(int ms = 5000)
    {
        return QTest::qWaitFor([this] { return !sheet->running(); }, ms);
    }
    void runAndWait(const QString& text)
    {
        run(text);
        ASSERT_TRUE(waitIdle());
    }

    // Presses Execute (a break while a statement runs) as a user does until the run has ended: a break
    // that reaches the server before the statement does is repeated.
    void breakRun()
    {
        for (int attempt = 0; attempt < 50 && sheet->running(); ++attempt) {
            sheet->spExe->click();
            waitIdle(100);
        }
        ASSERT_FALSE(sheet->running());
    }

    QStringList lines(QPlainTextEdit* memo) const { return memo->toPlainText().split('\n'); }
    QPointer<TfmWorkSheet> sheet;
    QList<QPointer<TfmWorkSheet>> opened;
    std::atomic<int> statReads = 0;
    std::atomic<bool> statisticsFail = false;
    QMap<QString, QList<oracle::scripted::Row>> histories; // stored history rows by user
};

// Presses the button captioned `caption` of the next modal box.
inline void answerNextBox(const QString& caption)
{
    onNextModal([caption](QWidget* box) {
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            if (button->text() == caption) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << caption.toStdString();
    });
}

// Presses the buttons captioned `captions` of the next modal boxes, one box after the other.
inline void answerBoxes(QStringList captions)
{
    if (captions.isEmpty())
        return;
    const QString caption = captions.takeFirst();
    onNextModal([caption, captions](QWidget* box) {
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            if (button->text() == caption) {
                answerBoxes(captions);
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << caption.toStdString();
    });
}
