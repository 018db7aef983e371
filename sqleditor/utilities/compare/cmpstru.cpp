/*
 * Creates a script of a schema's structure through a database package, saves and loads such
 * scripts as files, and compares two of them. Creation runs in the background: one block prepares
 * the script, then a second is repeated to fetch it in batches until it reports the end. The
 * source and destination lines are loaded separately, and the comparison fills bError, which feeds
 * the grid, the detail text and the differences file. The same handlers serve an unattended run,
 * started by a timer after the window is shown; there paths come from preset fields, and messages
 * go into the outcome instead of prompts.
 */
#include "sqleditor/utilities/compare/cmpstru.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/query.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/compare/structurefetch.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Names the widget and hands back the same pointer with its own type, so creating, naming and
// assigning fit in one expression.
template <class Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = named(new QToolButton(parent), name);
    button->setText(caption);
    return button;
}

} // namespace

TfmCmpStru::TfmCmpStru(TfmMain& context, QWidget* parent) : EditorWindow<QDialog>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmCmpStru"));
    setWindowFlag(Qt::Window);
    resize(900, 600);
    quPrepare = new oracle::Query(fmMain.osOracle, this);
    quPrepare->setSQL(structure::prepareStructureBlock());
    for (const char* name : {"owner", "name", "tip"})
        quPrepare->declareVariable(QLatin1String(name), oracle::VariableType::String);
    quFetch = new oracle::Query(fmMain.osOracle, this);
    quFetch->setSQL(structure::fetchStructureBlock());
    // The three results of each fetch: whether the script is complete, a batch of joined lines,
    // and the lengths by which fetchLines() has them cut apart.
    quFetch->declareVariable(QStringLiteral("done"), oracle::VariableType::Integer);
    quFetch->declareVariable(QStringLiteral("lines"), oracle::VariableType::String);
    quFetch->declareVariable(QStringLiteral("lens"), oracle::VariableType::String);

    auto* layout = new QVBoxLayout(this);
    auto* top = named(new QWidget(this), "Panel7");
    auto* topRow = new QHBoxLayout(top);
    spCreate = speedButton(top, "spCreate", QStringLiteral("Create"));
    spCompare = speedButton(top, "spCompare", QStringLiteral("Compare"));
    spOpen = speedButton(top, "spOpen", QStringLiteral("Original"));
    spDest = speedButton(top, "spDest", QStringLiteral("Current"));
    laKind = named(new QLabel(top), "laKind");
    laKind->setStyleSheet(QStringLiteral("color: blue; font-size: 16px;"));
    for (QWidget* widget : std::initializer_list<QWidget*>{spCreate, spCompare, spOpen, spDest})
        topRow->addWidget(widget);
    topRow->addSpacing(20);
    topRow->addWidget(laKind, 1);
    layout->addWidget(top);

    pcCmp = named(new QTabWidget(this), "pcCmp");
    // The pages are changed by the tool buttons through showPage(), which also sets the caption,
    // so the tabs themselves stay out of sight.
    pcCmp->tabBar()->hide();
    pcCmp->hide();
    layout->addWidget(pcCmp, 1);

    TabCreateSource = named(new QWidget(pcCmp), "TabCreateSource");
    {
        auto* page = new QVBoxLayout(TabCreateSource);
        auto* row = new QHBoxLayout;
        laUser = new QLabel(TabCreateSource);
        edUser = named(new QLineEdit(TabCreateSource), "edUser");
        // textEdited is emitted only for typing, not for setText(), so writing the upper-case text
        // back does not call this handler again.
        connect(edUser, &QLineEdit::textEdited, edUser, [this](const QString& text) { edUser->setText(text.toUpper()); });
        laName = new QLabel(TabCreateSource);
        edName = named(new QLineEdit(QStringLiteral("%"), TabCreateSource), "edName");
        laType = new QLabel(TabCreateSource);
        cbType = named(new QComboBox(TabCreateSource), "cbType");
        // The shown text is not bound directly: btCreateScriptClick() first passes it through
        // structureTypeArgument().
        cbType->addItems({"ALL", "TABLE", "TRIGGER ", "PROCEDURE", "FUNCTION", "PACKAGE", "PACKAGE BODY", "SEQUENCE",
                          "INDEX"});
        cbType->setCurrentText(QStringLiteral("TABLE"));
        btCreateScript = named(new QPushButton(QStringLiteral("Create"), TabCreateSource), "btCreateScript");
        spSave = named(new QPushButton(QStringLiteral("Save"), TabCreateSource), "spSave");
        // Enabled by fetchLines() once a script has arrived whole, so a partly fetched script
        // cannot be saved with the button.
        spSave->setEnabled(false);
        laStatus = named(new QLabel(TabCreateSource), "laStatus");
        laStatus->setStyleSheet(QStringLiteral("color: red;"));
        for (QWidget* widget : std::initializer_list<QWidget*>{laUser, edUser, laName, edName, laType, cbType,
                                                                btCreateScript, spSave, laStatus})
            row->addWidget(widget);
        row->addStretch(1);
        page->addLayout(row);
        meTemp = named(new QsciScintilla(TabCreateSource), "meTemp");
        meTemp->setReadOnly(true);
        meTemp->setUtf8(true);
        meTemp->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        page->addWidget(meTemp, 1);
    }
    pcCmp->addTab(TabCreateSource, QString());

    TabCompare = named(new QWidget(pcCmp), "TabCompare");
    {
        auto* page = new QVBoxLayout(TabCompare);
        auto* files = new QGridLayout;
        laSource = new QLabel(TabCompare);
        edfSource = named(new QLineEdit(TabCompare), "edfSource");
        edfSource->setReadOnly(true);
        btSource = named(new QPushButton(QStringLiteral("."), TabCompare), "btSource");
        laOriginal = new QLabel(TabCompare);
        edfDest = named(new QLineEdit(TabCompare), "edfDest");
        edfDest->setReadOnly(true);
        btDest = named(new QPushButton(QStringLiteral("."), TabCompare), "btDest");
        btCompare = named(new QPushButton(TabCompare), "btCompare");
        btSaveDiff = named(new QPushButton(TabCompare), "btSaveDiff");
        btSaveDiff->setEnabled(false);
        files->addWidget(laSource, 0, 0);
        files->addWidget(edfSource, 0, 1);
        files->addWidget(btSource, 0, 2);
        files->addWidget(btCompare, 0, 3);
        files->addWidget(laOriginal, 1, 0);
        files->addWidget(edfDest, 1, 1);
        files->addWidget(btDest, 1, 2);
        files->addWidget(btSaveDiff, 1, 3);
        page->addLayout(files);
        sgError = named(new QTableWidget(1, 3, TabCompare), "sgError");
        sgError->setColumnWidth(0, 80);
        sgError->setColumnWidth(1, 89);
        sgError->setColumnWidth(2, 506);
        sgError->horizontalHeader()->setStretchLastSection(true);
        sgError->verticalHeader()->hide();
        sgError->setSelectionBehavior(QAbstractItemView::SelectRows);
        sgError->setSelectionMode(QAbstractItemView::SingleSelection);
        sgError->setEditTriggers(QAbstractItemView::NoEditTriggers);
        page->addWidget(sgError, 3);
        meError = named(new QPlainTextEdit(TabCompare), "meError");
        meError->setReadOnly(true);
        meError->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        page->addWidget(meError, 1);
    }
    pcCmp->addTab(TabCompare, QString());
    tabSource = named(new QWidget(pcCmp), "tabSource");
    // viewerPage() also assigns edFileSource and meSource, which it takes by reference; they are
    // not set before this call.
    pcCmp->addTab(viewerPage(tabSource, edFileSource, meSource, true), QString());
    tabDest = named(new QWidget(pcCmp), "tabDest");
    pcCmp->addTab(viewerPage(tabDest, edFileDest, meDest, false), QString());

    tiStart = new QTimer(this);
    // One tick starts the unattended run; showEvent() starts the timer, the constructor does not.
    tiStart->setSingleShot(true);
    tiStart->setInterval(1000);
    wait = new WindowWait(this);
    wait->setSessionControls({btCreateScript, spSave});

    const auto checked = [this](const std::function<void()>& work) { fmMain.prompts().reportErrors(this, work); };
    connect(spCreate, &QToolButton::clicked, this, &TfmCmpStru::spCreateClick);
    connect(spCompare, &QToolButton::clicked, this, &TfmCmpStru::spCompareClick);
    connect(spOpen, &QToolButton::clicked, this, &TfmCmpStru::spOpenClick);
    connect(spDest, &QToolButton::clicked, this, &TfmCmpStru::spDestClick);
    // The lambda drops the signal's bool and calls the handler without a `done` callback, which
    // only the unattended run needs.
    connect(btCreateScript, &QPushButton::clicked, this, [this, checked] { checked([this] { btCreateScriptClick(); }); });
    connect(spSave, &QPushButton::clicked, this, [this] { spSaveClick(); });
    connect(btSource, &QPushButton::clicked, this, [this] { btSourceSearchClick(); });
    connect(btDest, &QPushButton::clicked, this, [this] { btDestSearchClick(); });
    connect(btCompare, &QPushButton::clicked, this, [this] { btCompareClick(); });
    connect(btSaveDiff, &QPushButton::clicked, this, [this] { btSaveDiffClick(); });
    connect(sgError, &QTableWidget::currentCellChanged, this, &TfmCmpStru::sgErrorCurrentChanged);
    connect(tiStart, &QTimer::timeout, this, &TfmCmpStru::tiStartTimer);
    createWindow();
    edUser->setText(fmMain.connUser.toUpper());
}

