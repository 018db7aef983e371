// The information pages of the system window: cursors, jobs, SQL area, caches, dictionary, parameters and
// scheduler jobs.

#include "monitor/sessions/sistem.h"

#include "common/prompts.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/sessions/infobinds.h"
#include "monitor/sessions/opencur.h"
#include "monitor/sessions/pregled.h"
#include "common/windowwait.h"
#include "monitor/sessions/sistemparts.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace sistemparts;

namespace {

// A page: a row of tools above its content.
QWidget* page(const QList<QWidget*>& tools, QWidget* content)
{
    // The tools and the content arrive without a parent. Putting them in layouts installed on the
    // new widget makes Qt reparent them to it, so they live and die with the page. The widget
    // itself gets its owner when addTab takes it. The tools in the row are adopted only when
    // addLayout joins the row to the page's own layout.
    auto* widget = new QWidget;
    auto* row = new QHBoxLayout;
    for (QWidget* tool : tools)
        row->addWidget(tool);
    // The stretch takes the spare width, so the tools keep to the left instead of spreading over
    // the whole row.
    row->addStretch();
    auto* layout = new QVBoxLayout(widget);
    layout->addLayout(row);
    layout->addWidget(content);
    return widget;
}

QLabel* label(const QString& text)
{
    return new QLabel(text);
}

} // namespace

