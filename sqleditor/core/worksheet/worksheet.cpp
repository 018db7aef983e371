#include "sqleditor/core/worksheet/worksheet.h"

#include "common/gridutils.h"
#include "common/messagedlg.h"
#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/app/activationwatcher.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/lastrecordfetch.h"
#include "sqleditor/core/shell/connect.h"
#include "sqleditor/core/shell/macros.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/worksheet/getpict.h"
#include "sqleditor/core/worksheet/wsbuilders.h"
#include "sqleditor/core/worksheet/wsstatement.h"
#include "sqleditor/core/worksheet/wstools.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    return button;
}

QPlainTextEdit* courierMemo(QWidget* parent, const char* name)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

const QString sqlGetTime = QStringLiteral("select  sysdate cas from dual");
const QString sqlSesStat = QStringLiteral("select * from v$sess_io where sid=:sid");
const QStringList sqlSid = {QStringLiteral("select sid FROM gv$session "),
                            QStringLiteral("   WHERE user#=uid and status='ACTIVE'  and last_call_et=0")};
const QString sqlTruncatePlan = QStringLiteral("TRUNCATE TABLE MIVO_UTIL.MIVO_PLAN_TABLE");
const QStringList sqlExplain = {QStringLiteral("select substr( rtrim(lpad('  ',6*level)||operation||"),
                                QStringLiteral("                    decode(id,0,'  Cost='||position)) || ' '||rtrim(options)"),
                                QStringLiteral("                    ||' '|| object_name ,1,300) zaporedje"),
                                QStringLiteral("FROM mivo_util.mivo_plan_table"),
                                QStringLiteral("  connect by prior id=parent_id"),
                                QStringLiteral("  start with id=0")};
const char* statisticNames[5] = {"BLOCK_GETS", "CONSISTENT_GETS", "PHYSICAL_READS", "BLOCK_CHANGES", "CONSISTENT_CHANGES"};

} // namespace

TfmWorkSheet::TfmWorkSheet(TfmMain& context, QWidget* parent)
    : EditorWindow(context, WindowClose::Free, parent)
{
    oracle::Session* main = context.osOracle;
    quDynWork = new oracle::DataSet(main, this);
    quDynWork->setReadBuffer(100);
    quDynWork->setRefreshAfterPost(true);
    fetchToLast = new widgets::LastRecordFetch(this);
    connect(fetchToLast, &widgets::LastRecordFetch::ended, this,
            [this](widgets::LastRecordFetch::Outcome outcome, const QString& error) {
                fetchToLastEnded(outcome == widgets::LastRecordFetch::Outcome::Failed ? error : QString());
            });
    quDynQuery = new oracle::Query(main, this);
    quGetTime = new oracle::DataSet(main, this);
    quGetTime->setSQL(sqlGetTime);
    quError = new oracle::DataSet(main, this);
    quTmp = new oracle::DataSet(main, this);
    quHistory = new oracle::DataSet(main, this);
    quPutInHistory = new oracle::Query(main, this);
    quUpdateHist = new oracle::Query(main, this);
    quDeleteHistory = new oracle::Query(main, this);
    quExplain = new oracle::DataSet(main, this);
    quExplain->setSQL(sqlExplain);
    quExplain->setReadOnly(true);
    quSesStat = new oracle::DataSet(main, this);
    quSesStat->setSQL(sqlSesStat);
    quSesStat->declareVariable(QStringLiteral("sid"), oracle::VariableType::Integer);
    quSid = new oracle::DataSet(main, this);
    quSid->setSQL(sqlSid);
    quOutputOn = new oracle::Query(main, this);
    quOutputOn->setSQL(QStringLiteral("begin dbms_output.enable(:buffer_size); end;"));
    quOutputOn->declareVariable(QStringLiteral("buffer_size"), oracle::VariableType::Integer);
    quOutputOn->setVariable(QStringLiteral("buffer_size"), 100000);
    quOutputEnable = new oracle::Query(main, this);
    quOutputEnable->setSQL(quOutputOn->sql());
    quOutputEnable->declareVariable(QStringLiteral("buffer_size"), oracle::VariableType::Integer);
    quOutputEnable->setVariable(QStringLiteral("buffer_size"), 100000);
    quOutputLine = new oracle::Query(main, this);
    quOutputLine->setSQL(QStringLiteral("begin dbms_output.get_line(:line, :status); end;"));
    quOutputLine->declareVariable(QStringLiteral("line"), oracle::VariableType::String);
    quOutputLine->declareVariable(QStringLiteral("status"), oracle::VariableType::Integer);

    buildWindow();
    buildMenu();
    buildShortcuts();
    FormCreate();
    tools = new TWsEditorTools(*this);
}

TfmWorkSheet::~TfmWorkSheet()
{
    fetchToLast->disconnect(this);
    fetchToLast->stop();
    if (m_step)
        m_step->breakRun();
    if (m_worker) {
        breakStatement();
        m_worker->wait();
    }
    // The history's data set and the editor go with the window's children, after this point; what they
    // announce then must not reach this window's handlers.
    disconnect(dsHistory, nullptr, this, nullptr);
    meWork->removeEventFilter(tools);
    if (QApplication::overrideCursor() && m_waitCursor)
        QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------------------
// Layout

void TfmWorkSheet::buildWindow()
{
    setObjectName(QStringLiteral("WorkSheet"));
    auto* central = new QWidget(this);
    auto* outer = new QHBoxLayout(central);
    outer->setContentsMargins(2, 2, 2, 2);

    paLeft = new QWidget(central);
    paLeft->setObjectName(QStringLiteral("paLeft"));
    auto* left = new QVBoxLayout(paLeft);
    left->setContentsMargins(0, 0, 0, 0);
    spExe = toolButton(paLeft, "spExe", QStyle::SP_MediaPlay);
    spExe->setCheckable(true);
    spBack = toolButton(paLeft, "spBack", QStyle::SP_ArrowBack);
    spBack->setEnabled(false);
    spNext = toolButton(paLeft, "spNext", QStyle::SP_ArrowForward);
    spNext->setEnabled(false);
    spClearMemo = toolButton(paLeft, "spClearMemo", QStyle::SP_DialogResetButton);
    spSaveHist = toolButton(paLeft, "spSaveHist", QStyle::SP_DialogSaveButton);
    spExplain = toolButton(paLeft, "spExplain", QStyle::SP_FileDialogInfoView);
    for (QToolButton* button : {spExe, spBack, spNext, spClearMemo, spSaveHist, spExplain})
        left->addWidget(button);
    left->addStretch();
    outer->addWidget(paLeft);

    auto* splitter = new QSplitter(Qt::Vertical, central);
    meWork = new QsciScintilla(splitter);
    meWork->setObjectName(QStringLiteral("meWork"));
    meWork->setEolMode(QsciScintilla::EolWindows);
    meWork->setUtf8(true);
    auto* lexer = new QsciLexerSQL(meWork);
    // One fixed font for every style: comments and keywords included.
    lexer->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    meWork->setLexer(lexer);
    meWork->installEventFilter(this);
    pmWorkMacros = new QMenu(this);
    pmWorkMacros->setObjectName(QStringLiteral("pmWorkMacros"));
    meWork->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(meWork, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The editing commands first, then the macros of the macro file.
        QMenu* menu = meWork->createStandardContextMenu();
        if (!pmWorkMacros->isEmpty()) {
            menu->addSeparator();
            menu->addActions(pmWorkMacros->actions());
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(meWork->viewport()->mapToGlobal(at));
    });
    splitter->addWidget(meWork);
    splitter->addWidget(buildResultPages());
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);

    auto* right = new QVBoxLayout;
    right->addWidget(splitter, 1);
    auto* bottom = new QHBoxLayout;
    laNazivCas = new QLabel(central);
    laNazivCas->setObjectName(QStringLiteral("laNazivCas"));
    laTime = new QLabel(central);
    laTime->setObjectName(QStringLiteral("laTime"));
    laTime->setMinimumWidth(100);
    btCommit = new QPushButton(central);
    btCommit->setObjectName(QStringLiteral("btCommit"));
    btRollback = new QPushButton(central);
    btRollback->setObjectName(QStringLiteral("btRollback"));
    bottom->addWidget(laNazivCas);
    bottom->addWidget(laTime);
    bottom->addStretch();
    bottom->addWidget(btCommit);
    bottom->addWidget(btRollback);
    right->addLayout(bottom);
    outer->addLayout(right, 1);
    setCentralWidget(central);

    tiCas = new QTimer(this);
    tiCas->setInterval(1000);

    connect(spExe, &QToolButton::clicked, this, [this] { checked([this] { spExeClick(); }); });
    connect(spBack, &QToolButton::clicked, this, &TfmWorkSheet::spBackClick);
    connect(spNext, &QToolButton::clicked, this, &TfmWorkSheet::spNextClick);
    connect(spSaveHist, &QToolButton::clicked, this, [this] { checked([this] { spSaveHistClick(); }); });
    connect(spExplain, &QToolButton::clicked, this, [this] { checked([this] { spExplainClick(); }); });
    connect(btCommit, &QPushButton::clicked, this, [this] { checked([this] { btCommitClick(); }); });
    connect(btRollback, &QPushButton::clicked, this, &TfmWorkSheet::btRollbackClick);
    connect(tiCas, &QTimer::timeout, this, [this] { showElapsed(false); });

    // A thread-safe session serialises its calls: whatever would call the session while the worker waits in
    // its server call (fetching or posting grid rows included) is refused until the run has completed, so
    // that the window never freezes with the Execute button out of reach.
    m_busyWidgets = {spSaveHist, spExplain, btCommit, btRollback, spUpdateHist, spDeleteHist, spRefreshHist,
                     oNavigator, dbgHist, dbgSelect, dbmMemo};
}

