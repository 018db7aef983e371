/*
 * Implements the setup dialog, which edits the main window's settings, the macro file and one
 * parameter kept in the database. The constructor builds three pages and fills the fields from the
 * TfmMain context; the first show then reads the macro file into the grids. Change copies the
 * fields back into the context, and Save does the same and then writes the context to the settings
 * file. The macro page has its own path: the grids are loaded from a MacroFile and collected into
 * a new one when its save button is pressed. The special page reads and writes its parameter
 * through the main session, after open work on that session has been settled.
 */
#include "sqleditor/core/shell/setup.h"

#include "common/kript.h"
#include "common/prompts.h"
#include "platform/ini/inifile.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/lastversion.h"
#include "sqleditor/core/shell/macrofile.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

// Points to the dialog constructed last and is null when that one is gone; the constructor sets it
// and the destructor clears it.
TFmSetup* FmSetup = nullptr;

namespace {

const QString plsql = QStringLiteral("PL/SQL");
// The value of currShrani that stands for a ticked save-password box; an unticked box gives "N".
// It is stored under CURR_SHRANI and compared exactly, so with another value here existing
// settings would read as unticked.
const QString savedPasswords = QStringLiteral("ECM1");
// Item data in column 0 of the popup grid that holds the macro's whole text, while the cell itself
// shows only the caption. The text is kept with CR LF line ends; sgMCCurrentChanged and
// meMacroChanged convert it for the editor.
constexpr int popupTextRole = Qt::UserRole;

// The label a form layout shows beside field.
void setLabel(QWidget* field, const QString& text)
{
    // The form is found through the field's parent, so this works only for a field whose parent
    // widget carries the form layout itself. For a field placed otherwise, or a row without a
    // label, nothing changes.
    auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
    if (form == nullptr)
        return;
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
        label->setText(text);
}

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QComboBox* comboBox(QWidget* parent, const char* name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // Editable, so that setCurrentText can show a stored value that is not among the items; a
    // fixed list would ignore it.
    combo->setEditable(true);
    combo->addItems(items);
    return combo;
}

QGroupBox* groupBox(QWidget* parent, const QString& title, std::initializer_list<std::pair<QString, QWidget*>> rows)
{
    auto* group = new QGroupBox(title, parent);
    auto* form = new QFormLayout(group);
    for (const auto& [label, field] : rows) {
        // The field was created on the page and moves into the group here, which makes the group's
        // form the layout that setLabel later finds through the parent.
        field->setParent(group);
        form->addRow(label, field);
    }
    return group;
}

QTableWidget* macroGrid(QWidget* parent, const char* name, const QStringList& titles)
{
    auto* grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(titles);
    // Rows are reordered by dragging their headers. That moves only the visual position and leaves
    // the row numbers alone, which is why saving goes through rowsInViewOrder.
    grid->verticalHeader()->setSectionsMovable(true);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    // A cell without an item counts as empty text.
    const QTableWidgetItem* item = grid->item(row, column);
    return item == nullptr ? QString() : item->text();
}

// The logical rows of a grid in the order the user sees them (rows can be moved).
QList<int> rowsInViewOrder(const QTableWidget* grid)
{
    QList<int> rows;
    for (int visual = 0; visual < grid->rowCount(); ++visual)
        rows.append(grid->verticalHeader()->logicalIndex(visual));
    return rows;
}

void appendRow(QTableWidget* grid, const QStringList& cells, const QString& popupText = {})
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    for (int column = 0; column < cells.size(); ++column)
        grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    // The popup text hangs on the item in column 0, so cells must hold at least one entry, even if
    // it is an empty string.
    grid->item(row, 0)->setData(popupTextRole, popupText);
}

// A grid shows no macro as one empty row, so the user always has a row to type into.
void keepOneRow(QTableWidget* grid)
{
    if (grid->rowCount() == 0)
        appendRow(grid, QStringList(grid->columnCount(), QString()));
}

void clearRows(QTableWidget* grid)
{
    grid->setRowCount(0);
    // Resetting the header drops an order the user dragged; otherwise it could be applied to the
    // rows of the next file, which should appear in file order.
    grid->verticalHeader()->reset();
}

} // namespace

// ---------------------------------------------------------------- free helpers