// Tabs are addressed by their position, so the addTab calls here must follow enum Page from
// tabCursors (4) to TabScheduler (13). That holds only if the four pages before them, TabSession
// to TabLock, are already in pcGlavni. A page added, dropped or moved here needs the same change
// in the enum, or tests such as currentPage_ == TabDict match another page.
void TfmSistem::createInformationPages()
{
    // Kazalci
    edCursorsTekst = lineEdit(nullptr, QStringLiteral("edCursorsTekst"));
    edCursorsUpor = lineEdit(nullptr, QStringLiteral("edCursorsUpor"));
    btCursors = button(nullptr, QStringLiteral("btCursors"), QStringLiteral("&Osveži"));
    btCountCursors = button(nullptr, QStringLiteral("btCountCursors"), QStringLiteral("Preštej odprte kazalce"));
    quCursors = dataSet(this, QStringLiteral("quCursors"), infobinds::cursorsSql());
    // The names declared here are the ones refreshCursors later passes to setVariable; renaming
    // one means changing it here, there and in the SQL text. The same holds for the other filtered
    // lists below.
    declareStrings(*quCursors, {"tekst", "upor"});
    dbgCursors = grid(nullptr, QStringLiteral("dbgCursors"), quCursors);
    pcGlavni->addTab(page({label(QStringLiteral("Iskanje teksta:")), edCursorsTekst, label(QStringLiteral("Uporabnik:")),
                           edCursorsUpor, btCursors, btCountCursors},
                          dbgCursors),
                     QStringLiteral("Kazalci"));

    // Opravila
    quJobs = dataSet(this, QStringLiteral("quJobs"), infobinds::jobsSql());
    quJobsRunning = dataSet(this, QStringLiteral("quJobsRunning"), infobinds::jobsRunningSql());
    dbgJobs = grid(nullptr, QStringLiteral("dbgJobs"), quJobs);
    dbgJobsRunning = grid(nullptr, QStringLiteral("dbgJobsRunning"), quJobsRunning);
    btJobs = button(nullptr, QStringLiteral("btJobs"), QStringLiteral("&Osveži"));
    // Created without a caption because what it does depends on the mode; setKillJobMode supplies
    // the text.
    btKillJob = button(nullptr, QStringLiteral("btKillJob"), QString());
    auto* jobs = new QSplitter(Qt::Vertical);
    jobs->addWidget(dbgJobs);
    jobs->addWidget(dbgJobsRunning);
    pcGlavni->addTab(page({btJobs, btKillJob}, jobs), QStringLiteral("Opravila"));

    // SQL-področje
    edSqlAreaText = lineEdit(nullptr, QStringLiteral("edSqlAreaText"));
    // The limits start at 1000 executions and 0 percent, and refreshSQLArea reads them from these
    // edits as text.
    exSqlAreaExec = lineEdit(nullptr, QStringLiteral("exSqlAreaExec"), QStringLiteral("1000"));
    edSqlAreaProc = lineEdit(nullptr, QStringLiteral("edSqlAreaProc"), QStringLiteral("0"));
    btSqlArea = button(nullptr, QStringLiteral("btSqlArea"), QStringLiteral("&Osveži"));
    quSQLArea = dataSet(this, QStringLiteral("quSQLArea"), infobinds::sqlAreaSql());
    // Declared one by one because exec and proc are integers, which declareStrings does not cover.
    quSQLArea->declareVariable(QStringLiteral("text"), oracle::VariableType::String);
    quSQLArea->declareVariable(QStringLiteral("exec"), oracle::VariableType::Integer);
    quSQLArea->declareVariable(QStringLiteral("proc"), oracle::VariableType::Integer);
    // The grid and the memo share this one source, so the memo shows SQL_TEXT_CEL of the row that
    // is current in the grid.
    auto* sqlAreaSource = new widgets::DataSource(quSQLArea, this);
    dbgSQLArea = grid(nullptr, QStringLiteral("dbgSQLArea"), sqlAreaSource);
    meSqlAreaText = new widgets::TDBMemo;
    meSqlAreaText->setObjectName(QStringLiteral("meSqlAreaText"));
    meSqlAreaText->setDataSource(sqlAreaSource);
    meSqlAreaText->setDataField(QStringLiteral("SQL_TEXT_CEL"));
    meSqlAreaText->setDataReadOnly(true);
    auto* sqlArea = new QSplitter(Qt::Vertical);
    sqlArea->addWidget(dbgSQLArea);
    sqlArea->addWidget(meSqlAreaText);
    pcGlavni->addTab(page({label(QStringLiteral("Išči v tekstu :")), edSqlAreaText, label(QStringLiteral("Izvajanj>=")),
                           exSqlAreaExec, label(QStringLiteral("Nalaganj>=")), edSqlAreaProc, label(QStringLiteral("%")),
                           btSqlArea},
                          sqlArea),
                     QStringLiteral("SQL-področje"));

    // Predpomnenje
    btCache = button(nullptr, QStringLiteral("btCache"), QStringLiteral("&Osveži"));
    quCache = dataSet(this, QStringLiteral("quCache"), infobinds::cacheSql());
    dbgCache = grid(nullptr, QStringLiteral("dbgCache"), quCache);
    pcGlavni->addTab(page({btCache}, dbgCache), QStringLiteral("Predpomnenje"));

    // HitRazmerje
    edHitUser = lineEdit(nullptr, QStringLiteral("edHitUser"));
    edHitProg = lineEdit(nullptr, QStringLiteral("edHitProg"));
    btHitRatio = button(nullptr, QStringLiteral("btHitRatio"), QStringLiteral("&Osveži"));
    quHitRatio = dataSet(this, QStringLiteral("quHitRatio"), infobinds::hitRatioSql());
    declareStrings(*quHitRatio, {"shema", "program"});
    dbgHitRatio = grid(nullptr, QStringLiteral("dbgHitRatio"), quHitRatio);
    pcGlavni->addTab(page({label(QStringLiteral("Uporabnik:")), edHitUser, label(QStringLiteral("Išči program::")),
                           edHitProg, btHitRatio},
                          dbgHitRatio),
                     QStringLiteral("HitRazmerje"));

    // Predpomnjenje OBJ
    edObjCacheUpor = upperEdit(nullptr, QStringLiteral("edObjCacheUpor"));
    edObjCacheObjekt = upperEdit(nullptr, QStringLiteral("edObjCacheObjekt"));
    cbObjCache = new QComboBox;
    cbObjCache->setObjectName(QStringLiteral("cbObjCache"));
    // These texts are more than captions: refreshObjCache hands the selected one to objCacheBinds
    // as it stands, so translating or rewording an item changes the query's input. A combo box
    // selects the first item added to it, so the page starts with TABLE.
    cbObjCache->addItems({QStringLiteral("TABLE"), QStringLiteral("TRIGGER"), QStringLiteral("VIEW"),
                          QStringLiteral("PACKAGE"), QStringLiteral("PACKAGE BODY"), QStringLiteral("PROCEDURE"),
                          QStringLiteral("FUNCTION"), QStringLiteral("ALL")});
    btObjCache = button(nullptr, QStringLiteral("btObjCache"), QStringLiteral("&Osveži"));
    quObjCache = dataSet(this, QStringLiteral("quObjCache"), infobinds::objCacheSql());
    declareStrings(*quObjCache, {"tip", "upor", "imeTabele"});
    dbgObjCache = grid(nullptr, QStringLiteral("dbgObjCache"), quObjCache);
    pcGlavni->addTab(page({label(QStringLiteral("Uporabnik:")), edObjCacheUpor, label(QStringLiteral("Objekt:")),
                           edObjCacheObjekt, label(QStringLiteral("Tip:")), cbObjCache, btObjCache},
                          dbgObjCache),
                     QStringLiteral("Predpomnjenje OBJ"));

    // Slovar
    edDict = lineEdit(nullptr, QStringLiteral("edDict"));
    cbTabela = checkBox(nullptr, QStringLiteral("cbTabela"), QStringLiteral("Tabela"));
    // Ticked, the filter text goes to the cTable variable; unticked, it goes to cComm. See
    // refreshDict.
    cbTabela->setChecked(true);
    cbCol = checkBox(nullptr, QStringLiteral("cbCol"), QStringLiteral("Kolone"));
    btDict = button(nullptr, QStringLiteral("btDict"), QStringLiteral("&Osveži"));
    quDict = dataSet(this, QStringLiteral("quDict"), infobinds::dictSql());
    declareStrings(*quDict, {"cTable", "cComm"});
    quCol = dataSet(this, QStringLiteral("quCol"), infobinds::columnsSql());
    declareStrings(*quCol, {"TableName"});
    dbgDict = grid(nullptr, QStringLiteral("dbgDict"), quDict);
    dbgCol = grid(nullptr, QStringLiteral("dbgCol"), quCol);
    // Matches cbCol, which starts unticked. The toggled signal connected below fires only on a
    // change, so the first state has to be set by hand.
    dbgCol->hide();
    auto* dict = new QSplitter(Qt::Horizontal);
    dict->addWidget(dbgDict);
    dict->addWidget(dbgCol);
    pcGlavni->addTab(page({label(QStringLiteral("Filter:")), edDict, cbTabela, cbCol, btDict}, dict),
                     QStringLiteral("Slovar"));

    // Parameteri
    edParamIme = lineEdit(nullptr, QStringLiteral("edParamIme"));
    edParamVred = lineEdit(nullptr, QStringLiteral("edParamVred"));
    btParam = button(nullptr, QStringLiteral("btParam"), QStringLiteral("&Osveži"));
    quParam = dataSet(this, QStringLiteral("quParam"), infobinds::paramSql());
    declareStrings(*quParam, {"isciIme", "isciVred"});
    dbgParam = grid(nullptr, QStringLiteral("dbgParam"), quParam);
    pcGlavni->addTab(page({label(QStringLiteral("Ime:")), edParamIme, label(QStringLiteral("Tekst:")), edParamVred,
                           btParam},
                          dbgParam),
                     QStringLiteral("Parameteri"));

    // Holds position 12 so that the scheduler page lands on 13, the value of TabScheduler. Without
    // this blank tab every use of that enum value would miss its page.
    pcGlavni->addTab(new QWidget, QString()); // tabEmpty

    // Opravila-Scheduler
    quOpravila = dataSet(this, QStringLiteral("quOpravila"), infobinds::schedulerJobsSql());
    quOpravilaLog = dataSet(this, QStringLiteral("quOpravilaLog"), infobinds::schedulerLogSql());
    // The log is a detail of quOpravila: its variable bears the name of the master field,
    // JOB_NAME, which ties the log to the job that is current in the upper list.
    declareStrings(*quOpravilaLog, {"JOB_NAME"});
    quOpravilaLog->setMaster(quOpravila);
    quOpravilaLog->setMasterFields(QStringLiteral("JOB_NAME"));
    quOpravilaVIzvajanju = dataSet(this, QStringLiteral("quOpravilaVIzvajanju"), infobinds::schedulerRunningSql());
    btOpravila = button(nullptr, QStringLiteral("btOpravila"), QStringLiteral("&Osveži"));
    auto* log = new QGroupBox(QStringLiteral("Log opravila"));
    (new QVBoxLayout(log))->addWidget(grid(nullptr, QStringLiteral("dbgOpravilaLog"), quOpravilaLog));
    auto* running = new QGroupBox(QStringLiteral("Aktivna opravila"));
    (new QVBoxLayout(running))->addWidget(grid(nullptr, QStringLiteral("dbgOpravilaVIzvajanju"), quOpravilaVIzvajanju));
    auto* scheduler = new QSplitter(Qt::Vertical);
    scheduler->addWidget(grid(nullptr, QStringLiteral("dbgOpravila"), quOpravila));
    scheduler->addWidget(log);
    scheduler->addWidget(running);
    pcGlavni->addTab(page({btOpravila}, scheduler), QStringLiteral("Opravila-Scheduler"));

    connect(btCursors, &QPushButton::clicked, this, &TfmSistem::refreshCursors);
    connect(btCountCursors, &QPushButton::clicked, this, [this] {
        (new TfmOpenCur(context_, 0, QStringLiteral("ALL")))->show();
    });
    connect(btJobs, &QPushButton::clicked, this, &TfmSistem::refreshJobs);
    // A click in either grid decides what btKillJob will act on: the upper one removes a job from
    // the queue, the lower one kills the session running it. The signal comes from mouse clicks on
    // a cell, so moving the row with the keyboard leaves the mode as it was.
    connect(dbgJobs, &QAbstractItemView::clicked, this, [this] { setKillJobMode(false); });
    connect(dbgJobsRunning, &QAbstractItemView::clicked, this, [this] { setKillJobMode(true); });
    connect(btKillJob, &QPushButton::clicked, this, &TfmSistem::btKillJobClick);
    connect(btSqlArea, &QPushButton::clicked, this, &TfmSistem::refreshSQLArea);
    connect(btCache, &QPushButton::clicked, this, &TfmSistem::refreshCache);
    connect(btHitRatio, &QPushButton::clicked, this, &TfmSistem::refreshHitRatio);
    connect(btObjCache, &QPushButton::clicked, this, &TfmSistem::refreshObjCache);
    connect(btDict, &QPushButton::clicked, this, &TfmSistem::refreshDict);
    // Only the visibility changes. dictRowChanged reads the columns whether or not the grid is
    // shown, so ticking the box needs no query.
    connect(cbCol, &QCheckBox::toggled, dbgCol, &QWidget::setVisible);
    // Opening the dictionary list also moves to its first row.
    connect(quDict, &oracle::DataSet::afterScroll, this, &TfmSistem::dictRowChanged);
    connect(dbgDict, &QAbstractItemView::doubleClicked, this, &TfmSistem::dbgDictDblClick);
    connect(btParam, &QPushButton::clicked, this, &TfmSistem::refreshParam);
    connect(btOpravila, &QPushButton::clicked, this, &TfmSistem::refreshScheduler);
    // The user name is shared by three pages: a name typed on the cursors page is also in the hit
    // ratio and object cache filters once Enter is pressed or the edit loses focus.
    for (QLineEdit* edit : {edCursorsUpor, edHitUser, edObjCacheUpor})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { setUserFilter(edit->text()); });
}

