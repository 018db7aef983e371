/*
 * Shows the Oracle sessions that logged on before a typed date and time. The constructor builds
 * the widgets and the data set behind the grid, and setTexts fills in the wording. A click on
 * Refresh closes the old result, checks and binds the typed time, and opens the data set through
 * paWait. The grid stays hidden until a run has succeeded.
 */
#include "sqleditor/utilities/hostsessions/longlogins.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/hostsessions/hostsessionsql.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmLongLogins::TfmLongLogins(TfmMain& context, QWidget* parent)
    : EditorWindow<QWidget>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmLongLogins"));
    // Makes it a window of its own although it has a parent, which still owns it.
    setWindowFlag(Qt::Window);
    resize(800, 500);
    paWait = new WindowWait(this);
    // The variable named here has to be set before the data set is opened; btRefreshClick does
    // that.
    quLongLogins = windowparts::dataSet(fmMain.osOracle, this, QStringLiteral("quLongLogins"),
                                        {hostsessions::longLoginsSql()}, {"datum"});
    laDatum = windowparts::label(this, QStringLiteral("laDatum"));
    edDatum = windowparts::lineEdit(this, QStringLiteral("edDatum"));
    laDateOpoz = windowparts::label(this, QStringLiteral("laDateOpoz"));
    // With 23:59 preset, a date alone covers that day up to its last minute, since the statement
    // asks for logons strictly before the time.
    edUra = windowparts::lineEdit(this, QStringLiteral("edUra"), QStringLiteral("23"));
    edMin = windowparts::lineEdit(this, QStringLiteral("edMin"), QStringLiteral("59"));
    btRefresh = windowparts::button(this, QStringLiteral("btRefresh"), QStringLiteral("&Refresh"));
    btRefresh->setDefault(true);
    dbLogini = windowparts::grid(this, QStringLiteral("dbLogini"), quLongLogins);
    dbLogini->hide();

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(laDatum);
    top->addWidget(edDatum);
    top->addWidget(laDateOpoz);
    top->addWidget(edUra);
    top->addWidget(new QLabel(QStringLiteral(":"), this));
    top->addWidget(edMin);
    top->addWidget(btRefresh);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(dbLogini, 1);

    paWait->setSessionControls({btRefresh});
    connect(btRefresh, &QPushButton::clicked, this, [this] { fmMain.prompts().reportErrors(this, [this] { btRefreshClick(); }); });
    createWindow();
}

// Uses the labels, the date field and paWait, so it may run only after the constructor has created
// them.
void TfmLongLogins::setTexts()
{
    setWindowTitle(text("Logins smaller than...", "Prijave daljše kot..."));
    laDatum->setText(text("Logins smaller from :", "Prijave manjše od:"));
    laDateOpoz->setText(text("(DD.MM.YYYY)", "DD.MM.LLLL"));
    edDatum->setToolTip(QStringLiteral("(DD.MM.YYYY)"));
    // Kept in a field because btRefreshClick shows it later, in the language chosen here.
    nizNepraviDatum = text("Incorrect date (DD.MM.YYYY  HH:MI)!", "Napačen datum (DD.MM.LLLL  UU:MI)!");
    paWait->setTexts(text("Running %1 s", "Izvajanje %1 s"), text("Break", "Prekini"));
}

void TfmLongLogins::btRefreshClick()
{
    // Closed before the input is checked, so a refused time does not leave the previous rows
    // looking like its answer.
    quLongLogins->close();
    const std::optional<QString> at = hostsessions::longLoginsTime(edDatum->text(), edUra->text(), edMin->text());
    if (!at) {
        fmMain.prompts().error(this, nizNepraviDatum);
        return;
    }
    // Bound as text in the form that the statement's to_date mask reads.
    quLongLogins->setVariable(QStringLiteral("datum"), *at);
    // The statement runs in the background, so what depends on its outcome belongs in this
    // callback and not after the call.
    paWait->open(*quLongLogins, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // A run the user broke off ends quietly. Both conditions are needed: if Break was
            // pressed but the run failed for another reason, that error is still shown.
            if (!(answer.breakPressed && answer.broken()))
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        // Reached only on success; after the first one the grid stays visible, also when a later
        // run fails.
        dbLogini->show();
    });
}