TfmCmpStru::~TfmCmpStru() = default;

// Builds the source or the destination viewer and returns the page it was given. `fileEdit` and
// `viewer` are results, set to the new widgets; `source` selects the object names, the file search
// and the lines that Save writes.
QWidget* TfmCmpStru::viewerPage(QWidget* page, QLineEdit*& fileEdit, QsciScintilla*& viewer, bool source)
{
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("File:"), page);
    fileEdit = new QLineEdit(page);
    fileEdit->setObjectName(source ? QStringLiteral("edFileSource") : QStringLiteral("edFileDest"));
    fileEdit->setReadOnly(true);
    auto* search = new QPushButton(QStringLiteral("."), page);
    search->setObjectName(source ? QStringLiteral("btSourceSearch") : QStringLiteral("btDestSearch"));
    auto* find = new QLineEdit(page);
    find->setObjectName(source ? QStringLiteral("edFindSource") : QStringLiteral("edFindDest"));
    find->setPlaceholderText(QStringLiteral("Find"));
    auto* copy = new QToolButton(page);
    copy->setText(QStringLiteral("Copy"));
    auto* save = new QToolButton(page);
    save->setText(QStringLiteral("Save"));
    auto* print = new QToolButton(page);
    print->setText(QStringLiteral("Print"));
    row->addWidget(label);
    row->addWidget(fileEdit, 1);
    row->addWidget(search);
    row->addSpacing(20);
    row->addWidget(find);
    row->addWidget(copy);
    row->addWidget(save);
    row->addWidget(print);
    layout->addLayout(row);
    viewer = new QsciScintilla(page);
    viewer->setObjectName(source ? QStringLiteral("meSource") : QStringLiteral("meDest"));
    viewer->setReadOnly(true);
    viewer->setUtf8(true);
    viewer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(viewer, 1);
    QsciScintilla* shown = viewer;
    connect(search, &QPushButton::clicked, this, [this, source] { source ? btSourceSearchClick() : btDestSearchClick(); });
    // Enter moves to the next match. When findNext() finds none, or no search is active, a new
    // search is started. The flags mean plain text, any case, parts of words too, and wrapping
    // round at the end.
    connect(find, &QLineEdit::returnPressed, this, [shown, find] {
        if (!shown->findNext())
            shown->findFirst(find->text(), false, false, false, true);
    });
    connect(find, &QLineEdit::textChanged, this, [shown, find] { shown->findFirst(find->text(), false, false, false, true); });
    // Copies the selection, or the whole script when nothing is selected.
    connect(copy, &QToolButton::clicked, this, [shown] {
        QApplication::clipboard()->setText(shown->hasSelectedText() ? shown->selectedText() : shown->text());
    });
    connect(print, &QToolButton::clicked, this, [this, shown] {
        if (NoDisplay::active())
            return;
        QsciPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            printer.printRange(shown);
    });
    connect(save, &QToolButton::clicked, this, [this, source] {
        const QString file = chooseFile(true, QStringLiteral("sfg"));
        if (file.isEmpty())
            return;
        try {
            // Writes the loaded lines, not the viewer's text. The viewer is read-only, so the two
            // agree. The choice is made at the click, so it takes the lines loaded last.
            TextFile::save(file, source ? sourceLines : destLines);
        } catch (const TextFileError& error) {
            tell(QString::fromUtf8(error.what()), true);
        }
    });
    return page;
}

