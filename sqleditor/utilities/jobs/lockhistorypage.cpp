// The lock window's action history page and its results page.
#include "sqleditor/utilities/jobs/lock.h"

#include "common/messagedlg.h"
#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/lockhistory.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The same form as Oracle's 'DD.MM.YYYY' in lastLockStatement, so edDatum holds one format whether
// FormShow or FindLastLockTime filled it.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// The newest row's minute less 15 and its day, from today, the last 30 days, the last year, or all rows.
QString lastLockStatement(int step)
{
    static const QString select = QStringLiteral(
        "select /*+ first_rows */to_char(max(mivo_util.mivo_lock.lockdate) -(15/1440),'HH24:MI') as TIME, "
        "to_char(max(mivo_util.mivo_lock.lockdate),'DD.MM.YYYY') as LDATE from mivo_util.mivo_lock ");
    // The window widens with the step, so a busy log is answered from today's rows and the whole
    // table is read only as a last resort. max() without a group by returns one row even when
    // nothing matches, with both columns null; FindLastLockTime tests for that null. With the
    // newest row at 10:05, TIME is "09:50".
    switch (step) {
    case 0:
        return select + QStringLiteral("where trunc(lockdate)>=trunc(sysdate) ");
    case 1:
        return select + QStringLiteral("where trunc(lockdate)>=trunc(sysdate)-30");
    case 2:
        return select + QStringLiteral("where trunc(lockdate)>=trunc(sysdate)-365");
    default:
        return QStringLiteral("select to_char(max(mivo_util.mivo_lock.lockdate) -(15/1440),'HH24:MI') as TIME, "
                              "to_char(max(mivo_util.mivo_lock.lockdate),'DD.MM.YYYY') as LDATE from mivo_util.mivo_lock");
    }
}

// Must equal the number of steps lastLockStatement knows, 0 to 3. A larger value would run the
// default statement over the whole table again; a smaller one would skip the widest searches.
const int kLastLockStatements = 4;

// Loads a built statement into a query that may still be open from an earlier run. btLRefreshClick
// uses it for the grid's quLog and withAllRows for quLogAll, so both run the same text with the
// same binds.
void bindAll(oracle::Query& query, const lockhistory::Statement& statement)
{
    query.close();
    query.setSQL(statement.lines);
    // The binds belong to the statement, so those declared for the previous one are dropped before
    // the new ones are declared.
    query.deleteVariables();
    for (const auto& [name, value] : statement.binds) {
        // The variable type follows the type held in the QVariant: a QDateTime becomes a Date, an
        // int or a qint64 an Integer, and anything else is bound as a String. A date put into the
        // statement as text would therefore be compared as text.
        oracle::VariableType type = oracle::VariableType::String;
        if (value.typeId() == QMetaType::QDateTime)
            type = oracle::VariableType::Date;
        else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            type = oracle::VariableType::Integer;
        query.declareVariable(name, type);
        query.setVariable(name, value);
    }
}

// An edit that may shrink to four fifths of its full width when the row gets tight: 100 gives a
// minimum of 80, and 36 gives 28 because the division is whole.
QLineEdit* shortEdit(QWidget* owner, const char* name, const QString& text, int width)
{
    QLineEdit* edit = windowparts::lineEdit(owner, QLatin1String(name), text);
    edit->setMaximumWidth(width);
    edit->setMinimumWidth(width * 4 / 5);
    return edit;
}

} // namespace

