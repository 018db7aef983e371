// The lock window's page of current semaphores and alarms.
#include "sqleditor/utilities/jobs/lock.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/widgets/datasource.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/lockhistory.h"

#include <Qsci/qsciscintilla.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Both count statements name their columns conn and stevilo, so btListClick can read either one
// with the same code. Each gives one row for a connection, the highest count first.
const QString kSemaphoreCounts = QStringLiteral(
    "  select * from    (select conn_sem conn,count(*) stevilo from vesk.mivosemaphor      group by conn_sem)order by stevilo desc ");
// substr(pipename,6) drops the first five characters: a pipe named ALARM12 is counted as
// connection 12. RefreshSemAlm puts the same five letters back when it filters by connection.
const QString kAlarmCounts = QStringLiteral(
    "  select * from    (select substr(pipename,6) conn,count(*) stevilo from vesk.mivo_alm      group by substr(pipename,6))order by stevilo desc ");

// Binds each item of `items` as :<prefix>0, :<prefix>1, ... and gives the condition line, empty without items.
QString listCondition(oracle::Query& query, const QString& column, const QString& prefix, const QStringList& items)
{
    // "in ()" is not valid SQL, so an empty list has to drop the whole condition. The condition
    // after it then takes its place in the where clause.
    if (items.isEmpty())
        return {};
    QStringList names;
    for (int i = 0; i < items.size(); ++i) {
        const QString name = prefix + QString::number(i);
        query.declareVariable(name, oracle::VariableType::String);
        query.setVariable(name, items.at(i));
        names.append(QLatin1Char(':') + name);
    }
    // Items A and B for user_sem with prefix upor give " user_sem in (:upor0,:upor1) and". The
    // closing "and" means the caller must put another condition after this one.
    return QLatin1Char(' ') + column + QStringLiteral(" in (") + names.join(QLatin1Char(',')) + QStringLiteral(") and");
}

} // namespace