void writeEditorSettings(IniFile& ini, const TfmMain& c, const QString& minTop, const QString& minLeft,
                         const QString& language)
{
    // Only values already in the context are written, so applyFields has to run first. Position
    // and language come as separate arguments because the dialog passes the text of its fields.
    // The key names are the storage format: renaming one here would orphan the value already
    // stored under it.
    ini.writeString(plsql, "CURR_DIR", c.TmpCurrentEditInitDir);
    ini.writeString(plsql, "CURR_PART_DIR", c.CurrentPartInitDir);
    ini.writeString(plsql, "CURR_MDQ_DIR", c.CurrentMDQInitDir);
    ini.writeString(plsql, "CURR_MDQ_LAST", c.CurrentMDQLast);
    ini.writeString(plsql, "CURR_PART_FILE", c.CurrentPartFile);
    ini.writeString(plsql, "CURR_CHECK_DIR", c.CurrentCheckInitDir);
    ini.writeString(plsql, "CURR_PROJECT", c.CurrentActiveProject);
    ini.writeString(plsql, "CURR_TYPE", c.CurrentActiveType);
    ini.writeString(plsql, "CURR_SCRIPT", c.currentScript);
    ini.writeString(plsql, "CURR_SCRIPT_DIR", c.currentScriptDir);
    ini.writeString(plsql, "CURR_REFRESH_DIR", c.currentRefreshDir);
    ini.writeString(plsql, "VER_OWNER", c.currVerOwner);
    ini.writeString(plsql, "VER_LAST", c.currLastVer);
    ini.writeString(plsql, "VER_FILE", c.currVerFile);
    ini.writeString(plsql, "VER_TYPE", c.currVerType);
    ini.writeString(plsql, "CURR_MACRO_FILE", c.currMacroFile);
    ini.writeString(plsql, "CURR_EDITPL_FONT", c.currEditPLFont);
    ini.writeString(plsql, "CURR_FORCE_OCI", c.currForceOCI);
    ini.writeString(plsql, "CURR_DATE_FORMAT", c.currentDateFormat);
    ini.writeString(plsql, "CURR_USERIPL", c.CurrentUserIpl);
    ini.writeString(plsql, "CURR_USER", c.connUser);
    ini.writeString(plsql, "CURR_SERVER", c.connServer);
    ini.writeString(plsql, "CURR_MIN_TOP", minTop);
    ini.writeString(plsql, "CURR_MIN_LEFT", minLeft);
    ini.writeString(plsql, "CURR_LANGUAGE", language);
    ini.writeString(plsql, "CURR_COMMENT_DIR", c.currCommentsFile);
    ini.writeString(plsql, "CURR_LARGERB", c.currLargeRBName);
    ini.writeString(plsql, "CURR_SHOWLOGTYPE", c.currShowLogType);
    ini.writeString(plsql, "CURR_DESCRIPTOR", c.currDescriptor);
    ini.writeString(plsql, "CURR_STRU_SELECTED", c.CurrStructureSelected);
    ini.writeString(plsql, "CURR_LOADER", c.currLoader);
    ini.writeString(plsql, "CURR_OWNER", c.currOwner);
    // This key and CURR_SHRANI further down live in sections of their own, not in the PL/SQL
    // section of the others.
    ini.writeString("ALIAS", "CURR_TARVELO_DIR", c.currTARVELODir);
    ini.writeString(plsql, "CURR_CUBECOMPANY", c.currCubeCompany);
    ini.writeInteger(plsql, "CURR_EDIT_WIDTH", c.currEditWidth);
    ini.writeInteger(plsql, "CURR_EDIT_HEIGHT", c.currEditHeight);
    // Both password keys get a fixed text, so the passwords in the context do not reach the file
    // through this function. btSaveToDiskClick hands the connection password to
    // TKript::shraniGeslo instead, and only when the box is ticked.
    ini.writeString(plsql, "CURR_PASSWORD", "xxxxx");
    ini.writeString(plsql, "CURR_PASSWORDUTIL", "xxxxx");
    ini.writeString(plsql, "CURR_MINIMIZED", c.currMinimizedMain);
    ini.writeString("MONITOR", "CURR_SHRANI", c.currShrani);
    ini.writeString(plsql, "CURR_CHARSET", c.currCharset);
    ini.writeString(plsql, "CURR_UNICODE", c.currUnicode ? "Y" : "N");
}

