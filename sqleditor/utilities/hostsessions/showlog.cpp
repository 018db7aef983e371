/*
 * Lists logins returned through a PL/SQL cursor and checks whether their sessions still exist. A
 * list run goes from the filter fields to quProc, whose cursor fills cursorQuery, and fillGrid
 * then either passes the fetched rows to the grid or sums them first. The check lists the logins
 * again and walks the grid one row at a time, each step started from the callback of the previous
 * statement. Because the statements answer later through paWait, anything that must follow a
 * result has to be placed in its callback. Grid rows count from 1 and columns from 0, and the
 * column numbers used here follow the order of the header arrays.
 */
#include "sqleditor/utilities/hostsessions/showlog.h"

#include "common/openwork.h"
#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/rowstore.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/hostsessions/hostsessionsql.h"
#include "sqleditor/utilities/hostsessions/logingrid.h"
#include "sqleditor/utilities/hostsessions/loginlog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <array>

namespace {

// Positions matter: the code reads column 6 (Stat), 9 (LoginFrom), 15 (Log_conn) and 16, which has
// an empty heading and holds the login's counter. Moving a heading does not move the data.
const char* const kEnglishHeaders[] = {"Cnt", "User", "OSuser", "Station", "DateFrom", "DateTO", "Stat", "Module(Ver)",
                                       "Time", "LoginFrom", "Block_gets", "Block_chg", "Cons_gets", "Cons_chg",
                                       "Phy_reads", "Log_conn", ""};
// Must have as many entries as the English array, 17. setTexts picks one of the two with a
// conditional inside a range-for, which only compiles while both arrays have the same type, length
// included.
const char* const kSlovenianHeaders[] = {"Štev", "Upor", "OSupor", "Postaja", "DatumOD", "DatumDO", "Stat",
                                         "Modul(Ver)", "Trajanje", "LoginFrom", "Block_gets", "Block_chg",
                                         "Cons_gets", "Cons_chg", "Phy_reads", "Povezava", ""};

// A pattern of a typed filter, or "ALL".
QString patternOrAll(const QLineEdit* edit)
{
    // Typing "AB" gives "AB%", a prefix match. The text is not trimmed, so a single space already
    // counts as a filter.
    return edit->text().isEmpty() ? QStringLiteral("ALL") : edit->text() + QLatin1Char('%');
}

} // namespace