// Creates the page with its data sets, statements and controls, and connects the buttons. Nothing
// is queried yet. tabList has no parent here, so the caller has to place the returned widget;
// setActionsTexts later looks it up in pcList. Controls created with an empty text get it there.
QWidget* TfmLock::createActionsPage()
{
    oracle::Session* session = fmMain.osOracle;
    tabList = new QWidget;
    tabList->setObjectName(QStringLiteral("tabList"));
    // Created without a statement: the number of binds depends on how many users and connections
    // are typed, so RefreshSemAlm writes the SQL anew for each listing.
    quList = windowparts::dataSet(session, this, QStringLiteral("quList"), {});
    // The alarm statement is fixed and takes one connection. ALARM0 stands for no filter, since
    // :conn='ALARM0' is then true for each row whatever its pipename.
    quMivo_alm = windowparts::dataSet(
        session, this, QStringLiteral("quMivo_alm"),
        {QStringLiteral("select  substr(pipename,6) conn ,tip__alm,vred_alm  from vesk.mivo_alm where (:conn='ALARM0' or "
                        "pipename=:conn) and tip__alm like :tip and vred_alm like :vred")},
        {"conn", "tip", "vred"});
    // btListClick runs one of these two blocks before it counts and lists: quPrepSem for
    // semaphores, quPrepAlm for alarms.
    quPrepSem = new oracle::Query(session, this);
    quPrepSem->setSQL(QStringLiteral("begin vesk.pcksemaphor.showAllSemaphor; end;"));
    quPrepAlm = new oracle::Query(session, this);
    quPrepAlm->setSQL(QStringLiteral("begin vesk.pcksemaphor.notifyShow; end;"));
    quConnStevilo = windowparts::dataSet(session, this, QStringLiteral("quConnStevilo"), {});
    quConnStevilo->setQueryAllRecords(true);
    quStevSem = windowparts::dataSet(session, this, QStringLiteral("quStevSem"),
                                     {QStringLiteral("select count(*) stevilo from vesk.mivosemaphor")});
    quStevAlm = windowparts::dataSet(session, this, QStringLiteral("quStevAlm"),
                                     {QStringLiteral("select count(*) stevilo from vesk.mivo_alm")});
    // conn goes in and RETVRED brings back the procedure's verdict. Both are declared once here;
    // btCloseConnClick sets their values before each run.
    quCloseConn = new oracle::Query(session, this);
    quCloseConn->setSQL(QStringLiteral("begin vesk.PCKSEMAPHOR.CLOSEALLCONN(:conn,:RETVRED); end;"));
    quCloseConn->declareVariable(QStringLiteral("conn"), oracle::VariableType::String);
    quCloseConn->declareVariable(QStringLiteral("RETVRED"), oracle::VariableType::String);

    auto* layout = new QVBoxLayout(tabList);
    auto* top = new QHBoxLayout;
    // The grid is tied to dsList_ and not to a particular data set. RefreshSemAlm points dsList_
    // at quList or quMivo_alm, so one grid serves both kinds of rows.
    dsList_ = new widgets::DataSource(quList, this);
    dbgList = windowparts::grid(tabList, QStringLiteral("dbgList"), dsList_);
    top->addWidget(dbgList, 1);
    auto* Panel3 = new QWidget(tabList);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* right = new QVBoxLayout(Panel3);
    btCloseConn = windowparts::button(Panel3, QStringLiteral("btCloseConn"), QString());
    laStAlarmov = windowparts::label(Panel3, QStringLiteral("laStAlarmov"));
    laVseh = windowparts::label(Panel3, QStringLiteral("laVseh"));
    QFont large = laVseh->font();
    large.setPointSize(large.pointSize() * 2);
    large.setBold(true);
    laVseh->setFont(large);
    QPalette green = laVseh->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    laVseh->setPalette(green);
    btCheckResults = windowparts::button(Panel3, QStringLiteral("btCheckResults"), QString());
    right->addWidget(btCloseConn);
    right->addWidget(laStAlarmov);
    right->addWidget(laVseh);
    right->addWidget(btCheckResults);
    right->addStretch(1);
    top->addWidget(Panel3);
    layout->addLayout(top, 1);

    auto* Panel2 = new QWidget(tabList);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* bottom = new QHBoxLayout(Panel2);
    laConn = windowparts::label(Panel2, QStringLiteral("laConn"));
    edConn = windowparts::lineEdit(Panel2, QStringLiteral("edConn"));
    laUpor = windowparts::label(Panel2, QStringLiteral("laUpor"), QStringLiteral("User :"));
    edUpor = windowparts::lineEdit(Panel2, QStringLiteral("edUpor"));
    laTip = windowparts::label(Panel2, QStringLiteral("laTip"));
    edTip = windowparts::lineEdit(Panel2, QStringLiteral("edTip"));
    laContent = windowparts::label(Panel2, QStringLiteral("laContent"), QStringLiteral("Content: "));
    edContent = windowparts::lineEdit(Panel2, QStringLiteral("edContent"));
    rbSemaphor = windowparts::radio(Panel2, QStringLiteral("rbSemaphor"), QString());
    rbAlarm = windowparts::radio(Panel2, QStringLiteral("rbAlarm"), QStringLiteral("Alarm"));
    windowparts::group(Panel2, rbSemaphor, rbAlarm, true);
    btList = new QPushButton(Panel2);
    btList->setObjectName(QStringLiteral("btList"));
    btList->setDefault(true);
    btRefresh = windowparts::button(Panel2, QStringLiteral("btRefresh"), QString());
    // The order of this list is the order of the controls from left to right.
    for (QWidget* widget : std::initializer_list<QWidget*>{laConn, edConn, laUpor, edUpor, laTip, edTip, laContent,
                                                           edContent, rbSemaphor, rbAlarm, btList, btRefresh})
        bottom->addWidget(widget);
    layout->addWidget(Panel2);

    // Connects a button to a member function and runs that function inside reportErrors. A
    // callback that runs after the handler has returned is outside this wrapper, so btRefreshClick
    // and btCloseConnClick wrap their delayed RefreshSemAlm call once more.
    const auto on = [this](QAbstractButton* button, void (TfmLock::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btRefresh, &TfmLock::btRefreshClick);
    on(btList, &TfmLock::btListClick);
    on(btCloseConn, &TfmLock::btCloseConnClick);
    on(btCheckResults, &TfmLock::btCheckResultsClick);
    on(rbSemaphor, &TfmLock::rbSemaphorClick);
    // Both radio buttons share one handler, because it reads the state of rbSemaphor and does not
    // care which button was clicked.
    on(rbAlarm, &TfmLock::rbSemaphorClick);
    return tabList;
}

// Sets the texts that differ between the two languages; "User :", "Content: " and "Alarm" are the
// same in both and were given at creation. The page must already be in pcList, since indexOf gives
// -1 for an unknown page and the tab would keep its old title.
void TfmLock::setActionsTexts()
{
    pcList->setTabText(pcList->indexOf(tabList), text("Browse current actions", "Trenutne akcije"));
    laConn->setText(text("Connection : ", "Povezava : "));
    laTip->setText(text("Type : ", "Objekt : "));
    rbSemaphor->setText(text("Semaphor", "Semafor"));
    btList->setText(text("&List", "Prikaži"));
    btRefresh->setText(text("&Prepare", "Pripravi"));
    btCloseConn->setText(text("&Erase current connection", "Briši semaforje tren.povezave"));
    laStAlarmov->setText(text("All : ", "Vseh:"));
    btCheckResults->setText(text("Check summary", "Poglej seštevek"));
}

// The user filter applies to semaphores alone: the alarm statement has no user condition. Hiding
// the field keeps its text, which counts again when semaphores are chosen.
void TfmLock::rbSemaphorClick()
{
    edUpor->setVisible(rbSemaphor->isChecked());
    laUpor->setVisible(rbSemaphor->isChecked());
}

// Lists semaphores or alarms, as the radio buttons say, with the typed filters. The rows arrive
// through paWait; `then` is called after a successful open and the relabelling, and is skipped on
// failure or break, which ends a chain built on it.
void TfmLock::RefreshSemAlm(const std::function<void()>& then)
{
    oracle::DataSet* list = quList;
    if (rbAlarm->isChecked()) {
        list = quMivo_alm;
        const QString connection = edConn->text().trimmed();
        quMivo_alm->close();
        // An empty field becomes ALARM0 and lists all connections, and so does a typed 0. 12
        // becomes ALARM12, which must equal the pipename exactly. Unlike the semaphore branch, the
        // text is taken as a single connection and is not split.
        quMivo_alm->setVariable(QStringLiteral("conn"),
                                connection.isEmpty() ? QStringLiteral("ALARM0") : QStringLiteral("ALARM") + connection);
    } else {
        quList->close();
        // The previous listing may have had three users where this one has one. Dropping all
        // variables keeps upor1 and upor2 from lingering beside a statement that no longer names
        // them. It drops tip and vred too, so they are declared again below.
        quList->deleteVariables();
        const QString users = listCondition(*quList, QStringLiteral("user_sem"), QStringLiteral("upor"),
                                            lockhistory::splitList(edUpor->text()));
        const QString connections = listCondition(*quList, QStringLiteral("conn_sem"), QStringLiteral("conn"),
                                                  lockhistory::splitList(edConn->text()));
        // With two users and no connection the clause reads "where user_sem in (:upor0,:upor1) and
        // tip__sem like :tip and vred_sem like :vred". The two like conditions are always present,
        // so the "and" ending each optional part has something to join.
        quList->setSQL(QStringList{
            QStringLiteral("select conn_sem, user_sem, seja_sem, datumsem, tip__sem, vred_sem, uusersem, udatusem from vesk.mivosemaphor"),
            QStringLiteral("where"), users, connections, QStringLiteral("tip__sem like :tip and"),
            QStringLiteral("vred_sem like :vred"), QStringLiteral("order by datumsem desc")});
        quList->declareVariable(QStringLiteral("tip"), oracle::VariableType::String);
        quList->declareVariable(QStringLiteral("vred"), oracle::VariableType::String);
    }
    // The typed text matches as a beginning, and % or _ inside it act as wildcards. An empty field
    // gives "%", which accepts any value except NULL.
    list->setVariable(QStringLiteral("tip"), edTip->text() + QLatin1Char('%'));
    list->setVariable(QStringLiteral("vred"), edContent->text() + QLatin1Char('%'));
    dsList_->setDataSet(list);
    paWait->open(*list, [this, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // A failure stays silent only when the user pressed break and the answer is that
            // break; an error that merely coincides with the key is still shown.
            if (!(answer.breakPressed && answer.broken()))
                showError(*answer.error);
            return;
        }
        // One table serves both data sets: a name the shown set does not have yields no field and
        // is passed over.
        static const QList<QPair<const char*, const char*>> titles = {
            {"CONN_SEM", "Connection"}, {"USER_SEM", "User"},         {"SEJA_SEM", "Oracle SID"},
            {"DATUMSEM", "Lock Date"},  {"TIP__SEM", "Lock Type"},    {"VRED_SEM", "Lock Data"},
            {"UUSERSEM", "Unlock User"}, {"UDATUSEM", "Unlock Date"}, {"CONN", "Connection"},
            {"TIP__ALM", "Lock Type"},  {"VRED_ALM", "Lock Data"}};
        oracle::DataSet* shown = dsList_->dataSet();
        for (const auto& [name, title] : titles) {
            if (oracle::Field* field = shown->findField(QLatin1String(name)))
                field->setDisplayLabel(QLatin1String(title));
        }
        if (then)
            then();
    });
}

