#include "monitor/sessions/sistem.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowlocate.h"
#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/sessions/opencur.h"
#include "monitor/sessions/sessionlogic.h"
#include "monitor/sessions/sistemparts.h"
#include "common/timedrefresh.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace sistemparts;

TfmSistem::TfmSistem(TfmMonitor& context)
    : MonitorChild(context, DebugSwitch::Follow), pcGlavni(new QTabWidget), context_(context)
{
    setObjectName(QStringLiteral("fmSistem"));
    quDyn = new oracle::Query(context_.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));
    quCurrSQL = dataSet(this, QStringLiteral("quCurrSQL"),
                        {QStringLiteral("select sql_text from  v$sqltext_with_newLines"),
                         QStringLiteral("  where  hash_value=:currSQL"), QStringLiteral("order by piece")});
    quCurrSQL->declareVariable(QStringLiteral("currSQL"), oracle::VariableType::String);
    // A statement's text is read whole on the worker: its pieces are joined at once, never fetched here.
    quCurrSQL->setQueryAllRecords(true);

    pcGlavni->setObjectName(QStringLiteral("pcGlavni"));
    pcGlavni->addTab(createSessionsPage(), QStringLiteral("Seje"));
    pcGlavni->addTab(createTransactionPage(false), QStringLiteral("Transakcije - seje"));
    pcGlavni->addTab(createTransactionPage(true), QStringLiteral("Transakcije - objekti"));
    pcGlavni->addTab(createLockPage(), QStringLiteral("Zaklenjeno"));
    createInformationPages();
    pcGlavni->setTabVisible(tabEmpty, false);
    setWidget(pcGlavni);
    paWait = new WindowWait(pcGlavni);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({btSession, btSessKillSess, btTraceON, btTraceOff, btAnalyze, btTranSeje, btAktTran,
                                btTranSejeKill, btAktTranKill, btLock, btLockKill, btCursors, btCountCursors, btJobs,
                                btKillJob, btSqlArea, btCache, btHitRatio, btObjCache, btDict, btParam, btOpravila});

    // Creation: nothing is read until the window is activated, which shows the sessions page.
    setKillJobMode(false);
    setUserFilter(context_.currBaseUser);
    pcGlavni->setCurrentIndex(tabEmpty);
    currentPage_ = tabEmpty;
    mePrikaziSQL->hide();
    dbgSessInfo->show();
    connect(pcGlavni, &QTabWidget::currentChanged, this, &TfmSistem::pageChanged);
    // Without a connection nothing refreshes by itself.
    connect(context_.osOracle, &oracle::Session::connectedChanged, this, [this](bool connected) {
        if (connected)
            return;
        for (TimedRefresh* automatic : {tranSejeRefresh_, aktTranRefresh_, lockRefresh_})
            automatic->stop();
    });
    createWindow();
}

TfmSistem::~TfmSistem() = default;

void TfmSistem::setTexts()
{
    setWindowTitle(QStringLiteral("SQL MONITOR"));
}

void TfmSistem::FormActivate()
{
    meSQLTextSeje->hide();
    meSQLText->hide();
    btAnalyze->setEnabled(bool(context_.traceOpener()));
    openAll();
    if (pcGlavni->currentIndex() == TabSession)
        pageChanged(TabSession);
    else
        pcGlavni->setCurrentIndex(TabSession);
}

void TfmSistem::openAll()
{
    pcGlavni->show();
    sgLock->setHorizontalHeaderLabels({QStringLiteral("USER"), QStringLiteral("TABLE"), QStringLiteral("CONN."),
                                       QStringLiteral("SECONDS"), QStringLiteral("ROWID"), QStringLiteral("OWNER"),
                                       QStringLiteral("SQLTXTID")});
}

void TfmSistem::pageChanged(int page)
{
    if (page != currentPage_)
        paWait->breakRun(); // the statement of the page left is not needed any more
    if (currentPage_ >= 0)
        leavePage(currentPage_);
    currentPage_ = page;
    enterPage(page);
}

