/*
 * Runs one bulk grant or revoke from a form, started by a click or, in an unattended run, by a
 * timer. btGranteeClick has the fields checked by readForm, settles the session's open work, binds
 * the values to the block from blockText and executes it through the wait. Answers and server
 * errors end in showOutcome, as do the refusals of an unattended run, which needs them there to be
 * reported and closed. pAuto and report must be set before the window is shown, because showEvent
 * and showOutcome act on them.
 */
#include "sqleditor/utilities/rights/grantall.h"

#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace grantrights;

namespace {

// Each window gets a name of its own that begins with "fmGrantAll", so the picker lists every one.
QString freeWindowName()
{
    // The first window takes the bare name and later ones get fmGrantAll_1, fmGrantAll_2 and so
    // on. The lowest free number is used, so the name of a closed window can come back.
    const QString base = QStringLiteral("fmGrantAll");
    QStringList taken;
    for (const QWidget* window : QApplication::topLevelWidgets())
        taken << window->objectName();
    if (!taken.contains(base))
        return base;
    for (int number = 1;; ++number) {
        const QString name = base + QLatin1Char('_') + QString::number(number);
        if (!taken.contains(name))
            return name;
    }
}

} // namespace

TfmGrantAll::TfmGrantAll(TfmMain& context, QWidget* parent) : EditorWindow<QDialog>(context, WindowClose::Free, parent)
{
    setObjectName(freeWindowName());
    setWindowFlag(Qt::Window);
    resize(460, kHeight);
    using namespace windowparts;
    laOwner = label(this, QStringLiteral("laOwner"));
    laFilter = label(this, QStringLiteral("laFilter"), QStringLiteral("Filter:"));
    laTip = label(this, QStringLiteral("laTip"));
    laPravice = label(this, QStringLiteral("laPravice"));
    laUporabnik = label(this, QStringLiteral("laUporabnik"));
    laAction = label(this, QStringLiteral("laAction"));
    edOwner = lineEdit(this, QStringLiteral("edOwner"), fmMain.currOwner.toUpper());
    // Disabling the field stops typing only; runUnattended still replaces its text with setText.
    edOwner->setEnabled(false);
    edFilter = lineEdit(this, QStringLiteral("edFilter"), QStringLiteral("%"));
    edTip = lineEdit(this, QStringLiteral("edTip"), QStringLiteral("TABLE,PROCEDURE,FUNCTION,PACKAGE,PACKAGE BODY"));
    edPravice = lineEdit(this, QStringLiteral("edPravice"), QStringLiteral("ALL"));
    edUporabnik = lineEdit(this, QStringLiteral("edUporabnik"), QStringLiteral("PLV"));
    rbGrant = radio(this, QStringLiteral("rbGrant"), QString());
    rbRevoke = radio(this, QStringLiteral("rbRevoke"), QString());
    group(this, rbGrant, rbRevoke, true);
    btGrantee = button(this, QStringLiteral("btGrantee"), QString());
    btExit = button(this, QStringLiteral("btExit"), QString());
    meError = new QPlainTextEdit(this);
    meError->setObjectName(QStringLiteral("meError"));
    meError->setReadOnly(true);
    meError->hide();
    // The timer repeats by default, so tiAutoTimer has to stop it to get a single run.
    tiAuto = new QTimer(this);
    tiAuto->setInterval(1000);
    connect(tiAuto, &QTimer::timeout, this, &TfmGrantAll::tiAutoTimer);
    quPravice = new oracle::Query(fmMain.osOracle, this);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    const QList<QPair<QLabel*, QLineEdit*>> rows = {
        {laOwner, edOwner}, {laFilter, edFilter}, {laTip, edTip}, {laPravice, edPravice}, {laUporabnik, edUporabnik}};
    for (int row = 0; row < rows.size(); ++row) {
        rows.at(row).first->setBuddy(rows.at(row).second);
        form->addWidget(rows.at(row).first, row, 0);
        form->addWidget(rows.at(row).second, row, 1);
    }
    layout->addLayout(form);
    auto* choice = new QHBoxLayout;
    choice->addWidget(rbGrant);
    choice->addWidget(rbRevoke);
    choice->addStretch();
    choice->addWidget(laAction);
    layout->addLayout(choice);
    layout->addWidget(meError, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btGrantee);
    buttons->addWidget(btExit);
    layout->addLayout(buttons);

    wait = new WindowWait(this);
    wait->setSessionControls({btGrantee});
    // A click goes through reportErrors, whereas tiAutoTimer calls btGranteeClick directly.
    connect(btGrantee, &QPushButton::clicked, this, [this] { fmMain.prompts().reportErrors(this, [this] { btGranteeClick(); }); });
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    // Stays last, since setTexts works on the labels, the buttons and the wait, which have to
    // exist by then.
    createWindow();
}

void TfmGrantAll::setTexts()
{
    setWindowTitle(text("Grant/Revoke Rights ", "Pravice"));
    laOwner->setText(text("Owner:", "Lastnik:"));
    laTip->setText(text("Type:", "Tip:"));
    laPravice->setText(text("Rights", "Pravice:"));
    laUporabnik->setText(text("Grantee:", "Uporabnik:"));
    rbGrant->setText(text("Grant", "Dodaj"));
    rbRevoke->setText(text("Revoke", "Odvzemi"));
    btGrantee->setText(slovenian() ? fmMain.nizStart : QStringLiteral("Start"));
    btExit->setText(slovenian() ? fmMain.nizExit : QStringLiteral("Exit"));
    wait->setTexts(text("Running ... %1 s (Esc breaks)", "Izvajanje ... %1 s (Esc prekine)"), text("Break", "Prekini"));
}