// Builds the queries first, because the grid is created on quLog, then the widgets, and connects
// the buttons last. Many labels and buttons start without a caption and get it from
// setHistoryTexts, which also needs the page to be in pcList already.
QWidget* TfmLock::createHistoryPage()
{
    oracle::Session* session = fmMain.osOracle;
    tabHist = new QWidget;
    tabHist->setObjectName(QStringLiteral("tabHist"));
    quLog = windowparts::dataSet(session, this, QStringLiteral("quLog"), {});
    quLogAll = windowparts::dataSet(session, this, QStringLiteral("quLogAll"), {});
    // The printable list and the replay of open locks work on the complete result, so this data
    // set fetches to the end instead of stopping at the rows a grid would show.
    quLogAll->setQueryAllRecords(true);
    quDeleteLog = new oracle::Query(session, this);
    // The comparison is strict and the date is bound at midnight, so rows of the given day itself
    // stay in the log.
    quDeleteLog->setSQL(QStringLiteral("delete mivo_util.mivo_lock where lockDate<:datum"));
    quDeleteLog->declareVariable(QStringLiteral("datum"), oracle::VariableType::Date);
    quTruncateTable = new oracle::Query(session, this);
    quTruncateTable->setSQL(QStringLiteral("truncate table mivo_util.mivo_lock"));
    // The minutes are compared as text with the day in front, which is right only while both
    // bounds carry the same day and two-digit hours and minutes: "9:05" would sort after "14:30".
    // btDetStatClick builds both bounds from edDatum. Messages starting with 'A' count as alarms
    // and the others as semaphores; with neither kind wanted, no row passes. A minute without
    // requests forms no group, so "<=" never lists it.
    quDetStat = windowparts::dataSet(
        session, this, QStringLiteral("quDetStat"),
        {QStringLiteral("select to_char(lockDate,'DD.MM.YYYY HH24:MI') cas, count(*) stevilo from mivo_util.mivo_lock "
                        "where to_char(lockdate,'DD.MM.YYYY HH24:MI')>=:datumOd and "
                        "to_char(lockDate,'DD.MM.YYYY HH24:MI')<=:datumDo and "
                        "( (:tipAlarm='D' and substr(lockmess,1,1)='A' ) or (:tipSem='D' and substr(lockmess,1,1)<>'A' ) ) "
                        "group by to_char(lockDate,'DD.MM.YYYY HH24:MI') "
                        "having (:tip='VECJE' and count(*)>=:stev) or (:tip='MANJSE' and count(*)<=:stev)")},
        {"datumOd", "datumDo", "tip", "tipAlarm", "tipSem"});
    quDetStat->declareVariable(QStringLiteral("stev"), oracle::VariableType::Integer);
    quDetStat->setQueryAllRecords(true);
    quLastLockTime = windowparts::dataSet(session, this, QStringLiteral("quLastLockTime"), {});

    auto* layout = new QVBoxLayout(tabHist);
    auto* top = new QHBoxLayout;
    dbgLog = windowparts::grid(tabHist, QStringLiteral("dbgLog"), quLog);
    // The hidden grid also serves as a flag: btLRefreshClick shows it after the first successful
    // refresh, and withAllRows refuses to run while it is hidden.
    dbgLog->setVisible(false);
    dbgLog->setToolTip(QStringLiteral("Double click - take value"));
    connect(dbgLog, &QAbstractItemView::doubleClicked, this, [this] { dbgLogDblClick(); });
    top->addWidget(dbgLog, 1);
    pcCB = new QStackedWidget(tabHist);
    pcCB->setObjectName(QStringLiteral("pcCB"));
    tabS = new QWidget(pcCB);
    tabS->setObjectName(QStringLiteral("tabS"));
    auto* semaphores = new QVBoxLayout(tabS);
    // Makes one check box and sets its initial state. The code in the caption is only for the
    // reader; the code sent to the statement comes from the table in btLRefreshClick, so the two
    // must be changed together.
    const auto box = [](QWidget* page, QVBoxLayout* to, const char* name, const char* caption, bool checked) {
        QCheckBox* check = windowparts::checkBox(page, QLatin1String(name), QString::fromUtf8(caption));
        check->setChecked(checked);
        to->addWidget(check);
        return check;
    };
    cbLock = box(tabS, semaphores, "cbLock", "Lock (Z#)", true);
    cbUnlock = box(tabS, semaphores, "cbUnlock", "Unlock (O#)", true);
    cbUnlockI = box(tabS, semaphores, "cbUnlockI", "Unlock Immediate (D#)", true);
    cbUnlockAll = box(tabS, semaphores, "cbUnlockAll", "Unlock All (F#)", false);
    cbCheck = box(tabS, semaphores, "cbCheck", "Check (S#)", false);
    cbShow = box(tabS, semaphores, "cbShow", "Show (P#)", false);
    cbEnd = box(tabS, semaphores, "cbEnd", "End (K#)", false);
    semaphores->addStretch(1);
    tabA = new QWidget(pcCB);
    tabA->setObjectName(QStringLiteral("tabA"));
    auto* alarms = new QVBoxLayout(tabA);
    cbAInterest = box(tabA, alarms, "cbAInterest", "Interest (AI#)", true);
    cbADelete = box(tabA, alarms, "cbADelete", "Delete (AB#)", true);
    cbAEnable = box(tabA, alarms, "cbAEnable", "Enable Alarm (AE#)", false);
    cbADisable = box(tabA, alarms, "cbADisable", "DisableAlarm (AD#)", false);
    cbAShow = box(tabA, alarms, "cbAShow", "Show (AS#)", false);
    cbANotify = box(tabA, alarms, "cbANotify", "Notify (AA#)", false);
    alarms->addStretch(1);
    // A QStackedWidget shows the first page added to it, so the semaphore boxes appear until
    // rbLSemaphorClick switches the stack.
    pcCB->addWidget(tabS);
    pcCB->addWidget(tabA);
    top->addWidget(pcCB);
    layout->addLayout(top, 1);

    auto* Panel4 = new QWidget(tabHist);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* filters = new QGridLayout(Panel4);
    rbLSemaphor = windowparts::radio(Panel4, QStringLiteral("rbLSemaphor"), QStringLiteral("Semaphor"));
    rbLAlarm = windowparts::radio(Panel4, QStringLiteral("rbLAlarm"), QStringLiteral("Alarm"));
    windowparts::group(Panel4, rbLSemaphor, rbLAlarm, true);
    laLconn = windowparts::label(Panel4, QStringLiteral("laLconn"));
    edLConn = windowparts::lineEdit(Panel4, QStringLiteral("edLConn"));
    laLType = windowparts::label(Panel4, QStringLiteral("laLType"));
    edLType = windowparts::lineEdit(Panel4, QStringLiteral("edLType"));
    laLValue = windowparts::label(Panel4, QStringLiteral("laLValue"));
    edLValue = windowparts::lineEdit(Panel4, QStringLiteral("edLValue"));
    lalTraja = windowparts::label(Panel4, QStringLiteral("lalTraja"));
    edLTraja = shortEdit(Panel4, "edLTraja", QStringLiteral("0"), 60);
    laLdate = windowparts::label(Panel4, QStringLiteral("laLdate"));
    edLDate = shortEdit(Panel4, "edLDate", QString(), 100);
    laTimeFrom = windowparts::label(Panel4, QStringLiteral("laTimeFrom"), QStringLiteral("Ura od :"));
    edTimeFrom = shortEdit(Panel4, "edTimeFrom", QString(), 70);
    laTimeTo = windowparts::label(Panel4, QStringLiteral("laTimeTo"), QStringLiteral("Ura do :"));
    edTimeTo = shortEdit(Panel4, "edTimeTo", QString(), 70);
    laLUser = windowparts::label(Panel4, QStringLiteral("laLUser"), QStringLiteral("User:"));
    edLUser = windowparts::upperEdit(Panel4, QStringLiteral("edLUser"));
    btLRefresh = new QPushButton(Panel4);
    btLRefresh->setObjectName(QStringLiteral("btLRefresh"));
    btLRefresh->setDefault(true);
    spPrint = windowparts::speedButton(Panel4, QStringLiteral("spPrint"), QString(), QStringLiteral("Prepare fro print"));
    int column = 0;
    // The element type is spelled out because the widgets are of different classes and a plain
    // braced list could not deduce a common pointer type. The list order is the column order, and
    // the counter starts again at 0 for the second row.
    for (QWidget* widget : std::initializer_list<QWidget*>{rbLSemaphor, laLconn, edLConn, laLType, edLType, laLValue,
                                                           edLValue, lalTraja, edLTraja})
        filters->addWidget(widget, 0, column++);
    filters->addWidget(new QLabel(QStringLiteral("s"), Panel4), 0, column++);
    column = 0;
    for (QWidget* widget : std::initializer_list<QWidget*>{rbLAlarm, laLdate, edLDate, laTimeFrom, edTimeFrom, laTimeTo,
                                                           edTimeTo, laLUser, edLUser, btLRefresh, spPrint})
        filters->addWidget(widget, 1, column++);
    layout->addWidget(Panel4);

    auto* lower = new QHBoxLayout;
    laDeleteLog = windowparts::label(tabHist, QStringLiteral("laDeleteLog"));
    edDateDelete = shortEdit(tabHist, "edDateDelete", QString(), 100);
    btLogDelete = windowparts::button(tabHist, QStringLiteral("btLogDelete"), QStringLiteral("OK"));
    btTruncateTable = windowparts::button(tabHist, QStringLiteral("btTruncateTable"), QString());
    btListOpen = windowparts::button(tabHist, QStringLiteral("btListOpen"), QString());
    for (QWidget* widget : std::initializer_list<QWidget*>{laDeleteLog, edDateDelete, btLogDelete, btTruncateTable, btListOpen})
        lower->addWidget(widget);
    lower->addSpacing(20);
    edDatum = shortEdit(tabHist, "edDatum", QString(), 100);
    edNr = shortEdit(tabHist, "edNr", QStringLiteral("0"), 60);
    rbVecje = windowparts::radio(tabHist, QStringLiteral("rbVecje"), QStringLiteral(">="));
    rbManjse = windowparts::radio(tabHist, QStringLiteral("rbManjse"), QStringLiteral("<="));
    windowparts::group(tabHist, rbVecje, rbManjse, true);
    // Hour and minute have their own edits; minuteBound joins them with the day from edDatum. The
    // preset range runs from 14:30 to 16:00.
    edOdUra = shortEdit(tabHist, "edOdUra", QStringLiteral("14"), 36);
    edOdMin = shortEdit(tabHist, "edOdMin", QStringLiteral("30"), 36);
    edDoUra = shortEdit(tabHist, "edDoUra", QStringLiteral("16"), 36);
    edDoMin = shortEdit(tabHist, "edDoMin", QStringLiteral("00"), 36);
    cbSemaphor = windowparts::checkBox(tabHist, QStringLiteral("cbSemaphor"), QStringLiteral("Semaphor"));
    cbSemaphor->setChecked(true);
    cbAlarm = windowparts::checkBox(tabHist, QStringLiteral("cbAlarm"), QStringLiteral("Alarm"));
    cbAlarm->setChecked(true);
    btDetStat = windowparts::button(tabHist, QStringLiteral("btDetStat"), QString());
    for (QWidget* widget : std::initializer_list<QWidget*>{
             new QLabel(QStringLiteral("Date:"), tabHist), edDatum, new QLabel(QStringLiteral("Nr.:"), tabHist), edNr,
             rbVecje, rbManjse, new QLabel(QStringLiteral("From:"), tabHist), edOdUra, new QLabel(QStringLiteral(":"), tabHist),
             edOdMin, new QLabel(QStringLiteral("To:"), tabHist), edDoUra, new QLabel(QStringLiteral(":"), tabHist), edDoMin,
             cbSemaphor, cbAlarm, btDetStat})
        lower->addWidget(widget);
    lower->addStretch(1);
    layout->addLayout(lower);

    // Wraps a click so that the handler runs inside reportErrors with this window as the owner. A
    // new button of this page should be connected through it, with a handler that takes no
    // arguments.
    const auto on = [this](QAbstractButton* button, void (TfmLock::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btLRefresh, &TfmLock::btLRefreshClick);
    on(rbLSemaphor, &TfmLock::rbLSemaphorClick);
    // Both radio buttons can share one handler because it reads which of them is checked and does
    // not care who sent the click.
    on(rbLAlarm, &TfmLock::rbLSemaphorClick);
    on(btLogDelete, &TfmLock::btLogDeleteClick);
    on(btTruncateTable, &TfmLock::btTruncateTableClick);
    on(spPrint, &TfmLock::spPrintClick);
    on(btListOpen, &TfmLock::btListOpenClick);
    on(btDetStat, &TfmLock::btDetStatClick);
    return tabHist;
}

// Builds the results page around one editor that is refilled for each result. The tab width has to
// be computed before the first setResultsText, which reads it and installs the first document.
QWidget* TfmLock::createResultsPage()
{
    tabMemo = new QWidget;
    tabMemo->setObjectName(QStringLiteral("tabMemo"));
    auto* layout = new QVBoxLayout(tabMemo);
    // An editor component rather than a text document: a printable list of a million lines goes in as one
    // text, with no block laid out per line. Tabs keep the width a plain memo gives them.
    meTmp = new QsciScintilla(tabMemo);
    meTmp->setObjectName(QStringLiteral("meTmp"));
    // Scintilla shows margin 1, the symbol margin, by default; width 0 removes it so that the text
    // starts at the left edge.
    meTmp->setMarginWidth(1, 0);
    // The horizontal scroll bar follows the widest line shown, as a memo's does.
    meTmp->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1L);
    // Tracking only widens the scroll range. It has to start from 1 pixel, because Scintilla's
    // default of 2000 would leave a scroll bar under short lines.
    meTmp->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1L);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    meTmp->setFont(font);
    // Turns a tab stop of 80 pixels into a number of blanks, the unit the editor expects. A blank
    // 7 pixels wide gives 80 / 7 = 11.4, so 11; the lower limit of 1 keeps the width usable with a
    // very wide font.
    resultsTabWidth_ = std::max(1, qRound(80.0 / QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '))));
    setResultsText({});
    layout->addWidget(meTmp, 1);
    auto* bottom = new QHBoxLayout;
    btNazaj = windowparts::button(tabMemo, QStringLiteral("btNazaj"), QString());
    bottom->addWidget(btNazaj);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    connect(btNazaj, &QPushButton::clicked, this, &TfmLock::btNazajClick);
    return tabMemo;
}

// Puts the captions in the current language. Both pages must already be built and added to pcList,
// since indexOf gives -1 for a page it does not hold. It also fills nizWrongDate and nizPrepare,
// which are used later by inputError, btLogDeleteClick and withAllRows.
void TfmLock::setHistoryTexts()
{
    pcList->setTabText(pcList->indexOf(tabHist), text("Action history", "Zgodovina zaklepanj"));
    pcList->setTabText(pcList->indexOf(tabMemo), text("Results", "Rezultati"));
    btNazaj->setText(text("Back", "Nazaj"));
    nizWrongDate = text("Wrong DATE !", "Napačen datum !");
    nizPrepare = text("First, prepare data with Refresh button !", "Najprej pripravi podatke z gumbom Osveži !");
    rbLSemaphor->setText(text("Semaphor", "Semafor"));
    laLconn->setText(text("Connection :", "Povezava:"));
    laLType->setText(text("Type :", "Tip:"));
    laLValue->setText(text("Value:", "Vrednost:"));
    laLdate->setText(text("Date :", "Datum>="));
    btLRefresh->setText(text("&Refresh", "Osveži"));
    spPrint->setText(text("Prepare", "Pripravi"));
    laDeleteLog->setText(text("Delete log <", "Briši log <"));
    btLogDelete->setText(text("OK", "Briši"));
    lalTraja->setText(text("Duration>=", "Trajanje>="));
    btTruncateTable->setText(text("&Delete complete Log", "Brisanje celotnih logov"));
    btListOpen->setText(text("&List all open Locks", "Prikaz odprtih semaforjev"));
    btDetStat->setText(text("&Detailed statistic", "&Detailed statistic"));
    cbLock->setText(text("Lock (Z#)", "Zakleni (Z#)"));
    cbUnlock->setText(text("Unlock (O#)", "Odkleni (O#)"));
    cbUnlockI->setText(text("Unlock Immediate (D#)", "Odkleni nasilno (D#)"));
    cbUnlockAll->setText(text("Unlock All (F#)", "Odkleni vse  (F#)"));
    cbCheck->setText(text("Check (S#)", "Preveri status semaforjev (S#)"));
    cbShow->setText(text("Show (P#)", "Prikaz semaforjev  (P#)"));
    cbEnd->setText(text("End (K#)", " (K#)"));
    cbAInterest->setText(text("Interest (AI#)", "Notifikacija (AI#)"));
    cbADelete->setText(text("Delete (AB#)", "Brisanje notifikacije (AB#)"));
    cbAEnable->setText(text("Enable Alarm (AE#)", "Alarmi vklopljeni (AE#)"));
    cbADisable->setText(text("DisableAlarm (AD#)", "Alarmi izklopljeni (AD#)"));
    cbAShow->setText(text("Show (AS#)", "Prikaz alarmov (AS#)"));
}

// Returns true only for an explicit yes. In Slovenian the question goes through IMessageDlg and
// its result is compared with mrYes; otherwise the main window's prompts ask it.
bool TfmLock::AskYesNo(const QString& question)
{
    if (slovenian())
        return IMessageDlg(question, mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
    return fmMain.prompts().question(this, question);
}

// Takes the same two routes as AskYesNo, chosen by slovenian(), but has no answer to return.
void TfmLock::ShowNotice(const QString& notice)
{
    if (slovenian())
        IMessageDlg(notice, mtInformation, {mbYes}, 0);
    else
        fmMain.prompts().information(this, notice);
}

// Turns an InputError raised by the lockhistory functions, or built by btDetStatClick, into a
// message in the current language. `edit` may be null when the faulty field cannot be told; the
// focus then stays where it is.
void TfmLock::inputError(const lockhistory::InputError& error, QLineEdit* edit)
{
    using lockhistory::InputError;
    QString message;
    switch (error.field) {
    case InputError::Date:
        // Text made of blanks counts as empty and gets its own message; anything else is quoted
        // back as it was typed.
        message = error.text.trimmed().isEmpty() ? QStringLiteral("Datum ne sme biti prazen!") : nizWrongDate + QLatin1Char(' ') + error.text;
        break;
    case InputError::TimeFrom:
        message = error.text.trimmed().isEmpty() ? QStringLiteral("Ura od ne sme biti prazna!")
                                                 : text("Wrong time \"From\": ", "Napačna ura od: ") + error.text;
        break;
    case InputError::TimeTo:
        message = text("Wrong time \"To\": ", "Napačna ura do: ") + error.text;
        break;
    case InputError::Duration:
        message = text("Duration must be a whole number of seconds: ", "Trajanje mora biti celo število sekund: ") + error.text;
        break;
    case InputError::Number:
        message = text("\"Nr.\" must be a whole number: ", "\"Nr.\" mora biti celo število: ") + error.text;
        break;
    case InputError::Hour:
        message = text("Wrong hour: ", "Napačna ura: ") + error.text;
        break;
    case InputError::Minute:
        message = text("Wrong minutes: ", "Napačne minute: ") + error.text;
        break;
    }
    fmMain.prompts().error(this, message);
    // The focus moves after the message has been shown, so the user lands in the field to be
    // corrected.
    if (edit)
        edit->setFocus();
}

// Only the visible set of boxes matters: btLRefreshClick reads the codes of the chosen kind and
// ignores what is checked on the other page.
void TfmLock::rbLSemaphorClick()
{
    pcCB->setCurrentWidget(rbLAlarm->isChecked() ? tabA : tabS);
}

// Collects the fields into a filter, lets historyStatement turn it into text and binds, and opens
// quLog with them. The statement is kept in lastStatement_, so withAllRows can later fetch the
// same selection even if the fields have been edited since.
void TfmLock::btLRefreshClick()
{
    lockhistory::HistoryFilter filter;
    filter.alarms = rbLAlarm->isChecked();
    // Ties each box to the code it stands for in the log. With the initial settings the semaphore
    // page yields Z#, O# and D#, and the alarm page AI# and AB#.
    const QList<QPair<QCheckBox*, const char*>> codes =
        filter.alarms ? QList<QPair<QCheckBox*, const char*>>{{cbAInterest, "AI#"}, {cbADelete, "AB#"}, {cbAEnable, "AE#"},
                                                             {cbADisable, "AD#"}, {cbAShow, "AS#"}, {cbANotify, "AA#"}}
                      : QList<QPair<QCheckBox*, const char*>>{{cbLock, "Z#"},     {cbUnlock, "O#"}, {cbUnlockI, "D#"},
                                                             {cbUnlockAll, "F#"}, {cbCheck, "S#"},  {cbShow, "P#"},
                                                             {cbEnd, "K#"}};
    for (const auto& [check, code] : codes) {
        if (check->isChecked())
            filter.codes.append(QLatin1String(code));
    }
    filter.type = edLType->text();
    filter.value = edLValue->text();
    filter.duration = edLTraja->text();
    filter.connections = edLConn->text();
    filter.users = edLUser->text();
    filter.date = edLDate->text();
    filter.timeFrom = edTimeFrom->text();
    filter.timeTo = edTimeTo->text();
    try {
        // When the input cannot be used the exception leaves before the assignment, so
        // lastStatement_ keeps the former statement and the rows in the grid are not touched.
        lastStatement_ = lockhistory::historyStatement(filter, QDate::currentDate());
    } catch (const lockhistory::InputError& error) {
        const QMap<int, QLineEdit*> edits = {{lockhistory::InputError::Date, edLDate},
                                             {lockhistory::InputError::TimeFrom, edTimeFrom},
                                             {lockhistory::InputError::TimeTo, edTimeTo},
                                             {lockhistory::InputError::Duration, edLTraja}};
        // A field missing from the map yields a null pointer, which inputError accepts.
        inputError(error, edits.value(error.field));
        return;
    }
    bindAll(*quLog, lastStatement_);
    paWait->open(*quLog, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // A run that the user stopped ends as a failure too. It is passed over silently, but
            // only if the break was pressed and the error is really the one of a broken call;
            // other errors are shown.
            if (!(answer.breakPressed && answer.broken()))
                showError(*answer.error);
            return;
        }
        static const QList<QPair<const char*, const char*>> titles = {
            {"LOCKDATE", "Lock Date"},   {"LOCKRESP", "Response"},         {"LOCKUSER", "User"},
            {"LOCKCONN", "Connection"},  {"LOCKSEJA", "Oracle SID"},       {"LOCKMESS", "Lock Data"},
            {"DURATIONINSEC", "Duration in sec"}, {"LOCKHASH", "Hash value"}, {"LOCKSERI", "Lock Seri"}};
        // The labels are set after the open, when the result's fields can be looked up. A column
        // the result does not have is skipped.
        for (const auto& [name, title] : titles) {
            if (oracle::Field* field = quLog->findField(QLatin1String(name)))
                field->setDisplayLabel(QLatin1String(title));
        }
        // From here on withAllRows accepts lastStatement_ as prepared.
        dbgLog->setVisible(true);
    });
}

