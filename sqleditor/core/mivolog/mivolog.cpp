/*
 * Reads a server log through repeated package calls, lists it in a table and saves the list on
 * request. A reading binds the input fields once, then calls the package again from each answer,
 * handing the pieces to one shared joiner until it returns a result. That result fills the model,
 * and the row chosen in the table fills the memo. A reading finishes in readingEnded, which
 * reports the outcome and, in a batch run without a display, closes the window. The folder lookup
 * and the readings share paWait, so autoRead and btRefreshClick first check that it is idle.
 */
#include "sqleditor/core/mivolog/mivolog.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/mivolog/logmodel.h"
#include "sqleditor/core/mivolog/logtext.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TfmMivoLog* fmMivoLog = nullptr;

namespace {

// The bind names must match those declared in the constructor and set in btRefreshClick; retNiz
// brings back the answer, the other five are inputs.
const QStringList kBeriSql{QStringLiteral("begin"),
                           QStringLiteral(":retNiz:=vesk.pckOsnUtil.MIVO_showLog(:leto,:mesec,:tip,:flt,:cas);"),
                           QStringLiteral("end;")};
const QString kLogDirPathSql = QStringLiteral("select val1_107  from vesk.pr107par  where attr_007='LogDirPath'");

// The kinds of log offered: the setting split at ",", each item trimmed, empty items left out.
QStringList logKinds(const QString& setting)
{
    QStringList kinds;
    for (const QString& item : setting.split(QLatin1Char(','))) {
        // Trimming comes before the test, so " LONG , ,ERR" gives LONG and ERR, and an item of
        // blanks is left out.
        const QString kind = item.trimmed();
        if (!kind.isEmpty())
            kinds.append(kind);
    }
    return kinds;
}

} // namespace

TfmMivoLog::TfmMivoLog(TfmMain& context, QWidget* parent) : EditorWindow(context, WindowClose::Free, parent)
{
    fmMivoLog = this;
    setWindowFlags(Qt::Window);
    quBeri = new oracle::Query(context.osOracle, this);
    quBeri->setObjectName(QStringLiteral("quBeri"));
    quBeri->setSQL(kBeriSql);
    quBeri->declareVariable(QStringLiteral("retNiz"), oracle::VariableType::String);
    for (const char* name : {"leto", "mesec", "tip", "flt"})
        quBeri->declareVariable(QString::fromLatin1(name), oracle::VariableType::String);
    quBeri->declareVariable(QStringLiteral("cas"), oracle::VariableType::Integer);
    quLogDirPath = new oracle::Query(context.osOracle, this);
    quLogDirPath->setObjectName(QStringLiteral("quLogDirPath"));
    quLogDirPath->setSQL(kLogDirPathSql);
    // The order matters: paWait is given btRefresh, which buildLayout makes, and setTexts writes
    // to the widgets, the model and paWait without a null check.
    buildLayout();
    paWait = new WindowWait(this);
    paWait->setSessionControls({btRefresh});
    createWindow();
    FormCreate();
    resize(700, 560);
}

TfmMivoLog::~TfmMivoLog()
{
    // With viewers A and then B open, the pointer holds B; closing A must leave it alone, so only
    // the viewer it points to clears it.
    if (fmMivoLog == this)
        fmMivoLog = nullptr;
}

