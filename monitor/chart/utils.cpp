#include "monitor/chart/utils.h"

#include "common/prompts.h"
#include "monitor/shell/monitorwindow.h"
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
    connect(spClear, &QPushButton::clicked, this,
            [this] { fmMonitor.prompts().reportErrors(this, [this] { spClearClick(); }); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    createWindow();
}

void TfmUtils::setTexts()
{
}

void TfmUtils::spClearClick()
{
    const QDate until = QDate::fromString(edStatClearDO->text().trimmed(), QStringLiteral("d.M.yyyy"));
    if (!until.isValid()) {
        fmMonitor.prompts().error(this, QStringLiteral("Until: \"%1\" is not a date DD.MM.YYYY.").arg(edStatClearDO->text()));
        return;
    }
    const QString day = until.toString(QStringLiteral("dd.MM.yyyy"));
    auto bind = [this, &day] {
        quDyn->deleteVariables();
        quDyn->declareVariable(QStringLiteral("statnr"), oracle::VariableType::Integer);
        quDyn->declareVariable(QStringLiteral("datdo"), oracle::VariableType::String);
        quDyn->setVariable(QStringLiteral("statnr"), p_statNR);
        quDyn->setVariable(QStringLiteral("datdo"), day);
    };
    quDyn->close();
    quDyn->setSQL(QStringLiteral("select count(*) stevec from mivo_util.mivo_stat_rez") + kCondition);
    bind();
    quDyn->execute();
    const qint64 count = quDyn->eof() ? 0 : quDyn->field(0)->asInteger();
    quDyn->close();
    if (count == 0) {
        fmMonitor.prompts().information(this, QStringLiteral("Statistics %1 has no results until %2.").arg(p_statNR).arg(day));
        return;
    }
    if (!fmMonitor.prompts().question(this, QStringLiteral("Delete %1 results of statistics %2 until %3?")
                                                .arg(count)
                                                .arg(p_statNR)
                                                .arg(day)))
        return;
    quDyn->setSQL(QStringLiteral("delete mivo_util.mivo_stat_rez") + kCondition);
    bind();
    try {
        quDyn->execute();
        fmMonitor.osOracle->commit();
    } catch (...) {
        fmMonitor.osOracle->rollback();
        throw;
    }
    fmMonitor.prompts().information(this, QStringLiteral("DELETED! %1 results.").arg(quDyn->rowsProcessed()));
}
