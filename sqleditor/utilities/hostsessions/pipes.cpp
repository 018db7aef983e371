/*
 * Shows a grid of database pipes and closes the one the user selects. Refreshing rebuilds the
 * SELECT from the chosen sort order, binds the filter fields and opens quPipes through paWait,
 * which hands the outcome to a callback later. Closing takes the pipe name from the current grid
 * row, runs quClosePipe the same way and then refreshes, so the grid reflects the database rather
 * than an assumed result. Both statements use the main window's session.
 */
#include "sqleditor/utilities/hostsessions/pipes.h"

#include "common/messagedlg.h"
#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/hostsessions/hostsessionsql.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Widgets and queries are built first, then the layout, the signal connections and createWindow.
// The first load comes last because btRefreshClick reads the filter fields and radio buttons and
// needs paWait.
TfmPipes::TfmPipes(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmPipes"));
    setWindowFlag(Qt::Window);
    resize(800, 500);
    oracle::Session* session = fmMain.osOracle;
    paWait = new WindowWait(this);
    QStringList lines = hostsessions::pipesSql();
    lines.append(hostsessions::pipesOrder(hostsessions::PipeOrder::Pipe));
    // The three names must match the binds that btRefreshClick sets before each open. The starting
    // order by pipe agrees with rbPipe being checked below.
    quPipes = windowparts::dataSet(session, this, QStringLiteral("quPipes"), lines, {"upor", "pipa", "allPipes"});
    quClosePipe = new oracle::Query(session, this);
    quClosePipe->setObjectName(QStringLiteral("quClosePipe"));
    quClosePipe->setSQL(hostsessions::closePipeSql());
    quClosePipe->declareVariable(QStringLiteral("ret"), oracle::VariableType::Integer);
    quClosePipe->declareVariable(QStringLiteral("pipa"), oracle::VariableType::String);
    dbgPipes = windowparts::grid(this, QStringLiteral("dbgPipes"), quPipes);
    edUser = windowparts::lineEdit(this, QStringLiteral("edUser"));
    edPipe = windowparts::lineEdit(this, QStringLiteral("edPipe"));
    cbOnlyHanging = windowparts::checkBox(this, QStringLiteral("cbOnlyHanging"), QStringLiteral("Only hanging pipes"));
    rbUser = windowparts::radio(this, QStringLiteral("rbUser"), QStringLiteral("User"));
    rbPipe = windowparts::radio(this, QStringLiteral("rbPipe"), QStringLiteral("Pipe"));
    rbSize = windowparts::radio(this, QStringLiteral("rbSize"), QStringLiteral("Size"));
    rbPipe->setChecked(true);
    btRefresh = windowparts::button(this, QStringLiteral("btRefresh"), QString());
    btRefresh->setDefault(true);
    btDelete = windowparts::button(this, QStringLiteral("btDelete"), QStringLiteral("&Close Pipe"));
    btKonec = windowparts::button(this, QStringLiteral("btKonec"), QString());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgPipes, 1);
    auto* bottom = new QGridLayout;
    auto* laUser = windowparts::label(this, QStringLiteral("laUser"));
    bottom->addWidget(laUser, 0, 0);
    bottom->addWidget(edUser, 0, 1);
    bottom->addWidget(new QLabel(QStringLiteral("Pipe:"), this), 0, 2);
    bottom->addWidget(edPipe, 0, 3);
    bottom->addWidget(cbOnlyHanging, 0, 4);
    bottom->addWidget(rbUser, 1, 0);
    bottom->addWidget(rbPipe, 1, 1);
    bottom->addWidget(rbSize, 1, 2);
    bottom->addWidget(btRefresh, 1, 3);
    bottom->addWidget(btDelete, 1, 4);
    bottom->addWidget(btKonec, 1, 5);
    layout->addLayout(bottom);

    paWait->setSessionControls({btRefresh, btDelete});
    // Button handlers run inside reportErrors, so an exception from a handler is dealt with there
    // and not left to pass through Qt's signal delivery.
    connect(btRefresh, &QPushButton::clicked, this, [this] { fmMain.prompts().reportErrors(this, [this] { btRefreshClick(); }); });
    connect(btDelete, &QPushButton::clicked, this, [this] { fmMain.prompts().reportErrors(this, [this] { btDeleteClick(); }); });
    connect(btKonec, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
    // Without a connection the window still opens, with an empty grid, and the user can refresh
    // later.
    if (fmMain.osOracle->connected())
        fmMain.prompts().reportErrors(this, [this] { btRefreshClick(); });
}