void TfmMivoLog::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    logModel = new LogEntriesModel(this);
    sgPrikaz = new QTableView(this);
    sgPrikaz->setObjectName(QStringLiteral("sgPrikaz"));
    sgPrikaz->setModel(logModel);
    sgPrikaz->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgPrikaz->setSelectionMode(QAbstractItemView::SingleSelection);
    sgPrikaz->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    sgPrikaz->verticalHeader()->hide();
    sgPrikaz->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgPrikaz->verticalHeader()->setDefaultSectionSize(18);
    sgPrikaz->setColumnWidth(0, 118);
    sgPrikaz->setColumnWidth(1, 64);
    sgPrikaz->setColumnWidth(2, 466);
    layout->addWidget(sgPrikaz, 3);

    meOpis = new QPlainTextEdit(this);
    meOpis->setObjectName(QStringLiteral("meOpis"));
    meOpis->setReadOnly(true);
    meOpis->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(meOpis, 1);

    auto* bar = new QHBoxLayout;
    auto label = [this, bar](const char* name, QWidget* buddy) {
        auto* caption = new QLabel(this);
        caption->setObjectName(QString::fromLatin1(name));
        caption->setBuddy(buddy);
        bar->addWidget(caption);
        bar->addWidget(buddy);
        return caption;
    };
    auto edit = [this](const char* name) {
        auto* line = new QLineEdit(this);
        line->setObjectName(QString::fromLatin1(name));
        return line;
    };
    edMonth = edit("edMonth");
    edMonth->setMaxLength(2);
    edMonth->setMinimumWidth(36);
    edMonth->setMaximumWidth(44);
    edYear = edit("edYear");
    edYear->setMaxLength(4);
    edYear->setMinimumWidth(56);
    edYear->setMaximumWidth(64);
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->setEditable(true);
    edFilter = edit("edFilter");
    // textEdited reports the user's typing only, so the setText below does not call this again.
    // setText moves the caret to the end; putting it back allows typing in the middle of the
    // filter.
    connect(edFilter, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString upper = typed.toUpper();
        if (upper == typed)
            return;
        const int caret = edFilter->cursorPosition();
        edFilter->setText(upper);
        edFilter->setCursorPosition(caret);
    });
    edTraja = edit("edTraja");
    edTraja->setText(QStringLiteral("0"));
    edTraja->setMaximumWidth(60);
    // Each call appends a caption and its field to the bar, so the order of these calls is the
    // order on screen.
    laMonth = label("laMonth", edMonth);
    laYear = label("laYear", edYear);
    laKind = label("laKind", cbKind);
    laFilter = label("laFilter", edFilter);
    laTraja = label("laTraja", edTraja);
    bar->addStretch();
    auto button = [this, bar](const char* name) {
        auto* push = new QPushButton(this);
        push->setObjectName(QString::fromLatin1(name));
        // Without this a focused button in a dialog would take over Enter from btRefresh, the
        // default button.
        push->setAutoDefault(false);
        bar->addWidget(push);
        return push;
    };
    btRefresh = button("btRefresh");
    btRefresh->setDefault(true);
    btSave = button("btSave");
    btExit = button("btExit");
    layout->addLayout(bar);

    connect(btRefresh, &QPushButton::clicked, this, &TfmMivoLog::btRefreshClick);
    connect(btSave, &QPushButton::clicked, this, &TfmMivoLog::btSaveClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(edTraja, &QLineEdit::editingFinished, this, &TfmMivoLog::edTrajaExit);
    // The view gets its selection model from setModel, so this must follow that call; another
    // setModel later would leave this connection on the old selection model.
    connect(sgPrikaz->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfmMivoLog::sgPrikazClick);
}

void TfmMivoLog::setTexts()
{
    setWindowTitle(text("Show TARVELO Log File", "Prikaži MIVOLOG datoteko"));
    logModel->setHeaders(text("Date", "Datum"), text("User", "Uporabnik"), text("Action", "Akcija"));
    laKind->setText(text("Kind:", "Tip:"));
    laYear->setText(text("Year:", "Leto:"));
    laMonth->setText(text("Month:", "Mesec:"));
    laFilter->setText(QStringLiteral("Filter:"));
    laTraja->setText(QStringLiteral("Trajanje:"));
    btExit->setText(slovenian() ? fmMain.nizExit : QStringLiteral("Exit"));
    btRefresh->setText(text("Refresh", "Osveži"));
    btSave->setText(text("&Save", "Shrani"));
    nizDecrease = text("Check existence of file ! (PR107PAR-LogDirPath  or in INITxxx.ORA : UTL_FILE_DIR=xxxxx ",
                       "Preveri obstoj datoteke ! (PR107PAR-LogDirPath  ali v INITxxx.ORA : UTL_FILE_DIR=xxxxx ");
    nizTooLarge = text("The log is larger than %1 MB; narrow it with the filter or the duration.",
                       "Dnevnik je večji od %1 MB; zožite ga s filtrom ali trajanjem.")
                      .arg(mivolog::kMaxLogCharacters / (1024 * 1024));
    paWait->setTexts(text("Reading ... %1 s (Esc breaks)", "Branje ... %1 s (Esc prekine)"), text("Break", "Prekini"));
}

