/*
 * Builds the window's tabs, drives the session page and provides the background runner that the
 * other pages use too. A refresh handler checks its fields, binds them and calls openThen or
 * executeThen; both go through run(), which hands the statement to paWait and continues with a
 * callback once the answer is in. One statement runs at a time, so follow-up work is nested in
 * callbacks, and a row click made meanwhile waits in pending_. The session page shares the current
 * row of quSession, the statistics list nizStat and the filter state cChangeFilter. readStat has
 * to come before the first session refresh, which takes its sort statistic from cbOrder.
 */
#include "monitor/perf/perfsistem.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowlocate.h"
#include "common/windowwait.h"
#include "monitor/perf/choosestat.h"
#include "monitor/perf/perflogic.h"
#include "monitor/perf/perfparts.h"
#include "monitor/perf/statfile.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace perfparts;

namespace {

// Each filter is switched off by binding 'ALL'; otherwise it is a LIKE pattern compared with the
// upper-case column. Oracle ignores case in bind names, so :OSupor and :OSUpor are one variable.
// :stat picks the one statistic whose value is shown and sorts the list. SID comes back as text
// because of substr, which is why its readers convert it.
const QStringList kSessionSql{
    QStringLiteral("select substr(username,1,17) USERNAME,substr(sess.SID,1,6) SID,substr(osUser,1,17) OSUSER,"),
    QStringLiteral("  USER#,PROGRAM ,LOGON_TIME,stat.VALUE"),
    QStringLiteral(" from v$session sess,v$sesstat stat"),
    QStringLiteral(" where not username is null and"),
    QStringLiteral("           (:upor='ALL' or upper(username) like :upor) and"),
    QStringLiteral("            (:OSupor='ALL' or upper(OSUser) like :OSUpor) and"),
    QStringLiteral("            (:prog='ALL' or upper(program) like :prog) and"),
    QStringLiteral("            stat.sid=sess.sid and stat.statistic#=:stat"),
    QStringLiteral("order by stat.value desc")};

// The share of the system's value: round(s / y * 100, 2), s and y taken as 1 when 0, and 0 when s is 0.
const QStringList kAllSessInfoSql{
    QStringLiteral("select substr(sys.name,1,35) \"Statistic Name\",sys.value \"System Value\","
                   "sess.value \"Session Value\","),
    QStringLiteral("  round(decode(sess.value,0,1,sess.value)/decode(sys.value,0,1,sys.value)*100,2)"
                   "*decode(sess.value,0,0,1) proc"),
    QStringLiteral(" from v$sesstat sess ,v$sysstat sys"),
    QStringLiteral(" where sess.sid=:sess_sid and sys.statistic#=sess.statistic# and"),
    QStringLiteral("       instr( :nizStat,','||sys.statistic# ||',')>0 and"),
    QStringLiteral("       round(decode(sess.value,0,1,sess.value)/decode(sys.value,0,1,sys.value)*100,2)"
                   "*decode(sess.value,0,0,1) >= :procent"),
    QStringLiteral("order by proc desc")};

// The SIDs of the list are whole items of :cSidi (",7,15,"), so SID 5 is not taken for 15; a long list goes in
// more binds (line 3 is rewritten for their number, perflogic::sidCondition).
const QStringList kPartSessionSql{
    QStringLiteral("select substr(sys.name,1,35) \"Statistic Name\",sys.value \"System Value\","
                   "sum(sess.value) \"Sum.Value\","),
    QStringLiteral("  round(decode(sum(sess.value),0,1,sum(sess.value))/decode(sys.value,0,1,sys.value)*100,2)"
                   "*decode(sum(sess.value),0,0,1) proc"),
    QStringLiteral(" from v$sesstat sess ,v$sysstat sys"),
    QStringLiteral(" where (instr(:cSidi,','||to_char(sess.sid)||',')>0) and sys.statistic#=sess.statistic# and"),
    QStringLiteral("       instr( :nizStat,','||sys.statistic# ||',')>0"),
    QStringLiteral(" group by sys.name,sys.value"),
    QStringLiteral(" having round(decode(sum(sess.value),0,1,sum(sess.value))/decode(sys.value,0,1,sys.value)*100,2)"
                   "*decode(sum(sess.value),0,0,1) >= :procent"),
    QStringLiteral("order by proc desc")};

// All columns are selected because the edits of the session page find theirs by name, such as
// BLOCK_GETS.
const QStringList kSessInfoSql{QStringLiteral("select * from v$sess_io"), QStringLiteral("where sid= :sess_sid")};

// The number is searched for with a comma on both sides: 12 becomes ",12,", which is found in
// ",12,40,", while 2 becomes ",2," and is not. The bound list therefore needs a comma at both
// ends; a doubled one does no harm.
const QStringList kOrderSql{QStringLiteral("select statistic#,name from v$sysstat"),
                            QStringLiteral("where instr(:statistike, ',' || to_char(statistic# || ','))>0")};

} // namespace

