/*
 * Runs a stored sampling routine in the background and shows the text it returns. The constructor
 * builds one PL/SQL block with two input variables and one result, and a click on the button
 * checks the two fields, binds them and hands the query to the wait panel. The answer comes back
 * in a callback, which reads the result variable or reports the error. The query belongs to the
 * window and is used for every run, so a second run must not start while one is going on.
 */
#include "monitor/analysis/analsystem.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/analysis/analysislogic.h"
#include "monitor/analysis/analysisparts.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/query.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace analysisparts;

// Builds the query, then the widgets, then the connections. The buttons get empty captions here
// because setTexts supplies them.
TfmAnalSystem::TfmAnalSystem(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Follow)
{
    setObjectName(QStringLiteral("fmAnalSystem"));
    spPerform = new oracle::Query(context.osOracle, this);
    spPerform->setObjectName(QStringLiteral("spPerform"));
    // The routine is a function, so its text comes back through the bind variable :result and not
    // as rows.
    spPerform->setSQL({QStringLiteral("begin"),
                       QStringLiteral("  :result:=mivo_util.mivo_perform(:loops,:interval);"),
                       QStringLiteral("end;")});
    spPerform->declareVariable(QStringLiteral("LOOPS"), oracle::VariableType::Integer);
    spPerform->declareVariable(QStringLiteral("INTERVAL"), oracle::VariableType::Integer);
    spPerform->declareVariable(QStringLiteral("RESULT"), oracle::VariableType::String);

    auto* client = new QWidget;
    edLoops = lineEdit(client, QStringLiteral("edLoops"), QStringLiteral("1"));
    edInterval = lineEdit(client, QStringLiteral("edInterval"), QStringLiteral("1"));
    btPerform = button(client, QStringLiteral("btPerform"), QString());
    laAction = label(client, QStringLiteral("laAction"));
    mePerform = new QPlainTextEdit(client);
    mePerform->setObjectName(QStringLiteral("mePerform"));
    mePerform->setReadOnly(true);
    btExit = button(client, QStringLiteral("btExit"), QString());

    auto* tools = new QHBoxLayout;
    auto* loopsForm = new QFormLayout;
    loopsForm->addRow(QStringLiteral("Zanke:"), edLoops);
    auto* intervalForm = new QFormLayout;
    intervalForm->addRow(QStringLiteral("Interval:"), edInterval);
    tools->addLayout(loopsForm);
    tools->addLayout(intervalForm);
    tools->addWidget(btPerform);
    tools->addWidget(laAction, 1);
    tools->addWidget(btExit);
    auto* layout = new QVBoxLayout(client);
    layout->addLayout(tools);
    layout->addWidget(mePerform, 1);
    setWidget(client);
    resize(640, 420);
    paWait = new WindowWait(client);
    // The %1 stands for the seconds that have passed.
    paWait->setTexts(QStringLiteral("Analiza teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({btPerform});

    connect(btPerform, &QPushButton::clicked, this, &TfmAnalSystem::btPerformClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    // Comes last, when the widgets that setTexts writes to exist.
    createWindow();
}

void TfmAnalSystem::setTexts()
{
    setWindowTitle(QStringLiteral("ANALIZA SISTEMA"));
    btPerform->setText(QStringLiteral("Izvedi"));
    btExit->setText(QStringLiteral("&Zapri"));
}

// Starts one run. Both fields are read before anything is changed, so bad input leaves the last
// result on screen.
void TfmAnalSystem::btPerformClick()
{
    const auto loops = analysislogic::wholeNumber(edLoops->text());
    const auto interval = analysislogic::wholeNumber(edInterval->text());
    // One message is shown even if both fields are wrong, and the loops field goes first. With "x"
    // and "2.5" the message names Zanke and "x"; with "3" and "2.5" it names Interval and "2.5".
    // Zero and negative numbers pass this check.
    if (!loops || !interval) {
        fmMonitor.prompts().error(this, loops ? analysislogic::notANumberMessage(QStringLiteral("Interval"), edInterval->text())
                                              : analysislogic::notANumberMessage(QStringLiteral("Zanke"), edLoops->text()));
        return;
    }
    if (paWait->running())
        return;
    mePerform->clear();
    laAction->setText(QStringLiteral("IZVAJANJE"));
    spPerform->setVariable(QStringLiteral("LOOPS"), *loops);
    spPerform->setVariable(QStringLiteral("INTERVAL"), *interval);
    fmMonitor.prompts().reportErrors(this, [this] {
        paWait->execute(*spPerform, [this](const oracle::RunAnswer& answer) {
            laAction->clear();
            if (!answer.failed())
                mePerform->setPlainText(spPerform->getVariable(QStringLiteral("RESULT")).toString());
            else if (!(answer.breakPressed && answer.broken()))
                fmMonitor.prompts().error(this, answer.error->text());
        });
    });
    // If the run never started, no callback will clear the label, so it is cleared here. While the
    // run goes on the label stays and the callback clears it.
    if (!paWait->running())
        laAction->clear();
}