// Reads pAuto at the moment of showing, so setting it later would not start the run. The
// one-second interval lets the window appear before the work begins.
void TfmGrantAll::showEvent(QShowEvent* event)
{
    EditorWindow<QDialog>::showEvent(event);
    if (pAuto)
        tiAuto->start();
    else
        tiAuto->stop();
}

bool TfmGrantAll::running() const
{
    return wait->running();
}

void TfmGrantAll::tiAutoTimer()
{
    // Without the stop, the timer would tick again a second later and try to start another run.
    tiAuto->stop();
    btGranteeClick();
}

void TfmGrantAll::btGranteeClick()
{
    // One query object serves all runs, so a second start during a run is ignored instead of
    // replacing its SQL and variables.
    if (wait->running())
        return;
    const ReadForm read = readForm({edOwner->text(), edFilter->text(), edTip->text(), edPravice->text(),
                                    edUporabnik->text(), rbRevoke->isChecked()});
    // An unattended run has nobody to answer a message box, so its refusal goes to showOutcome,
    // which fills the report and closes the window. Returning without that would leave exec
    // waiting.
    if (!read.request) {
        GrantOutcome refused;
        refused.text = read.problem;
        if (pAuto)
            return showOutcome(refused);
        fmMain.prompts().error(this, read.problem);
        return;
    }
    const GrantRequest request = *read.request;
    const bool ownerProcedure = !ownOwner(request, fmMain.connUser);
    // Every statement of the block is DDL: it commits what the session holds open.
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {windowTitle(), false})) {
        // In an interactive run the method simply returns and the form stays as it was; the
        // unattended run must still report and close.
        if (pAuto) {
            GrantOutcome unsettled;
            unsettled.text = QStringLiteral("work open on the session was neither committed nor rolled back");
            showOutcome(unsettled);
        }
        return;
    }
    meError->clear();
    meError->hide();
    // Makes the layout take in that the error list is hidden. Otherwise its old minimum height
    // could keep the resize below from shrinking the window to kHeight.
    layout()->activate();
    resize(width(), kHeight);
    quPravice->setSQL(blockText(ownerProcedure, request.owner));
    // Clears the variables of the previous run before the same names are declared again.
    quPravice->deleteVariables();
    // The names must match the binds in the block's text. vIzhod starts empty and carries the
    // answer back.
    const QList<QPair<const char*, QString>> binds = {
        {"vFilter", request.filter},   {"vTip", request.typeList},       {"vPravice", request.rights},
        {"vLastnik", request.owner},   {"vUporabnik", request.grantee}, {"vAkcija", request.action},
        {"vIzhod", QString()}};
    for (const auto& [name, value] : binds) {
        quPravice->declareVariable(QLatin1String(name), oracle::VariableType::String);
        quPravice->setVariable(QLatin1String(name), value);
    }
    laAction->setText(QStringLiteral("WORKING"));
    // A failure can arrive in two ways: thrown by execute itself, or inside the answer given to
    // the callback. Both become the same blockFailed outcome. The callback holds its own copies of
    // the owner and the flag, so it does not depend on this method's locals.
    try {
        wait->execute(*quPravice, [this, ownerProcedure, owner = request.owner](const oracle::RunAnswer& answer) {
            if (answer.failed())
                return showOutcome(blockFailed(ownerProcedure, owner, answer.error->text()));
            showOutcome(answerOf(quPravice->getVariable(QStringLiteral("vIzhod")).toString()));
        });
    } catch (const oracle::OracleError& error) {
        showOutcome(blockFailed(ownerProcedure, request.owner, error.text()));
    }
}

// The order matters: the outcome is displayed, then signalled, then copied to the report, and
// close comes last because it frees the window.
void TfmGrantAll::showOutcome(const GrantOutcome& outcome)
{
    if (outcome.ok) {
        laAction->setText(QStringLiteral("OK"));
    } else {
        laAction->setText(QStringLiteral("ERRORS"));
        // The block ends its lines with CR LF, which are reduced to plain line feeds for the text
        // box.
        meError->setPlainText(QString(outcome.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        meError->show();
        resize(width(), kHeightWithErrors);
    }
    emit runEnded(outcome);
    if (pAuto) {
        // report is null unless runUnattended set it. finished becomes true only here, so a window
        // closed before any outcome leaves it false.
        if (report) {
            report->finished = true;
            report->outcome = outcome;
        }
        close();
    }
}

// Types and rights are not parameters: they keep the constructor's presets, the five object types
// and ALL.
TfmGrantAll::RunOutcome TfmGrantAll::runUnattended(TfmMain& context, const QString& owner, const QString& grantee,
                                                   QWidget* parent)
{
    RunOutcome result;
    auto* window = new TfmGrantAll(context, parent);
    // Points at a local variable, which stays valid because exec does not return until the dialog
    // has closed.
    window->report = &result;
    window->edFilter->setText(QStringLiteral("%"));
    window->rbGrant->setChecked(true);
    window->edOwner->setText(owner);
    window->edUporabnik->setText(grantee);
    window->pAuto = true;
    window->exec();
    // Only the local result is used after exec, since the window may already be freed.
    return result;
}