void TfmMivoLog::FormCreate()
{
    // Month and year come from today's date itself, whatever the program's date format.
    const QDate today = QDate::currentDate();
    // Padded to two digits, so March is sent as "03".
    edMonth->setText(QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')));
    edYear->setText(QString::number(today.year()));
    autoStart = false;
    cbKind->addItems(logKinds(fmMain.currShowLogType));
    // An editable combo box accepts a text that is not in its list, so this holds even when the
    // setting does not offer LONG.
    cbKind->setCurrentText(QStringLiteral("LONG"));
    fmMain.prompts().reportErrors(this, [this] {
        paWait->execute(*quLogDirPath, [this](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                // A statement that was broken off also counts as failed, but gets no message.
                if (!answer.broken())
                    fmMain.prompts().error(this, answer.error->text());
            } else {
                const QString folder = quLogDirPath->eof() ? QString() : quLogDirPath->field(0)->asString();
                // The folder is appended to the title set by setTexts; a later setTexts writes the
                // title anew without it.
                setWindowTitle(windowTitle() + QStringLiteral("     pot: ") + folder.toUpper());
            }
            quLogDirPath->close();
            // An activation that came while the folder was read left the reading to now.
            if (isVisible())
                autoRead();
        });
    });
}

void TfmMivoLog::FormActivate()
{
    autoRead();
}

// The zero timer lets the show event return before autoRead runs. If the folder lookup is still
// running then, autoRead does nothing and the lookup's answer calls it again.
void TfmMivoLog::showEvent(QShowEvent* event)
{
    EditorWindow<QDialog>::showEvent(event);
    // Without a display no activation may come: the reading starts as soon as the window is shown.
    if (autoStart && NoDisplay::active())
        QTimer::singleShot(0, this, &TfmMivoLog::autoRead);
}

void TfmMivoLog::autoRead()
{
    if (!autoStart || paWait->running())
        return;
    if (fmMain.osOracle->busyElsewhere()) {
        // Another window's statement holds the session: try again on the next activation, or give up when
        // no user is there to bring one about.
        if (NoDisplay::active()) {
            autoStart = false;
            emit logReadEnded(false);
            close();
        }
        return;
    }
    // Cleared only once the reading really starts, so a refused attempt can be repeated, and
    // before it starts, so a further activation cannot begin a second one.
    autoStart = false;
    // Must be set before btRefreshClick: a statement that cannot be started reaches readingEnded
    // before that call returns.
    closeWhenRead_ = NoDisplay::active();
    btRefreshClick();
    sgPrikaz->setFocus();
}

void TfmMivoLog::btRefreshClick()
{
    if (paWait->running())
        return;
    // Cleared first, so that each way a reading can fail leaves it false; showReading alone sets
    // it.
    logRead_ = false;
    // A reading started by autoRead involves no editingFinished, so the duration is checked here
    // too before it is bound as an integer.
    edTrajaExit();
    quBeri->setVariable(QStringLiteral("leto"), edYear->text());
    quBeri->setVariable(QStringLiteral("mesec"), edMonth->text());
    quBeri->setVariable(QStringLiteral("tip"), cbKind->currentText());
    quBeri->setVariable(QStringLiteral("flt"), edFilter->text());
    quBeri->setVariable(QStringLiteral("cas"), edTraja->text().trimmed().toLongLong());
    // A new joiner for each reading starts with no text and a piece count of 0; the callbacks
    // share ownership, which keeps it alive between calls.
    readPiece(std::make_shared<mivolog::PieceJoiner>());
}