// Builds the grid, the filter fields and the queries, then connects them. Nothing is listed on
// opening; the first list comes when the user presses btShow.
TfmShowLog::TfmShowLog(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmShowLog"));
    setWindowFlag(Qt::Window);
    resize(1100, 650);
    oracle::Session* session = fmMain.osOracle;
    paWait = new WindowWait(this);
    grid = new LoginGridModel(this);
    sgTerminate = new QTableView(this);
    sgTerminate->setObjectName(QStringLiteral("sgTerminate"));
    sgTerminate->setModel(grid);
    sgTerminate->verticalHeader()->setDefaultSectionSize(20);
    edIpl = windowparts::lineEdit(this, QStringLiteral("edIpl"));
    edDatum = windowparts::lineEdit(this, QStringLiteral("edDatum"), QDate::currentDate().toString(fmMain.shortDateFormat));
    edPostaja = windowparts::lineEdit(this, QStringLiteral("edPostaja"));
    edModul = windowparts::lineEdit(this, QStringLiteral("edModul"));
    cbSort = windowparts::comboBox(this, QStringLiteral("cbSort"));
    cbSort->addItems({QStringLiteral("UPORABNIK"), QStringLiteral("POSTAJA"), QStringLiteral("DATUMOD"),
                      QStringLiteral("DATUMDO"), QStringLiteral("MODUL")});
    edDolgo = windowparts::lineEdit(this, QStringLiteral("edDolgo"));
    edDolgo->setToolTip(QStringLiteral("Prikaz nedejavnih uporabnikov"));
    edDolgo->installEventFilter(this);
    cbUser = windowparts::checkBox(this, QStringLiteral("cbUser"), QStringLiteral("Sum"));
    cbUser->setToolTip(QStringLiteral("Sumarno po uporabniku"));
    cbPostaja = windowparts::checkBox(this, QStringLiteral("cbPostaja"), QStringLiteral("Sum"));
    cbPostaja->setToolTip(QStringLiteral("sumarno po postaji"));
    rbX = windowparts::radio(this, QStringLiteral("rbX"), QStringLiteral("sistemsko odjavljeni"));
    rbK = windowparts::radio(this, QStringLiteral("rbK"), QStringLiteral("nasilno odjavljeni"));
    rbO = windowparts::radio(this, QStringLiteral("rbO"), QStringLiteral("normalno odjavljeni"));
    rbP = windowparts::radio(this, QStringLiteral("rbP"), QStringLiteral("prijavljeni"));
    rbVsi = windowparts::radio(this, QStringLiteral("rbVsi"), QStringLiteral("vsi"));
    rbVsi->setChecked(true);
    cbEQ = windowparts::checkBox(this, QStringLiteral("cbEQ"), QStringLiteral("#"));
    btShow = windowparts::button(this, QStringLiteral("btShow"), QString::fromUtf8("&Prikaži"));
    btShow->setDefault(true);
    btCheck = windowparts::button(this, QStringLiteral("btCheck"), QString());
    btClose = windowparts::button(this, QStringLiteral("btClose"), QStringLiteral("Zapri"));

    quProc = new oracle::Query(session, this);
    quProc->setObjectName(QStringLiteral("quProc"));
    cursorQuery = new oracle::DataSet(session, this);
    cursorQuery->setObjectName(QStringLiteral("cursorQuery"));
    cursorQuery->setReadOnly(true);
    // fillGrid works on the stored rows as a whole, by taking them over or looping to rowCount, so
    // the complete result has to be fetched, not just a first batch.
    cursorQuery->setQueryAllRecords(true);
    quJeLogiran = windowparts::dataSet(session, this, QStringLiteral("quJeLogiran"), {hostsessions::sessionActiveSql()},
                                       {"povezava", "userName", "datum"});
    // Marks one login, chosen by its counter, with a new status. checkRows sets both variables
    // before each run.
    quLogOut = new oracle::Query(session, this);
    quLogOut->setObjectName(QStringLiteral("quLogOut"));
    quLogOut->setSQL(hostsessions::logOutSql());
    quLogOut->declareVariable(QStringLiteral("stevec"), oracle::VariableType::Integer);
    quLogOut->declareVariable(QStringLiteral("status"), oracle::VariableType::String);
    quCommit_ = new oracle::Query(session, this);
    quCommit_->setSQL(QStringLiteral("commit"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sgTerminate, 1);
    auto* filter = new QGridLayout;
    filter->addWidget(new QLabel(QStringLiteral("Uporabnik (IPL) :"), this), 0, 0);
    filter->addWidget(edIpl, 0, 1);
    filter->addWidget(cbUser, 0, 2);
    filter->addWidget(new QLabel(QStringLiteral("Datum od: "), this), 0, 3);
    filter->addWidget(edDatum, 0, 4);
    filter->addWidget(new QLabel(QStringLiteral("Sortiranje:"), this), 0, 5);
    filter->addWidget(cbSort, 0, 6);
    filter->addWidget(new QLabel(QStringLiteral("Postaja: "), this), 1, 0);
    filter->addWidget(edPostaja, 1, 1);
    filter->addWidget(cbPostaja, 1, 2);
    filter->addWidget(new QLabel(QStringLiteral("Modul:"), this), 1, 3);
    filter->addWidget(edModul, 1, 4);
    filter->addWidget(new QLabel(QStringLiteral("Neprijav.OD:"), this), 1, 5);
    filter->addWidget(edDolgo, 1, 6);
    auto* status = new QGroupBox(QStringLiteral("Satus"), this);
    auto* statusLayout = new QHBoxLayout(status);
    for (QWidget* widget : std::initializer_list<QWidget*>{rbX, rbK, rbO, rbP, rbVsi})
        statusLayout->addWidget(widget);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status);
    bottom->addWidget(cbEQ);
    bottom->addStretch(1);
    bottom->addWidget(btShow);
    bottom->addWidget(btCheck);
    bottom->addWidget(btClose);
    layout->addLayout(filter);
    layout->addLayout(bottom);

    paWait->setSessionControls({btShow, btCheck});
    connect(btShow, &QPushButton::clicked, this, [this] { fmMain.prompts().reportErrors(this, [this] { btShowClick(); }); });
    connect(btCheck, &QPushButton::clicked, this, [this] { fmMain.prompts().reportErrors(this, [this] { btCheckClick(); }); });
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);
    connect(sgTerminate, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // The model's rows start at 0 while the grid's cell functions start at 1, so the first
        // visible row is passed on as row 1.
        fmMain.prompts().reportErrors(this, [this, index] { sgTerminateClick(index.row() + 1); });
    });
    // The two sums exclude each other.
    connect(cbUser, &QCheckBox::toggled, this, [this](bool on) {
        // Only switching on acts on the other box. The toggled(false) this causes there does
        // nothing, so the two handlers cannot call each other endlessly, and both boxes may be
        // off.
        if (on)
            cbPostaja->setChecked(false);
    });
    connect(cbPostaja, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            cbUser->setChecked(false);
    });
    createWindow();
}

