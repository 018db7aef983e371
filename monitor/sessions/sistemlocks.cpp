// The transaction and lock pages of the system window.

#include "monitor/sessions/sistem.h"

#include "common/prompts.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/sessions/sessionlogic.h"
#include "common/windowwait.h"
#include "monitor/sessions/sistemparts.h"
#include "common/timedrefresh.h"
#include "monitor/sessions/transactiongrid.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace sistemparts;

namespace {

// Joins each transaction to its session through the session address. The kill handler reads the
// aliases Conn and Serial by name, and showTransactionSql reads currSQL, so renaming one here
// breaks those lookups at run time.
QStringList transactionSessionsSql()
{
    // start_time is text, so it is parsed before the subtraction; the difference of two dates is
    // in days, and times 86400 it becomes seconds. A transaction begun 90 seconds ago gives 90.
    return {QStringLiteral("select SUBSTR (se.username, 1, 12) UserName, SUBSTR (TO_CHAR (se.sid), 1, 5) Conn,"),
            QStringLiteral("  (SYSDATE- TO_DATE (tr.start_time, 'MM/DD/YY HH24:MI:SS'))* 86400 Sec,"),
            QStringLiteral("  SUBSTR (tr.start_time, 1, 17) StartTime, tr.cr_change Changed, cr_get Get,"),
            QStringLiteral("  tr.used_urec Used, se.serial# Serial, se.sql_hash_value currSQL"),
            QStringLiteral("from v$transaction tr, v$session se"), QStringLiteral("where se.saddr = tr.ses_addr")};
}

// Gives a row per locked object, not per transaction: one that holds three objects appears three
// times with the same Conn and Serial. The three xid columns together identify the transaction, so
// all of them belong in the join. A transaction without a locked object is absent.
QStringList transactionObjectsSql()
{
    return {QStringLiteral("select tr.addr addr, SUBSTR (mivo_util.mivo_sys.ObjectName (lo.object_id), 1, 15) "
                           "ObjectName,"),
            QStringLiteral("  SUBSTR (lo.oracle_username, 1, 12) UserName, SUBSTR (TO_CHAR (se.sid), 1, 5) Conn,"),
            QStringLiteral("  (SYSDATE- TO_DATE (tr.start_time, 'MM/DD/YY HH24:MI:SS'))* 86400 Sec,"),
            QStringLiteral("  SUBSTR (tr.start_time, 1, 17) StartTime, tr.cr_change Changed, cr_get Get,"),
            QStringLiteral("  tr.used_urec Used, se.serial# serial, se.sql_hash_value currSQL"),
            QStringLiteral("from v$transaction tr, v$locked_object lo, v$session se"),
            QStringLiteral("where tr.xidusn = lo.xidusn AND tr.xidslot = lo.xidslot AND tr.xidsqn = lo.xidsqn"),
            QStringLiteral("  AND se.saddr = tr.ses_addr")};
}

// The slider's value is a number of seconds from 1 to 10. The transaction refreshes multiply it by
// 1000 for their timers, so the lower bound of 1 also keeps an interval from becoming zero.
QSlider* secondsBar(QWidget* owner, const QString& name)
{
    auto* bar = new QSlider(Qt::Horizontal, owner);
    bar->setObjectName(name);
    bar->setRange(1, 10);
    bar->setValue(5);
    bar->setPageStep(1);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setMaximumWidth(160);
    return bar;
}

// A name of the lock report as a quoted identifier.
QString quotedName(const QString& name)
{
    // A quote inside the name is doubled so that it can't end the identifier early: A"B becomes
    // "A""B". Quoting also keeps the letter case exactly as it was reported.
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The order must match the order of the cells in a parsed report row, because fillLocks puts cell
// c into column c. LockColumns comes last and so equals the number of columns, 7; a new column has
// to go before it.
enum LockColumn { User, Table, Conn, Seconds, RowId, Owner, SqlTextId, LockColumns };

} // namespace

// Builds either of two twin pages. The flag picks the query, the object names, the members that
// receive the widgets and the kill handler, so a change in the shared part affects both pages. The
// page is made without a parent; the caller has to place it in one.
QWidget* TfmSistem::createTransactionPage(bool objects)
{
    auto* page = new QWidget;
    // The suffix completes the object names: the kill button becomes btAktTranKill for objects and
    // btTranSejeKill for sessions.
    const QString suffix = objects ? QStringLiteral("AktTran") : QStringLiteral("TranSeje");
    oracle::DataSet* data = dataSet(this, objects ? QStringLiteral("quAktTran") : QStringLiteral("quTransakcijeSeje"),
                                    objects ? transactionObjectsSql() : transactionSessionsSql());
    auto* view = new TransactionGrid(page);
    view->setObjectName(objects ? QStringLiteral("grAktTranObjDBTableView1") : QStringLiteral("cxGridDBTableView1"));
    view->setDataSet(data);
    auto* memo = new QPlainTextEdit(page);
    memo->setObjectName(objects ? QStringLiteral("meSQLText") : QStringLiteral("meSQLTextSeje"));
    memo->setReadOnly(true);
    memo->hide();
    QSlider* bar = secondsBar(page, QStringLiteral("trbar") + suffix);
    QCheckBox* box = checkBox(page, QStringLiteral("cb") + suffix, QStringLiteral("Osveži"));
    QPushButton* refresh = button(page, QStringLiteral("bt") + suffix, QStringLiteral("&Osveži"));
    QPushButton* kill = button(page, QStringLiteral("bt") + suffix + QStringLiteral("Kill"), QStringLiteral("&Prekini sejo"));
    auto* timer = new QTimer(this);
    timer->setObjectName(objects ? QStringLiteral("tiAktTran") : QStringLiteral("tiAktTranSeje"));
    // Equals the slider's starting value of 5 seconds.
    timer->setInterval(5000);
    // The refresh is handed a finish callback to pass on, since the queries end after this lambda
    // has returned. The flag is captured by value because the lambda outlives this call.
    auto* automatic = new TimedRefresh(timer, box, TimedRefresh::BackgroundRefresh([this, objects](const TimedRefresh::Finish& finish) {
        objects ? refreshTranObjects(finish) : refreshTranSessions(finish);
    }), this);

    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("1 sek"), page));
    tools->addWidget(bar);
    tools->addWidget(new QLabel(QStringLiteral("10 sek"), page));
    tools->addWidget(box);
    tools->addWidget(refresh);
    tools->addWidget(kill);
    tools->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(tools);
    layout->addWidget(view, 3);
    layout->addWidget(memo, 1);

    connect(refresh, &QPushButton::clicked, automatic, &TimedRefresh::refreshNow);
    connect(bar, &QSlider::valueChanged, automatic, &TimedRefresh::setIntervalSeconds);
    // Captures this page's own data set, memo and box, so that one method can serve both pages.
    connect(view, &TransactionGrid::cellClicked, this,
            [this, data, memo, box] { showTransactionSql(data, memo, box); });
    // The refresh and kill handlers work through these members, so they must be set before the
    // first refresh or click reaches the page.
    if (objects) {
        quAktTran = data;
        grAktTranObjDBTableView1 = view;
        meSQLText = memo;
        trbarAktTran = bar;
        cbAktTran = box;
        btAktTran = refresh;
        btAktTranKill = kill;
        tiAktTran = timer;
        aktTranRefresh_ = automatic;
        connect(kill, &QPushButton::clicked, this, &TfmSistem::btAktTranKillClick);
    } else {
        quTransakcijeSeje = data;
        cxGridDBTableView1 = view;
        meSQLTextSeje = memo;
        trbarTranSeje = bar;
        cbTranSeje = box;
        btTranSeje = refresh;
        btTranSejeKill = kill;
        tiAktTranSeje = timer;
        tranSejeRefresh_ = automatic;
        connect(kill, &QPushButton::clicked, this, &TfmSistem::btTranSejeKillClick);
    }
    return page;
}