void TfmSistem::enterPage(int page)
{
    if (paWait->running()) {
        pendingPage_ = page;
        return;
    }
    pendingPage_ = -1;
    switch (page) {
    case TabSession: btSessionClick(); break;
    case tabTransakcijeSeje: tranSejeRefresh_->refreshNow(); break;
    case tabAktTran: aktTranRefresh_->refreshNow(); break;
    case TabLock: lockRefresh_->refreshNow(); break;
    case tabCursors: refreshCursors(); break;
    case tabJobs: refreshJobs(); break;
    case tabSQLArea: refreshSQLArea(); break;
    case tabCaching: refreshCache(); break;
    case tabHitRatio: refreshHitRatio(); break;
    case tabObjCache: refreshObjCache(); break;
    case TabDict: refreshDict(); break;
    case TabParam: refreshParam(); break;
    case TabScheduler: refreshScheduler(); break;
    default: break;
    }
}

void TfmSistem::leavePage(int page)
{
    switch (page) {
    case TabSession:
        quAllSessInfo->close();
        quSessInfo->close();
        break;
    case tabTransakcijeSeje: tranSejeRefresh_->stop(); break;
    case tabAktTran: aktTranRefresh_->stop(); break;
    case TabLock: lockRefresh_->stop(); break;
    case tabCursors: quCursors->close(); break;
    case tabJobs: quJobs->close(); break;
    case tabSQLArea: quSQLArea->close(); break;
    case tabCaching: quCache->close(); break;
    case tabHitRatio: quHitRatio->close(); break;
    case tabObjCache: quObjCache->close(); break;
    case TabDict: quDict->close(); break;
    case TabParam: quParam->close(); break;
    default: break;
    }
}

void TfmSistem::openLists(QList<oracle::DataSet*> lists, std::function<void()> then, TimedRefresh::Finish finish)
{
    if (paWait->running()) {
        const oracle::OracleError busy = oracle::OracleError::sessionBusy(windowTitle());
        if (!finish)
            throw busy;
        oracle::RunAnswer skipped;
        skipped.error = busy;
        finishRun(finish, skipped);
        return;
    }
    if (lists.isEmpty()) {
        if (then)
            then();
        if (finish)
            finishRun(finish, {});
        runPending();
        return;
    }
    oracle::DataSet* list = lists.takeFirst();
    oracle::RunOptions options;
    options.callTimeLimitMs = kListCallLimitMs;
    paWait->open(*list, [this, lists, then, finish](const oracle::RunAnswer& answer) {
        if (!answer.failed()) {
            openLists(lists, then, finish);
            return;
        }
        if (finish)
            finishRun(finish, answer);
        else if (!(answer.breakPressed && answer.broken()))
            context_.prompts().error(this, answer.error->text());
        runPending();
    }, options);
}

void TfmSistem::finishRun(const TimedRefresh::Finish& finish, const oracle::RunAnswer& answer)
{
    try {
        finish(answer);
    } catch (const oracle::OracleError& error) {
        context_.prompts().error(this, error.text());
    }
}

void TfmSistem::runPending()
{
    if (paWait->running())
        return;
    if (pendingPage_ >= 0) {
        const int page = std::exchange(pendingPage_, -1);
        if (page == currentPage_)
            enterPage(page);
        return;
    }
    if (const std::function<void()> follow = std::exchange(pendingRow_, {}))
        follow();
}

// ---------------------------------------------------------------------------------------------------------
// Sessions