// Copies the value part of the clicked row's message into the filter. Nothing is fetched until the
// next refresh, and a closed or empty list is ignored.
void TfmLock::dbgLogDblClick()
{
    if (quLog->active() && !quLog->isEmpty())
        edLValue->setText(lockhistory::SplitLockMess(quLog->fieldByName(QStringLiteral("LOCKMESS"))->asString()).value);
}

// Runs the refresh with what the filter fields hold now, not with lastStatement_, so the grid
// drops the deleted rows.
void TfmLock::refreshAfterDelete()
{
    btLRefreshClick();
}

// Checks the date, asks, deletes, commits and refreshes, in that order. The later steps hang on
// the success of the earlier ones, so a failed delete is neither committed nor followed by a
// refresh.
void TfmLock::btLogDeleteClick()
{
    const QDate before = lockhistory::parseDate(edDateDelete->text());
    if (!before.isValid()) {
        fmMain.prompts().error(this, nizWrongDate);
        edDateDelete->setFocus();
        return;
    }
    // mayCommit is asked only after the user has said yes, because the right side of || is not
    // evaluated once the left side has decided.
    if (!AskYesNo(QStringLiteral("POTRDI BRISANJE DATOTEKE LOGOV !")) || !mayCommit("Deleting the lock log", "Brisanje logov"))
        return;
    // Midnight at the start of the day: for 5.3.2024 the last row deleted can be from 04.03.2024
    // 23:59:59.
    quDeleteLog->setVariable(QStringLiteral("datum"), QDateTime(before, QTime(0, 0)));
    // The commit is started from the delete's success callback because the calls report back
    // through callbacks; placed after this statement, it would not be tied to the delete's
    // outcome.
    Panel1->run(*quDeleteLog, [this] { Panel1->run(*Panel1->quCommit, [this] { refreshAfterDelete(); },
                                                   [this](const oracle::OracleError& error) { showError(error); }); },
                [this](const oracle::OracleError& error) { showError(error); });
}