// Hides the statement text first, because it belongs to a row clicked before the list was
// reloaded. The interval is read from the slider again on each refresh, so a value of 3 gives 3000
// ms. The finish callback goes along to openLists.
void TfmSistem::refreshTranSessions(const TimedRefresh::Finish& finish)
{
    meSQLTextSeje->hide();
    tiAktTranSeje->setInterval(trbarTranSeje->value() * 1000);
    openLists({quTransakcijeSeje}, {}, finish);
}

// Works as refreshTranSessions does, on the members of the object page.
void TfmSistem::refreshTranObjects(const TimedRefresh::Finish& finish)
{
    meSQLText->hide();
    tiAktTran->setInterval(trbarAktTran->value() * 1000);
    openLists({quAktTran}, {}, finish);
}

// Shows the statement of the clicked row's session. The row supplies a hash value, which is bound
// into quCurrSQL; the text is put into the memo when that query has been opened.
void TfmSistem::showTransactionSql(oracle::DataSet* data, QPlainTextEdit* memo, QCheckBox* refresh)
{
    if (!data->active() || data->isEmpty())
        return;
    const oracle::Field* hash = data->fieldByName(QStringLiteral("CURRSQL"));
    // A refresh hides the memo, so the automatic one is switched off before the text appears;
    // otherwise it would vanish while being read.
    refresh->setChecked(false);
    // Without a hash there is nothing to look up. An emptied memo is shown so that the text of an
    // earlier row doesn't seem to belong to this one.
    if (hash->isNull()) {
        memo->clear();
        memo->show();
        return;
    }
    // Closed before the variable changes, so that the next open runs with the new hash.
    quCurrSQL->close();
    quCurrSQL->setVariable(QStringLiteral("currSQL"), hash->asString());
    openLists({quCurrSQL}, [this, memo] {
        QStringList pieces;
        // The text arrives in several rows, which are gathered in the order the query returns them
        // and joined with one space.
        for (quCurrSQL->first(); !quCurrSQL->eof(); quCurrSQL->next())
            pieces.append(quCurrSQL->fieldByName(QStringLiteral("sql_text"))->asString());
        // The lock page's preview grid is attached to this same data set, so it is released as
        // soon as the text has been copied out.
        quCurrSQL->close();
        memo->setPlainText(pieces.join(QLatin1Char(' ')));
        memo->show();
    });
}