QWidget* TfmSistem::createSessionsPage()
{
    auto* page = new QWidget;
    edUpor = upperEdit(page, QStringLiteral("edUpor"));
    edOSUpor = upperEdit(page, QStringLiteral("edOSUpor"));
    edProg = upperEdit(page, QStringLiteral("edProg"));
    btSession = button(page, QStringLiteral("btSession"), QStringLiteral("&Osveži"), QStringLiteral("Refresh"));
    btSession->setDefault(true);
    btSessKillSess = button(page, QStringLiteral("btSessKillSess"), QStringLiteral("&Prekini sejo"));
    btTraceON = button(page, QStringLiteral("btTraceON"), QStringLiteral("&Začni"), QStringLiteral("Trace Session ON"));
    btTraceOff =
        button(page, QStringLiteral("btTraceOff"), QStringLiteral("&Ustavi"), QStringLiteral("Trace Session OFF"));
    btAnalyze = button(page, QStringLiteral("btAnalyze"), QStringLiteral("&Analiziraj"), QStringLiteral("Analyze Trace"));
    cbActive = checkBox(page, QStringLiteral("cbActive"), QStringLiteral("Aktivni"));
    cbActive->setToolTip(QStringLiteral("Only Active Sessions are listed"));
    cbImmediate = checkBox(page, QStringLiteral("cbImmediate"), QStringLiteral("Takoj"));
    cbImmediate->setChecked(true);
    cbLOG_IPLUSER = checkBox(page, QStringLiteral("cbLOG_IPLUSER"), QStringLiteral("Prikaz userja"));
    cbLOG_IPLUSER->setToolTip(QStringLiteral("Podatek 'LOG_IPLUSER' glede na tabelo ISEC_LOG"));

    quSession = dataSet(this, QStringLiteral("quSession"), sessionlogic::sessionSql());
    for (const char* name : {"upor", "OSupor", "prog", "active"})
        quSession->declareVariable(QString::fromLatin1(name), oracle::VariableType::String);
    // The list is read whole in the background (one row a session): finding the noted session again after
    // a refresh never fetches on the window's thread.
    quSession->setQueryAllRecords(true);
    quSessInfo = dataSet(this, QStringLiteral("quSessInfo"),
                         {QStringLiteral("select * from v$sess_io"), QStringLiteral("where sid= :sess_sid")});
    quSessInfo->declareVariable(QStringLiteral("sess_sid"), oracle::VariableType::Integer);
    quAllSessInfo = dataSet(
        this, QStringLiteral("quAllSessInfo"),
        {QStringLiteral("select sys.name \"Statistic Name\",sys.value \"System Value\",sess.value \"Session Value\""),
         QStringLiteral("from v$sesstat sess ,v$sysstat sys"),
         QStringLiteral("where sess.sid=:sess_sid and sys.statistic#=sess.statistic# ")});
    quAllSessInfo->declareVariable(QStringLiteral("sess_sid"), oracle::VariableType::Integer);
    quActSQL = dataSet(this, QStringLiteral("quActSQL"),
                       {QStringLiteral("select sql_text from v$sql"), QStringLiteral("where hash_value=:hashVal")});
    quActSQL->declareVariable(QStringLiteral("hashVal"), oracle::VariableType::Integer);
    quProcess = dataSet(this, QStringLiteral("quProcess"),
                        {QStringLiteral("select spid from v$process "), QStringLiteral("where addr=:adresa")});
    quProcess->declareVariable(QStringLiteral("adresa"), oracle::VariableType::String);

    dsSession = new widgets::DataSource(quSession, this);
    sbgSession = grid(page, QStringLiteral("sbgSession"), dsSession,
                      TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect |
                          TThemedDBGrid::MultiSelect | TThemedDBGrid::TitleClick);
    sbgSession->setToolTip(QStringLiteral("Double Click - Open Cursors"));
    dsAllSessInfo = new widgets::DataSource(quAllSessInfo, this);
    dbgSessInfo = grid(page, QStringLiteral("dbgSessInfo"), dsAllSessInfo);
    dsSessInfo = new widgets::DataSource(quSessInfo, this);
    mePrikaziSQL = new QPlainTextEdit(page);
    mePrikaziSQL->setObjectName(QStringLiteral("mePrikaziSQL"));
    mePrikaziSQL->setReadOnly(true);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Upor:"), page));
    filters->addWidget(edUpor);
    filters->addWidget(new QLabel(QStringLiteral("UporOS:"), page));
    filters->addWidget(edOSUpor);
    filters->addWidget(new QLabel(QStringLiteral("Prog:"), page));
    filters->addWidget(edProg);
    filters->addWidget(cbActive);
    filters->addWidget(cbLOG_IPLUSER);
    filters->addWidget(btSession);
    filters->addStretch();
    auto* actions = new QHBoxLayout;
    actions->addWidget(btSessKillSess);
    actions->addWidget(cbImmediate);
    actions->addSpacing(20);
    actions->addWidget(new QLabel(QStringLiteral("SQL Trace:"), page));
    actions->addWidget(btTraceON);
    actions->addWidget(btTraceOff);
    actions->addWidget(btAnalyze);
    actions->addStretch();

    auto* info = new QWidget(page);
    auto* fields = new QFormLayout;
    const std::pair<const char*, const char*> infoFields[] = {{"Block Gets:", "BLOCK_GETS"},
                                                              {"Consistent Gets:", "CONSISTENT_GETS"},
                                                              {"Physical Reads:", "PHYSICAL_READS"},
                                                              {"Block Changes:", "BLOCK_CHANGES"},
                                                              {"Consistent Changes:", "CONSISTENT_CHANGES"}};
    for (const auto& [label, field] : infoFields) {
        auto* edit = new widgets::TDBEdit(info);
        edit->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
        edit->setDataSource(dsSessInfo);
        edit->setDataField(QString::fromLatin1(field));
        edit->setDataReadOnly(true);
        fields->addRow(QString::fromLatin1(label), edit);
        sessInfoFields.append(edit);
    }
    auto* infoLayout = new QHBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(dbgSessInfo, 3);
    infoLayout->addWidget(mePrikaziSQL, 3);
    infoLayout->addLayout(fields, 1);

    auto* split = new QSplitter(Qt::Vertical, page);
    split->addWidget(sbgSession);
    split->addWidget(info);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(filters);
    layout->addLayout(actions);
    layout->addWidget(split);

    connect(btSession, &QPushButton::clicked, this, &TfmSistem::btSessionClick);
    connect(edUpor, &QLineEdit::returnPressed, this, &TfmSistem::btSessionClick);
    connect(edOSUpor, &QLineEdit::returnPressed, this, &TfmSistem::btSessionClick);
    connect(edProg, &QLineEdit::returnPressed, this, &TfmSistem::btSessionClick);
    connect(cbActive, &QCheckBox::clicked, this, &TfmSistem::cbActiveClick);
    connect(cbLOG_IPLUSER, &QCheckBox::clicked, this, &TfmSistem::btSessionClick);
    connect(sbgSession, &TThemedDBGrid::titleClick, this, &TfmSistem::sbgSessionTitleClick);
    connect(quSession, &oracle::DataSet::afterScroll, this, &TfmSistem::sessionRowChanged);
    connect(sbgSession, &QAbstractItemView::clicked, this, &TfmSistem::sbgSessionCellClick);
    connect(sbgSession, &QAbstractItemView::doubleClicked, this, &TfmSistem::sbgSessionDblClick);
    connect(btSessKillSess, &QPushButton::clicked, this, &TfmSistem::btSessKillSessClick);
    connect(btTraceON, &QPushButton::clicked, this, &TfmSistem::btTraceONClick);
    connect(btTraceOff, &QPushButton::clicked, this, &TfmSistem::btTraceOffClick);
    connect(btAnalyze, &QPushButton::clicked, this, &TfmSistem::btAnalyzeClick);
    return page;
}