QWidget* TfmWorkSheet::buildResultPages()
{
    pcResp = new QTabWidget;
    pcResp->setObjectName(QStringLiteral("pcResp"));
    pcResp->tabBar()->hide();
    auto page = [this](const char* name) {
        auto* widget = new QWidget(pcResp);
        widget->setObjectName(QString::fromLatin1(name));
        pcResp->addTab(widget, QString::fromLatin1(name));
        return widget;
    };

    TabRespGrid = page("TabRespGrid");
    auto* grid = new QVBoxLayout(TabRespGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* gridTools = new QHBoxLayout;
    dsDynWork = new widgets::DataSource(quDynWork, this);
    oNavigator = new widgets::TDBNavigator(TabRespGrid);
    oNavigator->setObjectName(QStringLiteral("oNavigator"));
    oNavigator->setDataSource(dsDynWork);
    oNavigator->setVisibleButtons({widgets::TDBNavigator::Button::Insert, widgets::TDBNavigator::Button::Delete,
                                   widgets::TDBNavigator::Button::Edit, widgets::TDBNavigator::Button::Refresh});
    oNavigator->setFixedWidth(104);
    gridTools->addWidget(oNavigator);
    spConvertToAscii = toolButton(TabRespGrid, "spConvertToAscii", QStyle::SP_FileDialogContentsView);
    btLive = toolButton(TabRespGrid, "btLive", QStyle::SP_BrowserReload);
    gridTools->addWidget(spConvertToAscii);
    gridTools->addWidget(btLive);
    gridTools->addStretch();
    grid->addLayout(gridTools);
    dbgSelect = new TThemedDBGrid(TabRespGrid);
    dbgSelect->setObjectName(QStringLiteral("dbgSelect"));
    dbgSelect->setDataSource(dsDynWork);
    dbgSelect->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::Editing |
                          TThemedDBGrid::TitleClick);
    dbgSelect->setToolTip(QStringLiteral("DblClick-Show/Load Blob"));
    // A double click belongs to the BLOB viewer; cells are edited by typing or F2.
    dbgSelect->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    dbgSelect->installEventFilter(this);
    grid->addWidget(dbgSelect, 1);
    dbmMemo = new widgets::TDBMemo(TabRespGrid);
    dbmMemo->setObjectName(QStringLiteral("dbmMemo"));
    dbmMemo->setDataSource(dsDynWork);
    dbmMemo->hide();
    grid->addWidget(dbmMemo);
    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    miAdjustColumns = pmGrid->addAction(QStringLiteral("Prilagodi stolpce"));
    miAdjustColumns->setObjectName(QStringLiteral("miAdjustColumns"));
    dbgSelect->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgSelect, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmGrid->popup(dbgSelect->viewport()->mapToGlobal(at)); });
    connect(miAdjustColumns, &QAction::triggered, this, &TfmWorkSheet::miAdjustColumnsClick);
    connect(dbgSelect, &TThemedDBGrid::drawColumnCell, this,
            [this](QPainter* painter, const QRect& rect, const QModelIndex& index, QStyle::State state) {
                DrawNullCell(dbgSelect, painter, rect, index, state);
            });
    connect(dbgSelect, &TThemedDBGrid::titleClick, this, &TfmWorkSheet::dbgSelectTitleClick);
    connect(dbgSelect, &QAbstractItemView::doubleClicked, this, &TfmWorkSheet::dbgSelectDblClick);
    connect(oNavigator, &widgets::TDBNavigator::clicked, this, [this](widgets::TDBNavigator::Button button) {
        using B = widgets::TDBNavigator::Button;
        if (button == B::Insert || button == B::Delete || button == B::Edit)
            setTransactionButtons(true);
        else
            setTransactionButtons(inTransactionNow());
    });
    connect(dsDynWork, &widgets::DataSource::stateChanged, this, [this] {
        if (!btCommit->isEnabled() && dsDynWork->editing())
            setTransactionButtons(true);
    });

    TabRespSQL = page("TabRespSQL");
    auto* output = new QVBoxLayout(TabRespSQL);
    output->setContentsMargins(0, 0, 0, 0);
    spClear = toolButton(TabRespSQL, "spClear", QStyle::SP_DialogResetButton);
    output->addWidget(spClear);
    meRespSQL = courierMemo(TabRespSQL, "meRespSQL");
    output->addWidget(meRespSQL, 1);

    TabRespError = page("TabRespError");
    auto* errors = new QVBoxLayout(TabRespError);
    errors->setContentsMargins(0, 0, 0, 0);
    meRespError = courierMemo(TabRespError, "meRespError");
    errors->addWidget(meRespError);

    tabExplain = page("tabExplain");
    auto* explain = new QVBoxLayout(tabExplain);
    explain->setContentsMargins(0, 0, 0, 0);
    meExplain = courierMemo(tabExplain, "meExplain");
    meExplain->setReadOnly(true);
    explain->addWidget(meExplain);

    tabSesStat = page("tabSesStat");
    auto* stat = new QGridLayout(tabSesStat);
    laStatistics = new QLabel(QStringLiteral("STATISTICS:"), tabSesStat);
    laStatistics->setObjectName(QStringLiteral("laStatistics"));
    stat->addWidget(laStatistics, 0, 0);
    const QStringList captions = {QStringLiteral(" Block gets :"), QStringLiteral("Consistent gets:"),
                                  QStringLiteral("Physical reads:"), QStringLiteral("Consistent changes:"),
                                  QStringLiteral("Block changes:")};
    const char* names[5] = {"laBlocks", "laConsGets", "laPhReads", "laConsChanges", "laBlockChanges"};
    QLabel** targets[5] = {&laBlocks, &laConsGets, &laPhReads, &laConsChanges, &laBlockChanges};
    for (int i = 0; i < 5; ++i) {
        stat->addWidget(new QLabel(captions.at(i), tabSesStat), i + 1, 0);
        *targets[i] = new QLabel(tabSesStat);
        (*targets[i])->setObjectName(QString::fromLatin1(names[i]));
        stat->addWidget(*targets[i], i + 1, 1);
    }
    stat->setRowStretch(6, 1);
    stat->setColumnStretch(2, 1);

    tabHist = page("tabHist");
    auto* hist = new QVBoxLayout(tabHist);
    hist->setContentsMargins(0, 0, 0, 0);
    auto* histTools = new QHBoxLayout;
    edOwner = new QLineEdit(tabHist);
    edOwner->setObjectName(QStringLiteral("edOwner"));
    connect(edOwner, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = edOwner->cursorPosition();
        edOwner->setText(text.toUpper());
        edOwner->setCursorPosition(at);
    });
    spUpdateHist = toolButton(tabHist, "spUpdateHist", QStyle::SP_BrowserReload);
    spDeleteHist = toolButton(tabHist, "spDeleteHist", QStyle::SP_TrashIcon);
    spRefreshHist = toolButton(tabHist, "spRefreshHist", QStyle::SP_FileDialogDetailedView);
    histTools->addWidget(edOwner);
    histTools->addWidget(spRefreshHist);
    histTools->addWidget(spUpdateHist);
    histTools->addWidget(spDeleteHist);
    histTools->addStretch();
    hist->addLayout(histTools);
    dsHistory = new widgets::DataSource(quHistory, this);
    dbgHist = new TThemedDBGrid(tabHist);
    dbgHist->setObjectName(QStringLiteral("dbgHist"));
    dbgHist->setDataSource(dsHistory);
    dbgHist->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    hist->addWidget(dbgHist, 1);
    connect(dsHistory, &widgets::DataSource::recordMoved, this, [this] {
        if (quHistory->active() && !quHistory->isEmpty())
            editorText(quHistory->fieldByName(QStringLiteral("HIST_UKAZ"))->asString());
    });
    connect(dsHistory, &widgets::DataSource::dataSetChanged, this, [this] {
        dbgHist->dataModel()->setFieldVisible(QStringLiteral("HIST_UKAZ"), false);
        dbgHist->dataModel()->setFieldVisible(QStringLiteral("HIST_ZPST"), false);
    });
    connect(spUpdateHist, &QToolButton::clicked, this, [this] { checked([this] { spUpdateHistClick(); }); });
    connect(spDeleteHist, &QToolButton::clicked, this, [this] { checked([this] { spDeleteHistClick(); }); });
    connect(spRefreshHist, &QToolButton::clicked, this, [this] { checked([this] { mmHistoryClick(); }); });
    return pcResp;
}