// Refreshes the job panel first and lists the rows once that has succeeded. The listing is left
// out when paWait is already busy with another open.
void TfmLock::btRefreshClick()
{
    Panel1->RefreshJob([this](const oracle::OracleError& error) { showError(error); },
                       [this] {
                           if (!paWait->running())
                               fmMain.prompts().reportErrors(this, [this] { RefreshSemAlm(); });
                       });
}

// Works as a chain in which each step starts from the success callback of the one before: prepare
// on the server, open the counts per connection, write them as the results text, list the rows,
// read the total. A failure anywhere ends the chain, so the results stay empty if the counts could
// not be read.
void TfmLock::btListClick()
{
    setResultsText({});
    // Read once and passed along, so that the procedure, the count statement and the total belong
    // to the same kind even if the radio buttons change while the server works.
    const bool alarms = rbAlarm->isChecked();
    quConnStevilo->close();
    quConnStevilo->setSQL(alarms ? kAlarmCounts : kSemaphoreCounts);
    const auto failed = [this](const oracle::OracleError& error) { showError(error); };
    Panel1->run(*(alarms ? quPrepAlm : quPrepSem), [this, alarms] {
        paWait->open(*quConnStevilo, [this, alarms](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                if (!(answer.breakPressed && answer.broken()))
                    showError(*answer.error);
                return;
            }
            QStringList lines;
            // A connection 12 with five rows gives the line "conn:12 : 5", in the order of the
            // statement, largest count first.
            for (quConnStevilo->first(); !quConnStevilo->eof(); quConnStevilo->next())
                lines.append(QStringLiteral("conn:") + quConnStevilo->fieldByName(QStringLiteral("CONN"))->asString()
                             + QStringLiteral(" : ") + quConnStevilo->fieldByName(QStringLiteral("STEVILO"))->asString());
            quConnStevilo->close();
            setResultsText(lines.join(QLatin1Char('\n')).toUtf8());
            RefreshSemAlm([this, alarms] {
                oracle::DataSet* count = alarms ? quStevAlm : quStevSem;
                paWait->open(*count, [this, count](const oracle::RunAnswer& counted) {
                    if (counted.failed()) {
                        if (!(counted.breakPressed && counted.broken()))
                            showError(*counted.error);
                        return;
                    }
                    // A count without a group by returns exactly one row, even for an empty table,
                    // so it is read without testing for the end.
                    laVseh->setText(count->fieldByName(QStringLiteral("STEVILO"))->asString());
                    count->close();
                });
            });
        });
    }, failed);
}