QString TfmSistem::sessionOrder()
{
    const QString order = context_.currSessionOrder;
    if (order.isEmpty())
        return order;
    if (const auto checked = sessionlogic::checkedOrder(order, cbLOG_IPLUSER->isChecked()))
        return *checked;
    context_.currSessionOrder = sessionlogic::kDefaultOrder;
    context_.prompts().error(this, QStringLiteral("Zaporedje sej \"%1\" ni seznam stolpcev seznama sej; "
                                                  "seje so urejene po %2.")
                                       .arg(order, sessionlogic::kDefaultOrder));
    return sessionlogic::kDefaultOrder;
}

void TfmSistem::btSessionClick()
{
    QVariant noted;
    if (quSession->active() && !quSession->isEmpty()) {
        if (const oracle::Field* sid = quSession->findField(QStringLiteral("SID")); sid && !sid->isNull())
            noted = sid->value();
    }
    const bool showUser = cbLOG_IPLUSER->isChecked();
    quSession->close();
    quSession->setSqlLine(sessionlogic::kColumnsLine, sessionlogic::columnsLine(showUser));
    quSession->setSqlLine(sessionlogic::kJoinLine, sessionlogic::joinLine(showUser));
    quSession->setSqlLine(sessionlogic::kOrderLine, sessionlogic::orderLine(sessionOrder()));
    const sessionlogic::SessionBinds binds =
        sessionlogic::sessionBinds(edUpor->text(), edOSUpor->text(), edProg->text(), cbActive->isChecked());
    quSession->setVariable(QStringLiteral("upor"), binds.upor);
    quSession->setVariable(QStringLiteral("OSupor"), binds.OSupor);
    quSession->setVariable(QStringLiteral("prog"), binds.prog);
    quSession->setVariable(QStringLiteral("active"), binds.active);
    openLists({quSession}, [this, noted] {
        if (!noted.isValid()) {
            sessionRowChanged();
            return;
        }
        // The session chosen before stays chosen, also when it is past the rows the grid has fetched.
        windowlocate::locate(*paWait, *quSession, QStringLiteral("SID"), {noted}, {},
                             [this](const oracle::RunAnswer& answer, bool) {
                                 if (answer.failed() && !(answer.breakPressed && answer.broken()))
                                     context_.prompts().error(this, answer.error->text());
                                 sessionRowChanged();
                                 runPending();
                             });
    });
}