void TfmWorkSheet::buildMenu()
{
    auto item = [this](QMenu* menu, QAction*& target, const char* name) {
        target = menu->addAction(QString());
        target->setObjectName(QString::fromLatin1(name));
        return target;
    };
    QMenuBar* bar = menuBar();
    ConnectDisconnect1 = bar->addMenu(QString());
    item(ConnectDisconnect1, mmConnect, "mmConnect");
    item(ConnectDisconnect1, mmDisconnect, "mmDisconnect");
    mmView = bar->addMenu(QString());
    item(mmView, SelectGrid1, "SelectGrid1");
    item(mmView, mmStatisticsView, "mmStatisticsView");
    item(mmView, Response1, "Response1");
    mmSetup = bar->addMenu(QString());
    item(mmSetup, mmStatistics, "mmStatistics")->setCheckable(true);
    item(mmSetup, mmQueryAllRecords, "mmQueryAllRecords")->setCheckable(true);
    item(mmSetup, mmQueryByExample, "mmQueryByExample")->setCheckable(true);
    item(mmSetup, mmDBMS_Output, "mmDBMS_Output")->setCheckable(true);
    item(mmSetup, mmClearOutputON, "mmClearOutputON")->setCheckable(true);
    mmClearOutputON->setChecked(true);
    item(mmSetup, mmEchoON, "mmEchoON")->setCheckable(true);
    mmUtilities = bar->addMenu(QString());
    item(mmUtilities, LargeRBONLINE, "LargeRBONLINE")->setCheckable(true);
    mmHistory = bar->addAction(QString());
    mmHistory->setObjectName(QStringLiteral("mmHistory"));
    Exit1 = bar->addAction(QString());
    Exit1->setObjectName(QStringLiteral("Exit1"));

    connect(mmConnect, &QAction::triggered, this, [this] { checked([this] { mmConnectClick(); }); });
    connect(mmDisconnect, &QAction::triggered, this, [this] { checked([this] { mmDisconnectClick(); }); });
    connect(SelectGrid1, &QAction::triggered, this, [this] { pcResp->setCurrentWidget(TabRespGrid); });
    connect(mmStatisticsView, &QAction::triggered, this, [this] { pcResp->setCurrentWidget(tabSesStat); });
    connect(Response1, &QAction::triggered, this, [this] { pcResp->setCurrentWidget(TabRespSQL); });
    connect(mmStatistics, &QAction::triggered, this, &TfmWorkSheet::mmStatisticsClick);
    connect(mmQueryAllRecords, &QAction::triggered, this,
            [this](bool on) { quDynWork->setQueryAllRecords(on); });
    connect(mmQueryByExample, &QAction::triggered, this, [this](bool on) {
        using B = widgets::TDBNavigator::Button;
        QList<B> buttons = {B::Insert, B::Delete, B::Edit, B::Refresh};
        if (on)
            buttons << B::EnterQuery << B::ExecuteQuery;
        oNavigator->setVisibleButtons(buttons);
        oNavigator->setFixedWidth(on ? 156 : 104);
    });
    connect(mmDBMS_Output, &QAction::triggered, this, [this](bool on) {
        checked([this, on] {
            if (on)
                currDataBase->enableServerOutput(100000);
            else
                currDataBase->disableServerOutput();
        });
    });
    connect(LargeRBONLINE, &QAction::triggered, this, [this] {
        checked([this] { fmMain.mmActivateLargeRBClick(); });
        LargeRBONLINE->setChecked(fmMain.largeRBChecked());
    });
    connect(mmHistory, &QAction::triggered, this, [this] { checked([this] { mmHistoryClick(); }); });
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    m_busyActions = {mmConnect, mmDisconnect, mmHistory, LargeRBONLINE, mmDBMS_Output, mmQueryAllRecords};
}

void TfmWorkSheet::setTexts()
{
    const bool slo = slovenian();
    setWindowTitle(text("WorkSheet", "SQL Poizvedbe"));
    ConnectDisconnect1->setTitle(text("&File ", "Prijava/Odjava"));
    mmConnect->setText(text("&Connect", "&Prijava"));
    mmDisconnect->setText(text("&Disconnect", "&Odjava"));
    mmView->setTitle(text("&View", "P&rikaz"));
    SelectGrid1->setText(text("Data", "Podatki"));
    mmStatisticsView->setText(text("Statistics", "Statistike"));
    Response1->setText(text("Output", "Izhodni ekran"));
    mmSetup->setTitle(text("&Setup ", "Nastavitve"));
    mmStatistics->setText(text("Statistics Screen ON", "Vklop okna za stat."));
    mmQueryAllRecords->setText(text("QueryAllRecords", "Zajem vseh zapisov"));
    mmQueryByExample->setText(text("QueryByExample", "Lokalne poizvedbe"));
    mmDBMS_Output->setText(text("DBMS_Output", "Prikaz DBMS_OUTPUT"));
    mmClearOutputON->setText(text("Clear Output ON", "Brisanje ekrana"));
    mmEchoON->setText(text("Echo ON", "Eho VKLOPLJEN"));
    mmUtilities->setTitle(text("&Utilities", "Dodatki"));
    LargeRBONLINE->setText(text("Large RB ONLINE", "LARGERB ONLINE"));
    mmHistory->setText(text("&History ", "Zgodovina"));
    Exit1->setText(slo ? fmMain.nizExit : QStringLiteral("&Exit"));
    nizSpExeHint = text("Execute", "izvedi");
    nizSpExeHintBreak = text("Break", "Prekini");
    nizDoneText = text("Done", "Narejeno.");
    spExe->setToolTip(nizSpExeHint);
    spBack->setToolTip(text("Previous", "Prejšnji ukaz"));
    spNext->setToolTip(text("Next", "Naslednji ukaz"));
    spClearMemo->setToolTip(text("Clear", "Briši"));
    spSaveHist->setToolTip(text("Save command to history", "Shrani poizvedbo"));
    spExplain->setToolTip(text("Explain", "Razloži potek poizvedbe"));
    spUpdateHist->setToolTip(QStringLiteral("Update Current  History Sentence"));
    spDeleteHist->setToolTip(QStringLiteral("Delete Last History Sentence"));
    spRefreshHist->setToolTip(QStringLiteral("Refresh History"));
    spClear->setToolTip(QStringLiteral("Clear Contents"));
    laNazivCas->setText(text("Time:", "Čas:"));
    laStatistics->setText(text("STATISTICS:", "STATISTIKE"));
    btCommit->setText(slo ? fmMain.nizCommit : QStringLiteral("&Commit"));
    btRollback->setText(slo ? fmMain.nizRollback : QStringLiteral("&Rollback"));
    nizErrStat = text("Error on statistic!", "Napaka na statistikah!");
    nizErrHist = text("NO HISTORY TABLE (MIVO_UTIL.MIVO_HIST) DEFINED",
                    "Tabela za zgodovino ne obstaja (MIVO_UTIL.MIVO_HIST)");
    nizErrExp = text("FIRST CLOSE CURRENT TRANSACTION!", "Najprej zapri trenutno transakcijo!");
    nizErrOn = text("ERROR ON:", "Napaka na:");
    nizCloseForm = text("Error on closing form !", "Napaka pri zapiranju forme!");
    nizComCur = text("Commit current transaction", "Shrani trenutno transakcijo?");
    wait->setTexts(text("Opening ... %1 s (Esc breaks)", "Odpiranje ... %1 s (Esc prekine)"), text("Break", "Prekini"));
    commitWait->setTexts(text("Committing ... %1 s (Esc breaks)", "Potrjevanje ... %1 s (Esc prekine)"),
                         text("Break", "Prekini"));
}

