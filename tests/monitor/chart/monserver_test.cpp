#include "tests/monitor/monitorfixture.h"

#include "monitor/chart/mon.h"
#include "monitor/chart/utils.h"
#include "monitor/openers.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/pagedlinechart.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Response;
using oracle::scripted::Row;

const QList<Column> kDefinitionColumns = {
    {"ROWID", FieldType::RowId}, {"STATNRX0", FieldType::Integer}, {"URARODX0"}, {"URARDOX0"},
    {"INTMR_X0", FieldType::Integer}, {"URANODX0"}, {"URANDOX0"}, {"INTMN_X0", FieldType::Integer},
    {"JOBNR_X0", FieldType::Integer}, {"NASL__X0", FieldType::Date}, {"STAT__X0"}, {"DNEVI_X0"}};

Row definition(const char* rowid, int number, const QVariant& job, const char* statistics)
{
    return {rowid, number, "07:00", "09:00", 5, "09:00", "17:00", 30, job,
            QDateTime(QDate(2004, 3, 12), QTime(8, 0)), statistics, "PO,TO,SR"};
}

class ServerPages : public ::testing::Test {
protected:
    ServerPages()
    {
        f.scriptLogon();
        f.server->on("select *  from v$sysstat")
            .returns({{"STATISTIC#", FieldType::Integer}, {"NAME"}, {"CLASS", FieldType::Integer}},
                     {{2, "opened cursors current", 1}, {9, "session logical reads", 1},
                      {12, "CPU used by this session", 1}, {40, "physical reads", 8}});
        f.server->onPattern("from mivo_util\\.mivo_stat st\\s+where \\(:zadnji").answers([this](const Call& call) {
            Response response;
            response.columns = kDefinitionColumns;
            for (const Row& row : definitions)
                if (call.binds.value("ZADNJI") == "N" || !row[8].isNull())
                    response.rows.append(row);
            return response;
        });
        f.server->onPattern("from dba_jobs").answers([this](const Call&) {
            Response response;
            response.columns = {{"JOB", FieldType::Integer}, {"BROKEN"}, {"NEXT_DATE", FieldType::Date},
                                {"NEXT_SEC"}, {"WHAT"}};
            response.rows = jobs;
            return response;
        });
        f.server->onPattern("where :job=-1 or jobNr_x0=:job").answers([this](const Call& call) {
            Response response;
            response.columns = kDefinitionColumns;
            const qint64 job = call.binds.value("JOB").toLongLong();
            for (const Row& row : definitions)
                if (job == -1 || (!row[8].isNull() && row[8].toLongLong() == job))
                    response.rows.append(row);
            return response;
        });
        f.server->onPattern("\"zacetek\"")
            .returns({{"zacetek"}, {"konec"}, {"stevec", FieldType::Integer}},
                     {{"01.03.2004 08:15", "31.03.2004 17:00", 42}});
        f.server->onPattern("^begin\\s");
        f.server->onPattern("^update mivo_util\\.mivo_stat ").rowsProcessed(1);
        f.server->onPattern("^delete from mivo_util\\.mivo_stat ").rowsProcessed(1);
        f.logOnAtStart();
        registerWindowOpeners(*f.window);
        f.window->mnMonitoring->trigger();
        w = qobject_cast<TfmMon*>(f.window->mdiArea()->subWindowList().last());
        f.server->clearCalls();
    }

    QList<Call> calls(const QString& part) const
    {
        QList<Call> found;
        for (const Call& call : f.server->executed())
            if (call.sql.contains(part, Qt::CaseInsensitive))
                found.append(call);
        return found;
    }
    QStringList sent() const
    {
        QStringList texts;
        for (const oracle::scripted::Call& call : f.server->calls())
            texts.append(call.kind == Call::Kind::Commit ? QStringLiteral("COMMIT") : call.sql);
        texts.removeAll(QString());
        return texts;
    }