// Empties the whole log. TRUNCATE is DDL, which Oracle commits by itself together with whatever
// the session had pending, so there is no commit step as in btLogDeleteClick and no way to roll
// back.
void TfmLock::btTruncateTableClick()
{
    if (!AskYesNo(QStringLiteral("POTRDI BRISANJE DATOTEKE LOGOV !")) || !mayCommit("Deleting the lock log", "Brisanje logov"))
        return;
    Panel1->run(*quTruncateTable, [this] { refreshAfterDelete(); },
                [this](const oracle::OracleError& error) { showError(error); });
}

// Fetches the complete result of the last refresh into quLogAll, calls `walk` on it and closes it.
// Using a second data set leaves the grid's rows and current row alone. `walk` is not called when
// nothing is prepared or the open fails.
void TfmLock::withAllRows(const std::function<void()>& walk)
{
    // isHidden tells whether the grid itself was hidden. isVisible would also be false whenever
    // another tab is in front, although the data is prepared.
    if (dbgLog->isHidden()) {
        ShowNotice(nizPrepare);
        return;
    }
    bindAll(*quLogAll, lastStatement_);
    // `walk` is captured by value, because the answer may come after this method has returned and
    // the caller's function object is gone.
    paWait->open(*quLogAll, [this, walk](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!(answer.breakPressed && answer.broken()))
                showError(*answer.error);
            return;
        }
        // `walk` must take what it needs before it returns, since the rows are closed right after
        // it.
        walk();
        quLogAll->close();
    });
}