void TfmShowLog::setTexts()
{
    setWindowTitle(QStringLiteral("Prijava/Odjava"));
    QStringList headers;
    for (const char* header : slovenian() ? kSlovenianHeaders : kEnglishHeaders)
        headers.append(QString::fromUtf8(header));
    grid->setHeaders(headers);
    btCheck->setText(text("Check connections", "&Preveri prijavljene"));
    nNoConnection = text("CONNECTION CHANGED", "POVEZAVA NI AKTIVNA");
    paWait->setTexts(text("Running %1 s", "Izvajanje %1 s"), text("Break", "Prekini"));
}

bool TfmShowLog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edDolgo && event->type() == QEvent::MouseButtonPress)
        edDolgoClick();
    // The event is passed on after the field is filled, so the click still places the cursor as
    // usual.
    return EditorWindow<QWidget>::eventFilter(watched, event);
}

void TfmShowLog::edDolgoClick()
{
    // A date already typed is kept. Otherwise the field gets the day 365 days back, which is not
    // always the same calendar day: from 1 March 2024 it gives 2 March 2023, because 29 February
    // lies between.
    if (edDolgo->text().isEmpty())
        edDolgo->setText(QDate::currentDate().addDays(-365).toString(fmMain.shortDateFormat));
}

void TfmShowLog::showError(const oracle::OracleError& error)
{
    fmMain.prompts().error(this, error.text());
}

void TfmShowLog::btShowClick()
{
    showList({});
}

// Turns the filter fields into binds, runs the procedure and fills the grid. The optional then
// runs only after the list was fetched and fillGrid returned normally; after a failure or a break
// it is dropped, and the grid keeps its earlier content.
void TfmShowLog::showList(const std::function<void()>& then)
{
    // U sums by user, P by station, and X stands for no summing. cbUser is tested first.
    QChar grouping = cbUser->isChecked() ? QLatin1Char('U') : cbPostaja->isChecked() ? QLatin1Char('P') : QLatin1Char('X');
    QString terminate = rbX->isChecked()   ? QStringLiteral("X")
                        : rbK->isChecked() ? QStringLiteral("K")
                        : rbO->isChecked() ? QStringLiteral("O")
                        : rbP->isChecked() ? QStringLiteral("P")
                                           : QStringLiteral("A");
    // A filled edDolgo overrides both the status buttons and the sum boxes: the status becomes "?"
    // and the rows are summed by user. Its date also replaces edDatum in the dateFrom bind below.
    if (!edDolgo->text().isEmpty()) {
        terminate = QStringLiteral("?");
        grouping = QLatin1Char('U');
    }
    quProc->setSQL(hostsessions::getTerminateSql());
    for (const char* name : {"terminate", "dateFrom", "userIpl", "postaja", "modul", "notEQ", "ord"})
        quProc->declareVariable(QLatin1String(name), oracle::VariableType::String);
    // The procedure returns its rows through this cursor variable, so after quProc has run the
    // data is found in cursorQuery, not in quProc.
    quProc->setCursorVariable(QStringLiteral("curs"), cursorQuery);
    quProc->setVariable(QStringLiteral("terminate"), terminate);
    // The date is bound as a string, exactly as it stands in the field. The window's own defaults
    // are written in fmMain.shortDateFormat.
    quProc->setVariable(QStringLiteral("dateFrom"), edDolgo->text().isEmpty() ? edDatum->text() : edDolgo->text());
    quProc->setVariable(QStringLiteral("userIpl"), patternOrAll(edIpl));
    quProc->setVariable(QStringLiteral("postaja"), patternOrAll(edPostaja));
    quProc->setVariable(QStringLiteral("modul"), patternOrAll(edModul));
    quProc->setVariable(QStringLiteral("ord"), cbSort->currentText());
    quProc->setVariable(QStringLiteral("notEQ"), cbEQ->isChecked() ? QStringLiteral("D") : QStringLiteral("N"));
    // grouping is captured by value, so ticking a sum box while the statement runs cannot change
    // how its rows are grouped.
    paWait->execute(*quProc, [this, grouping, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!(answer.breakPressed && answer.broken()))
                showError(*answer.error);
            return;
        }
        fmMain.prompts().reportErrors(this, [this, grouping, then] {
            fillGrid(grouping);
            if (then)
                then();
        });
    });
}