// ---------------------------------------------------------------------------------------------------------
// Creation, activation, closing

void TfmWorkSheet::FormCreate()
{
    currDataBase = fmMain.osOracle;
    if (const QScreen* screen = QApplication::primaryScreen())
        resize(820, screen->size().height() >= 1024 ? 750 : 600);
    pTipkaF9 = false;
    wait = new WindowWait(this);
    // The statement ring's buttons wait for the stored history; the history's and the plan's buttons follow
    // the window's runs (m_busyWidgets) and meet a busy session with its message.
    wait->setSessionControls({spBack, spNext});
    commitWait = new WindowWait(this);
    commitWait->setSessionControls({btCommit, btRollback});
    createWindow();
    preberiMacroTipke(MacroTables{fmMain.mcKeys, fmMain.mcMacro, fmMain.mcMacroHeader, fmMain.stMacro, fmMain.nrMacros},
                      fmMain.currMacros, this, pmWorkMacros, [this](int macro) { pmWorkMacrosClick(macro); });
    meWork->clear();
    edOwner->setText(fmMain.connUser);
    sCaption = windowTitle();
    laTime->clear();
    pcResp->setCurrentWidget(TabRespError);
    ring.clear();
    sUserCaption = sCaption + QStringLiteral("  (") + fmMain.connUser + QLatin1Char('@') + fmMain.connServer +
                   QLatin1Char(')');
    setWindowTitle(sUserCaption);
    setToolTip(sUserCaption);
    ++fmMain.datasetStevec;
    tmpDataBase = new oracle::Session(this);
    tmpDataBase->setObjectName(QStringLiteral("ORA_TMP") + QString::number(fmMain.datasetStevec));
    setTransactionButtons(tmpDataBase->inTransaction());
    quError->setSQL(compileErrorSql(fmMain.ORACLEVersion));
    mmDBMS_Output->setChecked(true);
    setTransactionButtons(inTransactionNow());
    readOpening(true);
}

void TfmWorkSheet::FormActivate()
{
    LargeRBONLINE->setChecked(fmMain.largeRBChecked());
    meWork->setFocus();
}

void TfmWorkSheet::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        if (!FormCloseQuery()) {
            event->ignore();
            return;
        }
        m_closing = true;
        FormClose();
    }
    event->accept();
}

bool TfmWorkSheet::FormCloseQuery()
{
    if (!currDataBase)
        return true;
    fetchToLast->stop();
    // Closed while it still opens, before any run of its own: nothing of this window is on the session, and
    // the opening statement is broken rather than waited for.
    if (opening() && !m_ranStatement) {
        wait->breakRun();
        return true;
    }
    try {
        if (running())
            breakStatement();
        if (m_worker)
            m_worker->wait();
        return fmMain.settleOpenWork(*currDataBase, {text("Closing ", "Zapiranje okna ") + windowTitle(), false,
                                                     this, true});
    } catch (const std::exception&) {
        // A commit that failed keeps the window and its work.
        fmMain.prompts().information(this, nizCloseForm);
        return false;
    }
    return true;
}

void TfmWorkSheet::FormClose()
{
    if (fmMain.workSheetStevec == WorkStevec)
        --fmMain.workSheetStevec;
    if (!currDataBase)
        return;
    try {
        if (currDataBase->objectName() != QLatin1String("osOracle") && currDataBase->connected())
            currDataBase->logOff();
    } catch (const std::exception&) {
        fmMain.prompts().information(this, nizCloseForm);
    }
}

oracle::Session* TfmWorkSheet::openWorkSession() const
{
    return currDataBase;
}

OpenWork TfmWorkSheet::openWork() const
{
    if (!currDataBase || !currDataBase->connected())
        return OpenWork::None;
    if (m_transactionShown)
        return OpenWork::Sent;
    return quDynWork->updatesPending() || dsDynWork->editing() ? OpenWork::Waiting : OpenWork::None;
}

void TfmWorkSheet::sendOpenWork()
{
    if (dsDynWork->editing())
        quDynWork->post();
    if (quDynWork->cachedUpdates() && quDynWork->updatesPending())
        currDataBase->applyUpdates({quDynWork}, false);
}

QList<oracle::DataSet*> TfmWorkSheet::openWorkDataSets() const
{
    return {quDynWork};
}

void TfmWorkSheet::openWorkEnded(OpenWorkEnd end)
{
    switch (end) {
    case OpenWorkEnd::Committed:
        if (quDynWork->cachedUpdates())
            quDynWork->commitUpdates();
        setTransactionButtons(false);
        break;
    case OpenWorkEnd::RolledBack:
        try {
            if (dsDynWork->editing())
                quDynWork->cancel();
            quDynWork->cancelUpdates();
        } catch (const oracle::OracleError&) {
            // the rows go with the rolled-back transaction all the same
        }
        setTransactionButtons(false);
        break;
    case OpenWorkEnd::Refused:
        // Rows still waiting in the grid keep Commit and Rollback up, as after a run.
        setTransactionButtons(currDataBase->connected()
                              && (inTransactionNow() || quDynWork->updatesPending() || dsDynWork->editing()));
        break;
    }
}

bool TfmWorkSheet::inTransactionNow() const
{
    try {
        return currDataBase->connected() && currDataBase->inTransaction();
    } catch (const oracle::OracleError& error) {
        // Another window's statement holds the shared session: the buttons keep what they showed (a run
        // disables them while it lasts).
        if (!error.isSessionBusy())
            throw;
        return m_transactionShown;
    }
}

void TfmWorkSheet::checked(const std::function<void()>& work)
{
    fmMain.prompts().reportErrors(this, work);
}

// ---------------------------------------------------------------------------------------------------------
// Keys