void TfmSistem::sbgSessionTitleClick(int column)
{
    const QString caption = sbgSession->model()->headerData(column, Qt::Horizontal).toString();
    const QString name = sessionlogic::orderOfTitle(caption);
    const auto order = sessionlogic::checkedOrder(name, cbLOG_IPLUSER->isChecked());
    if (!order)
        return;
    quSession->close();
    quSession->setSqlLine(sessionlogic::kOrderLine, sessionlogic::orderLine(*order));
    context_.currSessionOrder = *order;
    openLists({quSession}, [this] { sessionRowChanged(); });
}

void TfmSistem::cbActiveClick()
{
    dbgSessInfo->setVisible(!cbActive->isChecked());
    mePrikaziSQL->setVisible(cbActive->isChecked());
    btSessionClick();
}

void TfmSistem::sessionRowChanged()
{
    const oracle::Field* sid = quSession->active() && !quSession->isEmpty() ? quSession->findField(QStringLiteral("SID"))
                                                                             : nullptr;
    if (!sid || sid->isNull())
        return;
    if (paWait->running() || killing_) {
        // Read for the row that is current when the running statement ends.
        pendingRow_ = [this] {
            if (currentPage_ == TabSession)
                sessionRowChanged();
        };
        return;
    }
    for (oracle::DataSet* info : {quSessInfo, quAllSessInfo}) {
        info->close();
        info->setVariable(QStringLiteral("sess_sid"), sid->asInteger());
    }
    openLists({quSessInfo, quAllSessInfo});
}