    MonitorFixture f;
    QList<Row> definitions = {definition("AAA1", 1, 7, "9,12,"), definition("AAA2", 2, QVariant(), "40,"),
                              definition("AAA3", 3, 0, "2,12,")};
    QList<Row> jobs = {{7, "N", QDateTime(QDate(2004, 3, 12), QTime(9, 0)), "09:00:00", "mivo_util.get_statistic(1);"},
                       {8, "Y", QDateTime(QDate(2004, 3, 12), QTime(9, 30)), "09:30:00", "mivo_util.get_statistic(9);"}};
    TfmMon* w = nullptr;
};

TEST_F(ServerPages, TheJobsListLeadsTheDefinitionsAndTheirResults)
{
    EXPECT_EQ(w->quJobs->recordCount(), 2);
    EXPECT_EQ(w->quMonStatJob->recordCount(), 1);
    EXPECT_EQ(w->quMonStatJob->fieldByName("STATNRX0")->asInteger(), 1);
    EXPECT_EQ(w->edStatOd->text(), "01.03.2004 08:15");
    EXPECT_EQ(w->edStatDO->text(), "31.03.2004 17:00");
    EXPECT_EQ(w->edStatStev->text(), "42");
    w->quJobs->next();
    EXPECT_EQ(calls("jobNr_x0=:job").last().binds.value("JOB").toLongLong(), 8);
    EXPECT_EQ(w->quMonStatJob->recordCount(), 0);
    EXPECT_TRUE(w->edStatOd->text().isEmpty());
    w->vbPanelJob->click();
    EXPECT_FALSE(w->paJob->isVisibleTo(w));
    EXPECT_EQ(calls("jobNr_x0=:job").last().binds.value("JOB").toLongLong(), -1);
    EXPECT_EQ(w->quMonStatJob->recordCount(), 3);
    // The first and last collection count in 24 hours.
    EXPECT_TRUE(calls("mivo_stat_rez").last().sql.contains("'DD.MM.YYYY HH24:MI'"));
    w->spCopyDat->click();
    EXPECT_EQ(w->edGrafOD->text(), "01.03.2004");
    EXPECT_EQ(w->edGrafDo->text(), "31.03.2004");
    w->mnServerSett->trigger();
    EXPECT_EQ(w->pcMon->currentWidget(), w->tabMonServerSettings);
    w->mnView->trigger();
    EXPECT_EQ(w->pcMon->currentWidget(), w->TabMonServer);
}

TEST_F(ServerPages, StartRunsOnlyForADefinitionWithoutAJobAndCommits)
{
    EXPECT_EQ(w->quMonStat->fieldByName("STATNRX0")->asInteger(), 1);
    w->btStartServer->click();
    EXPECT_EQ(f.prompts->messages, QStringList({"STATISTICS IS RUNNING!"}));
    EXPECT_TRUE(calls("start_monitor").isEmpty());
    w->quMonStat->next(); // definition 3, job 0
    w->btStartServer->click();
    const QList<Call> started = calls("start_monitor");
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].sql, "begin\n  mivo_util.mivo_mon.start_monitor(:statnr,:ret);\nend;");
    EXPECT_EQ(started[0].binds.value("STATNR").toLongLong(), 3);
    EXPECT_EQ(f.server->commits(), 1);
}

TEST_F(ServerPages, JobCallsBindTheJobNumberAndCommit)
{
    w->btStopJob->click();
    w->btRunJob->click();
    const QList<Call> jobCalls = calls("begin");
    ASSERT_EQ(jobCalls.size(), 2);
    EXPECT_EQ(jobCalls[0].sql, "begin\n  dbms_job.broken(:job,TRUE);\nend;");
    EXPECT_EQ(jobCalls[1].sql, "begin\n  mivo_util.mivo_mon.change_job_stat_next(:job);\nend;");
    for (const Call& call : jobCalls)
        EXPECT_EQ(call.binds.value("JOB").toLongLong(), 7);
    EXPECT_EQ(f.server->commits(), 2);
    EXPECT_EQ(calls("from dba_jobs").size(), 2);

    // Kill Job asks, removes, commits, then sets the definition's job number to 0 and commits that.
    f.prompts->answer = false;
    w->ntKillJob->click();
    EXPECT_EQ(calls("dbms_job.remove").size(), 0);
    f.prompts->answer = true;
    f.server->clearCalls();
    w->ntKillJob->click();
    EXPECT_EQ(f.prompts->questions, QStringList({"DELETE JOB?", "DELETE JOB?"}));
    const QStringList order = sent();
    ASSERT_GE(order.size(), 5);
    EXPECT_EQ(order[0], "begin\n  dbms_job.remove(:job);\nend;");
    EXPECT_EQ(order[1], "COMMIT");
    const QList<Call> update = calls("update mivo_util.mivo_stat");
    ASSERT_EQ(update.size(), 1);
    EXPECT_TRUE(update[0].sql.contains("JOBNR_X0")) << update[0].sql.toStdString();
    EXPECT_EQ(update[0].binds.value("ROWID_"), "AAA1");
    EXPECT_EQ(update[0].binds.value("JOBNR_X0").toLongLong(), 0);
    EXPECT_EQ(order.last(), "COMMIT");
    EXPECT_FALSE(w->quMonStat->updatesPending());
}