QString withFolderSeparator(const QString& folder, const QString& programFolder)
{
    // An empty folder stands for the program folder. The inner call passes "/" as its own
    // fallback, so the recursion ends after one step even when the program folder is empty too.
    if (folder.isEmpty())
        return withFolderSeparator(programFolder, QStringLiteral("/"));
    if (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        return folder;
    // The separator follows the style already in the path: C:\data becomes C:\data\, while
    // C:/data, a mix of both styles and a plain "data" get a slash.
    return folder + (folder.contains(u'\\') && !folder.contains(u'/') ? u'\\' : u'/');
}

bool isValidDescriptor(const QString& descriptor)
{
    // Text that does not start with # is taken literally as the separator, and an empty one is
    // accepted too.
    if (!descriptor.startsWith(u'#'))
        return true;
    bool number = false;
    // Up to ten characters after the # must form a whole number: "#9" passes, "#", "#x" and "#9a"
    // do not.
    descriptor.mid(1, 10).toInt(&number);
    return number;
}

bool writeTarveloSysParam(oracle::Session& session, const QString& key, const QString& value,
                          const QString& description)
{
    oracle::Query query(&session);
    query.setSQL(QStringList{" select count(*) stevilo from mivo_util.tarveloSys ", "   where sysSprem=:sprem"});
    query.declareVariable("sprem", oracle::VariableType::String);
    query.setVariable("sprem", key);
    qint64 rows = 0;
    // The count serves two ends: it tells whether the table can be read at all, and whether the
    // key needs an update or an insert. A failed count returns false, which the caller reports as
    // a missing table; a busy session is raised, since it says nothing about the table.
    try {
        query.execute();
        rows = query.fieldByName("STEVILO")->asInteger();
        query.close();
    } catch (const oracle::OracleError& error) {
        if (error.isSessionBusy())
            throw;
        return false;
    }
    // Both statements name :sprem again, so the variable declared and set for the count serves
    // them as well; only the value and the description are added below.
    if (rows > 0)
        query.setSQL(QStringList{" update mivo_util.tarveloSys ", "   set sysVred=:vred, sysOpis=:opis",
                                 " where sysSprem=:sprem"});
    else
        query.setSQL(QStringList{" insert into mivo_util.tarveloSys ", "   values(:sprem,:vred,:opis)"});
    query.declareVariable("vred", oracle::VariableType::String);
    query.declareVariable("opis", oracle::VariableType::String);
    query.setVariable("vred", value);
    query.setVariable("opis", description);
    // An error here is raised to the caller and skips the commit. The commit covers everything
    // pending on this session, not just this row, so callers settle other open work beforehand.
    query.execute();
    session.commit();
    return true;
}

// ---------------------------------------------------------------- the dialog

TFmSetup::TFmSetup(TfmMain& context, QWidget* parent) : EditorWindow(context, WindowClose::Free, parent)
{
    setObjectName("FmSetup");
    FmSetup = this;
    // The widgets must exist before anything below runs, since the calls that follow set texts and
    // pages on them.
    buildLayout();
    createWindow();
    // Remembers the user name from before any edit. applyFields overwrites connUser, and the
    // password save needs the old name next to the new one.
    trenUser = fmMain.connUser;
    edShortFile->setText(fmMain.currMacroFile);
    laStat->clear();
    pcMacros->setCurrentWidget(tab1Short);
    fillFromContext();
    pcSetup->setCurrentWidget(TabParam);
}

TFmSetup::~TFmSetup()
{
    // A dialog opened later may have taken over the pointer; it is cleared only when it still
    // refers to this one.
    if (FmSetup == this)
        FmSetup = nullptr;
}

void TFmSetup::buildLayout()
{
    setWindowTitle("Setup");
    mmSetup = new QMenuBar(this);
    miFile_ = mmSetup->addMenu("File");
    // Saves the settings whichever page is showing; the macros are written only by the spSave
    // button of their own page.
    miSave_ = miFile_->addAction("Save", this, &TFmSetup::btSaveToDiskClick);
    miParams_ = mmSetup->addAction("Params", this, [this] { pcSetup->setCurrentWidget(TabParam); });
    miMacros_ = mmSetup->addMenu("Shortcuts/Macros");
    miShortcuts_ = miMacros_->addAction("ShortCuts", this, &TFmSetup::showShortcuts);
    miPopups_ = miMacros_->addAction("Macros-PopUp", this, &TFmSetup::showPopups);
    miSpecial_ = mmSetup->addAction("Special", this, &TFmSetup::showSpecial);
    miExit_ = mmSetup->addAction("Exit", this, &QDialog::close);

    pcSetup = new QStackedWidget(this);
    pcSetup->setObjectName("pcSetup");
    TabParam = buildParamPage();
    TabSM = buildMacroPage();
    tabMivoSys = buildSysPage();
    pcSetup->addWidget(TabParam);
    pcSetup->addWidget(TabSM);
    pcSetup->addWidget(tabMivoSys);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(mmSetup);
    layout->addWidget(pcSetup);

    tiAutoSave = new QTimer(this);
    tiAutoSave->setObjectName("tiAutoSave");
    // Fires once, half a second after showEvent starts it, and runs the same slot as the Save
    // button. An automatic save therefore applies, writes and closes exactly as a manual one does.
    tiAutoSave->setSingleShot(true);
    tiAutoSave->setInterval(500);
    connect(tiAutoSave, &QTimer::timeout, this, &TFmSetup::btSaveToDiskClick);
}

// Creates the fields empty; fillFromContext gives them their values and applyFields reads them
// back. A new setting needs a widget here, a line in both of those and, if it is to last, a key in
// writeEditorSettings.
QWidget* TFmSetup::buildParamPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabParam");

    edUser = lineEdit(page, "edUser");
    edPassword = lineEdit(page, "edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    edPasswordUtil = lineEdit(page, "edPasswordUtil");
    edPasswordUtil->setEchoMode(QLineEdit::Password);
    edServer = lineEdit(page, "edServer");
    cbSavePassword = new QCheckBox("Save ", page);
    cbSavePassword->setObjectName("cbSavePassword");
    edDateFormat = lineEdit(page, "edDateFormat");
    edLanguage = lineEdit(page, "edLanguage");
    edTarveloUser = lineEdit(page, "edTarveloUser");
    edLastnik = lineEdit(page, "edLastnik");
    gbOracle_ = groupBox(page, "Oracle ",
                         {{"User:", edUser},
                          {"Password:", edPassword},
                          {"MIVO_UTIL:", edPasswordUtil},
                          {"Server", edServer},
                          {"", cbSavePassword},
                          {"Date Format", edDateFormat},
                          {"Lang:", edLanguage},
                          {"Tarvelo User:", edTarveloUser},
                          {"Owner:", edLastnik}});

    cbEditPLFont = comboBox(page, "cbEditPLFont", {"Ms Sans Serif", "Courier New"});
    cbForceOCI = comboBox(page, "cbForceOCI", {"Yes", "No"});
    edDesc = lineEdit(page, "edDesc");
    connect(edDesc, &QLineEdit::editingFinished, this, &TFmSetup::edDescExit);
    gbWorkSheet_ = groupBox(page, "WorkSheet",
                            {{"Edit PL Font:", cbEditPLFont}, {"Force OCI:", cbForceOCI}, {"Separator:", edDesc}});

    edMDQDir = lineEdit(page, "edMDQDir");
    edMDQFile = lineEdit(page, "edMDQFile");
    gbMasterDetail_ = groupBox(page, "Master/Detail", {{"Current Dir:", edMDQDir}, {"Current File:", edMDQFile}});
    edPartDir = lineEdit(page, "edPartDir");
    edPartFile = lineEdit(page, "edPartFile");
    gbPartSql_ = groupBox(page, "Part SQL", {{"Current Dir:", edPartDir}, {"Current File:", edPartFile}});
    edPLDir = lineEdit(page, "edPLDir");
    edPLFont = lineEdit(page, "edPLFont");
    gbEditPl_ = groupBox(page, "Edit PL/SQL", {{"Current Dir:", edPLDir}, {"Current Font:", edPLFont}});
    edScriptDir = lineEdit(page, "edScriptDir");
    edScriptFile = lineEdit(page, "edScriptFile");
    gbScript_ = groupBox(page, "Script", {{"Current Dir:", edScriptDir}, {"Current File:", edScriptFile}});

    edVerUser = lineEdit(page, "edVerUser");
    edVerType = lineEdit(page, "edVerType");
    edVerFile = lineEdit(page, "edVerFile");
    edLastVer = lineEdit(page, "edLastVer");
    gbVersion_ = groupBox(page, "Version Check",
                          {{"User:", edVerUser}, {"Type:", edVerType}, {"File:", edVerFile}, {"Last Ver.:", edLastVer}});
    edPrProject = lineEdit(page, "edPrProject");
    edPrType = lineEdit(page, "edPrType");
    gbProject_ = groupBox(page, "Project", {{"Current Project:", edPrProject}, {"Current Type:", edPrType}});

    auto* other = new QWidget(page);
    // These rows have no group box, but the fields are created with this widget as their parent,
    // so setLabel finds their labels in the same way as in the groups.
    auto* otherForm = new QFormLayout(other);
    otherForm->setContentsMargins(0, 0, 0, 0);
    edMacroFile = lineEdit(other, "edMacroFile");
    edRefreshDir = lineEdit(other, "edRefreshDir");
    edCompareDir = lineEdit(other, "edCompareDir");
    edComment = lineEdit(other, "edComment");
    edLargeRB = lineEdit(other, "edLargeRB");
    edShowLog = lineEdit(other, "edShowLog");
    edLoader = lineEdit(other, "edLoader");
    edTarveloDir = lineEdit(other, "edTarveloDir");
    cbUnicode = new QCheckBox("Unicode", other);
    cbUnicode->setObjectName("cbUnicode");
    cbCharSet = comboBox(other, "cbCharSet", {"OEM", "EASTEUROPE", "RUSSIAN"});
    edCubeCompany = lineEdit(other, "edCubeCompany");
    cbSmall = new QCheckBox("Minimized Main Screen", other);
    cbSmall->setObjectName("cbSmall");
    // The clicked signal comes only from the user, so setChecked in fillFromContext does not run
    // cbSmallClick.
    connect(cbSmall, &QCheckBox::clicked, this, &TFmSetup::cbSmallClick);
    edTop = lineEdit(other, "edTop");
    edLeft = lineEdit(other, "edLeft");
    // Start-up reads the position as numbers, so only numbers are accepted here.
    edTop->setValidator(new QIntValidator(-100000, 100000, edTop));
    edLeft->setValidator(new QIntValidator(-100000, 100000, edLeft));
    otherForm->addRow("Macro File:", edMacroFile);
    otherForm->addRow("Refresh Dir:", edRefreshDir);
    otherForm->addRow("Compare Dir:", edCompareDir);
    otherForm->addRow("Comment FIle Dir:", edComment);
    otherForm->addRow("Large RB name:", edLargeRB);
    otherForm->addRow("Show Log:", edShowLog);
    otherForm->addRow("Loader:", edLoader);
    otherForm->addRow("Tarvelo Dir:", edTarveloDir);
    otherForm->addRow("", cbUnicode);
    otherForm->addRow("Charset:", cbCharSet);
    otherForm->addRow("Cube Company:", edCubeCompany);
    otherForm->addRow("", cbSmall);
    otherForm->addRow("Top:", edTop);
    otherForm->addRow("Left:", edLeft);

    btChangeParam = new QPushButton("Change", page);
    btChangeParam->setObjectName("btChangeParam");
    // As the default button it answers Enter in the dialog's line edits, which applies the values
    // without writing the whole settings file.
    btChangeParam->setDefault(true);
    btSaveToDisk = new QPushButton("&Save ", page);
    btSaveToDisk->setObjectName("btSaveToDisk");
    btExit = new QPushButton("Exit", page);
    btExit->setObjectName("btExit");
    connect(btChangeParam, &QPushButton::clicked, this, &TFmSetup::btChangeParamClick);
    connect(btSaveToDisk, &QPushButton::clicked, this, &TFmSetup::btSaveToDiskClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::close);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(gbOracle_);
    left->addWidget(gbWorkSheet_);
    left->addStretch();
    auto* middle = new QVBoxLayout;
    for (QGroupBox* group : {gbMasterDetail_, gbPartSql_, gbEditPl_, gbScript_})
        middle->addWidget(group);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(gbVersion_);
    right->addWidget(gbProject_);
    right->addWidget(other);
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btChangeParam);
    buttons->addWidget(btSaveToDisk);
    buttons->addWidget(btExit);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    return page;
}