void TfmSistem::sbgSessionCellClick()
{
    if (mePrikaziSQL->isHidden() || !quSession->active() || quSession->isEmpty())
        return;
    const oracle::Field* hash = quSession->findField(QStringLiteral("SQL_HASH_VALUE"));
    mePrikaziSQL->clear();
    if (!hash || hash->isNull())
        return;
    quActSQL->close();
    quActSQL->setVariable(QStringLiteral("hashVal"), hash->asInteger());
    openLists({quActSQL}, [this] {
        if (!quActSQL->isEmpty())
            mePrikaziSQL->setPlainText(quActSQL->fieldByName(QStringLiteral("sql_text"))->asString());
        quActSQL->close();
    });
}

void TfmSistem::sbgSessionDblClick()
{
    if (!quSession->active() || quSession->isEmpty())
        return;
    const oracle::Field* sid = quSession->findField(QStringLiteral("SID"));
    if (!sid || sid->isNull())
        return;
    (new TfmOpenCur(context_, sid->asInteger(), QStringLiteral("OPEN")))->show();
}

void TfmSistem::executeDyn(const std::function<void(const oracle::RunAnswer&)>& done)
{
    const auto answered = [this, done](const oracle::RunAnswer& answer) {
        done(answer);
        runPending();
    };
    try {
        paWait->execute(*quDyn, answered);
    } catch (const oracle::OracleError& error) {
        oracle::RunAnswer refused;
        refused.error = error;
        answered(refused);
    }
}

void TfmSistem::killSession(const QString& sid, const QString& serial)
{
    if (sid.trimmed().isEmpty())
        return;
    const std::optional<QString> statement = sessionlogic::killStatement(sid, serial, cbImmediate->isChecked());
    if (!statement) {
        context_.prompts().error(this, QStringLiteral("KILLING SESSION NOT COMPLETED\n\n") +
                                           QStringLiteral("SID \"%1\" and serial number \"%2\" name no session.").arg(sid, serial));
        return;
    }
    if (!context_.prompts().question(this, QStringLiteral("KILL SESSION :") + sid.trimmed()))
        return;
    quDyn->setSQL(*statement);
    executeDyn([this](const oracle::RunAnswer& answer) {
        if (!answer.failed())
            context_.prompts().information(this, QStringLiteral("SESSION WAS KILLED"));
        else if (!(answer.breakPressed && answer.broken()))
            context_.prompts().error(this, QStringLiteral("KILLING SESSION NOT COMPLETED\n\n") + answer.error->text());
    });
}

void TfmSistem::killSessions(QList<KillTarget> targets, bool immediate, QStringList notKilled)
{
    const auto named = [](const KillTarget& target, const QString& why) {
        return QStringLiteral("SID ") + (target.sid.isEmpty() ? QStringLiteral("?") : target.sid) +
               QStringLiteral(": ") + why;
    };
    while (!targets.isEmpty()) {
        const KillTarget target = targets.takeFirst();
        if (target.sid.trimmed().isEmpty())
            continue;
        const std::optional<QString> statement = sessionlogic::killStatement(target.sid, target.serial, immediate);
        if (!statement) {
            notKilled.append(named(target, QStringLiteral("SID \"%1\" and serial number \"%2\" name no session.")
                                               .arg(target.sid, target.serial)));
            continue;
        }
        quDyn->setSQL(*statement);
        executeDyn([this, target, targets, immediate, notKilled, named](const oracle::RunAnswer& answer) mutable {
            if (answer.failed())
                notKilled.append(named(target, answer.error->text()));
            if (answer.breakPressed && answer.broken()) {
                for (const KillTarget& untried : std::as_const(targets))
                    if (!untried.sid.trimmed().isEmpty())
                        notKilled.append(named(untried, answer.error->text()));
                targets.clear();
            }
            killSessions(targets, immediate, notKilled);
        });
        return;
    }
    if (notKilled.isEmpty())
        context_.prompts().information(this, QStringLiteral("SESSIONS WERE KILLED."));
    else
        context_.prompts().error(this, QStringLiteral("SESSIONS NOT KILLED:\n") + notKilled.join(QLatin1Char('\n')));
}