// The fields are read from the current row, hence the check for an open and non-empty list. Oracle
// can reuse a session id, so the serial number is passed with it to name exactly one session.
void TfmSistem::btTranSejeKillClick()
{
    if (quTransakcijeSeje->active() && !quTransakcijeSeje->isEmpty())
        killSession(quTransakcijeSeje->fieldByName(QStringLiteral("CONN"))->asString(),
                    quTransakcijeSeje->fieldByName(QStringLiteral("SERIAL"))->asString());
}

// Any of a transaction's rows will do here, since its locked objects all repeat the same session
// id and serial number.
void TfmSistem::btAktTranKillClick()
{
    if (quAktTran->active() && !quAktTran->isEmpty())
        killSession(quAktTran->fieldByName(QStringLiteral("CONN"))->asString(),
                    quAktTran->fieldByName(QStringLiteral("SERIAL"))->asString());
}

// ---------------------------------------------------------------------------------------------------------
// Locks

QWidget* TfmSistem::createLockPage()
{
    auto* page = new QWidget;
    cbWait = checkBox(page, QStringLiteral("cbWait"), QStringLiteral("Samo čakajoči"));
    // Ticked before the signals are connected, so the first report is asked for with samowait set
    // to Y.
    cbWait->setChecked(true);
    trbarLock = secondsBar(page, QStringLiteral("trbarLock"));
    cbLock = checkBox(page, QStringLiteral("cbLock"), QStringLiteral("Osveži"));
    btLock = button(page, QStringLiteral("btLock"), QStringLiteral("&Osveži"));
    btLockKill = button(page, QStringLiteral("btLockKill"), QStringLiteral("&Prekini sejo"));
    tiLock = new QTimer(this);
    tiLock->setObjectName(QStringLiteral("tiLock"));
    tiLock->setInterval(10000);
    // Starts with one blank row, the same minimum that fillLocks keeps for an empty report.
    sgLock = new QTableWidget(1, LockColumns, page);
    sgLock->setObjectName(QStringLiteral("sgLock"));
    sgLock->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgLock->setSelectionMode(QAbstractItemView::SingleSelection);
    sgLock->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgLock->verticalHeader()->hide();
    sgLock->horizontalHeader()->setStretchLastSection(true);
    paShowLock = new QWidget(page);
    paShowLock->setObjectName(QStringLiteral("paShowLock"));
    // Has no statement yet, because the table differs from click to click; sgLockClick sets the
    // SQL. The lockedRow variable is declared once here and given a value before each open.
    quShowLock = dataSet(this, QStringLiteral("quShowLock"), {});
    quShowLock->declareVariable(QStringLiteral("lockedRow"), oracle::VariableType::String);
    dbgShowLock = grid(paShowLock, QStringLiteral("dbgShowLock"), quShowLock);
    // Uses the shared quCurrSQL, which therefore has to exist before this page is built.
    dbgShowCurrSQL = grid(paShowLock, QStringLiteral("dbgShowCurrSQL"), quCurrSQL);
    auto* preview = new QVBoxLayout(paShowLock);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->addWidget(dbgShowLock);
    preview->addWidget(dbgShowCurrSQL);
    paShowLock->hide();
    spShowLock = new oracle::Query(context_.osOracle, this);
    spShowLock->setObjectName(QStringLiteral("spShowLock"));
    // The function's return value comes back through the bind variable result, as one text that
    // fillLocks splits into rows and cells.
    spShowLock->setSQL(QStringList{QStringLiteral("begin"), QStringLiteral("  :result:=mivo_util.showlock(:samowait);"),
                                   QStringLiteral("end;")});
    spShowLock->declareVariable(QStringLiteral("result"), oracle::VariableType::LongString);
    spShowLock->declareVariable(QStringLiteral("samowait"), oracle::VariableType::String);
    lockRefresh_ = new TimedRefresh(
        tiLock, cbLock, TimedRefresh::BackgroundRefresh([this](const TimedRefresh::Finish& finish) { showLocks(finish); }),
        this);

    auto* tools = new QHBoxLayout;
    tools->addWidget(cbWait);
    tools->addWidget(new QLabel(QStringLiteral("1sek"), page));
    tools->addWidget(trbarLock);
    tools->addWidget(new QLabel(QStringLiteral("10 sek"), page));
    tools->addWidget(cbLock);
    tools->addWidget(btLock);
    tools->addWidget(btLockKill);
    tools->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(tools);
    layout->addWidget(sgLock, 2);
    layout->addWidget(paShowLock, 1);

    connect(btLock, &QPushButton::clicked, lockRefresh_, &TimedRefresh::refreshNow);
    // Unlike the sliders of the transaction pages, a move here also reloads the list at once,
    // besides changing the interval.
    connect(trbarLock, &QSlider::valueChanged, this, [this](int seconds) {
        lockRefresh_->setIntervalSeconds(seconds);
        lockRefresh_->refreshNow();
    });
    connect(sgLock, &QTableWidget::cellClicked, this, [this](int row) { sgLockClick(row); });
    connect(btLockKill, &QPushButton::clicked, this, &TfmSistem::btLockKillClick);
    return page;
}