bool TfmWorkSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Esc breaks the opening statements wherever the focus is (the editor would take it for itself).
    if (key->key() == Qt::Key_Escape && wait && wait->running()) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            wait->breakRun();
        return true;
    }
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = modifiers == Qt::ControlModifier;
    enum class Action { None, Run, Back, Next, Adjust, Last } action = Action::None;
    if (key->key() == Qt::Key_F9 || (ctrl && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)))
        action = Action::Run;
    else if (ctrl && key->key() == Qt::Key_P)
        action = Action::Back;
    else if (ctrl && key->key() == Qt::Key_N)
        action = Action::Next;
    else if (ctrl && key->key() == Qt::Key_Plus && key->modifiers().testFlag(Qt::KeypadModifier))
        action = Action::Adjust;
    else if (ctrl && key->key() == Qt::Key_End && watched == dbgSelect && quDynWork->state() == oracle::DataSet::State::Browse)
        action = Action::Last;
    if (action == Action::None)
        return QMainWindow::eventFilter(watched, event);
    event->accept();
    if (event->type() == QEvent::ShortcutOverride)
        return true;
    switch (action) {
    case Action::Run:
        checked([this] { runFromKeyboard(); });
        break;
    case Action::Back:
        spBackClick();
        break;
    case Action::Next:
        spNextClick();
        break;
    case Action::Adjust:
        miAdjustColumnsClick();
        break;
    case Action::Last:
        checked([this] { dbgSelectCtrlEnd(); });
        break;
    case Action::None:
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// The road of a statement

void TfmWorkSheet::buildShortcuts()
{
    // The keys of the editor work anywhere in the window; the editor and the grid handle them in
    // eventFilter before their own bindings see them.
    auto shortcut = [this](const QKeySequence& keys, void (TfmWorkSheet::*handler)()) {
        auto* item = new QShortcut(keys, this);
        item->setContext(Qt::WindowShortcut);
        connect(item, &QShortcut::activated, this,
                [this, handler] { checked([this, handler] { (this->*handler)(); }); });
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers keypadCtrl = Qt::ControlModifier | Qt::KeypadModifier;
    for (const QKeyCombination keys :
         {QKeyCombination(Qt::Key_F9), QKeyCombination(Qt::ShiftModifier, Qt::Key_F9),
          QKeyCombination(ctrl, Qt::Key_F9), QKeyCombination(Qt::AltModifier, Qt::Key_F9),
          QKeyCombination(ctrl, Qt::Key_Return), QKeyCombination(keypadCtrl, Qt::Key_Enter)})
        shortcut(QKeySequence(keys), &TfmWorkSheet::runFromKeyboard);
    shortcut(QKeySequence(QKeyCombination(ctrl, Qt::Key_P)), &TfmWorkSheet::spBackClick);
    shortcut(QKeySequence(QKeyCombination(ctrl, Qt::Key_N)), &TfmWorkSheet::spNextClick);
    shortcut(QKeySequence(QKeyCombination(keypadCtrl, Qt::Key_Plus)), &TfmWorkSheet::miAdjustColumnsClick);
}

void TfmWorkSheet::runFromKeyboard()
{
    // Only the Execute button breaks; the keys start nothing while a statement runs or while the window
    // is disconnected.
    if (running() || !paLeft->isEnabled())
        return;
    pTipkaF9 = true;
    spExeClick();
}

void TfmWorkSheet::spExeClick()
{
    // A second press of Break (within a double click of the first) breaks nothing more and never runs the
    // statement again, even when the broken run has ended in between.
    if (!pTipkaF9 && !running() && breakPressed_.isValid() &&
        breakPressed_.elapsed() < QApplication::doubleClickInterval()) {
        spExe->setChecked(false);
        return;
    }
    // While the grid fetches its rows to the last one, the button breaks that fetch; the keys run anew.
    if (fetchToLast->running() && !pTipkaF9) {
        fetchToLast->stop();
        return;
    }
    if (running()) {
        breakRun();
        return;
    }
    if (!spExe->isChecked() && !pTipkaF9) {
        breakRun();
        return;
    }
    try {
        startRun();
    } catch (...) {
        setIdle();
        throw;
    }
}

void TfmWorkSheet::breakRun()
{
    if (running()) {
        breakPressed_.start();
        m_runBroken = true;
    }
    tiCas->stop();
    if (running())
        showElapsed(true);
    breakStatement();
    spExe->setToolTip(nizSpExeHint);
    spExe->setChecked(false);
    pTipkaF9 = false;
}

void TfmWorkSheet::breakStatement()
{
    // Only this window's statement: another window's call on the shared session runs on.
    if (m_step)
        m_step->breakRun();
    quDynWork->breakExecution();
    quGetTime->breakExecution();
    quDynQuery->breakExecution();
}

void TfmWorkSheet::setIdle()
{
    tiCas->stop();
    spExe->setChecked(false);
    spExe->setToolTip(nizSpExeHint);
    pTipkaF9 = false;
    setWaitCursor(false);
    // A start that raised before its first step leaves no run behind.
    if (m_runActive && !m_worker && !(m_step && m_step->running())) {
        m_runActive = false;
        for (QWidget* widget : m_busyWidgets)
            widget->setEnabled(true);
        for (QAction* action : m_busyActions)
            action->setEnabled(true);
    }
}

void TfmWorkSheet::startRun()
{
    m_ranStatement = true;
    fetchToLast->stop();
    spExe->setToolTip(nizSpExeHintBreak);
    pTipkaF9 = false;
    quDynWork->clearBreak();
    quGetTime->clearBreak();
    quDynQuery->clearBreak();
    const QString text = worksheetText(editorLines());
    if (!hasStatementText(text)) {
        setIdle();
        return;
    }
    // A new run closes the grid and would drop rows edited there and not yet committed.
    if (quDynWork->cachedUpdates() && (quDynWork->updatesPending() || dsDynWork->editing())) {
        setIdle();
        fmMain.prompts().information(this, nizErrExp);
        return;
    }
    meRespError->clear();
    spExe->setChecked(true);
    dbmMemo->setDataField(QString());
    dbmMemo->hide();
    quDynWork->setCachedUpdates(false);
    meWork->setFocus();
    const PreparedStatement statement = prepareStatement(text);
    if (statement.isEmpty()) {
        setIdle();
        return;
    }
    const StatementKind6 kind = statementKind6(statement.text);
    lSelect = kind.select;
    lUpdate = kind.update;
    lDelete = kind.remove;
    lInsert = kind.insert;
    prepared = statement;
    lError = true;
    m_runActive = true;
    m_runBroken = false;
    m_outputOn = false;
    m_statisticsRead = false;
    setWaitCursor(true);
    currdt.start();
    tiCas->start();
    setWorking(true);
    switchOutputOn();
}

void TfmWorkSheet::startStep(const std::function<std::shared_ptr<oracle::BackgroundRun>(const StepDone&)>& start,
                             const StepDone& done)
{
    const StepDone answered = [this, done](const oracle::RunAnswer& answer) {
        if (m_closing)
            return;
        m_step.reset();
        done(answer);
    };
    try {
        m_step = start(answered);
    } catch (const oracle::OracleError& error) {
        m_step.reset();
        done(oracle::RunAnswer{error, false});
    }
}

void TfmWorkSheet::openStep(oracle::DataSet& dataSet, const StepDone& done)
{
    // The run's steps wait for the session like its statement: another window's statement delays them.
    oracle::RunOptions options;
    options.waitForSession = true;
    startStep([this, &dataSet, options](const StepDone& answered) {
        return oracle::BackgroundRun::open(dataSet, this, answered, options);
    }, done);
}

void TfmWorkSheet::executeStep(oracle::Query& query, const StepDone& done)
{
    oracle::RunOptions options;
    options.waitForSession = true;
    startStep([this, &query, options](const StepDone& answered) {
        return oracle::BackgroundRun::execute(query, this, answered, options);
    }, done);
}

void TfmWorkSheet::switchOutputOn()
{
    if (!mmDBMS_Output->isChecked()) {
        readSessionNumberForRun();
        return;
    }
    executeStep(*quOutputEnable, [this](const oracle::RunAnswer& answer) {
        if (answer.failed() || answer.breakPressed) {
            endRunBeforeStatement(answer);
            return;
        }
        m_outputOn = true;
        readSessionNumberForRun();
    });
}

void TfmWorkSheet::readSessionNumberForRun()
{
    // While the window still opens its session's number is on the way: the run goes without statistics.
    if (opening() || !mmStatisticsView->isEnabled()) {
        startTheStatement();
        return;
    }
    if (ORACLESid >= 0) {
        readStatisticsBefore();
        return;
    }
    quSid->close();
    openStep(*quSid, [this](const oracle::RunAnswer& answer) {
        if (answer.broken() || answer.breakPressed) {
            quSid->close();
            endRunBeforeStatement(answer);
            return;
        }
        ORACLESid = answer.failed() || quSid->eof() ? -1 : int(quSid->fieldByName(QStringLiteral("sid"))->asInteger());
        quSid->close();
        readStatisticsBefore();
    });
}

void TfmWorkSheet::readStatisticsBefore()
{
    quSesStat->close();
    quSesStat->setVariable(QStringLiteral("sid"), ORACLESid);
    openStep(*quSesStat, [this](const oracle::RunAnswer& answer) {
        if (answer.broken() || answer.breakPressed) {
            quSesStat->close();
            endRunBeforeStatement(answer);
            return;
        }
        m_statisticsRead = takeStatistics(answer, true);
        startTheStatement();
    });
}

void TfmWorkSheet::startTheStatement()
{
    if (isDescribe(prepared.text) || lSelect)
        startSelect(prepared);
    else
        startStatement(prepared);
}

void TfmWorkSheet::endRunBeforeStatement(const oracle::RunAnswer& answer)
{
    tiCas->stop();
    showElapsed(true);
    const oracle::OracleError error = answer.failed() ? *answer.error
        : oracle::OracleError::server(oracle::OracleError::UserCancelled,
                                      QStringLiteral("user requested cancel of current operation"));
    showError(0, 0, error.text());
    pcResp->setCurrentWidget(TabRespError);
    afterRun();
}

void TfmWorkSheet::startSelect(const PreparedStatement& statement)
{
    zadnjiEkran = QStringLiteral("GRID");
    quDynWork->close();
    dsDynWork->setDataSet(nullptr);
    quDynWork->deleteVariables();
    if (isDescribe(statement.text)) {
        const DescribeQuery describe = describeQuery(statement.text);
        quDynWork->setSQL(describe.sql);
        quDynWork->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
        quDynWork->setVariable(QStringLiteral("tabela"), describe.table);
        if (!describe.owner.isEmpty()) {
            quDynWork->declareVariable(QStringLiteral("owner"), oracle::VariableType::String);
            quDynWork->setVariable(QStringLiteral("owner"), describe.owner);
        }
    } else {
        quDynWork->setSQL(statement.text);
    }
    currdt.start();
    if (statement.text.toUpper().contains(QLatin1String("ROWID")))
        quDynWork->setCachedUpdates(true);
    m_worker = new TSelectThread(quDynWork, this, [this](const TRunOutcome& outcome) { selectCompleted(outcome); });
}

void TfmWorkSheet::startStatement(const PreparedStatement& statement)
{
    zadnjiEkran = QStringLiteral("MEMO");
    if (mmClearOutputON->isChecked())
        meRespSQL->clear();
    else
        meRespSQL->appendPlainText(QString());
    quDynQuery->deleteVariables();
    quDynQuery->setSQL(statement.text);
    currdt.start();
    // The thread reads the server's time before the statement: both wait there while another window's
    // statement holds the session.
    m_worker = new TSQLThread(quDynQuery, quGetTime, this,
                              [this](const TRunOutcome& outcome) { sqlCompleted(outcome); });
}

void TfmWorkSheet::setWorking(bool on)
{
    for (QWidget* widget : m_busyWidgets)
        widget->setEnabled(!on);
    for (QAction* action : m_busyActions)
        action->setEnabled(!on);
    emit runningChanged(on);
    if (!on)
        setTransactionButtons(inTransactionNow() || (currDataBase->connected() && quDynWork->updatesPending()));
}

void TfmWorkSheet::setWaitCursor(bool on)
{
    if (on == m_waitCursor)
        return;
    m_waitCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfmWorkSheet::selectCompleted(const TRunOutcome& outcome)
{
    if (m_closing)
        return;
    m_worker.clear();
    tiCas->stop();
    dsDynWork->setDataSet(quDynWork);
    if (outcome.napakaT) {
        showError(outcome.errorL, outcome.errorP, outcome.errorMSG);
        pcResp->setCurrentWidget(TabRespError);
    } else {
        showElapsed(true);
        lError = false;
        pcResp->setCurrentWidget(TabRespGrid);
    }
    afterRun([this] { AdjustGridColumns(dbgSelect, 100, 33); });
}

void TfmWorkSheet::sqlCompleted(const TRunOutcome& outcome)
{
    if (m_closing)
        return;
    m_worker.clear();
    tiCas->stop();
    quGetTime->close();
    dtOra = outcome.dtOra;
    if (!outcome.napakaT && !lUpdate && !m_runBroken)
        lookUpCompileErrors(outcome);
    else
        showStatementOutcome(outcome, false);
}

void TfmWorkSheet::lookUpCompileErrors(const TRunOutcome& outcome)
{
    quError->close();
    if (!quError->variables().contains(QStringLiteral("trenCas")))
        quError->declareVariable(QStringLiteral("trenCas"), oracle::VariableType::Date);
    quError->setVariable(QStringLiteral("trenCas"), dtOra);
    // Every row comes with the answer: listing them waits for nothing.
    quError->setQueryAllRecords(true);
    openStep(*quError, [this, outcome](const oracle::RunAnswer& answer) {
        bool found = false;
        if (answer.failed()) {
            quError->close();
            if (!answer.broken())
                fmMain.prompts().information(this, QStringLiteral("SELECT ANY DICTIONARY privileg is missing"));
        } else {
            found = showCompileErrors();
        }
        showStatementOutcome(outcome, found);
    });
    quError->setQueryAllRecords(false);
}

void TfmWorkSheet::showStatementOutcome(const TRunOutcome& outcome, bool compileErrors)
{
    if (outcome.napakaT) {
        showError(outcome.errorL, outcome.errorP, outcome.errorMSG);
        pcResp->setCurrentWidget(TabRespError);
    } else if (!compileErrors) {
        lError = false;
        showElapsed(true);
        meRespSQL->appendPlainText(nizDoneText);
        if (mmEchoON->isChecked()) {
            for (const QString& line : editorLines())
                meRespSQL->appendPlainText(QLatin1Char('>') + line);
            meRespSQL->appendPlainText(QString());
        }
        if (lDelete || lUpdate || lInsert)
            meRespSQL->appendPlainText(QString::number(outcome.iRowsProcessed) + QStringLiteral(" rows processed"));
        // A success with information whose errors the lookup could not list still says so.
        if (!outcome.warning.isEmpty())
            meRespSQL->appendPlainText(outcome.warning);
        pcResp->setCurrentWidget(TabRespSQL);
    }
    if (meRespSQL->document()->isEmpty())
        meRespSQL->appendPlainText(QStringLiteral("Statement processed"));
    if (!m_runBroken && (m_outputOn || currDataBase->serverOutputEnabled()))
        readOutputLine(outcome.napakaT || compileErrors);
    else
        afterRun();
}

void TfmWorkSheet::readOutputLine(bool toErrors)
{
    executeStep(*quOutputLine, [this, toErrors](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!answer.broken())
                meRespError->appendPlainText(answer.error->text());
            afterRun();
            return;
        }
        if (quOutputLine->getVariable(QStringLiteral("status")).toLongLong() != 0) {
            afterRun();
            return;
        }
        (toErrors ? meRespError : meRespSQL)->appendPlainText(quOutputLine->getVariable(QStringLiteral("line")).toString());
        if (m_runBroken)
            afterRun();
        else
            readOutputLine(toErrors);
    });
}

void TfmWorkSheet::showError(int line, int position, const QString& message)
{
    const int editorLine = line == 0 ? 0 : prepared.editorLine(line);
    const int editorPosition = line == 0 ? position : prepared.editorPosition(line, position);
    meRespError->setPlainText(errorDisplay(editorLines(), editorLine, editorPosition, message).join(QLatin1Char('\n')));
}

bool TfmWorkSheet::showCompileErrors()
{
    meRespError->clear();
    bool found = false;
    QString object;
    while (!quError->eof()) {
        const QString name = quError->fieldByName(QStringLiteral("OBJECT"))->asString();
        if (!found) {
            object = name;
            found = true;
        } else if (name != object) {
            break;
        }
        meRespError->appendPlainText(quError->fieldByName(QStringLiteral("LINE"))->asString() + QLatin1Char('/') +
                                     quError->fieldByName(QStringLiteral("POSITION"))->asString());
        meRespError->appendPlainText(quError->fieldByName(QStringLiteral("TEXT"))->asString());
        quError->next();
    }
    quError->close();
    pcResp->setCurrentWidget(TabRespError);
    return found;
}

void TfmWorkSheet::afterRun(const std::function<void()>& then)
{
    setWaitCursor(false);
    if (lError || !m_statisticsRead || m_runBroken) {
        finishRun(then);
        return;
    }
    quSesStat->close();
    quSesStat->setVariable(QStringLiteral("sid"), ORACLESid);
    openStep(*quSesStat, [this, then](const oracle::RunAnswer& answer) {
        if (takeStatistics(answer, false) && !answer.breakPressed)
            showStatistics();
        finishRun(then);
    });
}

void TfmWorkSheet::finishRun(const std::function<void()>& then)
{
    ring.store(meWork->text());
    spBack->setEnabled(true);
    spNext->setEnabled(true);
    meWork->selectAll();
    spExe->setChecked(false);
    spExe->setToolTip(nizSpExeHint);
    m_runActive = false;
    setWorking(false);
    if (then)
        then();
}

void TfmWorkSheet::showElapsed(bool final)
{
    laTime->setText(elapsedText(currdt.isValid() ? currdt.elapsed() : 0, final));
}

void TfmWorkSheet::editorText(const QString& text)
{
    meWork->setText(editorLineBreaks(text));
}

QStringList TfmWorkSheet::editorLines() const
{
    return worksheetLines(meWork->text());
}

void TfmWorkSheet::setTransactionButtons(bool on)
{
    m_transactionShown = on;
    btCommit->setEnabled(on);
    btRollback->setEnabled(on);
}

void TfmWorkSheet::spBackClick()
{
    if (const std::optional<QString> text = ring.previous())
        editorText(*text);
}

void TfmWorkSheet::spNextClick()
{
    if (const std::optional<QString> text = ring.next())
        editorText(*text);
}

void TfmWorkSheet::commitWork(std::function<void()> then)
{
    // The record being edited is posted, the cached updates applied and committed; without any, the plain
    // commit ends the transaction. A failure or a break leaves both buttons up, so the user can still roll
    // back.
    commitWait->applyUpdates(*currDataBase, {quDynWork}, true, [this, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        setTransactionButtons(false);
        if (then)
            then();
    });
}

void TfmWorkSheet::rollbackWork()
{
    try {
        if (dsDynWork->editing())
            quDynWork->cancel();
        quDynWork->cancelUpdates();
    } catch (const oracle::OracleError&) {
        // the rollback below still runs
    }
    try {
        currDataBase->rollback();
    } catch (const oracle::OracleError&) {
        // nothing left to undo on a lost connection
    }
    setTransactionButtons(false);
}

void TfmWorkSheet::btCommitClick()
{
    settleOpenWorkInBackground(this, fmMain.prompts(), *currDataBase,
                               {text("Commit in ", "Potrditev v oknu ") + windowTitle(), false, this}, *commitWait,
                               [this](bool settled) {
                                   if (settled)
                                       commitWork();
                               });
}

void TfmWorkSheet::btRollbackClick()
{
    rollbackWork();
}

void TfmWorkSheet::dbgSelectCtrlEnd()
{
    if (running() || fetchToLast->running() || !quDynWork->active())
        return;
    spExe->setChecked(true);
    spExe->setToolTip(nizSpExeHintBreak);
    try {
        fetchToLast->start(quDynWork);
    } catch (...) {
        fetchToLastEnded(QString());
        throw;
    }
}

void TfmWorkSheet::fetchToLastEnded(const QString& failure)
{
    if (!running()) {
        spExe->setChecked(false);
        spExe->setToolTip(nizSpExeHint);
    }
    if (!failure.isEmpty())
        fmMain.prompts().error(this, failure);
}

void TfmWorkSheet::miAdjustColumnsClick()
{
    AdjustGridColumns(dbgSelect, 100, 33);
}

void TfmWorkSheet::dbgSelectTitleClick(int column)
{
    if (dbmMemo->isHidden()) {
        dbmMemo->setDataField(dbgSelect->dataModel()->fieldName(column));
        dbmMemo->show();
    } else {
        dbmMemo->setDataField(QString());
        dbmMemo->hide();
    }
}

void TfmWorkSheet::dbgSelectDblClick(const QModelIndex& index)
{
    const QString field = dbgSelect->dataModel()->fieldName(index.column());
    checked([this, &field] { showGetPict(fmMain, dsDynWork, field, this); });
}

void TfmWorkSheet::pmWorkMacrosClick(int macro)
{
    if (macro < 1 || macro > fmMain.stMacro.size())
        return;
    // The macro's line breaks become the editor's own.
    QString text = prepareInsertTemplate(true, brezNL(fmMain.stMacro.at(macro - 1)));
    text.replace(QLatin1Char('\r'), QStringLiteral("\r\n"));
    const long at = meWork->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    meWork->insert(text);
    meWork->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, at + long(text.toUtf8().size()));
}