// One call of the package answers one piece; the next call runs on its answer until the reading has ended.
void TfmMivoLog::readPiece(const std::shared_ptr<mivolog::PieceJoiner>& joiner)
{
    // An error thrown while the statement is being started lands in the catch below; one from the
    // running statement comes in the answer. Both must reach readingEnded, or a batch window
    // without a display would stay open.
    try {
        paWait->execute(*quBeri, [this, joiner](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                if (!answer.broken())
                    fmMain.prompts().error(this, answer.error->text());
                readingEnded();
                return;
            }
            std::optional<mivolog::LogReading> reading =
                joiner->add(quBeri->getVariable(QStringLiteral("retNiz")).toString());
            // No value means the piece was joined and more may follow: for the answers "ab", "cd",
            // "END" this branch is taken twice, then the reading holds "abcd".
            if (!reading) {
                readPiece(joiner);
                return;
            }
            showReading(*reading);
            readingEnded();
        });
    } catch (const oracle::OracleError& error) {
        fmMain.prompts().error(this, error.text());
        readingEnded();
    }
}

void TfmMivoLog::showReading(mivolog::LogReading& reading)
{
    // Only Read touches the model, so after either error the list and memo keep the previous log.
    switch (reading.outcome) {
    case mivolog::LogReading::Outcome::NotReadable:
        fmMain.prompts().error(this, nizDecrease);
        break;
    case mivolog::LogReading::Outcome::TooLarge:
        fmMain.prompts().error(this, nizTooLarge);
        break;
    case mivolog::LogReading::Outcome::Read:
        logModel->setLog(mivolog::ParsedLog(std::move(reading.text), edMonth->text(), edYear->text()));
        // Date and user as wide as the rows in view need them.
        sgPrikaz->resizeColumnToContents(0);
        sgPrikaz->resizeColumnToContents(1);
        sgPrikaz->setCurrentIndex(logModel->index(0, 0));
        // Called directly because currentRowChanged comes only when the row changes. For an empty
        // log the current index is invalid and its row is -1.
        sgPrikazClick();
        logRead_ = true;
        break;
    }
}

void TfmMivoLog::readingEnded()
{
    // The signal must go out before close: runUnattended takes its result from it, and the window
    // frees itself on closing.
    emit logReadEnded(logRead_);
    if (closeWhenRead_)
        close();
}

void TfmMivoLog::sgPrikazClick()
{
    meOpis->setPlainText(logModel->description(sgPrikaz->currentIndex().row()));
}

// Resets the duration to "0" unless it parses as a 64-bit integer: "15", " 15 " and "-3" stay as
// typed, while "", "1.5" and a number out of range become "0".
void TfmMivoLog::edTrajaExit()
{
    bool integer = false;
    edTraja->text().trimmed().toLongLong(&integer);
    if (!integer)
        edTraja->setText(QStringLiteral("0"));
}

void TfmMivoLog::btSaveClick()
{
    // Without a display nobody could answer the modal file dialog.
    if (NoDisplay::active())
        return;
    QFileDialog dialog(this);
    dialog.setNameFilter(QStringLiteral("*.txt"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveLog(dialog.selectedFiles().constFirst());
}

void TfmMivoLog::saveLog(const QString& path)
{
    const QString headers[3] = {logModel->header(0), logModel->header(1), logModel->header(2)};
    try {
        TextFile::save(path, mivolog::savedLines(headers, logModel->savedRows()));
    } catch (const TextFileError& error) {
        fmMain.prompts().error(this, QString::fromLocal8Bit(error.what()));
    }
}

bool TfmMivoLog::runUnattended(TfmMain& main, const QString& kind)
{
    auto* window = new TfmMivoLog(main);
    // Kind and autoStart are set after construction, since FormCreate, run by the constructor,
    // sets them to LONG and false.
    window->cbKind->setCurrentText(kind);
    window->autoStart = true;
    bool read = false;
    // exec blocks until the window has closed, so the local variable outlives the readings that
    // write to it; with several readings the last one decides.
    connect(window, &TfmMivoLog::logReadEnded, window, [&read](bool ok) { read = ok; });
    window->exec();
    return read;
}
