/*
 * Samples Oracle session statistics from v$sesstat at a steady interval and draws the chosen ones
 * as a paged line chart. FormCreate lists the statistics in sgParams; Start copies the marked rows
 * to sgShow, builds the query and takes the first sample, after which a timer asks for one sample
 * at a time. TakeSample stores each wanted answer in `samples`, and PlotNewSamples draws the ones
 * from p_stevecGraf on while a chart is active. Whether a run is on is held by the enabled state
 * of btStop, which an answer arriving late consults before it stores anything. The choice can be
 * saved to and loaded from a parameter file that names statistics by number.
 */
#include "monitor/chart/mon.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/chart/monfile.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/shell/windowparts.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/pagedlinechart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The mark in column 0 of both grids. Marks are tested by comparing with this text, so a blank, a
// space or a cell without an item all count as unmarked.
const QString kYes = QStringLiteral("Yes");
const QString kNoMark = QStringLiteral(" ");
const QString kDefineFirst = QStringLiteral("Define watch parameters and start monitoring");
const QString kSamplingStopped = QStringLiteral("Sampling stopped: ");
// Built from kSamplingStopped, so it has to stay below it: constants of one source file are
// initialised in the order they are written.
const QString kConnectionLost = kSamplingStopped + QStringLiteral("the connection to the server was lost.");

// Builds a read-only grid with no rows; the callers set the row count once they know it. `widths`
// may be shorter than `titles`, and the columns left over keep their default width.
QTableWidget* stringGrid(QWidget* owner, const QString& name, const QStringList& titles, const QList<int>& widths)
{
    auto* grid = new QTableWidget(0, int(titles.size()), owner);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int i = 0; i < widths.size(); ++i)
        grid->setColumnWidth(i, widths[i]);
    return grid;
}

// A cell that was never filled has no item and reads as an empty string, which showRows relies on
// to find the end of the list.
QString cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Reuses the item a cell already has and creates one only for an empty cell; the grid then owns
// the new item.
void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = grid->item(row, column))
        item->setText(text);
    else
        grid->setItem(row, column, new QTableWidgetItem(text));
}

// The statistic numbers (column 2) of the chosen-statistics grid's rows, numbered from 1.
QStringList statisticsOfRows(const QTableWidget* grid, const QList<int>& rows)
{
    QStringList statistics;
    for (int row : rows)
        statistics.append(cell(grid, row - 1, 2));
    return statistics;
}

// Marks the rows of the chosen-statistics grid that hold one of `statistics`; the number of rows marked.
int markStatistics(QTableWidget* grid, const QStringList& statistics)
{
    int marked = 0;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (statistics.contains(cell(grid, row, 2))) {
            setCell(grid, row, 0, kYes);
            ++marked;
        }
    return marked;
}

// What a sample that failed says when sampling stops: a lost connection says so first.
QString samplingFailure(const oracle::OracleError& failure, const oracle::Session& session)
{
    // Both tests are needed: the session may already be down although the error itself is not one
    // that isConnectionLost recognises.
    if (failure.isConnectionLost() || !session.connected())
        return kConnectionLost + u'\n' + failure.text();
    return kSamplingStopped + failure.text();
}

using windowparts::speedButton;

QLabel* bigLabel(QWidget* owner, const QString& name, const QString& colour)
{
    auto* label = new QLabel(owner);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSize(font.pointSize() + 6);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1").arg(colour));
    return label;
}

// The default for printChart. It returns false without printing when the system has no default
// printer, and spPrintClick turns that into a message.
bool defaultPrint(widgets::PagedLineChart& chart)
{
    if (QPrinterInfo::defaultPrinter().isNull())
        return false;
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    chart.print(printer);
    return true;
}

} // namespace

