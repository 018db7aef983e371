/*
 * Lists the triggers of one owner by status and switches the current one, or all listed ones, on
 * or off. The names to switch are copied into queue_, and switchNext alters them one at a time,
 * each run's callback starting the next, until the queue is empty or a run fails. owner_ ties
 * these statements to the list they came from. switching_ keeps the window busy for the whole
 * series, and relistAfter_ decides whether the list is read again at its end.
 */
#include "sqleditor/utilities/checks/distrigg.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/checks/checkslogic.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace windowparts;

TfmDisTrigg::TfmDisTrigg(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Hide, parent)
{
    setObjectName(QStringLiteral("fmDisTrigg"));
    setWindowFlag(Qt::Window);
    resize(760, 520);
    // The column order matters: trigger names are read by index 2 and bodies by index 3. The
    // filter is on the trigger's own owner, while the first column shown is the table's owner,
    // which can be another schema.
    quTrigg = dataSet(fmMain.osOracle, this, QStringLiteral("quTrigg"),
                      {QStringLiteral("select table_owner,table_name ,trigger_name,trigger_body"),
                       QStringLiteral(" from all_triggers"), QStringLiteral("where owner=:upor and  status=:status")},
                      {"upor", "status"});
    quTrigg->setQueryAllRecords(true);
    quDyn = new oracle::Query(fmMain.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));

    DBGrid = grid(this, QStringLiteral("DBGrid"), quTrigg);
    DBMemo = new QPlainTextEdit(this);
    DBMemo->setObjectName(QStringLiteral("DBMemo"));
    DBMemo->setReadOnly(true);
    DBMemo->hide();
    laOwner_ = label(this, QStringLiteral("laOwner"));
    edOwner = upperEdit(this, QStringLiteral("edOwner"));
    rbDisabled = radio(this, QStringLiteral("rbDisabled"), QString());
    rbEnabled = radio(this, QStringLiteral("rbEnabled"), QString());
    group(this, rbDisabled, rbEnabled, true);
    btRefresh = button(this, QStringLiteral("btRefresh"), QString());
    btEnable = button(this, QStringLiteral("btEnable"), QString());
    btDisable = button(this, QStringLiteral("btDisable"), QString());
    btEnd = button(this, QStringLiteral("btEnd"), QString());
    cbShowMemo = checkBox(this, QStringLiteral("cbShowMemo"), QString());
    cbAll = checkBox(this, QStringLiteral("cbAll"), QStringLiteral("All"));

    auto* bottom = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{laOwner_, edOwner, rbDisabled, rbEnabled, btRefresh, btEnable,
                                                           btDisable, cbAll, cbShowMemo})
        bottom->addWidget(widget);
    bottom->addStretch();
    bottom->addWidget(btEnd);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid, 2);
    layout->addWidget(DBMemo, 1);
    layout->addLayout(bottom);

    paWait = new WindowWait(this);
    // cbAll and cbShowMemo are not among these: neither starts a statement, and switchTriggers
    // reads cbAll before its first run.
    paWait->setSessionControls({btRefresh, btEnable, btDisable, edOwner, rbDisabled, rbEnabled});

    const auto on = [this](QAbstractButton* b, void (TfmDisTrigg::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btRefresh, &TfmDisTrigg::btRefreshClick);
    on(btEnable, &TfmDisTrigg::btEnableClick);
    on(btDisable, &TfmDisTrigg::btDisableClick);
    on(cbShowMemo, &TfmDisTrigg::cbShowMemoClick);
    connect(edOwner, &QLineEdit::returnPressed, btRefresh, &QPushButton::click);
    // Two signals are needed: afterScroll follows the current row, and afterOpen sets the body for
    // a newly read list, also when it is empty.
    connect(quTrigg, &oracle::DataSet::afterScroll, this, &TfmDisTrigg::showBody);
    connect(quTrigg, &oracle::DataSet::afterOpen, this, &TfmDisTrigg::showBody);
    connect(btEnd, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
    // Only the owner is filled in here; the first list is left to FormActivate or the refresh
    // button.
    edOwner->setText(fmMain.currOwner.toUpper());
}

void TfmDisTrigg::setTexts()
{
    setWindowTitle(text("Disabled Triggers", "Triggerji"));
    btEnable->setText(text("&Enable", "&Vklopi"));
    btDisable->setText(text("&Disable", "&Izklopi"));
    btRefresh->setText(text("&Refresh", "&Osveži"));
    btEnd->setText(text("Close", "&Zapri"));
    rbEnabled->setText(text("Enabled", "Vklopljeni"));
    rbDisabled->setText(text("Disabled", "Izklopljeni"));
    cbShowMemo->setText(text("Show Memo", "Prikaži trigger"));
    laOwner_->setText(text("Owner: ", "Lastnik:"));
    paWait->setTexts(text("Running ... %1 s (Esc breaks)", "Poizvedba teče ... %1 s (Esc prekine)"),
                     text("Break", "Prekini"));
}

// Between two triggers of a series no statement may be running, so paWait alone would let a
// refresh or a second series slip in.
bool TfmDisTrigg::busy() const
{
    return switching_ || paWait->running();
}

void TfmDisTrigg::FormActivate()
{
    // Skipped while this window or another user of the session is at work, so that coming back to
    // the window does not start a second statement.
    if (!busy() && !fmMain.osOracle->busyElsewhere())
        fmMain.prompts().reportErrors(this, [this] { btRefreshClick(); });
}

void TfmDisTrigg::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the window; it never switches a trigger.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    EditorWindow<QWidget>::keyPressEvent(event);
}