void TfmSistem::setUserFilter(const QString& user)
{
    // Only the texts change; each list keeps its rows until its own refresh reads the new filter.
    // setText does not emit editingFinished, so writing to the edits does not call this method
    // again.
    for (QLineEdit* edit : {edCursorsUpor, edHitUser, edObjCacheUpor})
        edit->setText(user);
}

void TfmSistem::setKillJobMode(bool killJob)
{
    // The flag and the caption change together, so the button names the action btKillJobClick will
    // take.
    p_killJob = killJob;
    btKillJob->setText(killJob ? QStringLiteral("Zaustavi delujoči process (KILL SESSION)")
                               : QStringLiteral("Končaj opravilo(REMOVE)"));
}

void TfmSistem::refreshCursors()
{
    // Closing comes first so that rows found with the old filter are gone before the variables
    // change. If the list then cannot be opened, for instance because another statement is
    // running, the grid stays empty rather than showing rows that do not match the filter.
    quCursors->close();
    quCursors->setVariable(QStringLiteral("tekst"), infobinds::prefix(edCursorsTekst->text()));
    quCursors->setVariable(QStringLiteral("upor"), infobinds::prefix(edCursorsUpor->text()));
    openLists({quCursors});
}

void TfmSistem::refreshJobs()
{
    // Whether any job is running is known only after the second list has been read, so the lower
    // grid is shown or hidden in the continuation. With no running jobs it is hidden and the job
    // list gets the whole splitter.
    openLists({quJobs, quJobsRunning}, [this] { dbgJobsRunning->setVisible(!quJobsRunning->isEmpty()); });
}