// The pages come first, because paWait is given their buttons and the startup steps use their
// fields. The order of the addTab calls must agree with the tab constants, since pageChanged
// compares the tab index with them.
TfmPerfSistem::TfmPerfSistem(TfmMonitor& context)
    : MonitorChild(context, DebugSwitch::Ignore), pcPerf(new QTabWidget), context_(context)
{
    setObjectName(QStringLiteral("fmPerfSistem"));
    pcPerf->setObjectName(QStringLiteral("pcPerf"));
    pcPerf->addTab(createSessionPage(), QStringLiteral("Session"));
    pcPerf->addTab(createSqlAreaPage(), QStringLiteral("TabSQLArea"));
    pcPerf->addTab(createBlockPage(), QStringLiteral("DB_BLOCK_BUFFERS"));
    pcPerf->addTab(createPGAPage(), QStringLiteral("PGA"));
    pcPerf->addTab(new QWidget, QString());
    pcPerf->setTabVisible(tabEmpty, false);
    setWidget(pcPerf);
    paWait = new WindowWait(pcPerf);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    // The buttons that are disabled while a statement runs. A new button that starts statements
    // belongs in this list.
    paWait->setSessionControls({btRefresh, btLoadStat, btSqlRefresh, btReport, btFirstLoad, btBlockRefresh,
                                btPGARefresh});

    // Creation: the user picks a page; the selection and the session list are read once.
    pcPerf->setCurrentIndex(tabEmpty);
    // Set before readStat, because btRefreshClick reads it, and with an empty statistics list that
    // call comes before readStat returns. "0" means no filter, "1" a filter that has been typed,
    // and "X" that the summary for it is on show.
    cChangeFilter = QStringLiteral("0");
    edOwner->setText(context_.currUser.toUpper());
    // The refresh waits for readStat because it needs nizStat and the entries of cbOrder. If the
    // query for the entries fails, this first refresh does not take place.
    readStat([this] { btRefreshClick(); });
    // Connected after the index was set above, so the constructor itself does not trigger a page
    // load.
    connect(pcPerf, &QTabWidget::currentChanged, this, &TfmPerfSistem::pageChanged);
    createWindow();
}

TfmPerfSistem::~TfmPerfSistem() = default;

void TfmPerfSistem::setTexts()
{
    setWindowTitle(QStringLiteral("PERFORMANCE  MONITOR"));
}

// Shows an exception as a message and returns false. run() relies on this for its callbacks: an
// exception escaping from one would skip the runPending() that follows it. OracleError is caught
// first so that its own text is shown.
bool TfmPerfSistem::guarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const oracle::OracleError& error) {
        context_.prompts().error(this, error.text());
    } catch (const std::exception& error) {
        context_.prompts().error(this, QString::fromUtf8(error.what()));
    }
    return false;
}

// Opens the list in the background and calls then after a success only; a failure is reported by
// run(). The data set must live until the answer comes.
void TfmPerfSistem::openThen(oracle::DataSet& list, std::function<void()> then)
{
    run([this, &list](const oracle::BackgroundRun::Done& done) {
        oracle::RunOptions options;
        options.callTimeLimitMs = kListCallLimitMs;
        paWait->open(list, done, options); // the rows shown stay until the answer

    }, std::move(then), {});
}