// Sets all texts that depend on the language. Some are more than captions: nizNeObstaja and
// nizNiEnako are handed to the comparison, and the other messages reach the outcome of an
// unattended run through tell().
void TfmCmpStru::setTexts()
{
    setWindowTitle(text("Compare structure", "Primerjanje struktur") + QStringLiteral("  (") + fmMain.connUser
                   + QLatin1Char('@') + fmMain.connServer + QLatin1Char(')'));
    sgError->setHorizontalHeaderLabels(slovenian() ? QStringList{"TIP", "IME", "NEPRAVILNO   -->  PRAVILNO"}
                                                   : QStringList{"TYPE", "NAME", "SOURCE   -->  ORIGINAL"});
    nizCrSrc = text("CREATE SOURCE", "KREIRAJ PRIMERJALNO SHEMO");
    nizSrc = text("SOURCE", "PRIMERJALNA SHEMA");
    nizDest = text("DESTINATION", "TRENUTNA SHEMA");
    nizEmpSrc = text("SOURCE IS EMPTY", "PRAZNA PRIMERJALNA SHEMA");
    nizEmpDest = text("DESTINATION IS EMPTY", "PRAZNA TRENUTNA SHEMA");
    nizCr = text("CREATING", "KREIRANJE");
    nizPrep = text("PREPARING SCRIPT", "PRIPRAVA SHEME");
    nizCmp = text("COMPARE STRUCTURE", "PRIMERJAVA SHEM");
    nizNeObstaja = text("DOES NOT EXISTS", "NE OBSTAJA");
    nizNiEnako = text("NOT EQUAL", "NI ENAKO");
    nizNiNapak = text("SHEMAS ARE EQUAL", "NI RAZLIK");
    nizToMuch = text("MORE THAN 500 ERRORS", "VEČ KOT 500 NAPAK");
    nizNotRead = text("The package returned lines that do not fit their lengths.",
                      "Paket je vrnil vrstice, ki se ne ujemajo z dolžinami.");
    spOpen->setToolTip(text("Open original script", "Prikaži primerjalno shemo"));
    spDest->setToolTip(text("Open current script", "Prikaži trenutno shemo"));
    spCreate->setToolTip(text("Create script", "Kreiraj shemo"));
    spCompare->setToolTip(text("Compare", "Primerjaj shemi"));
    btCreateScript->setToolTip(text("Create script", "Kreiraj shemo"));
    laSource->setText(text("Source:", "Prava:"));
    laOriginal->setText(text("Original:", "Trenutna:"));
    btCompare->setText(text("Compare", "&Primerjaj"));
    btSaveDiff->setText(text("&Save differences", "Shrani razlike"));
    laUser->setText(text("User:", "Upor:"));
    laName->setText(text("Name:", "Ime:"));
    laType->setText(text("Type:", "Tip:"));
    wait->setTexts(text("Creating ... %1 s (Esc breaks)", "Kreiranje ... %1 s (Esc prekine)"), text("Break", "Prekini"));
}