TEST_F(ServerPages, NavigatorEditsAndDeletesAreCommittedAtOnce)
{
    w->DBNavigator1->click(widgets::TDBNavigator::Button::Edit);
    w->quMonStat->fieldByName("DNEVI_X0")->setAsString("PO,TO");
    w->DBNavigator1->click(widgets::TDBNavigator::Button::Post);
    ASSERT_EQ(calls("update mivo_util.mivo_stat").size(), 1);
    const Call update = calls("update mivo_util.mivo_stat")[0];
    EXPECT_TRUE(update.sql.startsWith("update mivo_util.mivo_stat set DNEVI_X0 = :")) << update.sql.toStdString();
    EXPECT_TRUE(update.binds.values().contains("PO,TO"));
    EXPECT_EQ(update.binds.value("ROWID_"), "AAA1");
    EXPECT_EQ(f.server->commits(), 1);
    w->DBNavigator1->click(widgets::TDBNavigator::Button::Delete);
    ASSERT_EQ(calls("delete from mivo_util.mivo_stat").size(), 1);
    EXPECT_EQ(calls("delete from mivo_util.mivo_stat")[0].binds.value("ROWID_"), "AAA1");
    EXPECT_EQ(f.server->commits(), 2);
    EXPECT_FALSE(w->quMonStat->updatesPending());
}

TEST_F(ServerPages, ClosingWithAnEditInProgressAsksFirst)
{
    w->DBNavigator1->click(widgets::TDBNavigator::Button::Edit);
    w->quMonStat->fieldByName("DNEVI_X0")->setAsString("SO");
    f.prompts->threeWayAnswer = Prompts::Answer::Cancel;
    EXPECT_FALSE(w->close());
    EXPECT_EQ(w->quMonStat->state(), oracle::DataSet::State::Edit);
    EXPECT_TRUE(calls("update mivo_util.mivo_stat").isEmpty());
    f.prompts->threeWayAnswer = Prompts::Answer::Yes;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(calls("update mivo_util.mivo_stat").size(), 1);
    EXPECT_EQ(f.server->commits(), 1);
}