// As openThen, but for a plain query. A caller that passes failed takes over the whole failure,
// and run() then shows no message, not even for a busy session.
void TfmPerfSistem::executeThen(oracle::Query& query, std::function<void()> then,
                                std::function<void(const oracle::RunAnswer&)> failed)
{
    run([this, &query](const oracle::BackgroundRun::Done& done) {
        oracle::RunOptions options;
        options.callTimeLimitMs = kListCallLimitMs;
        paWait->execute(query, done, options);
    }, std::move(then), std::move(failed));
}

// The common path of background statements. Whatever happens, whether success, failure, a busy
// session or a start that throws, ends in answered, so the caller's handlers and the waiting work
// are treated alike in each case.
void TfmPerfSistem::run(const Starter& start, std::function<void()> then,
                        std::function<void(const oracle::RunAnswer&)> failed)
{
    // then and failed are captured by copy, because the answer can arrive after run() has
    // returned.
    const auto answered = [this, then, failed](const oracle::RunAnswer& answer) {
        if (!answer.failed()) {
            if (then)
                guarded(then);
        } else if (failed) {
            // The caller's handler comes before the test for a break, so it also learns of
            // statements the user stopped.
            failed(answer);
        } else if (!(answer.breakPressed && answer.broken())) {
            // Silent only when the user pressed break and the statement did end by it. A different
            // error after the press, or a break nobody asked for, is still shown.
            context_.prompts().error(this, answer.error->text());
        }
        // Comes last: then may have started the next statement of a chain, in which case
        // runPending leaves the waiting work for a later answer.
        runPending();
    };
    if (paWait->running()) {
        // The buttons that start statements are disabled meanwhile; this is a step asked for by a row.
        oracle::RunAnswer busy;
        // Made into an ordinary failed answer, so a caller with its own failed handler gets it
        // there instead of as a message.
        busy.error = oracle::OracleError::sessionBusy(windowTitle());
        answered(busy);
        return;
    }
    try {
        start(answered);
    } catch (const oracle::OracleError& error) {
        oracle::RunAnswer refused;
        refused.error = error;
        answered(refused);
    }
}

// Runs the work at once, or keeps it until the running statement is done. There is a single slot
// and the newest work replaces the older: after clicks on three rows during one statement, one
// piece of work remains, and it reads the row that is current when it runs.
void TfmPerfSistem::whenIdle(std::function<void()> work)
{
    if (paWait->running()) {
        pending_ = std::move(work);
        return;
    }
    work();
}

void TfmPerfSistem::runPending()
{
    if (paWait->running())
        return;
    // The slot is emptied before the work is called, so work that starts a statement can have new
    // work stored behind it without that being lost or run twice.
    if (const std::function<void()> work = std::exchange(pending_, {}))
        work();
}

// An empty result means the user has already been told and the field has the focus; callers simply
// return. emptyValue is passed on to wholeNumber together with the text.
std::optional<qint64> TfmPerfSistem::numberIn(QLineEdit* edit, const QString& field, std::optional<qint64> emptyValue)
{
    const std::optional<qint64> value = perflogic::wholeNumber(edit->text(), emptyValue);
    if (!value) {
        context_.prompts().error(this, perflogic::notANumber(field, edit->text()));
        edit->setFocus();
    }
    return value;
}

// Loads a page each time it is picked. The SQL area page is not refreshed from here, and the
// hidden page falls under default.
void TfmPerfSistem::pageChanged(int page)
{
    switch (page) {
    case tabSession: btRefreshClick(); break;
    case tabBlock: btBlockRefreshClick(); break;
    case tabPGA: btPGARefreshClick(); break;
    default: break;
    }
}