// The build order matters: the pages are added to pcMon, so it comes first; paWait is given
// buttons of the pages, so it comes after them; and FormCreate runs last because it starts a
// background read through paWait and shows a server page.
TfmMon::TfmMon(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Ignore)
{
    setObjectName(QStringLiteral("fmMon"));
    auto* client = new QWidget;
    pcMon = new QStackedWidget(client);
    pcMon->setObjectName(QStringLiteral("pcMon"));
    createMenu();
    buildSettingsPage();
    buildChartPage();
    buildServerPages();
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    // The menu bar was created without a parent; the layout takes it over here and places it above
    // the pages.
    layout->setMenuBar(MainMenu1);
    layout->addWidget(pcMon);
    setWidget(client);
    resize(980, 640);
    paWait = new WindowWait(client);
    paWait->setTexts(QStringLiteral("Vzorec se bere ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    // Start needs the statistics listed (while a sample is taken it is disabled anyway); the server pages'
    // actions wait for the window's statement.
    paWait->setSessionControls({btStart, btStartServer, cbActive, btStopJob, btRunJob, ntKillJob, btJobRefresh,
                                vbPanelJob, spShowGraf, spClearStatDO});

    // The dialogs are held as replaceable functions. An empty string means that nothing was
    // chosen, which mnSaveClick and mnLoadClick treat as a cancel; without a display that is the
    // answer given at once, as a dialog would have nobody to close it.
    chooseSaveFile = [this](const QString& folder, const QString& file) {
        if (NoDisplay::active())
            return QString();
        return QFileDialog::getSaveFileName(this, QString(), QDir(folder).filePath(file), QStringLiteral("MON (*.mon)"));
    };
    chooseLoadFile = [this](const QString& folder, const QString& file) {
        if (NoDisplay::active())
            return QString();
        return QFileDialog::getOpenFileName(this, QString(), QDir(folder).filePath(file),
                                            QStringLiteral("MONITOR (*.MON *.mon)"));
    };
    printChart = defaultPrint;
    createWindow();
    FormCreate();
}

TfmMon::~TfmMon()
{
    // The data sets go with the window: their last signals must not reach its handlers.
    for (QObject* source : {static_cast<QObject*>(dsJobs), static_cast<QObject*>(dsMonStatJob),
                            static_cast<QObject*>(quMonStat)})
        source->disconnect(this);
}

void TfmMon::setTexts()
{
    setWindowTitle(QStringLiteral("Monitoring"));
}

void TfmMon::createMenu()
{
    MainMenu1 = new QMenuBar;
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Keeps the menu inside this window on platforms that would otherwise move it to a shared bar
    // at the top of the screen.
    MainMenu1->setNativeMenuBar(false);
    // With a null menu the action goes straight onto the menu bar, as for Monitor and Exit, which
    // act on a click instead of opening a list.
    auto item = [this](QMenu* menu, const QString& name, const QString& caption) {
        QAction* action = menu ? menu->addAction(caption) : MainMenu1->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    mnFile = MainMenu1->addMenu(QStringLiteral("File"));
    mnFile->setObjectName(QStringLiteral("mnFile"));
    mnLoad = item(mnFile, QStringLiteral("mnLoad"), QStringLiteral("Load Parameters"));
    mnSave = item(mnFile, QStringLiteral("mnSave"), QStringLiteral("Save Parameters"));
    mnMonitor = item(nullptr, QStringLiteral("mnMonitor"), QStringLiteral("Monitor"));
    mnGraf = MainMenu1->addMenu(QStringLiteral("Graf"));
    mnGraf->setObjectName(QStringLiteral("mnGraf"));
    mnShow = item(mnGraf, QStringLiteral("mnShow"), QStringLiteral("Show"));
    mnClear = item(mnGraf, QStringLiteral("mnClear"), QStringLiteral("Clear Graf"));
    mnClearData = item(mnGraf, QStringLiteral("mnClearData"), QStringLiteral("Clear Data"));
    mnGrafSettings = item(mnGraf, QStringLiteral("mnGrafSettings"), QStringLiteral("Settings ON"));
    mnMonServer = MainMenu1->addMenu(QStringLiteral("Server"));
    mnMonServer->setObjectName(QStringLiteral("mnMonServer"));
    mnView = item(mnMonServer, QStringLiteral("mnView"), QStringLiteral("View"));
    mnServerSett = item(mnMonServer, QStringLiteral("mnServerSett"), QStringLiteral("Settings"));
    mnExit = item(nullptr, QStringLiteral("mnExit"), QStringLiteral("Exit"));

    // Turns a member function into a slot that runs inside reportErrors. The handler pointer is
    // captured by value, so the slot stays valid after createMenu returns.
    auto report = [this](void (TfmMon::*handler)()) {
        return [this, handler] { fmMonitor.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(mnLoad, &QAction::triggered, this, report(&TfmMon::mnLoadClick));
    connect(mnSave, &QAction::triggered, this, report(&TfmMon::mnSaveClick));
    connect(mnMonitor, &QAction::triggered, this, [this] { pcMon->setCurrentWidget(tabMonitor); });
    connect(mnShow, &QAction::triggered, this, report(&TfmMon::mnShowClick));
    connect(mnClear, &QAction::triggered, this, report(&TfmMon::mnClearClick));
    connect(mnClearData, &QAction::triggered, this, report(&TfmMon::mnClearDataClick));
    connect(mnGrafSettings, &QAction::triggered, this, &TfmMon::mnGrafSettingsClick);
    connect(mnView, &QAction::triggered, this, report(&TfmMon::mnViewClick));
    connect(mnServerSett, &QAction::triggered, this, &TfmMon::mnServerSettClick);
    connect(mnExit, &QAction::triggered, this, &QWidget::close);
}

void TfmMon::buildSettingsPage()
{
    tabMonitor = new QWidget;
    tabMonitor->setObjectName(QStringLiteral("tabMonitor"));
    pcMon->addWidget(tabMonitor);
    sgParams = stringGrid(tabMonitor, QStringLiteral("sgParams"),
                          {QStringLiteral("Show"), QStringLiteral("Parameter"), QStringLiteral("Type"), QStringLiteral("Stat")},
                          {54, 335, 56, 41});
    // The default of 2 agrees with the 1000 ms set on tiSessInfo below, as one unit is 500 ms. The
    // text is in place before textChanged is connected, so edIntMinChange does not run for it.
    edIntMin = new QLineEdit(QStringLiteral("2"), tabMonitor);
    edIntMin->setObjectName(QStringLiteral("edIntMin"));
    edIntMin->setMaximumWidth(60);
    edSession = new QLineEdit(tabMonitor);
    edSession->setObjectName(QStringLiteral("edSession"));
    edSession->setMaximumWidth(80);
    cbEachSession = new QCheckBox(QStringLiteral("Each Session"), tabMonitor);
    cbEachSession->setObjectName(QStringLiteral("cbEachSession"));
    laAction = bigLabel(tabMonitor, QStringLiteral("laAction"), QStringLiteral("red"));
    laAction->setText(QStringLiteral("Action"));
    laPonovitve = bigLabel(tabMonitor, QStringLiteral("laPonovitve"), QStringLiteral("green"));
    btStart = windowparts::button(tabMonitor, QStringLiteral("btStart"), QStringLiteral("&Start"));
    btStop = windowparts::button(tabMonitor, QStringLiteral("btStop"), QStringLiteral("Stop"));
    // Disabled means that no run is on: sampling() reads this state.
    btStop->setEnabled(false);
    tiSessInfo = new QTimer(this);
    tiSessInfo->setObjectName(QStringLiteral("tiSessInfo"));
    tiSessInfo->setInterval(1000);
    quStevec = new oracle::DataSet(fmMonitor.osOracle, this);
    quStevec->setObjectName(QStringLiteral("quStevec"));
    quStevec->setSQL(QStringLiteral("select *  from v$sysstat"));
    quStevec->setQueryAllRecords(true);
    quMon = new oracle::DataSet(fmMonitor.osOracle, this);
    quMon->setObjectName(QStringLiteral("quMon"));
    // TakeSample walks the rows held by the data set instead of stepping through records, so the
    // whole result has to be fetched before the answer is handled.
    quMon->setQueryAllRecords(true);
    quMon->setReadOnly(true);

    auto* interval = new QHBoxLayout;
    interval->addWidget(new QLabel(QStringLiteral("Interval :"), tabMonitor));
    interval->addWidget(edIntMin);
    interval->addWidget(new QLabel(QStringLiteral("min"), tabMonitor));
    interval->addStretch();
    auto* session = new QHBoxLayout;
    session->addWidget(new QLabel(QStringLiteral("Session:"), tabMonitor));
    session->addWidget(edSession);
    session->addStretch();
    auto* side = new QVBoxLayout;
    side->addLayout(interval);
    side->addLayout(session);
    side->addWidget(cbEachSession);
    side->addSpacing(20);
    side->addWidget(laAction);
    side->addWidget(laPonovitve);
    side->addSpacing(20);
    side->addWidget(btStart);
    side->addWidget(btStop);
    side->addStretch();
    auto* layout = new QHBoxLayout(tabMonitor);
    layout->addWidget(sgParams, 1);
    layout->addLayout(side);

    connect(sgParams, &QTableWidget::cellClicked, this, &TfmMon::sgParamsClick);
    connect(edIntMin, &QLineEdit::textChanged, this, &TfmMon::edIntMinChange);
    connect(edSession, &QLineEdit::textChanged, this, &TfmMon::edSessionChange);
    connect(btStart, &QPushButton::clicked, this, [this] { fmMonitor.prompts().reportErrors(this, [this] { btStartClick(); }); });
    connect(btStop, &QPushButton::clicked, this, [this] {
        btStopClick();
        if (sampleRunning_)
            paWait->breakRun(); // a sample being taken is not needed any more; a server page's read goes on
    });
    connect(tiSessInfo, &QTimer::timeout, this, &TfmMon::tiSessInfoTimer);
}

void TfmMon::buildChartPage()
{
    tabGraf = new QWidget;
    tabGraf->setObjectName(QStringLiteral("tabGraf"));
    pcMon->addWidget(tabGraf);
    tcMon = new widgets::PagedLineChart({QColor(Qt::red), QColor(Qt::blue), QColor(0, 255, 64), QColor(Qt::yellow),
                                         QColor(128, 255, 255)},
                                        tabGraf);
    tcMon->setObjectName(QStringLiteral("tcMon"));
    paGrafLeft = new QWidget(tabGraf);
    paGrafLeft->setObjectName(QStringLiteral("paGrafLeft"));
    // Stays hidden until the user asks for the settings or ShowGraph finds no statistic marked for
    // the chart.
    paGrafLeft->hide();
    sgShow = stringGrid(paGrafLeft, QStringLiteral("sgShow"),
                        {QStringLiteral("Show"), QStringLiteral("Parameter"), QStringLiteral("Stat")}, {36, 241, 32});
    edPix = new QLineEdit(QStringLiteral("20"), paGrafLeft);
    edPix->setObjectName(QStringLiteral("edPix"));
    edPix->setMaximumWidth(60);
    btPaint = windowparts::button(paGrafLeft, QStringLiteral("btPaint"), QStringLiteral("&Paint"));
    spFirst = speedButton(tabGraf, QStringLiteral("spFirst"), QStringLiteral("|<"));
    spPrev = speedButton(tabGraf, QStringLiteral("spPrev"), QStringLiteral("<"));
    spNext = speedButton(tabGraf, QStringLiteral("spNext"), QStringLiteral(">"));
    spLast = speedButton(tabGraf, QStringLiteral("spLast"), QStringLiteral(">|"));
    laCurrPage = new QLabel(QStringLiteral("1"), tabGraf);
    laCurrPage->setObjectName(QStringLiteral("laCurrPage"));
    cbSettings = new QCheckBox(QStringLiteral("Settings"), tabGraf);
    cbSettings->setObjectName(QStringLiteral("cbSettings"));
    cbSettings->setChecked(true);
    spPrint = speedButton(tabGraf, QStringLiteral("spPrint"), QStringLiteral("Print"), QStringLiteral("Print Graf"));
    laPrinting = new QLabel(tabGraf);
    laPrinting->setObjectName(QStringLiteral("laPrinting"));
    laPrinting->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    tiPrinting = new QTimer(this);
    tiPrinting->setObjectName(QStringLiteral("tiPrinting"));
    // How long the PRINTING text stays after a print was started: ten seconds. spPrintClick
    // ignores further prints while the text is there.
    tiPrinting->setInterval(10000);

    auto* pixels = new QHBoxLayout;
    pixels->addWidget(new QLabel(QStringLiteral("Pixels:"), paGrafLeft));
    pixels->addWidget(edPix);
    pixels->addStretch();
    pixels->addWidget(btPaint);
    auto* left = new QVBoxLayout(paGrafLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(sgShow, 1);
    left->addLayout(pixels);
    auto* bar = new QHBoxLayout;
    bar->addWidget(spFirst);
    bar->addWidget(spPrev);
    bar->addWidget(spNext);
    bar->addWidget(spLast);
    bar->addWidget(new QLabel(QStringLiteral("Page:"), tabGraf));
    bar->addWidget(laCurrPage);
    bar->addSpacing(20);
    bar->addWidget(cbSettings);
    bar->addWidget(spPrint);
    bar->addWidget(laPrinting);
    bar->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(paGrafLeft);
    body->addWidget(tcMon, 1);
    auto* layout = new QVBoxLayout(tabGraf);
    layout->addLayout(bar);
    layout->addLayout(body, 1);

    connect(sgShow, &QTableWidget::cellClicked, this, &TfmMon::sgShowClick);
    connect(btPaint, &QPushButton::clicked, this, [this] { fmMonitor.prompts().reportErrors(this, [this] { btPaintClick(); }); });
    connect(spFirst, &QToolButton::clicked, tcMon, &widgets::PagedLineChart::firstPage);
    connect(spPrev, &QToolButton::clicked, tcMon, &widgets::PagedLineChart::previousPage);
    connect(spNext, &QToolButton::clicked, tcMon, &widgets::PagedLineChart::nextPage);
    connect(spLast, &QToolButton::clicked, tcMon, &widgets::PagedLineChart::lastPage);
    connect(tcMon, &widgets::PagedLineChart::pageChanged, this,
            [this](int page) { laCurrPage->setText(QString::number(page)); });
    // Connected to clicked, which a setChecked call from code does not emit. Code that changes the
    // box must therefore update the panel and the menu caption itself.
    connect(cbSettings, &QCheckBox::clicked, this, &TfmMon::cbSettingsClick);
    connect(spPrint, &QToolButton::clicked, this, &TfmMon::spPrintClick);
    connect(tiPrinting, &QTimer::timeout, this, &TfmMon::tiPrintingTimer);
}

// Starts the background read of the statistics list. What depends on the list, the parameter file
// and then the server pages, is done in the answer handler, so this returns before the grid is
// filled.
void TfmMon::FormCreate()
{
    edPix->setText(fmMonitor.currMonPix);
    pcMon->setCurrentWidget(TabMonServer);
    // The statistics are listed first: the parameter file marks them, then the server pages are read.
    const auto listed = [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // A read the user broke ends without a message; other failures are shown. In both
            // cases the steps after this block still run, so the server pages are prepared even
            // without a list.
            if (!(answer.breakPressed && answer.broken()))
                fmMonitor.prompts().error(this, answer.error->text());
        } else {
            const oracle::Field* name = quStevec->fieldByName(QStringLiteral("NAME"));
            const oracle::Field* kind = quStevec->fieldByName(QStringLiteral("CLASS"));
            const oracle::Field* number = quStevec->fieldByName(QStringLiteral("STATISTIC#"));
            // The rows are copied out first, so the grid can be sized once before its cells are
            // set.
            QList<QStringList> rows;
            for (quStevec->first(); !quStevec->eof(); quStevec->next())
                rows.append({kNoMark, name->asString(), kind->asString(), number->asString()});
            sgParams->setRowCount(int(rows.size()));
            for (int row = 0; row < rows.size(); ++row)
                for (int column = 0; column < 4; ++column)
                    setCell(sgParams, row, column, rows[row][column]);
            // The number of listed statistics. It bounds the loops over sgParams that mark, save,
            // load and start.
            p_stevecVrst = int(rows.size());
        }
        quStevec->close();
        mnLoad->setEnabled(true);
        if (!fmMonitor.currMonInitFile.isEmpty())
            LoadParameters(QDir(fmMonitor.currMonInitDir).filePath(fmMonitor.currMonInitFile));
        prepareServerPages();
    };
    oracle::RunOptions options;
    options.callTimeLimitMs = kSampleCallLimitMs;
    quStevec->close();
    // Parameters mark the listed statistics: they are loaded once the list is there.
    mnLoad->setEnabled(false);
    try {
        paWait->open(*quStevec, listed, options);
    } catch (const oracle::OracleError& error) {
        // A read that cannot even start is passed to the same handler as one that failed later, so
        // Load is enabled again and the server pages are prepared on this path too.
        oracle::RunAnswer refused;
        refused.error = error;
        listed(refused);
    }
}

// The one record of whether a run is on. btStop is not among the controls handed to paWait, so
// this stays true while a sample is being taken.
bool TfmMon::sampling() const
{
    return btStop->isEnabled();
}

// Counts marks in the first `rows` rows. The count is also held to the grid's own size, so a
// larger `rows` does no harm.
int TfmMon::markedRows(QTableWidget* grid, int rows) const
{
    int marked = 0;
    for (int row = 0; row < rows && row < grid->rowCount(); ++row)
        if (cell(grid, row, 0) == kYes)
            ++marked;
    return marked;
}

// Counts the rows up to the first one without a statistic number. Before the first Start the grid
// has no rows and the result is 0, which callers take as nothing to chart.
int TfmMon::showRows() const
{
    int rows = 0;
    while (rows < sgShow->rowCount() && !cell(sgShow, rows, 2).isEmpty())
        ++rows;
    return rows;
}

// Flips the mark of one row. Setting a mark is refused with a message once `limit` rows are
// marked, while removing one is possible at any time, so a user at the limit first has to clear
// another row. Rows outside 0 to rows - 1 are ignored.
void TfmMon::ToggleMark(QTableWidget* grid, int row, int limit, int rows)
{
    if (row < 0 || row >= rows)
        return;
    if (cell(grid, row, 0) != kYes) {
        if (markedRows(grid, rows) == limit)
            fmMonitor.prompts().information(this, QStringLiteral("MAX   %1  WATCHING POINTS ENABLED").arg(limit));
        else
            setCell(grid, row, 0, kYes);
    } else {
        setCell(grid, row, 0, kNoMark);
    }
}

// Only the Show column reacts. The enabled test keeps the choice fixed during a run, as Start
// disables the grid and the samples are built for the statistics chosen then.
void TfmMon::sgParamsClick(int row, int column)
{
    if (column == 0 && sgParams->isEnabled())
        ToggleMark(sgParams, row, p_maxMonSel, p_stevecVrst);
}

// Changes the mark only; the chart keeps its lines until Paint reads the marks again.
void TfmMon::sgShowClick(int row, int column)
{
    if (column == 0)
        ToggleMark(sgShow, row, p_maxGrafSel, showRows());
}

// Works during a run as well: the text counts half-seconds, so typing 4 sets the timer to 4 * 500
// = 2000 ms without a new Start.
void TfmMon::edIntMinChange()
{
    // An interval that is no whole number of 1 or more leaves the timer as it was; Start says why.
    if (const std::optional<int> interval = monfile::intervalValue(edIntMin->text()))
        tiSessInfo->setInterval(*interval * 500);
}

// One session number and Each Session exclude each other, so typing a number clears the box and
// locks it. Emptying the field unlocks the box but does not bring the earlier tick back.
void TfmMon::edSessionChange()
{
    if (!edSession->text().isEmpty()) {
        cbEachSession->setChecked(false);
        cbEachSession->setEnabled(false);
    } else {
        cbEachSession->setEnabled(true);
    }
}

// Prepares quMon for a run in one of three forms: one session, each session by itself, or the sum
// over the sessions. They return the same three columns, so TakeSample needs no knowledge of the
// form in use. `session` must be empty or already checked with validSession, because it is
// converted here without a test.
void TfmMon::setSampleQuery(const QList<qint64>& chosen, const QString& session)
{
    QStringList binds;
    for (int i = 1; i <= chosen.size(); ++i)
        binds.append(QStringLiteral(":stat%1").arg(i));
    // The statistic numbers are bound, not written into the text. Two chosen statistics give
    // "statistic# in (:stat1,:stat2)".
    const QString in = QStringLiteral("statistic# in (") + binds.join(u',') + u')';
    quMon->close();
    // Clears the binds of the run before. After a run with five statistics, a run with three would
    // otherwise still carry stat4 and stat5, which its text does not mention.
    quMon->deleteVariables();
    if (!session.isEmpty())
        quMon->setSQL(QStringLiteral("select sid,statistic#,value from v$sesstat where ") + in +
                      QStringLiteral(" and sid=:sid order by statistic#"));
    else if (cbEachSession->isChecked())
        quMon->setSQL(QStringLiteral("select sid,statistic#,value from v$sesstat where ") + in +
                      QStringLiteral(" order by sid,statistic#"));
    else
        quMon->setSQL(QStringLiteral("select 999999 sid,statistic#,sum(value) value from v$sesstat where ") + in +
                      QStringLiteral(" group by statistic# order by statistic#"));
    for (int i = 0; i < chosen.size(); ++i) {
        const QString name = QStringLiteral("stat%1").arg(i + 1);
        quMon->declareVariable(name, oracle::VariableType::Integer);
        quMon->setVariable(name, chosen[i]);
    }
    if (!session.isEmpty()) {
        quMon->declareVariable(QStringLiteral("sid"), oracle::VariableType::Integer);
        quMon->setVariable(QStringLiteral("sid"), session.toLongLong());
    }
}

// Checks the interval, the session and the choice before changing anything, so a refused Start
// leaves the earlier samples and the chart as they were. After that it resets the run's state,
// locks the controls that define the run and takes the first sample at once instead of waiting for
// a tick.
void TfmMon::btStartClick()
{
    const std::optional<int> interval = monfile::intervalValue(edIntMin->text());
    if (!interval) {
        fmMonitor.prompts().error(this, QStringLiteral("Interval : \"%1\" is not a whole number from 1 to %2 "
                                                       "(half-seconds).")
                                            .arg(edIntMin->text())
                                            .arg(monfile::kMaxInterval));
        return;
    }
    const QString session = edSession->text().trimmed();
    if (!monfile::validSession(session)) {
        fmMonitor.prompts().error(this, QStringLiteral("Session: \"%1\" is not a session number.").arg(edSession->text()));
        return;
    }
    QList<qint64> chosen;
    QList<QStringList> shown;
    for (int row = 0; row < p_stevecVrst; ++row)
        if (cell(sgParams, row, 0) == kYes) {
            chosen.append(cell(sgParams, row, 3).toLongLong());
            // A chosen statistic begins unmarked in sgShow; which ones are drawn is a separate
            // choice with its own limit.
            shown.append({kNoMark, cell(sgParams, row, 1), cell(sgParams, row, 3)});
        }
    if (chosen.isEmpty()) {
        fmMonitor.prompts().information(this, QStringLiteral("Choose at least one parameter!"));
        return;
    }
    samples.clear();
    p_stevecGraf = 1;
    tiSessInfo->setInterval(*interval * 500);
    // Has to be read before sgShow is refilled below: p_bufIzbira holds row numbers of the old
    // list, and the same rows may soon hold other statistics. Going by statistic number lets a
    // line survive a move, say from row 3 to row 1.
    const QStringList charted = statisticsOfRows(sgShow, p_bufIzbira);
    sgShow->setRowCount(int(shown.size()));
    for (int row = 0; row < shown.size(); ++row)
        for (int column = 0; column < 3; ++column)
            setCell(sgShow, row, column, shown[row][column]);
    chosen_ = chosen;
    // Maps the rows of sgShow to value places in a sample. Both follow the order of `chosen`, so
    // three statistics give 1, 2, 3.
    showValues_.clear();
    for (int place = 1; place <= chosen.size(); ++place)
        showValues_.append(place);
    // The chart goes on with the statistics it showed that are still sampled, drawn from the new run's first
    // sample; with none of them left it waits for Paint.
    if (p_grafActive) {
        p_grafActive = markStatistics(sgShow, charted) > 0;
        PrepareSeries();
    }
    laPonovitve->clear();
    laAction->setText(QStringLiteral("MONITORING"));
    btStart->setEnabled(false);
    // Must come before TakeSample: an answer that finds sampling() false is thrown away.
    btStop->setEnabled(true);
    sgParams->setEnabled(false);
    edSession->setEnabled(false);
    mnLoad->setEnabled(false);
    setSampleQuery(chosen, session);
    // The timer starts only after the first sample is stored, and not at all if that sample
    // already filled the store or the user pressed Stop. The chart page then comes to the front.
    TakeSample([this] {
        if (sampling())
            tiSessInfo->start();
        ShowGraph();
    });
}

// Ends the run and unlocks the controls. It does not interrupt a sample under way; its answer sees
// sampling() false and is dropped. Calling it when no run is on only sets the same states again,
// as mnClearDataClick may do.
void TfmMon::btStopClick()
{
    laAction->setText(QStringLiteral("STOP MONITORING"));
    btStart->setEnabled(true);
    edIntMin->setEnabled(true);
    sgParams->setEnabled(true);
    edSession->setEnabled(true);
    mnLoad->setEnabled(true);
    btStop->setEnabled(false);
    tiSessInfo->stop();
}

// For a run that ends by itself. The timer is off before the message appears, so no tick can come
// while it is open.
void TfmMon::stopSampling(const QString& message)
{
    btStopClick();
    fmMonitor.prompts().error(this, message);
}

// Reads one sample in the background and calls `then` only after it was stored. A busy session
// restarts the timer for another try, a break by the user stops quietly, and other failures stop
// with a message. In none of these cases does `then` run, so a caller must not rely on it for
// clean-up.
void TfmMon::TakeSample(std::function<void()> then)
{
    const auto answered = [this, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            quMon->close();
            if (!sampling())
                return; // stopped meanwhile: the sample is not wanted
            if (answer.error->isSessionBusy()) {
                tiSessInfo->start(); // another window's statement: the next tick tries again
                return;
            }
            if (answer.breakPressed && answer.broken()) {
                btStopClick(); // the user broke the sample: sampling stops without a box
                return;
            }
            stopSampling(samplingFailure(*answer.error, *fmMonitor.osOracle));
            return;
        }
        if (!sampling()) {
            quMon->close();
            return;
        }
        // Uses the list fixed at Start, the same one setSampleQuery bound, and hands over session,
        // statistic and value row by row.
        samples::SampleBuilder builder(chosen_);
        // Read from the rows held, without moving the record: thousands of rows a tick.
        const oracle::RowStore& rows = quMon->rows();
        // The column positions are looked up once before the loop, so the names are not searched
        // again for each row.
        const int sid = quMon->fieldByName(QStringLiteral("SID"))->index();
        const int statistic = quMon->fieldByName(QStringLiteral("STATISTIC#"))->index();
        const int value = quMon->fieldByName(QStringLiteral("VALUE"))->index();
        // A null is taken as 0, so the integer of a null cell is not asked for.
        const auto integer = [&rows](int row, int column) { return rows.isNull(row, column) ? 0 : rows.integer(row, column); };
        for (int row = 0; row < rows.rowCount(); ++row)
            builder.add(integer(row, sid), integer(row, statistic), integer(row, value));
        quMon->close();
        samples.add(builder.finish());
        laPonovitve->setText(QString::number(p_ponovitve()));
        // The last sample that fits ends the run, yet `then` still follows so that this sample is
        // drawn too. That is why the callers test sampling() again before starting the timer.
        if (samples.full())
            btStopClick();
        then();
    };
    oracle::RunOptions options;
    options.callTimeLimitMs = kSampleCallLimitMs;
    try {
        paWait->open(*quMon, [this, answered](const oracle::RunAnswer& answer) {
            // Lowered before the answer is handled, as the read is over by then. The server pages
            // get their turn last, once the sample is dealt with and quMon is closed.
            sampleRunning_ = false;
            answered(answer);
            followServerPages();
        }, options);
        // Set only after open() has accepted the run, so a refusal leaves it false. The Stop
        // button reads it to tell a sample from a server page's read, which it must not break.
        sampleRunning_ = true;
    } catch (const oracle::OracleError& error) {
        // A refused start goes through the same handler as a failed answer, so a busy session is
        // tried again here as well.
        oracle::RunAnswer refused;
        refused.error = error;
        answered(refused);
    }
}

// A tick that meets a running read or another window's statement is skipped; the timer keeps going
// and the next tick tries again. A lost connection is looked for before that and ends the run.
void TfmMon::tiSessInfoTimer()
{
    if (paWait->running() || !sampling())
        return;
    if (!fmMonitor.osOracle->connected()) {
        stopSampling(kConnectionLost);
        return;
    }
    if (fmMonitor.osOracle->busyElsewhere())
        return;
    tiSessInfo->stop(); // no tick piles up behind the sample
    // The timer starts again only after the sample is drawn, so the time between samples is the
    // interval plus the time the read and the drawing take.
    TakeSample([this] {
        PlotNewSamples();
        if (sampling())
            tiSessInfo->start();
    });
}

// Puts the session number to chart into `filter`, or kNoFilter when the field is empty. On false
// the user has already been told why and `filter` is unchanged, so callers just return. The field
// is locked during a run but free after Stop, so Paint may ask for another session than the run
// was started with.
bool TfmMon::chartFilter(qint64& filter)
{
    const QString session = edSession->text().trimmed();
    if (!monfile::validSession(session)) {
        fmMonitor.prompts().error(this, QStringLiteral("Session: \"%1\" is not a session number.").arg(edSession->text()));
        return false;
    }
    filter = session.isEmpty() ? samples::kNoFilter : session.toLongLong();
    return true;
}

// Adds the samples from p_stevecGraf up to the newest to each line and moves the counter on. If 5
// is the next to draw and 7 samples exist, points 5, 6 and 7 are added and the counter becomes 8.
// Nothing happens while no chart is active, and the counter then stays, so the samples are not
// lost to a later Paint.
void TfmMon::PlotNewSamples()
{
    if (!p_grafActive)
        return;
    qint64 filter = samples::kNoFilter;
    if (!chartFilter(filter))
        return;
    // Has to be read before points are added, since they can add pages. Someone on page 3 of 3 is
    // taken along to page 4, while someone looking back at page 1 stays there.
    const bool following = tcMon->page() == tcMon->pageCount();
    const int first = p_stevecGraf;
    for (int s = p_stevecGraf; s <= p_ponovitve(); ++s) {
        // Line j belongs to the sgShow row in p_bufIzbira[j], and the sample number serves as the
        // horizontal position.
        for (int j = 0; j < p_grafIzbir; ++j)
            tcMon->addPoint(j, s, double(samples.value(s, valuePlace(p_bufIzbira[j]), filter)), samples.label(s));
        p_stevecGraf = s + 1;
    }
    if (p_stevecGraf != first && following)
        tcMon->setPage(tcMon->pageCount());
    else
        tcMon->redraw();
    laCurrPage->setText(QString::number(tcMon->page()));
}

// Takes an sgShow row numbered from 1 and gives the place of its value in a sample: row 3 reads
// entry 2 of the list. A row beyond the list stands for itself.
int TfmMon::valuePlace(int showRow) const
{
    return showValues_.value(showRow - 1, showRow);
}

// Rebuilds the chart's lines from the marks in sgShow and drops the points drawn so far. To see
// earlier samples again a caller must also set p_stevecGraf to 1 before plotting.
void TfmMon::PrepareSeries()
{
    tcMon->clearSeries();
    p_bufIzbira.clear();
    const int rows = showRows();
    for (int row = 0; row < rows && p_bufIzbira.size() < tcMon->seriesCount(); ++row)
        if (cell(sgShow, row, 0) == kYes) {
            tcMon->setSeries(int(p_bufIzbira.size()), cell(sgShow, row, 1), true);
            p_bufIzbira.append(row + 1);
        }
    p_grafIzbir = int(p_bufIzbira.size());
    tcMon->setScaleLastPage(true);
}

// Checks the page size and the session before anything changes, then redraws the chart from the
// first sample held. The page size is kept in currMonPix even when no statistic is marked, and
// FormCreate fills the field from it for the next window.
void TfmMon::btPaintClick()
{
    bool ok = false;
    const int points = edPix->text().trimmed().toInt(&ok);
    if (!ok || points < 1) {
        fmMonitor.prompts().error(this, QStringLiteral("Pixels: \"%1\" is not a whole number of points per page "
                                                       "of 1 or more.")
                                            .arg(edPix->text()));
        return;
    }
    qint64 filter = samples::kNoFilter;
    if (!chartFilter(filter))
        return;
    fmMonitor.currMonPix = QString::number(points);
    if (showRows() == 0 || markedRows(sgShow, showRows()) == 0)
        return;
    p_grafActive = true;
    PrepareSeries();
    tcMon->setPointsPerPage(points);
    // PrepareSeries emptied the lines, so plotting has to begin at sample 1 and not at the first
    // new one.
    p_stevecGraf = 1;
    PlotNewSamples();
}

// Brings the chart up to date and shows it. With no statistic marked there is nothing to draw, so
// the settings panel is opened, where the marks are set.
void TfmMon::ShowGraph()
{
    pcMon->setCurrentWidget(tabGraf);
    PlotNewSamples();
    if (markedRows(sgShow, showRows()) == 0) {
        paGrafLeft->show();
        // setChecked does not trigger cbSettingsClick, so the panel, the box and the menu caption
        // are brought into line one by one.
        cbSettings->setChecked(true);
        mnGrafSettings->setText(QStringLiteral("Settings OFF"));
    }
}

void TfmMon::mnShowClick()
{
    ShowGraph();
}

// Empties the chart and the samples but lets a run go on. The marks in sgShow stay, so Paint draws
// them again from the samples taken since.
void TfmMon::mnClearClick()
{
    p_grafActive = false;
    PrepareSeries();
    samples.clear();
    // Goes together with samples.clear(): new samples are numbered from 1 again, and an old
    // counter of 50 would keep the first 49 of them off the chart.
    p_stevecGraf = 1;
    laCurrPage->setText(QString::number(tcMon->page()));
}

void TfmMon::mnClearDataClick()
{
    if (!fmMonitor.prompts().question(this, QStringLiteral("Clearing monitor data?")))
        return;
    // Stops before clearing, so a sample still being read is dropped when it arrives instead of
    // landing in the emptied store.
    btStopClick();
    samples.clear();
    p_grafActive = false;
    PrepareSeries();
    p_stevecGraf = 1;
    laPonovitve->clear();
    laCurrPage->setText(QString::number(tcMon->page()));
}

void TfmMon::cbSettingsClick()
{
    paGrafLeft->setVisible(cbSettings->isChecked());
    mnGrafSettings->setText(cbSettings->isChecked() ? QStringLiteral("Settings OFF") : QStringLiteral("Settings ON"));
}

// With no run started yet there is nothing to choose from, so the user is told to define one
// instead.
void TfmMon::mnGrafSettingsClick()
{
    if (showRows() == 0) {
        fmMonitor.prompts().information(this, kDefineFirst);
        return;
    }
    cbSettings->setChecked(!cbSettings->isChecked());
    // Called by hand, because setChecked does not emit the clicked signal this handler is
    // connected to.
    cbSettingsClick();
}

// The text of laPrinting doubles as the sign that a print was just started; while it is not empty,
// another print is ignored.
void TfmMon::spPrintClick()
{
    if (!fmMonitor.prompts().question(this, QStringLiteral("PRINT?")))
        return;
    if (!laPrinting->text().isEmpty())
        return;
    laPrinting->setText(QStringLiteral("PRINTING"));
    // The print below holds up the event loop, so the label is given the chance to appear first.
    QApplication::processEvents();
    if (!printChart(*tcMon)) {
        laPrinting->clear();
        fmMonitor.prompts().error(this, QStringLiteral("No printer is set up: the chart was not printed."));
        return;
    }
    tiPrinting->start();
}

void TfmMon::tiPrintingTimer()
{
    laPrinting->clear();
    // The timer repeats by nature, so it is stopped after its first tick.
    tiPrinting->stop();
}

void TfmMon::mnSaveClick()
{
    const QString chosen = chooseSaveFile(fmMonitor.currMonInitDir, fmMonitor.currMonInitFile);
    if (chosen.isEmpty())
        return;
    // Adds the ending only where it is missing, whatever its case: "a.MON" stays, "a" becomes
    // "a.mon" and "a.txt" becomes "a.txt.mon".
    SaveParameters(chosen.endsWith(QStringLiteral(".mon"), Qt::CaseInsensitive) ? chosen
                                                                               : chosen + QStringLiteral(".mon"));
}

// Checks the interval and the session before the file is touched, so a refused save leaves an
// existing file as it was.
void TfmMon::SaveParameters(const QString& fileName)
{
    monfile::Parameters parameters;
    parameters.interval = monfile::intervalValue(edIntMin->text());
    if (!parameters.interval) {
        fmMonitor.prompts().error(this, QStringLiteral("Interval : \"%1\" is not a whole number from 1 to %2; "
                                                       "the parameters were not saved.")
                                            .arg(edIntMin->text())
                                            .arg(monfile::kMaxInterval));
        return;
    }
    if (!monfile::validSession(edSession->text())) {
        fmMonitor.prompts().error(this, QStringLiteral("Session: \"%1\" is not a session number; the parameters were "
                                                       "not saved.")
                                            .arg(edSession->text()));
        return;
    }
    parameters.session = edSession->text().trimmed();
    parameters.eachSession = cbEachSession->isChecked();
    QList<qint64> choice;
    for (int row = 0; row < p_stevecVrst; ++row)
        if (cell(sgParams, row, 0) == kYes)
            choice.append(cell(sgParams, row, 3).toLongLong());
    parameters.choice = choice;
    try {
        TextFile::save(fileName, monfile::write(parameters));
    } catch (const TextFileError& failure) {
        fmMonitor.prompts().error(this, QString::fromUtf8(failure.what()));
        return;
    }
    // Reached only after a successful write. It passes on the new path with the two fields that
    // the file dialogs and FormCreate start from.
    fmMonitor.FileDirName(QFileInfo(fileName).absoluteFilePath(), fmMonitor.currMonInitFile, fmMonitor.currMonInitDir);
}

void TfmMon::mnLoadClick()
{
    const QString chosen = chooseLoadFile(fmMonitor.currMonInitDir, fmMonitor.currMonInitFile);
    if (!chosen.isEmpty())
        LoadParameters(chosen);
}

// Reads and checks the whole file before any control changes, so false means the settings are
// still the earlier ones. A part that the file does not give leaves its field alone, except for
// the marks, which are cleared in any case. It needs the listed statistics in sgParams, which is
// why Load is disabled until they are there.
bool TfmMon::LoadParameters(const QString& fileName)
{
    monfile::ReadResult read;
    try {
        read = monfile::read(TextFile::load(fileName).lines);
    } catch (const TextFileError& failure) {
        fmMonitor.prompts().error(this, QString::fromUtf8(failure.what()));
        return false;
    }
    if (!read.parameters) {
        fmMonitor.prompts().error(this, QStringLiteral("The monitoring parameter file %1 cannot be used: %2.")
                                            .arg(QDir::toNativeSeparators(fileName), read.problem));
        return false;
    }
    const monfile::Parameters& parameters = *read.parameters;
    for (int row = 0; row < p_stevecVrst; ++row)
        setCell(sgParams, row, 0, kNoMark);
    if (parameters.interval)
        edIntMin->setText(QString::number(*parameters.interval));
    // Must come before Each Session below: setting the text runs edSessionChange at once, which
    // locks or unlocks that box.
    if (parameters.session)
        edSession->setText(*parameters.session);
    // A file that gives both a session number and Each Session ends up with the number alone, as
    // the box is locked by then.
    if (parameters.eachSession)
        cbEachSession->setChecked(*parameters.eachSession && cbEachSession->isEnabled());
    // Marks the row of each saved number. A number that is not listed is skipped, a repeated one
    // marks the same row again, and numbers beyond p_maxMonSel marks are left out without a
    // message.
    if (parameters.choice)
        for (qint64 item : *parameters.choice)
            for (int row = 0; row < p_stevecVrst; ++row)
                if (cell(sgParams, row, 3) == QString::number(item)) {
                    if (markedRows(sgParams, p_stevecVrst) < p_maxMonSel)
                        setCell(sgParams, row, 0, kYes);
                    break;
                }
    return true;
}