void TfmDisTrigg::btRefreshClick()
{
    if (busy())
        return;
    // The owner is held as read at this moment, since the field can be edited before the answer
    // comes.
    const QString owner = typedSqlName(edOwner->text());
    quTrigg->setVariable(QStringLiteral("upor"), owner);
    quTrigg->setVariable(QStringLiteral("status"), rbDisabled->isChecked() ? QStringLiteral("DISABLED")
                                                                           : QStringLiteral("ENABLED"));
    paWait->open(*quTrigg, [this, owner](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        // Set only once the list has been read. If the list is A's and B is then typed without a
        // refresh, Enable still alters A's triggers, the ones on the screen.
        owner_ = owner;
    });
}

void TfmDisTrigg::showBody()
{
    const int row = quTrigg->recNo();
    // Without a current record the memo is emptied, so it does not keep the body of a trigger from
    // an earlier list.
    DBMemo->setPlainText(row < 0 ? QString() : quTrigg->recordValue(row, 3).toString());
}

void TfmDisTrigg::cbShowMemoClick()
{
    // Only the visibility changes: showBody fills the memo even while it is hidden, so the text is
    // already right when it appears.
    DBMemo->setVisible(cbShowMemo->isChecked());
}

void TfmDisTrigg::btEnableClick()
{
    switchTriggers(true);
}

void TfmDisTrigg::btDisableClick()
{
    switchTriggers(false);
}

void TfmDisTrigg::switchTriggers(bool enable)
{
    // Nothing happens before a list has been read, and owner_ is therefore set whenever a series
    // starts.
    if (busy() || !quTrigg->active() || quTrigg->isEmpty())
        return;
    // The names are copied before the first run, so the series does not depend on the list or its
    // current row while it goes on.
    queue_.clear();
    if (cbAll->isChecked()) {
        for (int row = 0; row < quTrigg->recordCount(); ++row)
            queue_ << quTrigg->recordValue(row, 2).toString();
    } else if (quTrigg->recNo() >= 0) {
        queue_ << quTrigg->recordValue(quTrigg->recNo(), 2).toString();
    }
    // Altering a trigger is a statement of definition: it ends the session's transaction.
    if (queue_.isEmpty() ||
        !fmMain.settleOpenWork(*fmMain.osOracle, {enable ? text("Enable triggers", "Vklop triggerjev")
                                                         : text("Disable triggers", "Izklop triggerjev"),
                                                  false}))
        return;
    // Fixed now, so that a click on cbAll during the series changes nothing. A single trigger
    // switched without error leaves the list as it is, with its row still in place to be switched
    // back.
    relistAfter_ = cbAll->isChecked();
    switching_ = true;
    switchNext(enable);
}

// For a queue of A, B, C where B fails: A is altered, B's failure empties the queue so that C is
// not tried, and the next call finds nothing left and reads the list again.
void TfmDisTrigg::switchNext(bool enable)
{
    if (queue_.isEmpty()) {
        // Has to come before btRefreshClick, which returns at once while busy() is true.
        switching_ = false;
        if (relistAfter_)
            btRefreshClick();
        return;
    }
    // Taken off the queue before its run, so that the call from the callback goes on with the
    // following name.
    const QString trigger = queue_.takeFirst();
    quDyn->setSQL(checks::triggerStatement(owner_, trigger, enable));
    // The name is captured by value for the error message, as it is no longer in the queue when
    // the answer arrives.
    paWait->execute(*quDyn, [this, trigger, enable](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // The first failure stops the rest; the list shows what was switched.
            queue_.clear();
            if (!answer.broken())
                fmMain.prompts().error(this, trigger + QStringLiteral(":\n") + answer.error->text());
            // Set even for a single trigger, so that a failed or broken run ends with a fresh
            // list.
            relistAfter_ = true;
        }
        // Called after failure as well: the emptied queue sends it to the branch that ends the
        // series and resets switching_.
        switchNext(enable);
    });
}