// Builds the page with the session list above and, below it, the statistics of the chosen session,
// its I/O figures and the summary. The signals are connected at the end, so filling the fields
// with their defaults does not run the edit handlers.
QWidget* TfmPerfSistem::createSessionPage()
{
    auto* page = new QWidget;
    edUser = upperEdit(page, QStringLiteral("edUser"));
    edOSUser = upperEdit(page, QStringLiteral("edOSUser"));
    edProg = upperEdit(page, QStringLiteral("edProg"));
    edProcSession = lineEdit(page, QStringLiteral("edProcSession"), QStringLiteral("0"));
    edProcSummary = lineEdit(page, QStringLiteral("edProcSummary"), QStringLiteral("0"));
    cbOrder = new QComboBox(page);
    cbOrder->setObjectName(QStringLiteral("cbOrder"));
    cbOrder->setMinimumContentsLength(30);
    laKomentar = label(page, QStringLiteral("laKomentar"));
    btRefresh = button(page, QStringLiteral("btRefresh"), QStringLiteral("Refresh"));
    btRefresh->setDefault(true);
    btLoadStat = button(page, QStringLiteral("btLoadStat"), QStringLiteral("Load Statistics"));

    quSession = dataSet(context_.osOracle, this, QStringLiteral("quSession"), kSessionSql);
    for (const char* name : {"upor", "OSupor", "prog"})
        quSession->declareVariable(QString::fromLatin1(name), oracle::VariableType::String);
    quSession->declareVariable(QStringLiteral("stat"), oracle::VariableType::Integer);
    quAllSessInfo = dataSet(context_.osOracle, this, QStringLiteral("quAllSessInfo"), kAllSessInfoSql);
    quAllSessInfo->declareVariable(QStringLiteral("sess_sid"), oracle::VariableType::Integer);
    quAllSessInfo->declareVariable(QStringLiteral("nizStat"), oracle::VariableType::String);
    quAllSessInfo->declareVariable(QStringLiteral("procent"), oracle::VariableType::Integer);
    // No lower limit until procSessionEdited or btRefreshClick binds the percentage from the
    // field.
    quAllSessInfo->setVariable(QStringLiteral("procent"), 0);
    quPartSession = dataSet(context_.osOracle, this, QStringLiteral("quPartSession"), kPartSessionSql);
    // One SID bind, matching the text of kPartSessionSql as it stands; showSessions declares the
    // variables anew when it rewrites that text.
    declarePartSessionVariables(1);
    quSessInfo = dataSet(context_.osOracle, this, QStringLiteral("quSessInfo"), kSessInfoSql);
    quSessInfo->declareVariable(QStringLiteral("sess_sid"), oracle::VariableType::Integer);
    quOrder = dataSet(context_.osOracle, this, QStringLiteral("quOrder"), kOrderSql);
    quOrder->declareVariable(QStringLiteral("statistike"), oracle::VariableType::String);
    // readStat walks through all the rows at once, so they are fetched with the open and not one
    // batch at a time during the loop.
    quOrder->setQueryAllRecords(true);

    dbgSession = grid(page, QStringLiteral("dbgSession"), quSession);
    dbgAllSessInfo = grid(page, QStringLiteral("dbgAllSessInfo"), quAllSessInfo);
    paSummary = new QWidget(page);
    paSummary->setObjectName(QStringLiteral("paSummary"));
    dbgPartSession = grid(paSummary, QStringLiteral("dbgPartSession"), quPartSession);
    auto* summaryLayout = new QVBoxLayout(paSummary);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    summaryLayout->addWidget(label(paSummary, QStringLiteral("laSummary"), QStringLiteral("Summary of the listed sessions")));
    summaryLayout->addWidget(dbgPartSession);
    paSummary->hide();

    auto* info = new QWidget(page);
    auto* infoForm = new QFormLayout(info);
    auto* dsSessInfo = new widgets::DataSource(quSessInfo, this);
    // The second item of each pair is a column of v$sess_io and must be spelled as there, since
    // the edit is tied to it by name.
    const QList<std::pair<const char*, const char*>> fields{
        {"Block Gets:", "BLOCK_GETS"},       {"Consistent Gets:", "CONSISTENT_GETS"},
        {"Physical Reads:", "PHYSICAL_READS"}, {"Block Changes:", "BLOCK_CHANGES"},
        {"Consistent Changes:", "CONSISTENT_CHANGES"}};
    for (const auto& [caption, field] : fields) {
        auto* edit = new widgets::TDBEdit(info);
        edit->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
        edit->setDataSource(dsSessInfo);
        edit->setDataField(QString::fromLatin1(field));
        edit->setDataReadOnly(true);
        infoForm->addRow(QString::fromLatin1(caption), edit);
        sessInfoFields.append(edit);
    }
    auto* logon = new widgets::TDBEdit(info);
    logon->setObjectName(QStringLiteral("edLOGON_TIME"));
    // Uses the grid's own source, so the time follows the chosen row without another query.
    logon->setDataSource(dbgSession->dataSource());
    logon->setDataField(QStringLiteral("LOGON_TIME"));
    logon->setDataReadOnly(true);
    infoForm->addRow(QStringLiteral("Logon Time:"), logon);
    sessInfoFields.append(logon);

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("User:"), page), 0, 0);
    filters->addWidget(edUser, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("OSUser:"), page), 0, 2);
    filters->addWidget(edOSUser, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Prog:"), page), 0, 4);
    filters->addWidget(edProg, 0, 5);
    filters->addWidget(btRefresh, 0, 6);
    filters->addWidget(new QLabel(QStringLiteral("Order:"), page), 1, 0);
    filters->addWidget(cbOrder, 1, 1, 1, 3);
    filters->addWidget(btLoadStat, 1, 4, 1, 2);
    filters->addWidget(laKomentar, 1, 6);
    filters->addWidget(new QLabel(QStringLiteral("Percent session >="), page), 2, 0);
    filters->addWidget(edProcSession, 2, 1);
    filters->addWidget(new QLabel(QStringLiteral("Percent summary >="), page), 2, 2);
    filters->addWidget(edProcSummary, 2, 3);

    auto* lower = new QSplitter(Qt::Horizontal, page);
    lower->addWidget(dbgAllSessInfo);
    lower->addWidget(info);
    lower->addWidget(paSummary);
    auto* split = new QSplitter(Qt::Vertical, page);
    split->addWidget(dbgSession);
    split->addWidget(lower);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(filters);
    layout->addWidget(split, 1);

    connect(btRefresh, &QPushButton::clicked, this, &TfmPerfSistem::btRefreshClick);
    connect(btLoadStat, &QPushButton::clicked, this, &TfmPerfSistem::btLoadStatClick);
    // A click on a row cannot be disabled like a button, so it goes through whenIdle and waits for
    // a running statement instead of being refused.
    connect(dbgSession, &QAbstractItemView::clicked, this, [this] { whenIdle([this] { showSessionStatistics(); }); });
    for (QLineEdit* edit : {edUser, edOSUser, edProg, edProcSummary})
        connect(edit, &QLineEdit::textChanged, this, &TfmPerfSistem::filterEdited);
    // Has its own handler because this percentage must also reach the variable of quAllSessInfo,
    // which a click on a row uses without a refresh.
    connect(edProcSession, &QLineEdit::textChanged, this, &TfmPerfSistem::procSessionEdited);
    return page;
}