// ---------------------------------------------------------------------------------------------------------
// The window's own session

void TfmWorkSheet::mmConnectClick()
{
    if (currDataBase->connected() && currDataBase->inTransaction()) {
        if (IMessageDlg(nizComCur, mtInformation, {mbYes, mbNo}, 0) == mrYes) {
            commitWork([this] { connectOwnSession(); });
            return;
        }
        rollbackWork();
    }
    connectOwnSession();
}

void TfmWorkSheet::connectOwnSession()
{
    fmMain.connPassword.clear();
    bool loggedOn = false;
    {
        TfmConnect dialog(fmMain, this);
        tmpDataBase->setThreadSafe(true);
        dialog.doaOracle = tmpDataBase;
        dialog.connForm = this;
        loggedOn = dialog.exec() == QDialog::Accepted && tmpDataBase->connected();
    }
    if (!loggedOn) {
        // A cancelled logon leaves the window as it was; only an own session lost in the dialog (a refused
        // or failed logon) disconnects it. The program's main session is never logged off here.
        if (currDataBase == tmpDataBase && !tmpDataBase->connected())
            mmDisconnectClick();
        return;
    }
    QString minor;
    ORACLEVersion = fmMain.getOracleVersion(*tmpDataBase, minor);
    fmMain.ORACLEVersionDod = minor;
    fmMain.changeDateFormat(*tmpDataBase, fmMain.currentDateFormat);
    quError->setSQL(compileErrorSql(ORACLEVersion));
    setToolTip(QString());
    quDynWork->close();
    quTmp->close();
    quExplain->close();
    bindDataSets(tmpDataBase);
    currDataBase = tmpDataBase;
    paLeft->setEnabled(true);
    pcResp->setCurrentWidget(TabRespError);
    // The logon dialog has put the own user and database into the caption; file captions build on it.
    sUserCaption = windowTitle();
    // From now on the window works as the own user: its history, its session number.
    edOwner->setText(tmpDataBase->logonUsername().toUpper());
    ring.clear();
    readOpening(false);
    if (!mmStatisticsView->isEnabled()) {
        mmStatisticsView->setEnabled(true);
        mmStatistics->setEnabled(true);
    }
}