QWidget* TFmSetup::buildMacroPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabSM");
    laShortFile_ = new QLabel("Current File:", page);
    edShortFile = lineEdit(page, "edShortFile");
    btRead = new QPushButton("Read", page);
    btRead->setObjectName("btRead");
    connect(btRead, &QPushButton::clicked, this, &TFmSetup::btReadClick);
    auto toolButton = [page](const char* name, const QString& text) {
        auto* button = new QToolButton(page);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        button->setToolTip(text);
        return button;
    };
    spNew = toolButton("spNew", "New Macro");
    spDelete = toolButton("spDelete", "Delete Macro");
    spSave = toolButton("spSave", "Save");
    connect(spNew, &QToolButton::clicked, this, &TFmSetup::spNewClick);
    connect(spDelete, &QToolButton::clicked, this, &TFmSetup::spDeleteClick);
    connect(spSave, &QToolButton::clicked, this, &TFmSetup::spSaveClick);
    laStat = new QLabel(page);
    laStat->setObjectName("laStat");

    pcMacros = new QTabWidget(page);
    // The two macro pages are switched from the menu. With the tabs visible the user could change
    // the page without laStat following, and the buttons would then act on the other grid.
    pcMacros->tabBar()->hide();
    tab1Short = new QWidget;
    tab1Short->setObjectName("tab1Short");
    sgMacro = macroGrid(tab1Short, "sgMacro", {"Key", "ShortCut Value"});
    (new QVBoxLayout(tab1Short))->addWidget(sgMacro);
    Tab1Macro = new QWidget;
    Tab1Macro->setObjectName("Tab1Macro");
    sgMC = macroGrid(Tab1Macro, "sgMC", {"PopUp Text"});
    meMacro = new QPlainTextEdit(Tab1Macro);
    meMacro->setObjectName("meMacro");
    auto* popups = new QHBoxLayout(Tab1Macro);
    popups->addWidget(sgMC, 1);
    popups->addWidget(meMacro, 2);
    pcMacros->addTab(tab1Short, "ShortCuts");
    pcMacros->addTab(Tab1Macro, "Macros-PopUp");
    // These two connections keep meMacro and the current popup row in step: moving to a row loads
    // its text, and typing stores the text back in the row.
    connect(sgMC, &QTableWidget::currentCellChanged, this, &TFmSetup::sgMCCurrentChanged);
    connect(meMacro, &QPlainTextEdit::textChanged, this, &TFmSetup::meMacroChanged);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(laShortFile_);
    fileRow->addWidget(edShortFile, 1);
    fileRow->addWidget(btRead);
    auto* tools = new QHBoxLayout;
    tools->addWidget(spNew);
    tools->addWidget(spDelete);
    tools->addWidget(spSave);
    tools->addSpacing(20);
    tools->addWidget(laStat);
    tools->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(fileRow);
    layout->addLayout(tools);
    layout->addWidget(pcMacros);
    return page;
}