// Loads the chosen statistics and fills cbOrder with their names. then runs after the box is
// filled, or straight away if the list is empty; it is not called when the query fails.
void TfmPerfSistem::readStat(std::function<void()> then)
{
    const statfile::ReadResult read = statfile::readStatistics(context_.currDir, context_.currStat);
    nizStat = read.list;
    nizKomentar = read.comment;
    laKomentar->setText(nizKomentar);
    // A problem is reported but does not stop the load: the list and comment that came back are
    // used.
    if (!read.problem.isEmpty())
        context_.prompts().error(this, read.problem);
    cbOrder->clear();
    // A lone comma is the empty list. There is nothing to look up, so cbOrder stays empty and
    // btRefreshClick falls back to statistic 1.
    if (nizStat == QStringLiteral(",")) {
        if (then)
            then();
        return;
    }
    quOrder->setVariable(QStringLiteral("statistike"), QStringLiteral(",") + nizStat + QStringLiteral(","));
    openThen(*quOrder, [this, then] {
        // The entry's text carries the statistic number, which btRefreshClick gets back with
        // entryNumber.
        for (quOrder->first(); !quOrder->eof(); quOrder->next())
            cbOrder->addItem(statfile::entryText(quOrder->field(0)->asInteger(), quOrder->field(1)->asString()));
        quOrder->close();
        if (cbOrder->count() > 0)
            cbOrder->setCurrentIndex(0);
        if (then)
            then();
    });
}