void TfmWorkSheet::mmDisconnectClick()
{
    if (currDataBase == tmpDataBase && currDataBase->connected())
        currDataBase->logOff();
    paLeft->setEnabled(false);
    setWindowTitle(sCaption);
    setToolTip(sCaption);
    pcResp->setCurrentWidget(TabRespError);
}

void TfmWorkSheet::bindDataSets(oracle::Session* session)
{
    // Every statement of the window follows, the builders' lists included, so that no page mixes the
    // objects of two databases.
    for (oracle::Query* query : findChildren<oracle::Query*>())
        query->setSession(session);
}

// ---------------------------------------------------------------------------------------------------------
// The stored history

void TfmWorkSheet::readOpening(bool creating)
{
    ORACLESid = -1;
    readStoredHistory(0, [this, creating] {
        enableOutputInBackground(creating, [this] { readSessionNumberInBackground(); });
    });
}

bool TfmWorkSheet::opening() const
{
    return wait->running();
}

void TfmWorkSheet::openingStep(const std::function<void()>& start, const std::function<void()>& then)
{
    try {
        start();
    } catch (const oracle::OracleError&) {
        then();
    }
}

void TfmWorkSheet::readStoredHistory(int attempt, const std::function<void()>& then)
{
    quTmp->close();
    quTmp->deleteVariables();
    quTmp->setSQL(histsql::load());
    quTmp->declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    quTmp->setVariable(QStringLiteral("lastnik"), edOwner->text().toUpper());
    // Every row comes with the answer: filling the ring waits for nothing.
    quTmp->setQueryAllRecords(true);
    openingStep([this, attempt, then] {
        oracle::RunOptions options;
        options.waitForSession = true; // the window's own opening: it waits for the session
        wait->open(*quTmp, [this, attempt, then](const oracle::RunAnswer& answer) {
            if (!m_closing)
                historyRead(answer, attempt, then);
        }, options);
    }, then);
    quTmp->setQueryAllRecords(false);
}

void TfmWorkSheet::historyRead(const oracle::RunAnswer& answer, int attempt, const std::function<void()>& then)
{
    if (answer.failed()) {
        quTmp->close();
        // A session busy with another window's statement, or a Break, leaves the ring empty; History lists
        // it later.
        if (!answer.error->isSessionBusy() && !answer.breakPressed)
            fmMain.prompts().information(this, nizErrHist);
        // Break ends the opening: the output buffer and the session's number are read again before a run.
        if (!answer.breakPressed)
            then();
        return;
    }
    QList<HistoryRow> rows;
    while (!quTmp->eof()) {
        rows.append({int(quTmp->fieldByName(QStringLiteral("HIST_ZPST"))->asInteger()),
                     quTmp->fieldByName(QStringLiteral("HIST_UKAZ"))->asString()});
        quTmp->next();
    }
    quTmp->close();
    const HistoryLoad load = readHistory(rows, attempt > 0);
    if (load.repair) {
        // Slot 0 is written again and committed, then the history is read once more.
        quTmp->deleteVariables();
        quTmp->setSQL(histsql::repair());
        quTmp->declareVariable(QStringLiteral("zadnji"), oracle::VariableType::String);
        quTmp->declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
        quTmp->setVariable(QStringLiteral("zadnji"), *load.repair);
        quTmp->setVariable(QStringLiteral("lastnik"), edOwner->text().toUpper());
        oracle::RunOptions options;
        options.waitForSession = true;
        openingStep([this, then, options] {
            wait->open(*quTmp, [this, then, options](const oracle::RunAnswer& repaired) {
                if (m_closing)
                    return;
                quTmp->close();
                if (repaired.failed()) {
                    if (!repaired.breakPressed)
                        then();
                    return;
                }
                quTmp->deleteVariables();
                quTmp->setSQL(QStringLiteral("commit"));
                openingStep([this, then, options] {
                    wait->open(*quTmp, [this, then](const oracle::RunAnswer& committed) {
                        if (m_closing)
                            return;
                        quTmp->close();
                        if (!committed.failed())
                            readStoredHistory(1, then);
                        else if (!committed.breakPressed)
                            then();
                    }, options);
                }, then);
            }, options);
        }, then);
        return;
    }
    for (auto it = load.positions.cbegin(); it != load.positions.cend(); ++it)
        ring.set(it.key(), it.value());
    if (load.last > 0)
        ring.setNewest(StatementRing::size);
    else if (!load.positions.isEmpty())
        ring.setNewest(load.positions.lastKey());
    spBack->setEnabled(load.last > 0 || !load.positions.isEmpty());
    spNext->setEnabled(spBack->isEnabled());
    then();
}