void TfmSistem::btSessKillSessClick()
{
    if (!quSession->active())
        return;
    QList<int> records;
    for (const QModelIndex& index : sbgSession->selectionModel()->selectedRows())
        records.append(index.row());
    std::sort(records.begin(), records.end());
    if (records.isEmpty())
        return;
    QList<KillTarget> targets;
    {
        killing_ = true; // the rows read here are not followed by their statistics
        const auto followAgain = qScopeGuard([this] { killing_ = false; });
        for (int record : std::as_const(records)) {
            quSession->setRecNo(record);
            targets.append({quSession->fieldByName(QStringLiteral("SID"))->asString(),
                            quSession->fieldByName(QStringLiteral("SERIAL#"))->asString()});
        }
    }
    if (targets.size() == 1) {
        killSession(targets.first().sid, targets.first().serial);
        runPending();
        return;
    }
    if (!context_.prompts().question(this, QStringLiteral("KILL %1 SESSIONS?").arg(targets.size()))) {
        runPending();
        return;
    }
    killSessions(targets, cbImmediate->isChecked(), {});
}

void TfmSistem::btTraceONClick()
{
    setTrace(true);
}

void TfmSistem::btTraceOffClick()
{
    setTrace(false);
}

void TfmSistem::setTrace(bool on)
{
    if (!quSession->active() || quSession->isEmpty())
        return;
    const oracle::Field* sid = quSession->fieldByName(QStringLiteral("SID"));
    const oracle::Field* serial = quSession->fieldByName(QStringLiteral("SERIAL#"));
    if (sid->isNull() || serial->isNull())
        return;
    if (!context_.prompts().question(this, on ? QStringLiteral("Vklop SLEDENJA?") : QStringLiteral("Izklop SLEDENJA ?")))
        return;
    quDyn->setSQL(QStringList{QStringLiteral("begin"),
                              QStringLiteral("sys.dbms_system.set_sql_trace_in_session(:sid,:serial,") +
                                  (on ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) + QStringLiteral(");"),
                              QStringLiteral("end;")});
    quDyn->declareVariable(QStringLiteral("sid"), oracle::VariableType::Integer);
    quDyn->declareVariable(QStringLiteral("serial"), oracle::VariableType::Integer);
    quDyn->setVariable(QStringLiteral("sid"), sid->asInteger());
    quDyn->setVariable(QStringLiteral("serial"), serial->asInteger());
    executeDyn([this, on](const oracle::RunAnswer& answer) {
        quDyn->deleteVariables();
        if (!answer.failed())
            context_.prompts().information(this, QStringLiteral("TRACE ") +
                                                     (on ? QStringLiteral("ACTIVATED") : QStringLiteral("STOPED")));
        else if (!(answer.breakPressed && answer.broken()))
            context_.prompts().error(this, (on ? QStringLiteral("BEGIN") : QStringLiteral("END")) +
                                               QStringLiteral(" OF TRACING NOT SUCCEDED!\n\n") + answer.error->text());
    });
}

void TfmSistem::btAnalyzeClick()
{
    if (!context_.traceOpener() || !quSession->active() || quSession->isEmpty())
        return;
    const oracle::Field* paddr = quSession->fieldByName(QStringLiteral("PADDR"));
    if (paddr->isNull()) {
        context_.prompts().error(this, QStringLiteral("The session has no server process."));
        return;
    }
    quProcess->close();
    quProcess->setVariable(QStringLiteral("adresa"), paddr->asString());
    openLists({quProcess}, [this] {
        const QString spid =
            quProcess->isEmpty() ? QString() : quProcess->fieldByName(QStringLiteral("spid"))->asString();
        quProcess->close();
        if (spid.isEmpty()) {
            context_.prompts().error(this, QStringLiteral("The server process of the session is gone."));
            return;
        }
        if (context_.traceOpener())
            context_.traceOpener()(sessionlogic::withoutLeadingZeros(spid));
    });
}