// Starts the unattended run once the window is on screen, so pAuto has to be set before the window
// is shown. A run that has finished or whose timer is already ticking is not started again.
void TfmCmpStru::showEvent(QShowEvent* event)
{
    EditorWindow<QDialog>::showEvent(event);
    if (pAuto && !outcome.finished && !tiStart->isActive())
        tiStart->start();
}

// The pages stay hidden until one is chosen, and saving a script or the differences hides them
// again; hence show() on each call.
void TfmCmpStru::showPage(QWidget* page, const QString& kind)
{
    pcCmp->show();
    pcCmp->setCurrentWidget(page);
    laKind->setText(kind);
}

void TfmCmpStru::spCreateClick()
{
    showPage(TabCreateSource, nizCrSrc);
}

void TfmCmpStru::spCompareClick()
{
    showPage(TabCompare, nizCmp);
}

void TfmCmpStru::spOpenClick()
{
    showPage(tabSource, nizSrc);
}

void TfmCmpStru::spDestClick()
{
    showPage(tabDest, nizDest);
}

// Passes a message to the user or, in an unattended run, to the outcome. There a failure ends the
// run at once, while a plain message is only noted. Handlers that report a failure here therefore
// just return false afterwards.
void TfmCmpStru::tell(const QString& message, bool failure)
{
    if (pAuto) {
        if (failure)
            finishRun(false, message);
        else
            outcome.notes.append(message);
        return;
    }
    if (failure)
        fmMain.prompts().error(this, message);
    else
        fmMain.prompts().information(this, message);
}