TEST_F(ServerPages, CollectedResultsFeedTheChartWithDayLabels)
{
    f.server->onPattern("select datum_x1,rezultX1").answers([](const Call& call) {
        Response response;
        response.columns = {{"DATUM_X1", FieldType::Date}, {"REZULTX1"}};
        EXPECT_EQ(call.binds.value("STATNR").toLongLong(), 1);
        EXPECT_EQ(call.binds.value("DATOD"), "01.03.2004");
        EXPECT_EQ(call.binds.value("DATDO"), "02.03.2004");
        const QDate day(2004, 3, 1);
        response.rows = {{QDateTime(day, QTime(8, 15)), "5#100#7#\r\n6#1#2#\r\n"},
                         {QDateTime(day, QTime(8, 30)), "5#110#9#\r\n"},
                         {QDateTime(day, QTime(8, 45)), QVariant()},
                         {QDateTime(day, QTime(9, 0)), "5#12x#\r\n"},
                         {QDateTime(day.addDays(1), QTime(17, 0)), "5#5000000000#11#\r\n"}};
        return response;
    });
    w->edGrafOD->setText("1.3.2004");
    w->edGrafDo->setText("02.03.2004");
    w->spShowGraf->click();
    EXPECT_EQ(w->pcMon->currentWidget(), w->tabGraf);
    EXPECT_EQ(w->p_ponovitve(), 3);
    EXPECT_EQ(w->samples.label(1), "01#08:15");
    EXPECT_EQ(w->samples.label(2), "08:30");
    EXPECT_EQ(w->samples.label(3), "02#17:00");
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors[0].startsWith("2 collected results were left out")) << f.prompts->errors[0].toStdString();
    EXPECT_TRUE(f.prompts->errors[0].contains("REZULTX1 of 01.03.2004 08:45:00: it is empty"));
    EXPECT_EQ(w->sgShow->rowCount(), 2);
    EXPECT_EQ(w->sgShow->item(1, 1)->text(), "CPU used by this session");
    w->sgShow->setCurrentCell(1, 0);
    emit w->sgShow->cellClicked(1, 0);
    w->edPix->setText("2");
    w->btPaint->click();
    ASSERT_EQ(w->tcMon->pointCount(0), 3);
    EXPECT_EQ(w->tcMon->point(0, 0).y(), 9);
    EXPECT_EQ(w->tcMon->point(0, 2).y(), 11);
    EXPECT_EQ(w->tcMon->pageCount(), 2);
    w->spFirst->click();
    EXPECT_EQ(w->tcMon->axisLabels(), QStringList({"01#08:15", "08:30"}));

    // A bad date names its field and reads nothing.
    f.server->clearCalls();
    w->edGrafDo->setText("31.02.2004");
    w->spShowGraf->click();
    EXPECT_TRUE(f.prompts->errors.last().startsWith("To: \"31.02.2004\""));
    EXPECT_TRUE(calls("rezultX1").isEmpty());
}

TEST_F(ServerPages, DeletingResultsBindsTheDayAsksWithTheCountAndCommits)
{
    f.server->onPattern("select count\\(\\*\\) stevec from mivo_util\\.mivo_stat_rez")
        .returns({{"STEVEC", FieldType::Integer}}, {{12}});
    f.server->onPattern("^delete mivo_util\\.mivo_stat_rez").rowsProcessed(12);
    TfmUtils dialog(*f.window);
    dialog.p_statNR = 1;
    for (const char* bad : {"31.02.2004", "1'||'x", ""}) {
        dialog.edStatClearDO->setText(bad);
        dialog.spClear->click();
        EXPECT_TRUE(f.prompts->errors.last().startsWith(QStringLiteral("Until: \"%1\"").arg(bad)));
    }
    EXPECT_TRUE(calls("mivo_stat_rez").isEmpty());

    dialog.edStatClearDO->setText("31.03.2004");
    f.prompts->answer = false;
    dialog.spClear->click();
    EXPECT_EQ(f.prompts->questions.last(), "Delete 12 results of statistics 1 until 31.03.2004?");
    EXPECT_TRUE(calls("delete mivo_util").isEmpty());
    f.prompts->answer = true;
    dialog.spClear->click();
    const QList<Call> deleted = calls("delete mivo_util");
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0].sql, "delete mivo_util.mivo_stat_rez where statnrX0=:statnr and "
                              "datum_X1<=to_date(:datdo,'DD.MM.YYYY')");
    EXPECT_EQ(deleted[0].binds.value("STATNR").toLongLong(), 1);
    EXPECT_EQ(deleted[0].binds.value("DATDO"), "31.03.2004");
    EXPECT_EQ(f.server->commits(), 1);
    EXPECT_EQ(f.prompts->messages.last(), "DELETED! 12 results.");
}

TEST_F(ServerPages, TheClearButtonOpensTheDialogForTheCurrentDefinition)
{
    onNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TfmUtils*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "DELETE STATISTICS");
        EXPECT_EQ(dialog->p_statNR, 1);
        dialog->Button1->click();
    });
    w->spClearStatDO->click();
    EXPECT_FALSE(QApplication::activeModalWidget());
}

} // namespace