namespace {

// printableList reads the row store directly and wants column numbers; they are looked up by name,
// so the order of the select list may change.
int columnOf(oracle::DataSet& rows, const QString& name)
{
    return rows.fieldByName(name)->index();
}

// Copies the rows out of the data set in the order of the list, moving its cursor to the end.
// openLocks does its own ordering, so none is needed here.
QList<lockhistory::LogRow> logRows(oracle::DataSet& rows)
{
    QList<lockhistory::LogRow> result;
    result.reserve(rows.recordCount());
    // The fields are looked up once; they follow the current row as the loop moves on, which saves
    // three searches by name per row.
    oracle::Field* date = rows.fieldByName(QStringLiteral("LOCKDATE"));
    oracle::Field* message = rows.fieldByName(QStringLiteral("LOCKMESS"));
    oracle::Field* response = rows.fieldByName(QStringLiteral("LOCKRESP"));
    for (rows.first(); !rows.eof(); rows.next()) {
        const QDateTime at = date->asDateTime();
        result.append({at, at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), message->asString(), response->asString()});
    }
    return result;
}

} // namespace

void TfmLock::setResultsText(const QByteArray& utf8)
{
    // A new document sized for the text: the former one's memory goes back at once, and the text goes in
    // without room being made twice, without an undo step and without the change being told as text to
    // anyone listening (which would turn a million lines back into a text of their own). The document
    // keeps no styles: there is no lexer.
    auto* document = reinterpret_cast<void*>(
        meTmp->SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, static_cast<unsigned long>(utf8.size() + 1),
                             static_cast<long>(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE)));
    // The editor takes its own reference to the new document and drops the one to the old. The new
    // document was created with a reference for the creator, which the next call gives back,
    // leaving the editor as the only owner. Releasing first would destroy the document; not
    // releasing would leak one per result.
    meTmp->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document);
    meTmp->SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
    // Encoding and tab width belong to the document and not to the view, so they are set again
    // after each switch and before the text goes in.
    meTmp->setUtf8(true);
    meTmp->setTabWidth(resultsTabWidth_);
    // The event mask is saved so that the listeners the editor relies on are restored exactly.
    // Undo recording is switched back on before the mask, after the text is in.
    const long events = meTmp->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
    meTmp->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0L);
    meTmp->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    // SCI_SETTEXT reads up to the first zero byte. QByteArray ends its data with one and returns a
    // valid pointer even when it is empty, so an empty result simply clears the page.
    meTmp->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, utf8.constData());
    meTmp->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1L);
    meTmp->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, events);
}

