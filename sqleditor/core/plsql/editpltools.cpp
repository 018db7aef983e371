/*
 * Builds the tool panel beside the PL/SQL editor: one page lists a user's tables and their
 * columns, one searches and edits stored templates, one shows a second file. Reads go through
 * openStep(), which hands the query to paWait and runs the reader once the answer is there, so a
 * handler returns before its data arrives. One paWait serves the whole panel, and handlers that
 * would start a statement return early while it is running. Saving a template is a chain: write,
 * then commit, or roll back and report. Column names and template texts reach the script only
 * through the editor's insert methods.
 */
#include "sqleditor/core/plsql/editpltools.h"

#include "common/windowparts.h"
#include "sqleditor/core/plsql/sourcefind.h"

#include "common/themeddbgrid.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/text/pathname.h"
#include "platform/text/textfile.h"
#include "platform/widgets/datasource.h"
#include "sqleditor/core/plsql/editpl.h"
#include "sqleditor/core/plsql/filedialogs.h"
#include "sqleditor/core/plsql/tablecontent.h"
#include "sqleditor/core/plsql/references.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"
#include "common/windowwait.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Compared with QString::size(), so it counts UTF-16 units: 200 passes, 201 is refused. The
// message in setTexts() spells the number out and has to change with it.
constexpr int kTemplateLength = 200;

QToolButton* pageButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