// Moves the cursor's rows into the grid. Ungrouped logins are handed over as fetched, while
// grouped ones are read row by row and summed into a table.
void TfmShowLog::fillGrid(QChar grouping)
{
    loginlog::Table table;
    const loginlog::Grouping by = grouping == QLatin1Char('U')   ? loginlog::Grouping::User
                                  : grouping == QLatin1Char('P') ? loginlog::Grouping::Station
                                                                 : loginlog::Grouping::Login;
    loginlog::Grouper grouper(by, table);
    // With no open cursor the grid gets an empty table, which clears what an earlier list left
    // there.
    if (!cursorQuery->active()) {
        grid->setTable(std::move(table));
        return;
    }
    loginlog::LoginColumns columns{};
    // Field positions are looked up by name once, before the rows are taken or read, so the row
    // loop can work with plain indexes.
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i] = cursorQuery->fieldByName(QLatin1String(loginlog::kLoginColumns[i]))->index();
    if (by == loginlog::Grouping::Login) {
        // One row per login: the grid shows the fetched rows themselves.
        auto rows = std::make_unique<oracle::RowStore>();
        cursorQuery->takeRows(*rows);
        grid->setLogins(loginlog::LoginRows(std::move(rows), columns));
        return;
    }
    // This is a reference into cursorQuery, so the cursor may be closed only after the loop has
    // finished with it.
    const oracle::RowStore& rows = cursorQuery->rows();
    loginlog::Login login;
    for (int row = 0; row < rows.rowCount(); ++row) {
        loginlog::readLogin(rows, row, columns, login);
        grouper.add(login);
    }
    cursorQuery->close();
    grid->setTable(std::move(table));
    // Rows whose figures could not be read as numbers are named to the user, since the sums on
    // screen lack those figures. The grid is already filled when the message appears.
    if (!grouper.badRows().isEmpty()) {
        QStringList badRows;
        for (int row : grouper.badRows())
            badRows.append(QString::number(row));
        fmMain.prompts().error(this, text("Figures that are not numbers were left out of the sums, rows: ",
                                          "Številke, ki niso števila, niso sešteta, vrstice: ")
                                         + badRows.join(QStringLiteral(", ")));
    }
}