// The text is in place before the tab comes to the front, so the previous result does not flash
// up.
void TfmLock::showResults(const QByteArray& utf8)
{
    setResultsText(utf8);
    pcList->setCurrentWidget(tabMemo);
}

void TfmLock::spPrintClick()
{
    withAllRows([this] {
        p_lastTab = tabList;
        // The columns are looked up inside the callback, when quLogAll is open with the current
        // statement. Unlike logRows, this route copies no row into a LogRow, which matters for
        // very long lists.
        showResults(lockhistory::printableList(quLogAll->rows(), columnOf(*quLogAll, QStringLiteral("LOCKDATE")),
                                               columnOf(*quLogAll, QStringLiteral("LOCKMESS")),
                                               columnOf(*quLogAll, QStringLiteral("LOCKRESP"))));
    });
}

// Runs the full result through logRows and openLocks and joins the lines with "\n". When no lock
// is open the page stays empty.
void TfmLock::btListOpenClick()
{
    withAllRows([this] { showResults(lockhistory::openLocks(logRows(*quLogAll)).join(QLatin1Char('\n')).toUtf8()); });
}

// Checks both bounds and the number before touching quDetStat, then counts the requests per minute
// between them. It has its own query and fields, so no earlier refresh is needed.
void TfmLock::btDetStatClick()
{
    QString from;
    QString to;
    try {
        from = lockhistory::minuteBound(edDatum->text(), edOdUra->text(), edOdMin->text());
        to = lockhistory::minuteBound(edDatum->text(), edDoUra->text(), edDoMin->text());
    } catch (const lockhistory::InputError& error) {
        // Only the day has a single edit. A wrong hour or minute may come from either the From or
        // the To pair, so no edit is focused for it.
        inputError(error, error.field == lockhistory::InputError::Date ? edDatum : nullptr);
        return;
    }
    bool isNumber = false;
    // Blanks around the number are accepted; an empty field, "2.5" or a number beyond 64 bits is
    // refused.
    const qint64 least = edNr->text().trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        inputError({lockhistory::InputError::Number, edNr->text()}, edNr);
        return;
    }
    quDetStat->setVariable(QStringLiteral("datumOd"), from);
    quDetStat->setVariable(QStringLiteral("datumDo"), to);
    quDetStat->setVariable(QStringLiteral("stev"), least);
    // These words and the D/N values below are compared literally in the quDetStat statement and
    // must match it exactly.
    quDetStat->setVariable(QStringLiteral("tip"), rbVecje->isChecked() ? QStringLiteral("VECJE") : QStringLiteral("MANJSE"));
    quDetStat->setVariable(QStringLiteral("tipAlarm"), cbAlarm->isChecked() ? QStringLiteral("D") : QStringLiteral("N"));
    quDetStat->setVariable(QStringLiteral("tipSem"), cbSemaphor->isChecked() ? QStringLiteral("D") : QStringLiteral("N"));
    paWait->open(*quDetStat, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!(answer.breakPressed && answer.broken()))
                showError(*answer.error);
            return;
        }
        QList<QPair<QString, qint64>> minutes;
        // CAS and STEVILO are the column aliases of quDetStat: the minute as text and its count.
        // They are copied out so that the data set can be closed before the page is built.
        for (quDetStat->first(); !quDetStat->eof(); quDetStat->next())
            minutes.append({quDetStat->fieldByName(QStringLiteral("CAS"))->asString(),
                            quDetStat->fieldByName(QStringLiteral("STEVILO"))->asInteger()});
        quDetStat->close();
        p_lastTab = tabHist;
        showResults(lockhistory::statisticsMemo(minutes).join(QLatin1Char('\n')).toUtf8());
    });
}