QPushButton* pushButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// The order matters: the datasets come first because the pages connect to quTemplate and
// dsTemplate, and paWait comes last because it takes controls the pages create. The QObjects made
// here have this panel, or a widget inside it, as parent and go with it.
TEditPLTools::TEditPLTools(TfmMain& context, TfmEditPL& editor, QWidget* parent)
    : QWidget(parent), fmMain(context), editor_(editor)
{
    setObjectName(QStringLiteral("paPLUtil"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    spUtilStructure = pageButton(this, "spUtilStructure", QStyle::SP_FileDialogDetailedView);
    spUtilTemplate = pageButton(this, "spUtilTemplate", QStyle::SP_FileDialogContentsView);
    spUtilFile = pageButton(this, "spUtilFile", QStyle::SP_DialogOpenButton);
    spUtilBack = pageButton(this, "spUtilBack", QStyle::SP_DialogCloseButton);
    for (QToolButton* button : {spUtilStructure, spUtilTemplate, spUtilFile, spUtilBack})
        buttons->addWidget(button);
    buttons->addStretch();
    column->addLayout(buttons);
    pages = new QStackedWidget(this);
    column->addWidget(pages, 1);

    quUsers = new oracle::DataSet(context.osOracle, this);
    quUsers->setSQL(QStringList{QStringLiteral("SELECT USERNAME FROM ALL_USERS"), QStringLiteral("order by USERNAME")});
    quUsers->setReadOnly(true);
    quUsers->setQueryAllRecords(true); // read whole on the worker: the combo takes every row
    quTables = new oracle::DataSet(context.osOracle, this);
    quTables->setSQL(QStringList{QStringLiteral("SELECT OWNER,TABLE_NAME FROM ALL_TABLES"),
                                 QStringLiteral(" WHERE OWNER=:UPOR"), QStringLiteral("ORDER BY TABLE_NAME")});
    quTables->declareVariable(QStringLiteral("UPOR"), oracle::VariableType::String);
    quTables->setReadOnly(true);
    quTables->setQueryAllRecords(true);
    // Sorted by column_id, so the grid, and the names inserted from it, follow the table's own
    // column order and not the alphabet.
    quColumns = new oracle::DataSet(context.osOracle, this);
    quColumns->setSQL(QStringList{QStringLiteral("SELECT COLUMN_NAME,DATA_TYPE,DATA_LENGTH "),
                                  QStringLiteral(" FROM  ALL_TAB_COLUMNS"),
                                  QStringLiteral("WHERE OWNER=:upor AND TABLE_NAME=:tabela"),
                                  QStringLiteral("order by column_id")});
    quColumns->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    quColumns->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
    quColumns->setReadOnly(true);
    quColumns->setQueryAllRecords(true);
    // This one is not set to read all records: nothing here loops over its rows, the grid shows
    // them through dsTemplate. The starting value % matches every code; btFindTplClick() replaces
    // it before each open.
    quTemplate = new oracle::DataSet(context.osOracle, this);
    quTemplate->setSQL(QStringList{QStringLiteral("select * from mivo_util.mivo_pl_tpl"),
                                   QStringLiteral("where tpl_sifra like :template")});
    quTemplate->declareVariable(QStringLiteral("template"), oracle::VariableType::String);
    quTemplate->setVariable(QStringLiteral("template"), QStringLiteral("%"));
    quTemplate->setReadOnly(true);
    quUpdate = new oracle::Query(context.osOracle, this);
    quTransaction = new oracle::Query(context.osOracle, this);
    dsTemplate = new widgets::DataSource(quTemplate, this);

    buildStructurePage();
    buildTemplatePage();
    buildFilePage();
    paWait = new WindowWait(this);
    // These are the controls whose handlers go to the session or open a window on it. A new
    // control of that kind belongs in this list; New, Update, Cancel and Copy only touch the panel
    // and the editor.
    paWait->setSessionControls({lcbUsers, lcbTables, btConstraints, btRef, btFindTpl, btSaveTemplate});

    connect(spUtilStructure, &QToolButton::clicked, this, [this] { pages->setCurrentWidget(tabUtilTable); });
    connect(spUtilTemplate, &QToolButton::clicked, this, [this] { pages->setCurrentWidget(tabUtilTemplate); });
    connect(spUtilFile, &QToolButton::clicked, this, [this] { pages->setCurrentWidget(TabUtilFile); });
    // Closing goes through the editor's own handler, the panel does not hide itself.
    connect(spUtilBack, &QToolButton::clicked, this, [this] { checked([this] { editor_.spDataBaseClick(); }); });
}

void TEditPLTools::buildStructurePage()
{
    tabUtilTable = new QWidget(pages);
    auto* column = new QVBoxLayout(tabUtilTable);
    auto* form = new QFormLayout;
    laUsers = new QLabel(tabUtilTable);
    laTables = new QLabel(tabUtilTable);
    lcbUsers = new QComboBox(tabUtilTable);
    lcbUsers->setObjectName(QStringLiteral("lcbUsers"));
    lcbTables = new QComboBox(tabUtilTable);
    lcbTables->setObjectName(QStringLiteral("lcbTables"));
    form->addRow(laUsers, lcbUsers);
    form->addRow(laTables, lcbTables);
    column->addLayout(form);
    sgColumns = new QTableWidget(0, 3, tabUtilTable);
    sgColumns->setObjectName(QStringLiteral("sgColumns"));
    // Whole rows with extended selection let spInsertClick() take several columns at once; the
    // cells are read-only because their text is inserted as it stands.
    sgColumns->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgColumns->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sgColumns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgColumns->verticalHeader()->hide();
    sgColumns->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(sgColumns, 1);
    auto* buttons = new QHBoxLayout;
    spInsert = new QToolButton(tabUtilTable);
    spInsert->setObjectName(QStringLiteral("spInsert"));
    spInsert->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    btConstraints = pushButton(tabUtilTable, "btConstraints");
    btRef = pushButton(tabUtilTable, "btRef");
    buttons->addWidget(spInsert);
    buttons->addWidget(btConstraints);
    buttons->addWidget(btRef);
    buttons->addStretch();
    column->addLayout(buttons);
    pages->addWidget(tabUtilTable);

    // QComboBox::activated comes only from a choice by the user, not from clear(), addItem() or
    // setCurrentIndex(). Filling the lists therefore starts no query by itself, and opened() has
    // to call lcbUsersChange() on its own.
    connect(lcbUsers, &QComboBox::activated, this, [this] { checked([this] { lcbUsersChange(); }); });
    connect(lcbTables, &QComboBox::activated, this, [this] { checked([this] { lcbTablesChange(); }); });
    connect(sgColumns, &QTableWidget::cellDoubleClicked, this, [this](int row) { sgColumnsDblClick(row); });
    connect(spInsert, &QToolButton::clicked, this, [this] { spInsertClick(); });
    connect(btConstraints, &QPushButton::clicked, this, [this] { checked([this] { btConstraintsClick(); }); });
    connect(btRef, &QPushButton::clicked, this, [this] { checked([this] { btRefClick(); }); });
}

void TEditPLTools::buildTemplatePage()
{
    tabUtilTemplate = new QWidget(pages);
    auto* column = new QVBoxLayout(tabUtilTemplate);
    auto* codeRow = new QHBoxLayout;
    edTemplate = new QLineEdit(tabUtilTemplate);
    edTemplate->setObjectName(QStringLiteral("edTemplate"));
    windowparts::upperCaseAsTyped(edTemplate);
    btFindTpl = new QToolButton(tabUtilTemplate);
    btFindTpl->setObjectName(QStringLiteral("btFindTpl"));
    btFindTpl->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    codeRow->addWidget(edTemplate);
    codeRow->addWidget(btFindTpl);
    column->addLayout(codeRow);
    auto* descRow = new QHBoxLayout;
    laDesc = new QLabel(tabUtilTemplate);
    edDesc = new QLineEdit(tabUtilTemplate);
    edDesc->setObjectName(QStringLiteral("edDesc"));
    descRow->addWidget(laDesc);
    descRow->addWidget(edDesc);
    column->addLayout(descRow);
    dbgTemplate = new TThemedDBGrid(tabUtilTemplate);
    dbgTemplate->setObjectName(QStringLiteral("dbgTemplate"));
    dbgTemplate->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    dbgTemplate->setDataSource(dsTemplate);
    // Grid and text share the column below the fields. The grid stays hidden until a search shows
    // it, and hiding it gives the whole space back to the text.
    dbgTemplate->hide();
    column->addWidget(dbgTemplate, 1);
    meTemplate = new QPlainTextEdit(tabUtilTemplate);
    meTemplate->setObjectName(QStringLiteral("meTemplate"));
    // The filter sits on the viewport because a scroll area's mouse events go there and not to the
    // text edit itself.
    meTemplate->viewport()->installEventFilter(this);
    column->addWidget(meTemplate, 1);
    auto* buttons = new QHBoxLayout;
    btNew = pushButton(tabUtilTemplate, "btNew");
    btUpdate = pushButton(tabUtilTemplate, "btUpdate");
    btSaveTemplate = pushButton(tabUtilTemplate, "btSaveTemplate");
    // Saving is possible only after New or Update, since one of the two has to decide between
    // insert and update.
    btSaveTemplate->setEnabled(false);
    btCancel = pushButton(tabUtilTemplate, "btCancel");
    btCopy = pushButton(tabUtilTemplate, "btCopy");
    for (QPushButton* button : {btNew, btUpdate, btSaveTemplate, btCancel, btCopy})
        buttons->addWidget(button);
    column->addLayout(buttons);
    pages->addWidget(tabUtilTemplate);

    connect(btFindTpl, &QToolButton::clicked, this, [this] { checked([this] { btFindTplClick(); }); });
    // Each move in the grid copies the row into the fields, so the double click below only has to
    // hide the grid: the chosen template is already loaded.
    connect(quTemplate, &oracle::DataSet::afterScroll, this, [this] { showTemplateRow(); });
    connect(dbgTemplate, &QAbstractItemView::doubleClicked, dbgTemplate, &QWidget::hide);
    connect(btNew, &QPushButton::clicked, this, [this] { btNewClick(); });
    connect(btUpdate, &QPushButton::clicked, this, [this] { btUpdateClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    connect(btSaveTemplate, &QPushButton::clicked, this, [this] { checked([this] { btSaveTemplateClick(); }); });
    connect(btCopy, &QPushButton::clicked, this, [this] { btCopyClick(); });
}

void TEditPLTools::buildFilePage()
{
    TabUtilFile = new QWidget(pages);
    auto* column = new QVBoxLayout(TabUtilFile);
    auto* bar = new QHBoxLayout;
    // Icon-only buttons; their meaning is given by the tooltips from setTexts().
    const auto button = [this](const char* name, QStyle::StandardPixmap icon) {
        auto* item = new QToolButton(TabUtilFile);
        item->setObjectName(QLatin1String(name));
        item->setIcon(style()->standardIcon(icon));
        item->setAutoRaise(true);
        return item;
    };
    spCompareOpen = button("spCompareOpen", QStyle::SP_DialogOpenButton);
    spCompareCopy = button("spCompareCopy", QStyle::SP_FileLinkIcon);
    spCompareSelectAll = button("spCompareSelectAll", QStyle::SP_DialogApplyButton);
    spCompareLarger = button("spCompareLarger", QStyle::SP_ArrowUp);
    spCompareSmaller = button("spCompareSmaller", QStyle::SP_ArrowDown);
    spCompareFind = button("spCompareFind", QStyle::SP_FileDialogContentsView);
    for (QToolButton* item : {spCompareOpen, spCompareCopy, spCompareSelectAll, spCompareFind, spCompareLarger, spCompareSmaller})
        bar->addWidget(item);
    bar->addStretch();
    column->addLayout(bar);
    meCompare = new QsciScintilla(TabUtilFile);
    meCompare->setObjectName(QStringLiteral("meCompare"));
    meCompare->setUtf8(true);
    // Matches the line feed with which OpenFile() joins the lines it loads.
    meCompare->setEolMode(QsciScintilla::EolUnix);
    meCompare->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    column->addWidget(meCompare, 1);
    // Needs both the text and its Find button to exist already. The button gets no connection
    // below because it is handed over here.
    findCompare = new SourceFind(meCompare, spCompareFind, fmMain.prompts());
    wpStatusBar = new QLabel(TabUtilFile);
    wpStatusBar->setObjectName(QStringLiteral("wpStatusBar"));
    column->addWidget(wpStatusBar);
    pages->addWidget(TabUtilFile);

    connect(spCompareOpen, &QToolButton::clicked, this, [this] { OpenFile(); });
    connect(spCompareCopy, &QToolButton::clicked, meCompare, &QsciScintilla::copy);
    // The lambda drops the signal's checked flag. Connected directly, selectAll(bool) would
    // receive false from an ordinary button and clear the selection instead.
    connect(spCompareSelectAll, &QToolButton::clicked, this, [this] { meCompare->selectAll(); });
    // zoomIn and zoomOut are overloaded, so a plain member pointer would be ambiguous.
    connect(spCompareLarger, &QToolButton::clicked, meCompare, [this] { meCompare->zoomIn(); });
    connect(spCompareSmaller, &QToolButton::clicked, meCompare, [this] { meCompare->zoomOut(); });
}

// Only sets texts on existing widgets, so it needs the finished constructor and can be called
// again when the language changes. The literals are read as UTF-8 because the Slovene ones hold
// letters outside ASCII.
void TEditPLTools::setTexts(bool slovenian)
{
    const auto text = [slovenian](const char* english, const char* slovene) {
        return QString::fromUtf8(slovenian ? slovene : english);
    };
    spUtilStructure->setText(text("Tables (structure)", "Tabele(strukture)"));
    spUtilTemplate->setText(text("Template", "Predefinirani teksti"));
    spUtilFile->setText(text("Open File", "Odpri datototeko"));
    spUtilBack->setText(text("Close tools", "Zapri orodja"));
    laUsers->setText(text("User:", "Upor.:"));
    laTables->setText(text("Table:", "Tabela:"));
    sgColumns->setHorizontalHeaderLabels({text("Name", "Ime"), text("Type", "Tip"), text("Length", "Dolžina")});
    spInsert->setToolTip(text("Import", "Preberi"));
    btConstraints->setText(text("Table construct.", "Konstrainti"));
    btRef->setText(text("Table Ref.", "Reference"));
    btFindTpl->setToolTip(text("Find template", "Išči predlogo"));
    laDesc->setText(text("Description:", "Opis:"));
    btNew->setText(text("&New", "&Nov"));
    btUpdate->setText(text("&Update", "&Popravi"));
    btSaveTemplate->setText(text("&Save", "&Shrani"));
    btCancel->setText(text("&Cancel", "p&Rekini"));
    btCopy->setText(text("&Copy", "&Kopiraj"));
    spCompareOpen->setToolTip(text("Open File", "Odpri datototeko"));
    spCompareCopy->setToolTip(text("Copy", "Kopiraj"));
    spCompareSelectAll->setToolTip(text("Select all", "Izberi vse"));
    spCompareLarger->setToolTip(text("Larger font", "Večja pisava"));
    spCompareSmaller->setToolTip(text("Smaller font", "Manjša pisava"));
    findCompare->setTexts(text("Find", "Išči"), text("Find:", "Išči:"), text("Not found: ", "Ni najdeno: "));
    // These two are kept for later: the first for a save that is too long, the second as the label
    // in front of the file name in the status line.
    nizTooLong = text("A template holds at most 200 characters", "Predloga ima lahko največ 200 znakov");
    nizFile = text("File Name:", "Datoteka:");
    paWait->setTexts(text("Reading ... %1 s (Esc breaks)", "Branje ... %1 s (Esc prekine)"), text("Break", "Prekini"));
}

// A double click in the template text hides the result grid. The event is passed on and not
// consumed, so the text edit still selects the word.
bool TEditPLTools::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == meTemplate->viewport() && event->type() == QEvent::MouseButtonDblClick)
        dbgTemplate->hide();
    return QWidget::eventFilter(watched, event);
}

// Wraps handlers that can throw. They are called from Qt's event loop, which an exception must not
// leave through.
void TEditPLTools::checked(const std::function<void()>& work)
{
    fmMain.prompts().reportErrors(this, work);
}

bool TEditPLTools::busy() const
{
    return paWait->running();
}

// Opens `query` in the background and calls `read` once it has opened. The query is held by
// reference until the answer arrives, so it must outlive this call, as the panel's own datasets
// do. If anything goes wrong the query is closed and `read` is not run, or not finished.
void TEditPLTools::openStep(oracle::DataSet& query, const std::function<void()>& read)
{
    // Copied into the callback below, because this function has usually returned by the time the
    // answer comes. An empty text means close quietly.
    const auto stop = [this, &query](const QString& error) {
        query.close();
        if (!error.isEmpty())
            fmMain.prompts().error(this, error);
    };
    try {
        paWait->open(query, [read, stop](const oracle::RunAnswer& answer) {
            // Break counts as an end even when the query itself succeeded: the rows are then
            // dropped. Only a real failure is reported; after a break the text is empty and no
            // message appears.
            if (answer.failed() || answer.breakPressed) {
                stop(answer.failed() && !answer.broken() && !answer.breakPressed ? answer.error->text() : QString());
                return;
            }
            // Reading the rows can fail too, and the outer try covers only the start, so the
            // callback needs its own.
            try {
                read();
            } catch (const oracle::OracleError& failure) {
                stop(failure.text());
            }
        });
    } catch (const oracle::OracleError& failure) {
        stop(failure.text());
    }
}

// Fills the user list when the panel is shown. Without a session, or while another read is
// running, the lists stay as they are.
void TEditPLTools::opened()
{
    if (!fmMain.osOracle->connected() || paWait->running())
        return;
    quUsers->close();
    openStep(*quUsers, [this] {
        // Remembered before clear(), so showing the panel again keeps the user chosen earlier.
        const QString chosen = lcbUsers->currentText();
        lcbUsers->clear();
        for (quUsers->first(); !quUsers->eof(); quUsers->next())
            lcbUsers->addItem(quUsers->fieldByName(QStringLiteral("USERNAME"))->asString());
        // The search is case-sensitive and the dictionary holds ordinary names in upper case, so
        // an owner scott is looked up as SCOTT. If the name is missing, findText() gives -1 and
        // max() turns it into 0, the first user. With an empty list there is still no current
        // text, and lcbUsersChange() stops there.
        lcbUsers->setCurrentIndex(std::max(0, lcbUsers->findText(chosen.isEmpty() ? fmMain.currOwner.toUpper() : chosen)));
        // Starts the second read from the callback of the first. This relies on paWait no longer
        // running at that point, as lcbUsersChange() otherwise returns at once.
        lcbUsersChange();
    });
}

void TEditPLTools::closed()
{
    // The break comes first because the run may still be using one of the datasets closed next.
    // The combo boxes keep their entries, which is how opened() finds the earlier choice.
    paWait->breakRun();
    quUsers->close();
    quTables->close();
}

// Lists the tables of the chosen user. The old list is cleared before the read, so a failed or
// broken one cannot leave another user's tables under this name. The first table becomes current
// when the list fills, but its columns are read only when the user picks a table.
void TEditPLTools::lcbUsersChange()
{
    if (paWait->running())
        return;
    quTables->close();
    lcbTables->clear();
    if (lcbUsers->currentText().isEmpty())
        return;
    quTables->setVariable(QStringLiteral("UPOR"), lcbUsers->currentText());
    openStep(*quTables, [this] {
        for (quTables->first(); !quTables->eof(); quTables->next())
            lcbTables->addItem(quTables->fieldByName(QStringLiteral("TABLE_NAME"))->asString());
    });
}

void TEditPLTools::lcbTablesChange()
{
    if (paWait->running())
        return;
    quColumns->close();
    quColumns->setVariable(QStringLiteral("upor"), lcbUsers->currentText());
    quColumns->setVariable(QStringLiteral("tabela"), lcbTables->currentText());
    openStep(*quColumns, [this] {
        if (quColumns->isEmpty()) {
            quColumns->close();
            return;
        }
        // Cleared only now that new rows are at hand: a failed, broken or empty read leaves the
        // grid as it was.
        sgColumns->setRowCount(0);
        for (quColumns->first(); !quColumns->eof(); quColumns->next()) {
            const int row = sgColumns->rowCount();
            sgColumns->insertRow(row);
            sgColumns->setItem(row, 0, new QTableWidgetItem(quColumns->fieldByName(QStringLiteral("COLUMN_NAME"))->asString()));
            sgColumns->setItem(row, 1, new QTableWidgetItem(quColumns->fieldByName(QStringLiteral("DATA_TYPE"))->asString()));
            sgColumns->setItem(row, 2, new QTableWidgetItem(quColumns->fieldByName(QStringLiteral("DATA_LENGTH"))->asString()));
        }
        // The cells hold their own copies of the text, so the dataset need not stay open.
        quColumns->close();
    });
}

// The clipboard text serves as a prefix, typically a table alias: with e. in it, a double click on
// ENAME inserts e.ENAME and a comma. Every row gets its items in lcbTablesChange(), so item(row,
// 0) exists for a valid row.
void TEditPLTools::sgColumnsDblClick(int row)
{
    if (row < 0 || row >= sgColumns->rowCount())
        return;
    editor_.insertAtCaret(fmMain.getClipboard() + sgColumns->item(row, 0)->text() + QLatin1Char(','));
}

void TEditPLTools::spInsertClick()
{
    QList<int> rows;
    for (const QModelIndex& index : sgColumns->selectionModel()->selectedRows())
        rows.append(index.row());
    // Selected rows come in the order of selection, not of the table. Picking row 3 and then row 1
    // still gives 1, 3, and with the prefix e. the result reads e.ID, e.NAME, without the closing
    // comma a double click adds.
    std::sort(rows.begin(), rows.end());
    const QString prefix = fmMain.getClipboard();
    QStringList names;
    for (int row : rows)
        names.append(prefix + sgColumns->item(row, 0)->text());
    if (!names.isEmpty())
        editor_.insertAtCaret(names.join(QLatin1String(", ")));
}

void TEditPLTools::btConstraintsClick()
{
    if (lcbUsers->currentText().isEmpty() || lcbTables->currentText().isEmpty())
        return;
    // The window is modal and works on the user and table set before exec(). The unique_ptr frees
    // it on return, also when exec() throws, and does not leave it to the parent until the panel
    // goes.
    const auto window = std::make_unique<TfmTableContent>(fmMain, this);
    window->cUpor = lcbUsers->currentText();
    window->cTabela = lcbTables->currentText();
    window->exec();
}

void TEditPLTools::btRefClick()
{
    if (lcbUsers->currentText().isEmpty() || lcbTables->currentText().isEmpty())
        return;
    const auto window = std::make_unique<TfmRef>(fmMain, this);
    window->currUser = lcbUsers->currentText();
    window->currTable = lcbTables->currentText();
    window->exec();
}

void TEditPLTools::btFindTplClick()
{
    if (paWait->running())
        return;
    quTemplate->close();
    // Searches by the start of the code: AB becomes AB%, and an empty field becomes %, which finds
    // all templates. A % or _ typed by the user works as a wildcard too.
    quTemplate->setVariable(QStringLiteral("template"), edTemplate->text() + QLatin1Char('%'));
    openStep(*quTemplate, [this] {
        dbgTemplate->show();
        // Loads the current row at once, so the search text gives way to the full code of the
        // template found.
        showTemplateRow();
    });
}

void TEditPLTools::showTemplateRow()
{
    // Without a row the fields keep what the user typed, for instance after a search that found
    // nothing.
    if (!quTemplate->active() || quTemplate->isEmpty())
        return;
    meTemplate->setPlainText(quTemplate->fieldByName(QStringLiteral("TPL_CONT"))->asString());
    edTemplate->setText(quTemplate->fieldByName(QStringLiteral("TPL_SIFRA"))->asString());
    edDesc->setText(quTemplate->fieldByName(QStringLiteral("TPL_DESC"))->asString());
}

// Shared by New, Update, Cancel and a finished save. The grid is hidden in each case, so the text
// is in view and no row can be picked over it.
void TEditPLTools::setTemplateEditing(bool editing)
{
    dbgTemplate->hide();
    btSaveTemplate->setEnabled(editing);
    meTemplate->setReadOnly(false);
}

// New leaves its own button enabled and disables Update; btSaveTemplateClick() reads that state to
// choose the insert. The template text is kept, so a new template can start from the one shown.
void TEditPLTools::btNewClick()
{
    edTemplate->clear();
    edDesc->clear();
    btFindTpl->setEnabled(false);
    btUpdate->setEnabled(false);
    setTemplateEditing(true);
}

// The counterpart of btNewClick(): the disabled New button is what makes the save an update.
void TEditPLTools::btUpdateClick()
{
    btFindTpl->setEnabled(false);
    btNew->setEnabled(false);
    setTemplateEditing(true);
}

// Both modes end here, so all three buttons are enabled again whichever one was switched off. Code
// and description are emptied, the template text stays.
void TEditPLTools::btCancelClick()
{
    setTemplateEditing(false);
    btNew->setEnabled(true);
    btUpdate->setEnabled(true);
    btFindTpl->setEnabled(true);
    edTemplate->clear();
    edDesc->clear();
}

void TEditPLTools::btSaveTemplateClick()
{
    if (paWait->running())
        return;
    // Checked before any session work, so a text that is too long leaves an open transaction
    // untouched.
    if (meTemplate->toPlainText().size() > kTemplateLength) {
        fmMain.prompts().information(this, nizTooLong);
        return;
    }
    // The template is committed: other work open on the session is settled first, as the user says.
    if (!fmMain.settleOpenWork(*fmMain.osOracle,
                               {fmMain.openWorkAction("Saving the template", "Shranjevanje predloge"), false}))
        return;
    // The button is the only record of the mode: enabled after New, disabled after Update. Code
    // that changes its state elsewhere would change the statement sent.
    const bool newTemplate = btNew->isEnabled();
    if (newTemplate)
        quUpdate->setSQL(QStringLiteral("insert into mivo_util.mivo_pl_tpl (tpl_sifra,tpl_desc,tpl_cont)") +
                         QStringLiteral(" values(:sifra,:desc,:cont)"));
    else
        quUpdate->setSQL(QStringLiteral("update mivo_util.mivo_pl_tpl set tpl_desc=:desc,tpl_cont=:cont ") +
                         QStringLiteral(" where tpl_sifra=:sifra"));
    // Both statements use the same three names and bind by name, so their different order in the
    // SQL does not matter.
    quUpdate->deleteVariables();
    for (const char* name : {"sifra", "desc", "cont"})
        quUpdate->declareVariable(QLatin1String(name), oracle::VariableType::String);
    quUpdate->setVariable(QStringLiteral("sifra"), edTemplate->text());
    quUpdate->setVariable(QStringLiteral("desc"), edDesc->text());
    quUpdate->setVariable(QStringLiteral("cont"), meTemplate->toPlainText());
    // A start that throws is reported by the checked() around the click; whatever happens later
    // arrives in templateWritten().
    paWait->execute(*quUpdate, [this](const oracle::RunAnswer& answer) { templateWritten(answer); });
}

// Second step of the save. A successful write is committed; after a failed one an open transaction
// is rolled back before the message is shown. The buttons return to normal only through
// templateSaved(), so after a failure the user is still editing and can save again.
void TEditPLTools::templateWritten(const oracle::RunAnswer& answer)
{
    if (!answer.failed()) {
        // Left meanwhile: the template waits in the transaction for the next action that ends it.
        if (answer.breakPressed)
            return;
        endTransaction(QStringLiteral("commit"), [this](const oracle::RunAnswer& committed) {
            if (!committed.failed()) {
                templateSaved();
                return;
            }
            if (!committed.broken())
                fmMain.prompts().error(this, committed.error->text());
        });
        return;
    }
    // Copied out because the message is shown after the rollback, when `answer` is gone. A broken
    // statement leaves it empty and ends without a message.
    const QString error = answer.broken() ? QString() : answer.error->text();
    bool written = false;
    try {
        written = fmMain.osOracle->connected() && fmMain.osOracle->inTransaction();
    } catch (const oracle::OracleError&) {
        written = false; // another window's statement holds the session: its guard settles the transaction
    }
    const auto tell = [this, error] {
        if (!error.isEmpty())
            fmMain.prompts().error(this, error);
    };
    if (!written) {
        tell();
        return;
    }
    // Rolling back first means no locks are held while the message waits for the user. The
    // rollback's own answer is ignored: the error worth telling is the one from the write.
    endTransaction(QStringLiteral("rollback"), [tell](const oracle::RunAnswer&) { tell(); });
}

// Runs commit or rollback in the background and passes the answer to `done`. It catches a failed
// start itself because it is called from a callback, outside any checked(); `done` does not run
// then.
void TEditPLTools::endTransaction(const QString& sql, const std::function<void(const oracle::RunAnswer&)>& done)
{
    quTransaction->setSQL(sql);
    try {
        paWait->execute(*quTransaction, done, {QString(), 0, true});
    } catch (const oracle::OracleError& failure) {
        fmMain.prompts().error(this, failure.text());
    }
}

// Unlike Cancel, this keeps the code and description, so the saved template stays on view.
void TEditPLTools::templateSaved()
{
    setTemplateEditing(false);
    btNew->setEnabled(true);
    btUpdate->setEnabled(true);
    btFindTpl->setEnabled(true);
}

// Goes in as a macro on a new line, while column names are inserted as plain text at the caret.
void TEditPLTools::btCopyClick()
{
    editor_.insertMacroText(meTemplate->toPlainText(), true);
}

bool TEditPLTools::OpenFile()
{
    // Uses the editor's dialogs, so a replacement set with setFileDialogs() applies here as well.
    // An empty name means the user cancelled.
    const QString fileName = editor_.fileDialogs().openFileName(this, fmMain.CurrentEditInitDir,
                                                                 QStringLiteral("SQL FILES (*.sql);;All files (*)"));
    if (fileName.isEmpty())
        return false;
    try {
        // The load throws before setText() is reached, so an unreadable file leaves the previous
        // text and status line in place.
        meCompare->setText(TextFile::load(fileName).lines.join(QLatin1Char('\n')));
    } catch (const TextFileError& failure) {
        fmMain.prompts().error(this, QString::fromLocal8Bit(failure.what()));
        return false;
    }
    wpStatusBar->setText(nizFile + QLatin1Char(' ') + fileName);
    return true;
}