// Decides whether the next refresh includes the summary: only the three name filters count, not
// the percentages. Any edit while a filter is present sets "1", also after "X"; clearing the last
// filter hides the summary at once.
void TfmPerfSistem::filterEdited()
{
    if (edUser->text().isEmpty() && edOSUser->text().isEmpty() && edProg->text().isEmpty()) {
        cChangeFilter = QStringLiteral("0");
        paSummary->hide();
    } else {
        cChangeFilter = QStringLiteral("1");
    }
}

void TfmPerfSistem::procSessionEdited()
{
    // Half-typed or invalid text is passed over without a message, and the last valid percentage
    // stays bound; btRefreshClick is where the user is told.
    if (const std::optional<qint64> procent = perflogic::wholeNumber(edProcSession->text()))
        quAllSessInfo->setVariable(QStringLiteral("procent"), *procent);
    filterEdited();
}

// Checks the fields, binds the filters, reopens the session list, returns to the session chosen
// before and lets showSessions fill the rest. Both percentages are checked before anything is
// bound, so a bad one leaves the page as it was.
void TfmPerfSistem::btRefreshClick()
{
    const std::optional<qint64> procent = numberIn(edProcSession, QStringLiteral("Percent session >="));
    if (!procent)
        return;
    // Has two meanings on the way to showSessions: a value is the lowest percentage for the
    // summary, and no value means no summary at all.
    std::optional<qint64> summary;
    if (cChangeFilter != QStringLiteral("0")) {
        summary = numberIn(edProcSummary, QStringLiteral("Percent summary >="));
        if (!summary)
            return;
    }
    quAllSessInfo->setVariable(QStringLiteral("procent"), *procent);
    QVariant sid;
    // Remembered before the list is reopened, since its rows are replaced then. An invalid sid
    // means there was no row to return to.
    if (quSession->active() && !quSession->isEmpty())
        sid = quSession->fieldByName(QStringLiteral("SID"))->asString();
    quSession->setVariable(QStringLiteral("upor"), perflogic::filterBind(edUser->text()));
    quSession->setVariable(QStringLiteral("OSupor"), perflogic::filterBind(edOSUser->text()));
    quSession->setVariable(QStringLiteral("prog"), perflogic::filterBind(edProg->text(), true));
    // Statistic 1 is used when there is no entry to read a number from, and below when entryNumber
    // gives a negative one.
    const qint64 stat = cbOrder->currentText().isEmpty() ? 1 : statfile::entryNumber(cbOrder->currentText());
    quSession->setVariable(QStringLiteral("stat"), stat < 0 ? 1 : stat);
    // The summary binds every listed session: they are all read in the background.
    quSession->setQueryAllRecords(summary.has_value());
    openThen(*quSession, [this, sid, summary] {
        if (!sid.isValid()) {
            showSessions(summary);
            return;
        }
        // The session chosen before stays chosen, also when it is past the rows the grid has fetched.
        windowlocate::locate(*paWait, *quSession, QStringLiteral("SID"), {sid}, {},
                             [this, summary](const oracle::RunAnswer& answer, bool) {
                                 // This callback does not pass through run(), so it does the same
                                 // duties itself: silence for the user's own break, guarded work,
                                 // and runPending at the end. A failed search does not stop the
                                 // page; the details are shown for whichever row is current.
                                 if (answer.failed() && !(answer.breakPressed && answer.broken()))
                                     context_.prompts().error(this, answer.error->text());
                                 guarded([this, summary] { showSessions(summary); });
                                 runPending();
                             });
    });
}