void TfmWorkSheet::enableOutputInBackground(bool creating, const std::function<void()>& then)
{
    oracle::RunOptions options;
    options.waitForSession = true;
    const auto enable = [this, then, options] {
        if (!mmDBMS_Output->isChecked()) {
            then();
            return;
        }
        openingStep([this, then, options] {
            wait->execute(*quOutputOn, [this, then](const oracle::RunAnswer& answer) {
                if (m_closing)
                    return;
                // A session busy with another window's statement gets the buffer before this window's run.
                if (answer.failed() && !answer.error->isSessionBusy() && !answer.breakPressed)
                    mmDBMS_Output->setChecked(false);
                if (!answer.breakPressed)
                    then();
            }, options);
        }, then);
    };
    if (!creating) {
        enable();
        return;
    }
    quTmp->close();
    quTmp->deleteVariables();
    quTmp->setSQL(QStringLiteral("begin dbms_output.enable(200000); end;"));
    openingStep([this, enable, options] {
        wait->open(*quTmp, [this, enable](const oracle::RunAnswer& answer) {
            if (m_closing)
                return;
            // Whatever it answered, the output buffer is switched on again before every run that wants it.
            quTmp->close();
            quTmp->clearSQL();
            if (!answer.breakPressed)
                enable();
        }, options);
    }, enable);
}

void TfmWorkSheet::readSessionNumberInBackground()
{
    quSid->close();
    oracle::RunOptions options;
    options.waitForSession = true;
    openingStep([this, options] {
        wait->open(*quSid, [this](const oracle::RunAnswer& answer) {
            if (m_closing)
                return;
            ORACLESid = answer.failed() || quSid->eof() ? -1 : int(quSid->fieldByName(QStringLiteral("sid"))->asInteger());
            quSid->close();
            setTransactionButtons(inTransactionNow());
        }, options);
    }, [] {});
}

void TfmWorkSheet::spSaveHistClick()
{
    if (currDataBase->inTransaction()) {
        fmMain.prompts().information(this, nizErrExp);
        return;
    }
    quPutInHistory->deleteVariables();
    quPutInHistory->setSQL(histsql::save());
    quPutInHistory->declareVariable(QStringLiteral("niz"), oracle::VariableType::LongString);
    quPutInHistory->setVariable(QStringLiteral("niz"), meWork->text());
    quPutInHistory->execute();
    currDataBase->commit();
}

void TfmWorkSheet::mmHistoryClick()
{
    listHistory(edOwner->text().toUpper());
}

void TfmWorkSheet::listHistory(const QString& owner)
{
    quHistory->close();
    quHistory->deleteVariables();
    quHistory->setSQL(histsql::list());
    quHistory->declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    m_listedOwner = owner;
    quHistory->setVariable(QStringLiteral("lastnik"), m_listedOwner);
    quHistory->open();
    pcResp->setCurrentWidget(tabHist);
}

int TfmWorkSheet::listedSlot() const
{
    if (!quHistory->active() || quHistory->isEmpty())
        return -1;
    return int(quHistory->fieldByName(QStringLiteral("HIST_ZPST"))->asInteger());
}

void TfmWorkSheet::spUpdateHistClick()
{
    const int slot = listedSlot();
    if (slot < 0)
        return;
    quUpdateHist->deleteVariables();
    quUpdateHist->setSQL(histsql::update());
    quUpdateHist->declareVariable(QStringLiteral("ukaz"), oracle::VariableType::LongString);
    quUpdateHist->declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    quUpdateHist->declareVariable(QStringLiteral("zapst"), oracle::VariableType::Integer);
    quUpdateHist->setVariable(QStringLiteral("ukaz"), meWork->text());
    quUpdateHist->setVariable(QStringLiteral("lastnik"), m_listedOwner);
    quUpdateHist->setVariable(QStringLiteral("zapst"), slot);
    quUpdateHist->execute();
    setTransactionButtons(true);
}

void TfmWorkSheet::spDeleteHistClick()
{
    const int slot = listedSlot();
    if (slot < 0)
        return;
    quDeleteHistory->deleteVariables();
    quDeleteHistory->setSQL(histsql::remove());
    quDeleteHistory->declareVariable(QStringLiteral("zapUkaz"), oracle::VariableType::Integer);
    quDeleteHistory->declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    quDeleteHistory->setVariable(QStringLiteral("zapUkaz"), slot);
    quDeleteHistory->setVariable(QStringLiteral("lastnik"), m_listedOwner);
    quDeleteHistory->execute();
    setTransactionButtons(true);
    listHistory(m_listedOwner);
}

// ---------------------------------------------------------------------------------------------------------
// Execution plan

bool TfmWorkSheet::runOnTmp(const QString& sql)
{
    try {
        quTmp->close();
        quTmp->deleteVariables();
        quTmp->setSQL(sql);
        quTmp->open();
        quTmp->close();
        return true;
    } catch (const oracle::OracleError&) {
        quTmp->close();
        fmMain.prompts().information(this, nizErrOn + sql);
        return false;
    }
}

void TfmWorkSheet::spExplainClick()
{
    if (currDataBase->inTransaction()) {
        fmMain.prompts().information(this, nizErrExp);
        setTransactionButtons(true);
        return;
    }
    pcResp->setCurrentWidget(tabExplain);
    if (!runOnTmp(sqlTruncatePlan))
        return;
    QString statement = QStringLiteral("EXPLAIN PLAN INTO MIVO_UTIL.MIVO_PLAN_TABLE FOR ");
    const QStringList lines = editorLines();
    for (int i = 0; i < lines.size(); ++i)
        statement += (i == 0 ? QString() : QStringLiteral("\n")) + QLatin1Char(' ') + lines.at(i);
    quExplain->close();
    if (!runOnTmp(statement))
        return;
    quExplain->open();
    meExplain->clear();
    while (!quExplain->eof()) {
        meExplain->appendPlainText(quExplain->fieldByName(QStringLiteral("zaporedje"))->asString());
        quExplain->next();
    }
    quExplain->close();
    currDataBase->commit();
    meExplain->setFocus();
}

// ---------------------------------------------------------------------------------------------------------
// Session statistics

bool TfmWorkSheet::takeStatistics(const oracle::RunAnswer& answer, bool before)
{
    qint64* target = before ? m_before : m_after;
    if (answer.failed()) {
        quSesStat->close();
        // Broken by the user, the run goes without statistics; a failing read switches them off.
        if (answer.broken())
            return false;
        fmMain.prompts().information(this, nizErrStat);
        mmStatisticsView->setEnabled(false);
        mmStatistics->setEnabled(false);
        mmStatistics->setChecked(false);
        for (int i = 0; i < 5; ++i)
            target[i] = 0;
        return false;
    }
    for (int i = 0; i < 5; ++i)
        target[i] = quSesStat->eof() ? 0 : quSesStat->fieldByName(QString::fromLatin1(statisticNames[i]))->asInteger();
    quSesStat->close();
    return true;
}

void TfmWorkSheet::showStatistics()
{
    laBlocks->setText(QString::number(m_after[0] - m_before[0]));
    laConsGets->setText(QString::number(m_after[1] - m_before[1]));
    laPhReads->setText(QString::number(m_after[2] - m_before[2]));
    laBlockChanges->setText(QString::number(m_after[3] - m_before[3]));
    laConsChanges->setText(QString::number(m_after[4] - m_before[4]));
    if (mmStatistics->isChecked())
        pcResp->setCurrentWidget(tabSesStat);
}

void TfmWorkSheet::mmStatisticsClick()
{
    // The action has flipped its check already.
    if (mmStatistics->isChecked()) {
        pcResp->setCurrentWidget(tabSesStat);
        return;
    }
    if (pcResp->currentWidget() != tabSesStat) {
        pcResp->setCurrentWidget(tabSesStat);
    } else if (zadnjiEkran == QLatin1String("GRID")) {
        pcResp->setCurrentWidget(TabRespGrid);
    } else if (zadnjiEkran == QLatin1String("MEMO")) {
        pcResp->setCurrentWidget(TabRespSQL);
    } else {
        pcResp->setCurrentWidget(TabRespError);
    }
}

// ---------------------------------------------------------------------------------------------------------

TfmWorkSheet* openWorkSheet(TfmMain& context)
{
    auto* window = new TfmWorkSheet(context);
    ++context.workSheetStevec;
    window->WorkStevec = context.workSheetStevec;
    window->setObjectName(QStringLiteral("WorkSheet_") + QString::number(context.workSheetStevec));
    window->show();
    return window;
}