// Asks the database whether the session behind a grid row still exists. The answer arrives later
// through answered, which is called only when the query succeeded.
void TfmShowLog::IsSessionActive(int row, const std::function<void(bool)>& answered)
{
    quJeLogiran->setVariable(QStringLiteral("povezava"), grid->cell(row, 15));
    quJeLogiran->setVariable(QStringLiteral("userName"), grid->cell(row, 2));
    quJeLogiran->setVariable(QStringLiteral("datum"), grid->cell(row, 9));
    paWait->open(*quJeLogiran, [this, answered](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!(answer.breakPressed && answer.broken()))
                showError(*answer.error);
            return;
        }
        // No row and a zero in OBSTAJA both count as inactive.
        const bool active =
            !quJeLogiran->eof() && quJeLogiran->fieldByName(QStringLiteral("OBSTAJA"))->asInteger() != 0;
        // The result is read first and the data set closed before answered is called, because
        // checkRows uses that call to open the same data set for the next row.
        quJeLogiran->close();
        answered(active);
    });
}

void TfmShowLog::sgTerminateClick(int row)
{
    // Only rows with status P are looked up; a click on a row with another status does nothing.
    if (grid->cell(row, 6) != QLatin1String("P"))
        return;
    // The user hears only about a missing session. A live one gives no message.
    IsSessionActive(row, [this](bool active) {
        if (!active)
            fmMain.prompts().information(this, nNoConnection);
    });
}

void TfmShowLog::btCheckClick()
{
    // An empty user cell in the first row is taken as an empty list, so there is nothing to check.
    if (grid->cell(1, 1).isEmpty())
        return;
    // The check ends with a commit on the main session, which would also commit whatever else is
    // pending there. That work has to be settled first, and nothing starts if it is not.
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {text("Check connections", "Preveri prijavljene"), false}))
        return;
    // Sets the filter to status P and switches off the sum boxes before listing again. checkRows
    // then starts at row 1 with no marks and no bad counters, once the new list is in the grid.
    rbP->setChecked(true);
    cbUser->setChecked(false);
    cbPostaja->setChecked(false);
    showList([this] { checkRows(1, 0, {}); });
}

// Checks one row and calls itself for the next from the callback, so one statement runs at a time
// and the progress travels in the parameters. With three rows, the first alive, the second gone
// and the third gone with an unreadable counter, marked goes 0, 0, 1, 1; the call for row 4 then
// reports one bad counter and commits one mark.
void TfmShowLog::checkRows(int row, int marked, QStringList badCounters)
{
    if (row > grid->filledRows()) {
        if (!badCounters.isEmpty())
            fmMain.prompts().error(this, text("Log rows that are not numbers were not marked: ",
                                              "Številke prijave, ki niso števila, niso označene: ")
                                             + badCounters.join(QStringLiteral(", ")));
        // Without a mark nothing was changed, so no commit is sent.
        if (marked == 0)
            return;
        // The marks are the window's own work: committed, so that no other window's rollback drops them.
        paWait->execute(*quCommit_, [this](const oracle::RunAnswer& answer) {
            if (answer.failed() && !(answer.breakPressed && answer.broken()))
                showError(*answer.error);
        });
        return;
    }
    // The lambda is mutable because it appends to its own copy of badCounters.
    IsSessionActive(row, [this, row, marked, badCounters](bool active) mutable {
        if (active) {
            checkRows(row + 1, marked, badCounters);
            return;
        }
        bool number = false;
        // The conversion also fails on an empty cell. Such a row is skipped and reported at the
        // end, so that no statement runs with a counter of 0.
        const qlonglong counter = grid->cell(row, 16).toLongLong(&number);
        if (!number) {
            badCounters.append(grid->cell(row, 16));
            checkRows(row + 1, marked, badCounters);
            return;
        }
        quLogOut->setVariable(QStringLiteral("stevec"), counter);
        quLogOut->setVariable(QStringLiteral("status"), QStringLiteral("K"));
        paWait->execute(*quLogOut, [this, row, marked, badCounters](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                if (!(answer.breakPressed && answer.broken()))
                    showError(*answer.error);
                // Ends the walk early by jumping past the last row, for instance to row 11 of 10.
                // That enters the closing branch, which commits the marks already made.
                if (marked > 0)
                    checkRows(grid->filledRows() + 1, marked, badCounters);
                return;
            }
            // The grid is changed only after the update succeeded, so a row that failed keeps its
            // old status on screen.
            grid->setCell(row, 6, QStringLiteral("K"));
            checkRows(row + 1, marked + 1, badCounters);
        });
    });
}