void TfmPipes::setTexts()
{
    setWindowTitle(text("Editing Pipes", "Ažuriranje pipe sistema"));
    nizNoRights = text("Rights problem! Connect as SYS user!", "Nimate pravic za brisanje! Prijavite se kot SYS uporabnik!");
    nizDeletePipe = text("Delete pipe ?", "Brisanje ?");
    btKonec->setText(text("Close", "&Konec"));
    btRefresh->setText(text("&Refresh", "&Osveži"));
    // The label has no member pointer, so it is looked up by object name. The result is used
    // unchecked: renaming laUser in the constructor means renaming it here too.
    findChild<QLabel*>(QStringLiteral("laUser"))->setText(text("Username:", "Uporabnik:"));
    paWait->setTexts(text("Running %1 s", "Izvajanje %1 s"), text("Break", "Prekini"));
}

// The ORDER BY part cannot be a bind, so the whole statement text is put together again on each
// refresh, with the order line last.
void TfmPipes::btRefreshClick()
{
    QStringList lines = hostsessions::pipesSql();
    // Pipe order is the fallback: it applies whenever neither rbUser nor rbSize is checked.
    lines.append(hostsessions::pipesOrder(rbUser->isChecked()   ? hostsessions::PipeOrder::User
                                          : rbSize->isChecked() ? hostsessions::PipeOrder::Size
                                                                : hostsessions::PipeOrder::Pipe));
    // The old result is closed before the text changes, since the open rows belong to the previous
    // statement.
    quPipes->close();
    quPipes->setSQL(lines.join(QLatin1Char('\n')));
    const hostsessions::PipeBinds binds = hostsessions::pipeBinds(edUser->text(), edPipe->text(), cbOnlyHanging->isChecked());
    quPipes->setVariable(QStringLiteral("upor"), binds.upor);
    quPipes->setVariable(QStringLiteral("pipa"), binds.pipa);
    quPipes->setVariable(QStringLiteral("allPipes"), binds.allPipes);
    paWait->open(*quPipes, [this](const oracle::RunAnswer& answer) {
        // A failure that comes from the user pressing break is expected and stays silent; other
        // failures are shown.
        if (answer.failed() && !(answer.breakPressed && answer.broken()))
            fmMain.prompts().error(this, answer.error->text());
    });
}

void TfmPipes::btDeleteClick()
{
    // The current row supplies the name, so with no open result or no rows there is nothing to
    // close.
    if (!quPipes->active() || quPipes->isEmpty())
        return;
    // The name is copied before the question is shown, so the pipe that gets closed is the one
    // that was current when the button was pressed.
    const QString pipe = quPipes->fieldByName(QStringLiteral("NAME"))->asString();
    if (IMessageDlg(nizDeletePipe, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
        return;
    quClosePipe->setVariable(QStringLiteral("pipa"), pipe);
    paWait->execute(*quClosePipe, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // After a break the callback ends here, without a message and without a refresh.
            if (answer.breakPressed && answer.broken())
                return;
            // The rights hint is put above the database's own text for every failure other than a
            // break, whatever the actual cause, so the second line is the one to diagnose from.
            fmMain.prompts().error(this, nizNoRights + QLatin1Char('\n') + answer.error->text());
        }
        // Reached after success and after a reported failure alike. The callback runs after the
        // click handler has returned, so the handler's reportErrors no longer covers it and a new
        // one is needed.
        fmMain.prompts().reportErrors(this, [this] { btRefreshClick(); });
    });
}