// Asks for a file to open or save. An empty result means that the user cancelled or that there is
// no display for a dialog; callers then leave everything as it is.
QString TfmCmpStru::chooseFile(bool save, const QString& suffix)
{
    if (NoDisplay::active())
        return {};
    QFileDialog dialog(this, QString(), fmMain.CurrentCheckInitDir, suffix.toUpper() + QStringLiteral("|*.") + suffix);
    // Replaces the filter from the constructor: the suffix "sfg" gives "SFG (*.sfg)". With the
    // default suffix below, a typed "base" becomes "base.sfg".
    dialog.setNameFilter(suffix.toUpper() + QStringLiteral(" (*.") + suffix + QLatin1Char(')'));
    dialog.setDefaultSuffix(suffix);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString file = dialog.selectedFiles().constFirst();
    // The folder is kept in the main window, so the next dialog opens where this one ended.
    fmMain.CurrentCheckInitDir = QFileInfo(file).absolutePath() + QLatin1Char('/');
    return file;
}

// Prepares the script on the server and then has it fetched. `done`, when given, hears true after
// the whole script has arrived and false after a failure. If a statement is still running the call
// is ignored and `done` is not called.
void TfmCmpStru::btCreateScriptClick(std::function<void(bool)> done)
{
    if (wait->running())
        return;
    meTemp->clear();
    meTemp->hide();
    // fetchLines() collects its batches here, so the lines of an earlier script have to go before
    // the first fetch.
    generated.clear();
    laStatus->setText(nizCr);
    quPrepare->setVariable(QStringLiteral("owner"), edUser->text());
    quPrepare->setVariable(QStringLiteral("name"), edName->text());
    const QString type = structure::structureTypeArgument(cbType->currentText());
    // An empty type is bound as a null value instead of a text.
    quPrepare->setVariable(QStringLiteral("tip"), type.isEmpty() ? QVariant() : QVariant(type));
    wait->execute(*quPrepare, [this, done](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            laStatus->clear();
            // A user who pressed Break needs no message about it. An unattended run has to be told
            // all the same, because tell() is what records the reason and ends it.
            if (!(answer.breakPressed && answer.broken()) || pAuto)
                tell(answer.error->text(), true);
            if (done)
                done(false);
            return;
        }
        laStatus->setText(nizPrep);
        fetchLines(done);
    });
}

// Fetches one batch, adds its lines to `generated` and calls itself from the callback until the
// package reports the end. It relies on the prepare block having run before it in the same
// session.
void TfmCmpStru::fetchLines(std::function<void(bool)> done)
{
    wait->execute(*quFetch, [this, done](const oracle::RunAnswer& answer) {
        bool fits = !answer.failed();
        // The text is cut up only after a successful statement, as the variables of a failed one
        // hold nothing to rely on.
        if (fits)
            fits = structure::splitFetchedLines(quFetch->getVariable(QStringLiteral("lines")).toString(),
                                                quFetch->getVariable(QStringLiteral("lens")).toString(), generated);
        // Two failures meet here: the statement itself failed, or it succeeded but the lines do
        // not fit their lengths. The first reports the server's error, the second nizNotRead.
        if (!fits) {
            laStatus->clear();
            if (answer.failed() && (!(answer.breakPressed && answer.broken()) || pAuto))
                tell(answer.error->text(), true);
            else if (!answer.failed())
                tell(nizNotRead, true);
            if (done)
                done(false);
            return;
        }
        // Only 1 means the script is complete; any other value asks for the next batch. If the
        // third answer is the first to give 1, the viewer is filled once, with the lines of three
        // batches.
        if (quFetch->getVariable(QStringLiteral("done")).toInt() != 1) {
            fetchLines(done);
            return;
        }
        // The whole script is shown once.
        meTemp->setText(generated.join(QLatin1Char('\n')));
        spSave->setEnabled(true);
        laStatus->clear();
        meTemp->show();
        if (done)
            done(true);
    });
}

// Saves the generated script and returns whether it was written. An unattended run writes it to
// the path in edfDest, the same file that btDestSearchClick() then loads as the current side.
bool TfmCmpStru::spSaveClick()
{
    const QString file = pAuto ? edfDest->text() : chooseFile(true, QStringLiteral("sfg"));
    if (file.isEmpty())
        return false;
    try {
        TextFile::save(file, generated);
    } catch (const TextFileError& error) {
        tell(QString::fromUtf8(error.what()), true);
        return false;
    }
    // After saving, the page closes and Save stays disabled until another script has been fetched.
    pcCmp->hide();
    laKind->clear();
    spSave->setEnabled(false);
    return true;
}

