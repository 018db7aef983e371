/*
 * Removes old result rows of one statistics definition after a count and a confirmation. A click
 * turns the typed text into a day, counts the matching rows in the background and, from that
 * answer, asks and then starts the deleting block. Both statements go through the one query object
 * quDyn, so each step closes or rebinds it before the next begins. The pending work of other
 * windows is settled between the question and the delete, because the block's commit covers the
 * whole session.
 */
#include "monitor/chart/utils.h"

#include "common/openwork.h"
#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Shared by the count and the delete, so both select by the same rule. It is appended directly to
// a table name, hence the blank at its start. The names :statnr and :datdo must match those
// declared in bindDay, and the date mask must match the text made in spClearClick.
const QString kCondition = QStringLiteral(" where statnrX0=:statnr and datum_X1<=to_date(:datdo,'DD.MM.YYYY')");

} // namespace

TfmUtils::TfmUtils(TfmMonitor& context, QWidget* parent)
    : ProgramWindow<QDialog>(WindowClose::Hide, parent), fmMonitor(context)
{
    setObjectName(QStringLiteral("fmUtils"));
    pcUtils = new QStackedWidget(this);
    pcUtils->setObjectName(QStringLiteral("pcUtils"));
    tabClear = new QWidget;
    tabClear->setObjectName(QStringLiteral("tabClear"));
    pcUtils->addWidget(tabClear);
    edStatClearDO = new QLineEdit(tabClear);
    edStatClearDO->setObjectName(QStringLiteral("edStatClearDO"));
    edStatClearDO->setMaxLength(10);
    spClear = new QPushButton(QStringLiteral("Clear Statistics"), tabClear);
    spClear->setObjectName(QStringLiteral("spClear"));
    spClear->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("Exit"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    quDyn = new oracle::Query(context.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));

    auto* clear = new QHBoxLayout(tabClear);
    clear->addWidget(new QLabel(QStringLiteral("Until:"), tabClear));
    clear->addWidget(edStatClearDO);
    clear->addWidget(spClear);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcUtils);
    layout->addLayout(buttons);
    paWait = new WindowWait(this);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({spClear});
    connect(spClear, &QPushButton::clicked, this,
            [this] { fmMonitor.prompts().reportErrors(this, [this] { spClearClick(); }); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    createWindow();
}

void TfmUtils::setTexts()
{
}

// A Break counts as not worked although it shows no message. Both conditions are needed for the
// silence: the user pressed Break and the statement ended because of it. Any other failure is
// shown even if Break was pressed meanwhile.
bool TfmUtils::worked(const oracle::RunAnswer& answer)
{
    if (answer.failed() && !(answer.breakPressed && answer.broken()))
        fmMonitor.prompts().error(this, answer.error->text());
    return !answer.failed();
}

void TfmUtils::bindDay(const QString& day)
{
    // The count and the delete declare different sets of variables on the same query. Clearing
    // first keeps zbrisano of an earlier delete out of the next count, whose text has no such
    // name.
    quDyn->deleteVariables();
    quDyn->declareVariable(QStringLiteral("statnr"), oracle::VariableType::Integer);
    quDyn->declareVariable(QStringLiteral("datdo"), oracle::VariableType::String);
    quDyn->setVariable(QStringLiteral("statnr"), p_statNR);
    quDyn->setVariable(QStringLiteral("datdo"), day);
}

void TfmUtils::spClearClick()
{
    if (paWait->running())
        return;
    // The pattern takes days and months with one or two digits: "1.2.2024" is read here and
    // becomes "01.02.2024" below, the form the SQL mask expects. Empty text gives an invalid date
    // and ends in the message.
    const QDate until = QDate::fromString(edStatClearDO->text().trimmed(), QStringLiteral("d.M.yyyy"));
    if (!until.isValid()) {
        fmMonitor.prompts().error(this, QStringLiteral("Until: \"%1\" is not a date DD.MM.YYYY.").arg(edStatClearDO->text()));
        return;
    }
    const QString day = until.toString(QStringLiteral("dd.MM.yyyy"));
    quDyn->close();
    quDyn->setSQL(QStringLiteral("select count(*) stevec from mivo_util.mivo_stat_rez") + kCondition);
    bindDay(day);
    // The answer comes after this method may have returned, so the day is captured by value. The
    // question and the delete thus use the day that was counted, even if the edit field has
    // changed since.
    paWait->execute(*quDyn, [this, day](const oracle::RunAnswer& answer) {
        if (!worked(answer))
            return;
        const qint64 count = quDyn->eof() ? 0 : quDyn->field(0)->asInteger();
        // The number is already copied, and quDyn must be free for the delete that may follow from
        // this same callback.
        quDyn->close();
        if (count == 0) {
            fmMonitor.prompts().information(this, QStringLiteral("Statistics %1 has no results until %2.").arg(p_statNR).arg(day));
            return;
        }
        // Asked once the count has its answer, before the delete runs.
        if (fmMonitor.prompts().question(this, QStringLiteral("Delete %1 results of statistics %2 until %3?")
                                                   .arg(count)
                                                   .arg(p_statNR)
                                                   .arg(day)))
            fmMonitor.prompts().reportErrors(this, [this, &day] { deleteUntil(day); });
    });
}

void TfmUtils::deleteUntil(const QString& day)
{
    // The block commits: other windows' open work on the session is settled first.
    if (!settleOpenWork(this, fmMonitor.prompts(), *fmMonitor.osOracle,
                        {QStringLiteral("Brisanje rezultatov statistike"), false}))
        return;
    // Deleted and committed in one call: a break or a failure takes back the whole block, and a dialog closed
    // meanwhile leaves no deleted rows waiting for a commit.
    quDyn->setSQL(QStringLiteral("begin delete mivo_util.mivo_stat_rez") + kCondition
                  + QStringLiteral("; :zbrisano := sql%rowcount; commit; end;"));
    // Must come before zbrisano is declared, because bindDay removes every variable declared so
    // far.
    bindDay(day);
    quDyn->declareVariable(QStringLiteral("zbrisano"), oracle::VariableType::Integer);
    // The number shown is the block's own row count, not the earlier one. If 120 rows were counted
    // and 5 more were committed before the delete ran, the message says 125.
    paWait->execute(*quDyn, [this](const oracle::RunAnswer& deleted) {
        if (worked(deleted))
            fmMonitor.prompts().information(
                this, QStringLiteral("DELETED! %1 results.").arg(quDyn->getVariable(QStringLiteral("zbrisano")).toLongLong()));
    });
}