// Runs the lock report in the background. Whichever way it ends, finishRun is called once, so the
// refresh that started it learns the outcome.
void TfmSistem::showLocks(const TimedRefresh::Finish& finish)
{
    // Another run is using the window's wait, so nothing is started. The finish callback still
    // gets an answer, a session-busy error, instead of being left without one.
    if (paWait->running()) {
        oracle::RunAnswer skipped;
        skipped.error = oracle::OracleError::sessionBusy(windowTitle());
        finishRun(finish, skipped);
        return;
    }
    // The preview belongs to a row of the old report, so it is closed and hidden before the table
    // is filled anew.
    quShowLock->close();
    paShowLock->hide();
    spShowLock->setVariable(QStringLiteral("samowait"), cbWait->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    oracle::RunOptions options;
    options.callTimeLimitMs = kListCallLimitMs;
    // The finish callback is captured by copy because the answer comes after this method has
    // returned. A failed run skips fillLocks and leaves the earlier rows standing. Pending work is
    // started last, after this run has been reported.
    paWait->execute(*spShowLock, [this, finish](const oracle::RunAnswer& answer) {
        if (!answer.failed())
            fillLocks();
        finishRun(finish, answer);
        runPending();
    }, options);
}

void TfmSistem::fillLocks()
{
    const QList<QStringList> rows = sessionlogic::parseLockReport(spShowLock->getVariable(QStringLiteral("result")).toString());
    // Old items are removed first, because a report row with fewer cells doesn't overwrite every
    // column. Cells left without an item are read as empty text by the click handlers.
    sgLock->clearContents();
    // An empty report still leaves one blank row; three report rows give three.
    sgLock->setRowCount(std::max<qsizetype>(1, rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList& cells = rows.at(r);
        // Both bounds matter: a row of five cells fills columns 0 to 4, and cells beyond the
        // seventh are ignored. The table takes ownership of each item.
        for (int c = 0; c < LockColumns && c < cells.size(); ++c)
            sgLock->setItem(int(r), c, new QTableWidgetItem(cells.at(c)));
    }
}

// Prepares up to two queries from the clicked row: the locked record, which needs a table and a
// row id, and the statement text, which needs its id. They are opened together at the end, so the
// preview appears once.
void TfmSistem::sgLockClick(int row)
{
    const auto cell = [this, row](int column) {
        const QTableWidgetItem* item = sgLock->item(row, column);
        return item ? item->text() : QString();
    };
    if (!cell(Table).isEmpty() && !cell(RowId).isEmpty()) {
        quShowLock->close();
        // A table name can't be a bind variable, so it is put into the text as quoted identifiers,
        // while the row id is bound. Owner SCOTT and table EMP give "SCOTT"."EMP"; without an
        // owner only "EMP" is used.
        const QString table = cell(Owner).isEmpty() ? quotedName(cell(Table))
                                                    : quotedName(cell(Owner)) + QLatin1Char('.') + quotedName(cell(Table));
        quShowLock->setSQL(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ROWID=:lockedRow"));
        quShowLock->setVariable(QStringLiteral("lockedRow"), cell(RowId));
    }
    if (!cell(SqlTextId).isEmpty()) {
        quCurrSQL->close();
        quCurrSQL->setVariable(QStringLiteral("currSQL"), cell(SqlTextId));
    }
    QList<oracle::DataSet*> lists;
    if (!cell(Table).isEmpty() && !cell(RowId).isEmpty())
        lists.append(quShowLock);
    if (!cell(SqlTextId).isEmpty())
        lists.append(quCurrSQL);
    // A blank row yields no queries, and the preview is left as it is.
    if (!lists.isEmpty())
        openLists(lists, [this] { paShowLock->show(); });
}

void TfmSistem::btLockKillClick()
{
    // Is -1 while no cell is current, and then no session is ended.
    const int row = sgLock->currentRow();
    if (row < 0)
        return;
    const auto cell = [this, row](int column) {
        const QTableWidgetItem* item = sgLock->item(row, column);
        return item ? item->text() : QString();
    };
    killSession(cell(Conn), cell(User));
}