// Loads a script into `into` and its viewer. When loading throws, the assignment has not taken
// place, so the earlier lines and the viewer text both stay and still belong together.
bool TfmCmpStru::loadScript(const QString& path, QStringList& into, QsciScintilla* viewer)
{
    try {
        into = TextFile::load(path).lines;
    } catch (const TextFileError& error) {
        tell(QString::fromUtf8(error.what()), true);
        return false;
    }
    viewer->setText(into.join(QLatin1Char('\n')));
    return true;
}

// Loads the source side and returns whether it was read. An unattended run takes the path
// runUnattended() put into edfSource; otherwise the user chooses.
bool TfmCmpStru::btSourceSearchClick()
{
    const QString file = pAuto ? edfSource->text() : chooseFile(false, QStringLiteral("sfg"));
    if (file.isEmpty() || !loadScript(file, sourceLines, meSource))
        return false;
    // Both path fields, on the compare page and on the viewer page, are set only after the load
    // succeeded, so they name the file whose lines are in sourceLines.
    if (!pAuto) {
        edfSource->setText(file);
        edFileSource->setText(file);
    }
    return true;
}

// The counterpart for the destination side: fills destLines and meDest, and keeps edfDest and
// edFileDest in step with them.
bool TfmCmpStru::btDestSearchClick()
{
    const QString file = pAuto ? edfDest->text() : chooseFile(false, QStringLiteral("sfg"));
    if (file.isEmpty() || !loadScript(file, destLines, meDest))
        return false;
    if (!pAuto) {
        edfDest->setText(file);
        edFileDest->setText(file);
    }
    return true;
}

// Compares the loaded scripts and shows the differences. The result tells whether the comparison
// was made, not whether the scripts are equal: it is true with differences too, and false when one
// side is empty.
bool TfmCmpStru::btCompareClick()
{
    // Emptied before the grid is touched: a change of the current cell calls
    // sgErrorCurrentChanged(), which reads bError and must not find old entries.
    bError.clear();
    sgError->setRowCount(1);
    // Reducing the grid to one row keeps that row's old cells, so they are replaced by blank ones.
    for (int column = 0; column < 3; ++column)
        sgError->setItem(0, column, new QTableWidgetItem);
    meError->clear();
    // Counts as empty when the joined text has no characters. No lines, or one blank line, give 0
    // + 2 = 2 and are too short; two blank lines are joined by one CR LF, give 2 + 2 = 4 and pass.
    const auto tooShort = [](const QStringList& lines) { return lines.join(QStringLiteral("\r\n")).size() + 2 <= 2; };
    if (tooShort(destLines)) {
        tell(nizEmpDest, true);
        return false;
    }
    if (tooShort(sourceLines)) {
        tell(nizEmpSrc, true);
        return false;
    }
    const structure::CompareResult result =
        structure::CompareStructures(sourceLines, destLines, {nizNeObstaja, nizNiEnako});
    bError = result.entries;
    // Too many differences are a remark, not a failure: the entries returned are still shown and
    // can be saved.
    if (result.tooMany)
        tell(nizToMuch, false);
    // Equal scripts end here, leaving the grid with its single blank row. An unattended run gets
    // no note, since its outcome gives the number of differences as 0.
    if (bError.isEmpty()) {
        if (!pAuto)
            tell(nizNiNapak, false);
        return true;
    }
    sgError->setRowCount(int(bError.size()));
    for (int row = 0; row < bError.size(); ++row) {
        const structure::StruDifference& entry = bError.at(row);
        // The grid shows just the first line of a difference. A text of "A", CR LF, "B" appears as
        // "A ....."; the whole of it is shown in meError when its row is selected.
        const QStringList lines = entry.Text.split(QStringLiteral("\r\n"));
        sgError->setItem(row, 0, new QTableWidgetItem(entry.ObjType));
        sgError->setItem(row, 1, new QTableWidgetItem(entry.ObjName));
        sgError->setItem(row, 2, new QTableWidgetItem(lines.constFirst() + (lines.size() > 1 ? QStringLiteral(" .....")
                                                                                            : QString())));
    }
    sgError->setCurrentCell(0, 0);
    // Called directly as well, because the grid emits no signal when cell (0, 0) was already the
    // current one, and meError would then stay empty.
    sgErrorCurrentChanged();
    btSaveDiff->setEnabled(true);
    // Tells the unattended run that there are differences to write to a file.
    pNapake = true;
    return true;
}