void TfmSistem::refreshSQLArea()
{
    // The three texts are converted together, before the list is closed; exec and proc must come
    // out as numbers to suit their Integer variables.
    const infobinds::SqlAreaBinds binds =
        infobinds::sqlAreaBinds(edSqlAreaText->text(), exSqlAreaExec->text(), edSqlAreaProc->text());
    quSQLArea->close();
    quSQLArea->setVariable(QStringLiteral("text"), binds.text);
    quSQLArea->setVariable(QStringLiteral("exec"), binds.exec);
    quSQLArea->setVariable(QStringLiteral("proc"), binds.proc);
    openLists({quSQLArea});
}

void TfmSistem::refreshCache()
{
    openLists({quCache});
}

void TfmSistem::refreshHitRatio()
{
    quHitRatio->close();
    quHitRatio->setVariable(QStringLiteral("shema"), infobinds::prefix(edHitUser->text()));
    quHitRatio->setVariable(QStringLiteral("program"), infobinds::prefix(edHitProg->text()));
    openLists({quHitRatio});
}

void TfmSistem::refreshObjCache()
{
    const infobinds::ObjCacheBinds binds =
        infobinds::objCacheBinds(edObjCacheUpor->text(), edObjCacheObjekt->text(), cbObjCache->currentText());
    quObjCache->close();
    quObjCache->setVariable(QStringLiteral("tip"), binds.tip);
    quObjCache->setVariable(QStringLiteral("upor"), binds.upor);
    quObjCache->setVariable(QStringLiteral("imeTabele"), binds.imeTabele);
    openLists({quObjCache});
}