QWidget* TFmSetup::buildSysPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabMivoSys");
    // The page edits a single parameter; showSpecial fills its field each time the menu opens the
    // page.
    laSysOpis = new QLabel("All parameters are in table    MIVO_UTIL.Tarvelo.sys", page);
    laSysOpis->setObjectName("laSysOpis");
    auto* values = new QWidget(page);
    auto* form = new QFormLayout(values);
    edSysVersion = lineEdit(values, "edSysVersion");
    form->addRow("Oracle Version:", edSysVersion);
    sysSysSave = new QToolButton(page);
    sysSysSave->setObjectName("sysSysSave");
    sysSysSave->setText("&Save ");
    btSysExit = new QPushButton("Exit", page);
    btSysExit->setObjectName("btSysExit");
    connect(sysSysSave, &QToolButton::clicked, this, &TFmSetup::sysSysSaveClick);
    connect(btSysExit, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sysSysSave);
    buttons->addWidget(btSysExit);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(laSysOpis);
    layout->addWidget(values);
    layout->addStretch();
    layout->addLayout(buttons);
    return page;
}

void TFmSetup::setTexts()
{
    // The English texts are set first and serve as the default for every language other than
    // "SLO", so a new message needs an entry in both blocks.
    nizTrenDir = "Current dir:";
    nizTrenDat = "Current file:";
    nizShortcuts = "Shortcuts";
    nizMacro = "Macro";
    nizMcrOK = "ShortCuts/Macros successfuly saved";
    nizMcrErr = "Error on Writing to file ";
    // The placeholders are filled in a fixed order with the macro's name, the line number and the
    // line's text; a translation has to keep all three.
    nizMcrLine = "Macro \"%1\" not saved: line %2 of its text (\"%3\") begins with # or /, so it would start a new "
                 "macro when the file is read. Indent the line or change its first character.";
    nizMcrName = "Macro \"%1\" not saved: its key or caption holds a line break.";
    nizErrNiTabele = "Parameter table MIVO_UTIL.TARVELOSYS doesn't exists";
    nizTabNOK = "After # there must be a valid number";
    nizNotSaved = "The settings were applied but not saved to MONITOR.INI:";
    edDesc->setToolTip("You can type Tabulator as   #9");
    if (fmMain.currLanguage != "SLO")
        return;
    nizTrenDir = "Tren.direktorij:";
    nizTrenDat = "Tren.datoteka:";
    // Besides being shown, this text acts as a marker: spNewClick and spDeleteClick compare laStat
    // with it to choose the grid. It must differ from nizMacro in each language.
    nizShortcuts = "Okrajšave";
    nizMacro = "Makroji";
    nizMcrOK = "Okrajšave/Makroji uspešno shranjeni";
    nizMcrErr = "Napaka pri shranjevanje v datoteko:  ";
    nizMcrLine = "Makro \"%1\" ni shranjen: vrstica %2 besedila (\"%3\") se začne z # ali /, zato bi ob branju "
                 "datoteke začela nov makro. Vrstico zamaknite ali spremenite njen prvi znak.";
    nizMcrName = "Makro \"%1\" ni shranjen: njegova tipka ali naslov vsebuje prelom vrstice.";
    nizErrNiTabele = "Tabela parametrov MIVO_UTIL.TARVELOSYS ne obstaja!";
    nizTabNOK = "Po znaku # mora biti število";
    nizNotSaved = "Nastavitve so uveljavljene, a niso shranjene v MONITOR.INI:";

    setWindowTitle("Nastavitve");
    miFile_->setTitle("&Datoteka");
    miSave_->setText("&Shrani");
    miSpecial_->setText("&Specialne nastavitve");
    miParams_->setText("&Parametri");
    miMacros_->setTitle("&Okrajšave/makroji");
    miShortcuts_->setText("Okrajšave");
    miPopups_->setText("Makroji");
    miExit_->setText(fmMain.nizExit);

    laSysOpis->setText("Vse nastavitve so v tabeli   MIVO_UTIL.TarveloSys");
    setLabel(edSysVersion, "Verzija Oracla");
    setLabel(edUser, "Uporabnik:");
    setLabel(edLanguage, "Jezik:");
    cbSavePassword->setText("Shrani");
    setLabel(edPassword, "Geslo:");
    setLabel(edServer, "Strežnik:");
    setLabel(edLastVer, "Zad.ver.:");
    setLabel(edDateFormat, "Format dat:");
    setLabel(edTarveloUser, "Tarvelo upor:");
    gbWorkSheet_->setTitle("Poizvedbe");
    setLabel(cbEditPLFont, "Font");
    setLabel(cbForceOCI, "OCI");
    gbPartSql_->setTitle("Delni SQL");
    setLabel(edMacroFile, "Makro dat.:");
    setLabel(edRefreshDir, "Osveževalni dir.:");
    setLabel(edCompareDir, "Primerjalni dir.:");
    setLabel(edVerUser, "Upor.:");
    setLabel(edShowLog, "LOG parametri:");
    gbVersion_->setTitle("Test verzije");
    gbOracle_->setTitle("Upor:");
    setLabel(edVerType, "Tip:");
    setLabel(edVerFile, "Datoteka:");
    gbScript_->setTitle("Skripte");
    gbEditPl_->setTitle("Ažuriranje PL/SQL blokov");
    setLabel(edPLFont, "Font:");
    gbProject_->setTitle("Projekt");
    setLabel(edPrProject, "Trenutni projekt:");
    setLabel(edPrType, "Trenutni tip:");
    cbSmall->setText("Minimiziran ekran");
    setLabel(edTop, "Vrh:");
    setLabel(edLeft, "Levo:");
    setLabel(edComment, "Dir.za komentarje:");
    setLabel(edLargeRB, "Ime za LARGERB:");
    btChangeParam->setText("S&premeni");
    setLabel(edLastnik, "Lastnik:");
    btSaveToDisk->setText("Shrani");
    // The directory and file rows of several groups share one label text, so it is set in a loop
    // from the same string.
    for (QLineEdit* dir : {edMDQDir, edPartDir, edPLDir, edScriptDir})
        setLabel(dir, nizTrenDir);
    for (QLineEdit* file : {edMDQFile, edPartFile, edScriptFile})
        setLabel(file, nizTrenDat);
    laShortFile_->setText(nizTrenDat);
    sysSysSave->setText(fmMain.nizSave);
    btSysExit->setText(fmMain.nizExit);
    btExit->setText(fmMain.nizExit);
    spNew->setToolTip("Nov makro");
    spDelete->setToolTip("Briši makro");
    spSave->setToolTip(fmMain.nizSave);
    edDesc->setToolTip("Tabulator izberete z nizom #9 ");
}