// Returns to the page remembered in p_lastTab; btDetStatClick, for example, stores tabHist there
// before it shows its result.
void TfmLock::btNazajClick()
{
    pcList->setCurrentWidget(p_lastTab);
}

// Fills the date and time fields from the local clock, then lets FindLastLockTime replace
// edTimeFrom and edDatum with the newest log entry. Without a connection, or with an empty log,
// the clock's values stay.
void TfmLock::FormShow()
{
    const QDateTime now = QDateTime::currentDateTime();
    edDateDelete->setText(now.date().toString(kDateFormat));
    edDatum->setText(now.date().toString(kDateFormat));
    edLDate->setText(now.date().toString(kDateFormat));
    edTimeFrom->setText(now.time().toString(QStringLiteral("HH:mm")));
    if (fmMain.osOracle->connected())
        FindLastLockTime(0);
}

// Tries the lastLockStatement searches one after another, each started from the answer to the one
// before. If the newest row is ten days old, step 0 finds nothing, step 1 finds it and steps 2 and
// 3 are not run. A found row, an error and the end of the steps each call runPendingActivation
// once, so a new exit must do so too.
void TfmLock::FindLastLockTime(int statement)
{
    if (statement >= kLastLockStatements) {
        runPendingActivation();
        return;
    }
    quLastLockTime->close();
    quLastLockTime->setSQL(lastLockStatement(statement));
    paWait->open(*quLastLockTime, [this, statement](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // The user did not ask for this lookup, so a session busy with other work is passed
            // over as quietly as a break; the fields keep their values.
            if (!(answer.breakPressed && answer.broken()) && !answer.error->isSessionBusy())
                showError(*answer.error);
            runPendingActivation();
            return;
        }
        oracle::Field* day = quLastLockTime->findField(QStringLiteral("LDATE"));
        // A search without matches still returns a row, so the end-of-data test alone is not
        // enough; the null day is what sends the search on to the next step.
        if (!quLastLockTime->eof() && day && !day->isNull()) {
            edTimeFrom->setText(quLastLockTime->fieldByName(QStringLiteral("TIME"))->asString());
            edDatum->setText(day->asString());
            // Closed only after both fields have been read, and before the pending activation
            // runs.
            quLastLockTime->close();
            runPendingActivation();
            return;
        }
        quLastLockTime->close();
        FindLastLockTime(statement + 1);
    });
}