void TfmSistem::refreshDict()
{
    // One edit serves two searches. With cbTabela ticked and "EMP" typed, cTable gets the prefix
    // form of EMP and cComm an empty string; unticked, it is the other way round. Both variables
    // are set on every refresh, so a value from the previous kind of search cannot remain.
    const bool byTable = cbTabela->isChecked();
    quDict->close();
    quDict->setVariable(QStringLiteral("cTable"), byTable ? infobinds::prefix(edDict->text()) : QString());
    quDict->setVariable(QStringLiteral("cComm"), byTable ? QString() : infobinds::prefix(edDict->text()));
    openLists({quDict});
}

void TfmSistem::refreshParam()
{
    quParam->close();
    quParam->setVariable(QStringLiteral("isciIme"), infobinds::prefix(edParamIme->text()));
    quParam->setVariable(QStringLiteral("isciVred"), infobinds::prefix(edParamVred->text()));
    openLists({quParam});
}

void TfmSistem::refreshScheduler()
{
    // The log depends on quOpravila, so it is closed before its master. It is also not among the
    // lists handed to openLists, which opens the jobs first and then the running ones.
    quOpravilaVIzvajanju->close();
    quOpravilaLog->close();
    quOpravila->close();
    openLists({quOpravila, quOpravilaVIzvajanju});
}