void TFmSetup::fillFromContext()
{
    const TfmMain& c = fmMain;
    cbEditPLFont->setCurrentText(c.currEditPLFont);
    edPLFont->setText(c.currEditPLFont);
    cbForceOCI->setCurrentText(c.currForceOCI);
    edLargeRB->setText(c.currLargeRBName);
    edUser->setText(c.connUser);
    edPassword->setText(c.connPassword);
    edPasswordUtil->setText(c.connPasswordUtil);
    edServer->setText(c.connServer);
    edDateFormat->setText(c.currentDateFormat);
    // Only the exact marker ticks the box; any other stored value, an empty one included, leaves
    // it clear.
    cbSavePassword->setChecked(c.currShrani == savedPasswords);
    edDesc->setText(c.currDescriptor);
    edLastnik->setText(c.currOwnerFile);
    edMDQDir->setText(c.CurrentMDQInitDir);
    edMDQFile->setText(c.CurrentMDQLast);
    edPartDir->setText(c.CurrentPartInitDir);
    edPartFile->setText(c.CurrentPartFile);
    edPLDir->setText(c.TmpCurrentEditInitDir);
    edVerUser->setText(c.currVerOwner);
    edLastVer->setText(GetLastVer(c));
    edVerFile->setText(c.currVerFile);
    edVerType->setText(c.currVerType);
    edPrProject->setText(c.CurrentActiveProject);
    edPrType->setText(c.CurrentActiveType);
    edScriptFile->setText(c.currentScript);
    edScriptDir->setText(c.currentScriptDir);
    edLanguage->setText(c.currLanguage);
    edComment->setText(c.currCommentsFile);
    edCompareDir->setText(c.CurrentCheckInitDir);
    edRefreshDir->setText(c.currentRefreshDir);
    edTarveloUser->setText(c.CurrentUserIpl);
    edMacroFile->setText(c.currMacroFile);
    edShowLog->setText(c.currShowLogType);
    edLoader->setText(c.currLoader);
    edTarveloDir->setText(c.currTARVELODir);
    cbUnicode->setChecked(c.currUnicode);
    cbCharSet->setCurrentText(c.currCharset);
    edCubeCompany->setText(c.currCubeCompany);
    cbSmall->setChecked(c.currMinimizedMain == "D");
    // While reduced to its tool bar the main window stands where the user moved it.
    const bool reduced = c.paMain != nullptr && c.paMain->isHidden();
    edTop->setText(QString::number(reduced ? c.y() : c.currMinTop));
    edLeft->setText(QString::number(reduced ? c.x() : c.currMinLeft));
}

void TFmSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Reads the macro file named by the constructor on the first show only. autoSave is looked at
    // here as well, so it has to be set before the dialog is shown for the first time.
    if (shown_)
        return;
    // Read once: reading again whenever the dialog regains the focus would throw away unsaved macro edits.
    shown_ = true;
    btReadClick();
    if (autoSave)
        tiAutoSave->start();
}

// ---------------------------------------------------------------- apply and save

bool TFmSetup::applySettings()
{
    QString notSaved;
    // A failed write of the last version is reported but does not change the result: the return
    // value speaks only of the date format.
    const bool dateFormatTaken = applyFields(notSaved);
    if (!notSaved.isEmpty())
        reportNotSaved(notSaved);
    return dateFormatTaken;
}

void TFmSetup::reportNotSaved(const QString& reason)
{
    fmMain.prompts().error(this, nizNotSaved + QStringLiteral("\n\n") + reason);
}