void TfmCmpStru::sgErrorCurrentChanged()
{
    const int row = sgError->currentRow();
    // The row is -1 without a current cell, and the blank row of an empty result has no entry in
    // bError; both give an empty text.
    meError->setPlainText(row >= 0 && row < bError.size() ? bError.at(row).Text : QString());
}

// Writes the differences found last and returns whether the file was written. In an unattended run
// pShraniDir is used as the complete file name.
bool TfmCmpStru::btSaveDiffClick()
{
    // Cancelling the dialog keeps the window and its differences.
    const QString file = pAuto ? pShraniDir : chooseFile(true, QStringLiteral("dfr"));
    if (file.isEmpty())
        return false;
    try {
        TextFile::save(file, structure::differencesFileLines(fmMain.meVhod, bError));
    } catch (const TextFileError& error) {
        tell(QString::fromUtf8(error.what()), true);
        return false;
    }
    pcCmp->hide();
    laKind->clear();
    spSave->setEnabled(false);
    btSaveDiff->setEnabled(false);
    return true;
}

// Ends an unattended run. Only the first call counts, so a failure already reported through tell()
// is not overwritten by a later call from the steps that were cut short.
void TfmCmpStru::finishRun(bool ok, const QString& message)
{
    if (outcome.finished)
        return;
    outcome.finished = true;
    outcome.ok = ok;
    outcome.message = message;
    outcome.differences = int(bError.size());
    // The caller's copy is filled here, so runUnattended() can return it without reading from the
    // window after it has closed.
    if (report)
        *report = outcome;
    // Closing waits for the event loop, so the handler or callback that led here can return before
    // the window goes.
    QTimer::singleShot(0, this, &QWidget::close);
}

// Runs the whole comparison in a window of its own and returns how it went. `reference` is read as
// the source, `current` is first written with the new script and then read as the destination, and
// `differences` is written only when there are some.
TfmCmpStru::RunOutcome TfmCmpStru::runUnattended(TfmMain& context, const QString& reference, const QString& current,
                                                  const QString& differences, QWidget* parent)
{
    RunOutcome result;
    auto* window = new TfmCmpStru(context, parent);
    // Points to a local variable, which stays valid because exec() does not return before the
    // window is closed. A window closed before finishRun() leaves the result at its defaults.
    window->report = &result;
    window->pAuto = true;
    window->edfSource->setText(reference);
    window->edfDest->setText(current);
    window->pShraniDir = differences;
    // The mode and the paths have to be set by now: exec() shows the window, and showEvent()
    // starts the timer only when pAuto is set.
    window->exec();
    return result;
}

// The unattended run: create the script, save it, load both files, compare, and save the
// differences if there are some. What follows the creation sits in its callback, because the
// creation goes on in the background after this method has returned.
void TfmCmpStru::tiStartTimer()
{
    tiStart->stop();
    // The owner, name and type are fixed here and replace what the fields held, such as the
    // connected user set by the constructor.
    edUser->setText(QStringLiteral("VESK"));
    edName->setText(QStringLiteral("%"));
    cbType->setCurrentText(QStringLiteral("TABLE"));
    spCreateClick();
    btCreateScriptClick([this](bool created) {
        // When the creation failed, tell() has already finished the run with its reason, and this
        // call changes nothing; it is the fallback for a run not yet ended.
        if (!created || outcome.finished)
            return finishRun(false, outcome.message);
        // A write error has ended the run through tell() by now, so no second finishRun() is
        // needed; the same goes for read errors and an empty side below.
        if (!spSaveClick())
            return;
        spCompareClick();
        // The order is needed: the comparison works on sourceLines and destLines, which the two
        // loads fill, and the first step that fails skips the rest.
        if (!btSourceSearchClick() || !btDestSearchClick() || !btCompareClick())
            return;
        if (pNapake) {
            if (!btSaveDiffClick())
                return;
            // Set only after the file has been written, and before finishRun() copies the outcome
            // for the caller.
            outcome.file = pShraniDir;
        }
        finishRun(true, QString());
    });
}