void TfmSistem::btKillJobClick()
{
    // In this mode the SID and serial number of the current running job go to killSession, which
    // asks the user itself. The return stands outside the inner test, so with no running job the
    // click does nothing instead of falling through to removing a job from the other list.
    if (p_killJob) {
        if (quJobsRunning->active() && !quJobsRunning->isEmpty())
            killSession(quJobsRunning->fieldByName(QStringLiteral("SID"))->asString(),
                        quJobsRunning->fieldByName(QStringLiteral("SERIAL#"))->asString());
        return;
    }
    // The list must be open and have a current row before a field is read, and a null JOB is
    // turned away so that only a real job number reaches the delete.
    if (!quJobs->active() || quJobs->isEmpty() || quJobs->fieldByName(QStringLiteral("JOB"))->isNull())
        return;
    // Taken once, by value: the steps below finish later in the background, and by then the
    // current row may have moved. The statement and all messages thus speak of the same job.
    const qint64 job = quJobs->fieldByName(QStringLiteral("JOB"))->asInteger();
    // The one exit for a failed transaction check, removal or commit. It clears the variables
    // because quDyn is shared with the window's other statements. A break the user pressed gets no
    // message; otherwise answer.error is read, so it must be set.
    const auto failed = [this, job](const oracle::RunAnswer& answer) {
        quDyn->deleteVariables();
        if (!(answer.breakPressed && answer.broken()))
            context_.prompts().error(this, QStringLiteral("DELETING OF JOB %1 UNSUCCESSFULY\n\n").arg(job) +
                                               answer.error->text());
    };
    // The removal is committed at once, so other sessions see it; work already pending on the session
    // would be committed with it.
    try {
        // Checked before quDyn is touched, so answering no leaves everything as it was. With no
        // pending work the removal starts without this question.
        if (context_.osOracle->inTransaction() &&
            !context_.prompts().question(this, QStringLiteral("Seja ima nepotrjene spremembe, ki jih odstranitev "
                                                              "opravila %1 potrdi (COMMIT). Nadaljujem?")
                                                   .arg(job)))
            return;
    } catch (const oracle::OracleError& error) {
        // The error is wrapped as an answer so that it is reported like the others. The removal is
        // not attempted when it is unknown whether pending work would be committed along with it.
        oracle::RunAnswer refused;
        refused.error = error;
        failed(refused);
        return;
    }
    // If marking the job as broken raises an error, the block ends and the removal is not run. The
    // name :job occurs twice but is one variable, so it is declared and set once.
    quDyn->setSQL(QStringLiteral("begin dbms_job.broken(:job,true); dbms_job.remove(:job); end;"));
    quDyn->declareVariable(QStringLiteral("job"), oracle::VariableType::Integer);
    quDyn->setVariable(QStringLiteral("job"), job);
    // The commit is started from the callback because executeDyn runs in the background: code
    // placed after this call would not yet know whether the removal succeeded. The callbacks hold
    // copies of job and failed, since this method has returned by the time they run.
    executeDyn([this, job, failed](const oracle::RunAnswer& removed) {
        if (removed.failed()) {
            failed(removed);
            return;
        }
        // COMMIT has no :job, so the variable is dropped before the text is replaced.
        quDyn->deleteVariables();
        quDyn->setSQL(QStringLiteral("COMMIT"));
        executeDyn([this, job, failed](const oracle::RunAnswer& committed) {
            if (committed.failed()) {
                failed(committed);
                return;
            }
            // Success is announced only after the commit; the lists are then read again so that
            // the removed job leaves the grid.
            context_.prompts().information(this, QStringLiteral("%1 IS DELETED (COMMITTED)").arg(job));
            refreshJobs();
        });
    });
}

void TfmSistem::dictRowChanged()
{
    // Closed before anything else, so the columns of the previous table are never shown beside a
    // new one; with an empty dictionary the column list simply stays closed.
    quCol->close();
    if (!quDict->active() || quDict->isEmpty())
        return;
    // Opening a list now would fail with the busy error, so the request is put off. There is one
    // slot, and each move replaces what it holds: passing rows 1, 2 and 3 during a statement leads
    // to one query, for row 3, because the row is read when the request runs. By then the user may
    // have left the page, hence the page test.
    if (paWait->running()) {
        pendingRow_ = [this] {
            if (currentPage_ == TabDict)
                dictRowChanged();
        };
        return;
    }
    quCol->setVariable(QStringLiteral("TableName"), quDict->fieldByName(QStringLiteral("TableName"))->asString());
    openLists({quCol});
}

void TfmSistem::dbgDictDblClick()
{
    if (!quDict->active() || quDict->isEmpty())
        return;
    // The dialog can live on the stack because exec returns only after it is closed.
    TfmPregled preview(context_, quDict->fieldByName(QStringLiteral("TableName"))->asString(), this);
    preview.exec();
}