bool TFmSetup::applyFields(QString& notSaved)
{
    // Checks the separator once more, because the timer or a menu command can start a save without
    // the field having lost the focus. Invalid text is replaced by the old separator, so the
    // assignment further down picks up the restored one.
    edDescExit();
    TfmMain& c = fmMain;
    c.currEditPLFont = cbEditPLFont->currentText();
    c.currForceOCI = cbForceOCI->currentText();
    c.connUser = edUser->text();
    c.connPassword = edPassword->text();
    c.connPasswordUtil = edPasswordUtil->text();
    c.connServer = edServer->text();
    c.CurrentMDQInitDir = edMDQDir->text();
    c.CurrentMDQLast = edMDQFile->text();
    c.CurrentPartInitDir = edPartDir->text();
    c.CurrentPartFile = edPartFile->text();
    // The one owner field feeds both values: currOwner is what writeEditorSettings stores,
    // currOwnerFile is what fillFromContext shows the next time.
    c.currOwner = edLastnik->text();
    c.currOwnerFile = edLastnik->text();
    c.currVerOwner = edVerUser->text();
    // This call can fail on writing the settings file. The error is only noted, so that the
    // remaining fields still take effect, and the caller decides how to report it.
    try {
        ShraniLastVer(c, edLastVer->text());
    } catch (const IniWriteError& error) {
        notSaved = QString::fromLocal8Bit(error.what());
    }
    c.currVerFile = edVerFile->text();
    c.currVerType = edVerType->text();
    c.CurrentActiveProject = edPrProject->text();
    c.CurrentActiveType = edPrType->text();
    c.currLargeRBName = edLargeRB->text();
    c.currLanguage = edLanguage->text();
    c.currLoader = edLoader->text();
    c.currTARVELODir = edTarveloDir->text();
    c.TmpCurrentEditInitDir = edPLDir->text();
    c.currEditPLFont = edPLFont->text();
    c.currentScript = edScriptFile->text();
    c.currentScriptDir = edScriptDir->text();
    c.CurrentCheckInitDir = edCompareDir->text();
    c.currentRefreshDir = edRefreshDir->text();
    c.CurrentUserIpl = edTarveloUser->text();
    c.currMacroFile = edMacroFile->text();
    c.currShowLogType = edShowLog->text();
    c.currDescriptor = edDesc->text();
    c.currUnicode = cbUnicode->isChecked();
    c.currCharset = cbCharSet->currentText();
    // An emptied field becomes the program folder, and a separator is added when there is none, so
    // the stored value can be joined directly with a file name.
    c.currCommentsFile = withFolderSeparator(edComment->text(), QCoreApplication::applicationDirPath());
    c.currShrani = cbSavePassword->isChecked() ? savedPasswords : QStringLiteral("N");
    // The format is tried on the main session, and the context takes it over only when it is
    // accepted. After a refusal currentDateFormat keeps its former value, while all the other
    // fields are applied regardless.
    const bool dateFormatTaken = c.changeDateFormat(*c.osOracle, edDateFormat->text());
    if (dateFormatTaken)
        c.currentDateFormat = edDateFormat->text();
    c.currCubeCompany = edCubeCompany->text();
    return dateFormatTaken;
}

void TFmSetup::btChangeParamClick()
{
    // A refused date format keeps the dialog open so that it can be corrected; the other fields
    // are in force by then.
    if (applySettings())
        accept();
}

void TFmSetup::btSaveToDiskClick()
{
    // Pressing Save before the timer fires would otherwise lead to a second save.
    tiAutoSave->stop();
    QString notSaved;
    // The result for the date format is not used here: a refused format does not stop the save,
    // and the file receives the one still held in the context.
    applyFields(notSaved);
    // When the last version could not be written, the rest is not tried; the reason already noted
    // is reported below.
    if (notSaved.isEmpty()) {
        try {
            IniFile ini = SettingsFile::open();
            writeEditorSettings(ini, fmMain, edTop->text(), edLeft->text(), edLanguage->text());
            // The password is stored only with the box ticked. The call gets the user name as
            // edited and, in trenUser, the one the dialog was opened with.
            if (fmMain.currShrani == savedPasswords)
                TKript::shraniGeslo(fmMain.connServer, fmMain.connUser, trenUser, fmMain.connPassword);
        } catch (const IniWriteError& error) {
            notSaved = QString::fromLocal8Bit(error.what());
        }
    }
    if (!notSaved.isEmpty()) {
        // Everything is applied; the dialog stays open so that the save can be tried again.
        reportNotSaved(notSaved);
        return;
    }
    accept();
}

void TFmSetup::cbSmallClick()
{
    // Takes effect at the click and not with Change or Save: applyFields does not read this box,
    // so leaving with Exit keeps the new value in the context.
    fmMain.currMinimizedMain = cbSmall->isChecked() ? "D" : "N";
}

void TFmSetup::edDescExit()
{
    if (isValidDescriptor(edDesc->text()))
        return;
    // The old text goes back before the message appears. The message box takes the focus, which
    // can make the field emit editingFinished again, and that call then meets the restored text.
    edDesc->setText(fmMain.currDescriptor);
    fmMain.prompts().error(this, nizTabNOK);
}

// ---------------------------------------------------------------- tool parameter

void TFmSetup::showSpecial()
{
    QString value;
    QString description;
    // The parameter is read anew at each visit, so unsaved typing from an earlier visit is
    // replaced. The description is fetched with it but has no field on this page.
    fmMain.BeriParameter("OracleVersion", value, description);
    edSysVersion->setText(value);
    pcSetup->setCurrentWidget(tabMivoSys);
}

bool TFmSetup::saveTarveloSysParam(const QString& key, const QString& value, const QString& description)
{
    // The parameter is committed on the main session, which other windows share: their pending changes
    // would be committed with it, so the user decides.
    oracle::Session& session = *fmMain.osOracle;
    try {
        // A false answer means that the open work was not settled; the function then leaves
        // without a message and without writing.
        if (!fmMain.settleOpenWork(session, {fmMain.openWorkAction("Saving the settings", "Shranjevanje nastavitev"),
                                             false}))
            return false;
        // A busy session and errors of the update or insert arrive in the handler below with the
        // server's text. Only a count that could not be run returns false and leads to the message
        // about the table.
        if (writeTarveloSysParam(session, key, value, description))
            return true;
    } catch (const oracle::OracleError& error) {
        fmMain.prompts().error(this, error.text());
        return false;
    }
    fmMain.prompts().error(this, nizErrNiTabele);
    return false;
}

void TFmSetup::sysSysSaveClick()
{
    // The dialog closes only after a successful commit; otherwise it stays open with the typed
    // version.
    if (saveTarveloSysParam("OracleVersion", edSysVersion->text(), QString()))
        accept();
}

// ---------------------------------------------------------------- macro editor