// Asks the server to erase the locks of the connection in the current row, then refreshes the
// panel, the list and the summary.
void TfmLock::btCloseConnClick()
{
    // The connection of the row shown: an alarm's when the alarms are listed, else the semaphore's.
    oracle::DataSet* shown = dsList_->dataSet();
    // Before the first listing, or when the filters found nothing, there is no current row to take
    // a connection from.
    if (!shown || !shown->active() || shown->isEmpty())
        return;
    const QString connection =
        shown->fieldByName(shown == quMivo_alm ? QStringLiteral("CONN") : QStringLiteral("CONN_SEM"))->asString();
    // The question comes first and mayCommit second; a refusal of either leaves before anything is
    // sent to the server.
    if (!AskYesNo(QStringLiteral("POTRDI BRISANJE POVEZAVE ") + connection + QStringLiteral(" !"))
        || !mayCommit("Erasing the locks of a connection", "Brisanje zaklepanj povezave"))
        return;
    quCloseConn->setVariable(QStringLiteral("conn"), connection);
    // Cleared so that an "OK" left from an earlier run cannot be taken for the answer to this one.
    quCloseConn->setVariable(QStringLiteral("RETVRED"), QString());
    Panel1->run(*quCloseConn, [this] {
        const QString result = quCloseConn->getVariable(QStringLiteral("RETVRED")).toString();
        // The procedure reports its own refusal through this value rather than as an Oracle error.
        // Anything but "OK", an empty value included, counts as failure; real Oracle errors go to
        // the second handler of run.
        if (result != QLatin1String("OK")) {
            fmMain.prompts().error(this, QStringLiteral("Brisanje zaklepanja ni uspešno: %1").arg(result));
            return;
        }
        Panel1->RefreshJob([this](const oracle::OracleError& error) { showError(error); },
                           [this] {
                               // btListClick runs after the list has opened, so the counts and the
                               // total on the page are rebuilt for the new state as well.
                               if (!paWait->running())
                                   fmMain.prompts().reportErrors(this, [this] { RefreshSemAlm([this] { btListClick(); }); });
                           });
    }, [this](const oracle::OracleError& error) { showError(error); });
}

void TfmLock::btCheckResultsClick()
{
    pcList->setCurrentWidget(tabMemo);
}