// Continues after the session list is open. Without a summary it goes straight to the chosen
// session; with one it rebuilds quPartSession for the listed SIDs first. If the summary fails, the
// session's details are not reloaded.
void TfmPerfSistem::showSessions(std::optional<qint64> summary)
{
    if (!summary) {
        quPartSession->close();
        paSummary->hide();
        showSessionStatistics();
        return;
    }
    // Read where the rows are: moving the grid's record through every row repaints it each time.
    QStringList sids;
    const int sidColumn = quSession->fieldIndex(QStringLiteral("SID"));
    // recordCount covers the whole list here because btRefreshClick asked for all records when a
    // summary was wanted.
    for (int record = 0; record < quSession->recordCount(); ++record)
        sids.append(quSession->recordValue(record, sidColumn).toString());
    const QStringList lists = perflogic::sidLists(sids);
    QStringList sql = kPartSessionSql;
    // Index 3 is the where line with the SID condition, so adding a line above it in
    // kPartSessionSql means changing this index. The text starts from the constant each time,
    // never from an earlier rewrite.
    sql[3] = QStringLiteral(" where ") + perflogic::sidCondition(int(lists.size())) +
             QStringLiteral(" and sys.statistic#=sess.statistic# and");
    quPartSession->close();
    quPartSession->setSQL(sql);
    // The number of SID binds can shrink from one refresh to the next, so the old variables are
    // dropped before the new set is declared.
    quPartSession->deleteVariables();
    declarePartSessionVariables(int(lists.size()));
    for (int index = 0; index < lists.size(); ++index)
        quPartSession->setVariable(perflogic::sidBindName(index), lists[index]);
    quPartSession->setVariable(QStringLiteral("nizStat"), nizStat);
    quPartSession->setVariable(QStringLiteral("procent"), *summary);
    openThen(*quPartSession, [this] {
        paSummary->show();
        // Differs from "0", so another refresh with the same filter builds the summary again.
        cChangeFilter = QStringLiteral("X");
        showSessionStatistics();
    });
}

// Declares one string bind per SID list under the names from sidBindName, which must match those
// in the condition of the SQL text, and then the two fixed variables.
void TfmPerfSistem::declarePartSessionVariables(int sidLists)
{
    for (int index = 0; index < sidLists; ++index)
        quPartSession->declareVariable(perflogic::sidBindName(index), oracle::VariableType::String);
    quPartSession->declareVariable(QStringLiteral("nizStat"), oracle::VariableType::String);
    quPartSession->declareVariable(QStringLiteral("procent"), oracle::VariableType::Integer);
}

// Loads the I/O figures and the statistics of the current session, one after the other. Without a
// current row both are closed, so no figures of an earlier session remain, and then is still
// called.
void TfmPerfSistem::showSessionStatistics(std::function<void()> then)
{
    if (!quSession->active() || quSession->isEmpty()) {
        quSessInfo->close();
        quAllSessInfo->close();
        if (then)
            then();
        return;
    }
    // The SID is read once and bound to both queries before the first opens, so the two panels
    // show the same session even if the current row changes in between.
    const qint64 sid = quSession->fieldByName(QStringLiteral("SID"))->asString().trimmed().toLongLong();
    quSessInfo->setVariable(QStringLiteral("sess_sid"), sid);
    quAllSessInfo->setVariable(QStringLiteral("sess_sid"), sid);
    quAllSessInfo->setVariable(QStringLiteral("nizStat"), nizStat);
    openThen(*quSessInfo, [this, then] { openThen(*quAllSessInfo, then); });
}

// Lets the user choose statistics in a dialog, then reloads the session's details and the
// selection.
void TfmPerfSistem::btLoadStatClick()
{
    {
        TfmChooseStat dialog(context_, *this);
        if (!dialog.opened())
            return;
        dialog.exec();
    }
    // Starts after the dialog has been destroyed at the end of its block. readStat is passed as
    // the continuation because its query would be refused while the details are still loading; if
    // they fail to load, it is not called.
    showSessionStatistics([this] { readStat(); });
}