void TFmSetup::showShortcuts()
{
    pcSetup->setCurrentWidget(TabSM);
    // Records which grid the New and Delete buttons act on, so it has to change together with the
    // page of pcMacros.
    laStat->setText(nizShortcuts);
    pcMacros->setCurrentWidget(tab1Short);
}

void TFmSetup::showPopups()
{
    pcSetup->setCurrentWidget(TabSM);
    laStat->setText(nizMacro);
    pcMacros->setCurrentWidget(Tab1Macro);
}

void TFmSetup::fillGrids(const MacroFile& file)
{
    // Both grids are emptied before any row is added, and keepOneRow runs last, so the blank row
    // appears only when the file holds no macros of that kind.
    clearRows(sgMacro);
    clearRows(sgMC);
    for (const ShortcutMacro& macro : file.shortcuts)
        appendRow(sgMacro, {macro.key, macro.text});
    for (const PopupMacro& macro : file.popups)
        appendRow(sgMC, {macro.caption}, macro.text);
    keepOneRow(sgMacro);
    keepOneRow(sgMC);
    sgMC->setCurrentCell(0, 0);
    // Called directly as well, so that meMacro shows the first popup even if setting the current
    // cell sent no signal.
    sgMCCurrentChanged();
}

void TFmSetup::btReadClick()
{
    const QString name = edShortFile->text();
    const auto file = MacroFile::load(name);
    if (!file) {
        // A file that cannot be loaded leaves the grids, the loose lines and currMacroFile as they
        // are. That lets the user type a new name and save the present macros under it. On the
        // first show the grids are still empty and get their blank row here.
        keepOneRow(sgMacro);
        keepOneRow(sgMC);
        return;
    }
    fmMain.currMacroFile = name;
    // Lines of the file that belong to no macro have no place in the grids. They are kept aside
    // and put back by gridMacros, otherwise a save would drop them.
    looseLines_ = file->looseLines;
    fillGrids(*file);
}

MacroFile TFmSetup::gridMacros() const
{
    MacroFile file;
    file.looseLines = looseLines_;
    for (int row : rowsInViewOrder(sgMacro)) {
        ShortcutMacro macro{cellText(sgMacro, row, 0), cellText(sgMacro, row, 1)};
        // Only rows that are blank in both parts are skipped, such as the one keepOneRow adds; a
        // key without text, or text without a key, is kept.
        if (!macro.key.isEmpty() || !macro.text.isEmpty())
            file.shortcuts.append(macro);
    }
    for (int row : rowsInViewOrder(sgMC)) {
        const QTableWidgetItem* item = sgMC->item(row, 0);
        PopupMacro macro{cellText(sgMC, row, 0), item == nullptr ? QString() : item->data(popupTextRole).toString()};
        if (!macro.caption.isEmpty() || !macro.text.isEmpty())
            file.popups.append(macro);
    }
    return file;
}

void TFmSetup::sgMCCurrentChanged()
{
    const QTableWidgetItem* item = sgMC->item(sgMC->currentRow(), 0);
    // Without the blocker setPlainText would fire textChanged, and meMacroChanged would write the
    // loaded text straight back to the row.
    const QSignalBlocker block(meMacro);
    const QString text = item == nullptr ? QString() : item->data(popupTextRole).toString();
    // The editor works with bare line feeds: "a\r\nb" is shown as "a\nb", and meMacroChanged
    // restores the CR LF on the way back. The copy is needed because replace changes the string it
    // is called on.
    meMacro->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TFmSetup::meMacroChanged()
{
    QTableWidgetItem* item = sgMC->item(sgMC->currentRow(), 0);
    // With no current row there is nowhere to store the text, so the typing is not kept.
    if (item == nullptr)
        return;
    // Runs at each change of the text, so the row is always up to date and spSaveClick need not
    // look at the editor.
    item->setData(popupTextRole, meMacro->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
}

void TFmSetup::spNewClick()
{
    // Any text in laStat other than the shortcut marker, an empty one included, selects the popup
    // grid.
    const bool popups = laStat->text() != nizShortcuts;
    QTableWidget* grid = popups ? sgMC : sgMacro;
    appendRow(grid, QStringList(grid->columnCount(), QString()));
    const int row = grid->rowCount() - 1;
    // Making the new row current matters for popups: what is typed into meMacro goes to the
    // current row.
    grid->setCurrentCell(row, 0);
    if (popups)
        meMacro->clear();
}

void TFmSetup::spDeleteClick()
{
    QTableWidget* grid = laStat->text() != nizShortcuts ? sgMC : sgMacro;
    const int row = grid->currentRow();
    // The last row cannot be deleted, so the grid keeps a line to type into, and without a current
    // row there is nothing to delete.
    if (grid->rowCount() <= 1 || row < 0)
        return;
    grid->removeRow(row);
    // The row that moves up can have the same number as the deleted one, so meMacro is reloaded
    // explicitly; otherwise it could keep showing the deleted macro's text.
    if (grid == sgMC)
        sgMCCurrentChanged();
}

void TFmSetup::spSaveClick()
{
    // Saves under the name in the field, which may differ from the file the macros were read from.
    const QString name = edShortFile->text();
    const MacroFile macros = gridMacros();
    // The file has no escape: what would read back as other macros is not written, the user mends it first.
    if (const std::optional<MacroProblem> problem = macros.unwritable()) {
        fmMain.prompts().error(this, problem->line == 0
                                        ? nizMcrName.arg(problem->name)
                                        : nizMcrLine.arg(problem->name, QString::number(problem->line), problem->text));
        return;
    }
    try {
        macros.save(name);
    } catch (const TextFileError&) {
        fmMain.prompts().error(this, nizMcrErr + name + " !");
        return;
    }
    // The context takes the new name only after the write has succeeded; after an error it still
    // names the former file.
    fmMain.currMacroFile = name;
    fmMain.prompts().information(this, nizMcrOK);
}
