#include "sqleditor/core/worksheet/wstools.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "platform/text/textfile.h"
#include "platform/widgets/datasetmodel.h"
#include "sqleditor/core/shell/macros.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/worksheet/worksheet.h"
#include "sqleditor/core/worksheet/wshelppage.h"
#include "sqleditor/core/worksheet/wsprocpage.h"
#include "sqleditor/core/worksheet/wsstatement.h"
#include "sqleditor/core/worksheet/wstablepage.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QString fileFilter = QStringLiteral("SQL (*.sql);;All files (*)");

QString pickFile(QWidget* parent, const QString& folder, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, QString(), folder, fileFilter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QAction* menuItem(QWidget* owner, const char* name)
{
    auto* item = new QAction(owner);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

} // namespace

QString WsFileDialogs::openFileName(QWidget* parent, const QString& folder)
{
    return pickFile(parent, folder, QFileDialog::AcceptOpen);
}

QString WsFileDialogs::saveFileName(QWidget* parent, const QString& folder)
{
    return pickFile(parent, folder, QFileDialog::AcceptSave);
}

TWsEditorTools::TWsEditorTools(TfmWorkSheet& sheet)
    : QObject(&sheet), m_sheet(sheet), m_dialogs(std::make_unique<WsFileDialogs>())
{
    setObjectName(QStringLiteral("tools"));
    createPages();
    createMenu();
    connectButtons();
    setTexts();
    m_sheet.meWork->installEventFilter(this);
}

void TWsEditorTools::setFileDialogs(std::unique_ptr<WsFileDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

void TWsEditorTools::setMacroClock(WorksheetMacroKeys::Clock clock)
{
    m_macroKeys = WorksheetMacroKeys(std::move(clock));
}

void TWsEditorTools::createPages()
{
    auto session = [this] { return m_sheet.currDataBase; };
    m_sheet.tabProcFunc = new TWsProcPage(m_sheet.fmMain, session, m_sheet.pcResp);
    m_sheet.tabTabela = new TWsTablePage(m_sheet.fmMain, session, m_sheet.pcResp);
    m_sheet.TabHelp = new TWsHelpPage(m_sheet.pcResp);
    for (QWidget* page : std::initializer_list<QWidget*>{m_sheet.tabProcFunc, m_sheet.tabTabela, m_sheet.TabHelp})
        m_sheet.pcResp->addTab(page, page->objectName());

    connect(m_sheet.tabProcFunc, &TWsProcPage::statementPrepared, this, [this](const QString& block) {
        m_sheet.meWork->clear();
        insertAtCaret(block);
    });
    connect(m_sheet.tabTabela, &TWsTablePage::statementPrepared, this,
            [this](const QStringList& lines) { replaceEditorText(lines.join(QStringLiteral("\r\n"))); });
    // The pages read the worksheet's session and the conversion reads the result, which a running
    // statement holds until its completion, also after the Execute button was released by a break.
    connect(&m_sheet, &TfmWorkSheet::runningChanged, this, [this](bool running) {
        m_sheet.tabProcFunc->setEnabled(!running);
        m_sheet.tabTabela->setEnabled(!running);
        m_sheet.spConvertToAscii->setEnabled(!running);
    });
}

void TWsEditorTools::createMenu()
{
    m_sheet.Open2 = menuItem(&m_sheet, "Open2");
    m_sheet.Save2 = menuItem(&m_sheet, "Save2");
    m_sheet.SaveAs1 = menuItem(&m_sheet, "SaveAs1");
    m_sheet.ConnectDisconnect1->addSeparator();
    m_sheet.ConnectDisconnect1->addActions({m_sheet.Open2, m_sheet.Save2, m_sheet.SaveAs1});

    m_sheet.PrepareSelectStatement1 = menuItem(&m_sheet, "PrepareSelectStatement1");
    m_sheet.ExecuteFunction1 = menuItem(&m_sheet, "ExecuteFunction1");
    m_sheet.CovertDelphiString1 = menuItem(&m_sheet, "CovertDelphiString1");
    m_sheet.MakeQueryLive1 = menuItem(&m_sheet, "MakeQueryLive1");
    m_sheet.mmUtilities->insertActions(m_sheet.LargeRBONLINE,
                                       {m_sheet.PrepareSelectStatement1, m_sheet.ExecuteFunction1,
                                        m_sheet.CovertDelphiString1, m_sheet.MakeQueryLive1});

    m_sheet.Help1 = menuItem(&m_sheet, "Help1");
    m_sheet.menuBar()->insertAction(m_sheet.Exit1, m_sheet.Help1);

    auto on = [this](QAction* item, void (TWsEditorTools::*handler)()) {
        connect(item, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(m_sheet.Open2, &TWsEditorTools::Open2Click);
    on(m_sheet.Save2, &TWsEditorTools::Save2Click);
    on(m_sheet.SaveAs1, &TWsEditorTools::SaveAs1Click);
    on(m_sheet.PrepareSelectStatement1, &TWsEditorTools::PrepareSelectStatement1Click);
    on(m_sheet.ExecuteFunction1, &TWsEditorTools::ExecuteFunction1Click);
    on(m_sheet.CovertDelphiString1, &TWsEditorTools::CovertDelphiString1Click);
    on(m_sheet.MakeQueryLive1, &TWsEditorTools::MakeQueryLive1Click);
    on(m_sheet.Help1, &TWsEditorTools::Help1Click);
}

void TWsEditorTools::connectButtons()
{
    connect(m_sheet.spConvertToAscii, &QToolButton::clicked, this, [this] { guarded([this] { spConvertToAsciiClick(); }); });
    connect(m_sheet.btLive, &QToolButton::clicked, this, &TWsEditorTools::MakeQueryLive1Click);
    connect(m_sheet.spClearMemo, &QToolButton::clicked, this, &TWsEditorTools::spClearMemoClick);
    connect(m_sheet.spClear, &QToolButton::clicked, this, &TWsEditorTools::spClearClick);
}

void TWsEditorTools::setTexts()
{
    const bool slo = m_sheet.fmMain.currLanguage == QLatin1String("SLO");
    auto tr = [slo](const char* english, const char* slovenian) {
        return QString::fromUtf8(slo ? slovenian : english);
    };
    m_sheet.Open2->setText(tr("&Open", "O&dpri"));
    m_sheet.Save2->setText(tr("&Save", "&Shrani"));
    m_sheet.SaveAs1->setText(tr("Save &As", "Shrani &kot"));
    m_sheet.Help1->setText(tr("&Help ", "Pomoč"));
    m_sheet.PrepareSelectStatement1->setText(tr("Prepare Select Statement", "Pripravi SQL stavek"));
    m_sheet.ExecuteFunction1->setText(tr("Func/Proc/Package parameters", "Funkcije/Procedure"));
    m_sheet.CovertDelphiString1->setText(tr("CovertDelphiString", "Pretvori Delphi niz"));
    m_sheet.MakeQueryLive1->setText(tr("Make Query Live", "Naredi \"live\" poizvedbo"));
    m_sheet.spConvertToAscii->setToolTip(tr("Convert select results into string", "Pretvori v niz"));
    m_sheet.btLive->setToolTip(tr("Make Query Live", "\"Live\" poizvedba"));
    nizErrStr = tr("String is not DELPHI Query like string", "Niz ni tipa DELPHI SQL !");
}

void TWsEditorTools::guarded(const std::function<void()>& work)
{
    m_sheet.fmMain.prompts().reportErrors(&m_sheet, work);
}

// ---------------------------------------------------------------------------------------------------------
// Pages and conversions

void TWsEditorTools::ExecuteFunction1Click()
{
    // The first listing waits while a statement holds the session; the next choice makes it.
    if (firstTimeFunc && !m_sheet.running()) {
        m_sheet.tabProcFunc->edUser->setText(m_sheet.fmMain.currOwner.toUpper());
        m_sheet.tabProcFunc->btRefreshClick();
        firstTimeFunc = false;
    }
    m_sheet.pcResp->setCurrentWidget(m_sheet.tabProcFunc);
}

void TWsEditorTools::PrepareSelectStatement1Click()
{
    m_sheet.pcResp->setCurrentWidget(m_sheet.tabTabela);
}

void TWsEditorTools::Help1Click()
{
    m_sheet.pcResp->setCurrentWidget(m_sheet.TabHelp);
}

void TWsEditorTools::CovertDelphiString1Click()
{
    const std::optional<QStringList> lines = delphiStringLines(m_sheet.meWork->text());
    if (!lines) {
        m_sheet.fmMain.prompts().information(&m_sheet, nizErrStr);
        return;
    }
    replaceEditorText(lines->join(QStringLiteral("\r\n")));
}

void TWsEditorTools::spConvertToAsciiClick()
{
    QString separator;
    m_sheet.fmMain.pretvoriDescriptor(separator);
    const widgets::DataSetModel* model = m_sheet.dbgSelect->dataModel();
    QStringList titles;
    QStringList fields;
    for (int c = 0; model && c < model->columnCount(); ++c) {
        if (!model->fieldVisible(c))
            continue;
        titles.append(model->headerData(c, Qt::Horizontal).toString());
        fields.append(model->fieldName(c));
    }
    QList<QStringList> rows;
    oracle::DataSet* data = m_sheet.quDynWork;
    if (data->active()) {
        for (data->first(); !data->eof(); data->next()) {
            QStringList row;
            for (const QString& field : fields)
                row.append(data->fieldByName(field)->displayText());
            rows.append(row);
        }
    }
    for (const QString& line : gridText(titles, rows, separator))
        m_sheet.meRespSQL->appendPlainText(line);
    m_sheet.pcResp->setCurrentWidget(m_sheet.TabRespSQL);
}

void TWsEditorTools::MakeQueryLive1Click()
{
    replaceEditorText(m_sheet.fmMain.postaviLiveQuery(m_sheet.meWork->text()));
}

// ---------------------------------------------------------------------------------------------------------
// The editor

void TWsEditorTools::insertAtCaret(const QString& text)
{
    m_sheet.meWork->replaceSelectedText(editorLineBreaks(text));
}

void TWsEditorTools::replaceEditorText(const QString& text)
{
    m_sheet.meWork->setText(editorLineBreaks(text));
}

QStringList TWsEditorTools::editorLines() const
{
    return worksheetLines(m_sheet.meWork->text());
}

bool TWsEditorTools::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sheet.meWork) {
        if (event->type() == QEvent::KeyPress)
            return editorKeyPress(event);
        if (event->type() == QEvent::KeyRelease)
            editorKeyRelease(event);
    }
    return QObject::eventFilter(watched, event);
}

bool TWsEditorTools::editorKeyPress(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && (key->key() == Qt::Key_D || key->key() == Qt::Key_T)) {
        if (key->key() == Qt::Key_D)
            m_sheet.meWork->clear();
        else
            replaceEditorText(QStringLiteral("SET TRANSACTION USE ROLLBACK SEGMENT ") + m_sheet.fmMain.currLargeRBName);
        return true;
    }
    if (key->text().size() != 1 || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const WorksheetMacroKeys::Press press = m_macroKeys.press(key->text().at(0), m_sheet.fmMain.mcKeys);
    if (!press.before.isEmpty())
        insertAtCaret(press.before);
    if (press.macro >= 0 && press.macro < m_sheet.fmMain.mcMacro.size())
        insertAtCaret(prepareInsertTemplate(false, m_sheet.fmMain.mcMacro.at(press.macro)));
    return press.swallow;
}

void TWsEditorTools::editorKeyRelease(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->isAutoRepeat() || modifiers == Qt::ControlModifier || modifiers == Qt::AltModifier)
        return;
    const QString pending = m_macroKeys.release();
    if (!pending.isEmpty())
        insertAtCaret(pending);
}

// ---------------------------------------------------------------------------------------------------------
// Files

void TWsEditorTools::showFileCaption()
{
    m_sheet.setWindowTitle(m_sheet.sUserCaption + QStringLiteral("  FILE:") + currentFile.toLower());
}

void TWsEditorTools::Open2Click()
{
    const QString name = m_dialogs->openFileName(&m_sheet, m_sheet.fmMain.CurrentEditInitDir);
    if (name.isEmpty())
        return;
    const TextList file = TextFile::load(name);
    currentFile = name;
    showFileCaption();
    m_sheet.meWork->clear();
    replaceEditorText(file.lines.join(QStringLiteral("\r\n")));
}

void TWsEditorTools::Save2Click()
{
    const bool output = m_sheet.focusWidget() == m_sheet.meRespSQL;
    if (currentFile.isEmpty()) {
        const QString name = m_dialogs->saveFileName(&m_sheet, m_sheet.fmMain.CurrentEditInitDir);
        if (name.isEmpty())
            return;
        currentFile = name;
        showFileCaption();
    }
    saveTo(currentFile, output);
}

void TWsEditorTools::saveTo(const QString& path, bool output)
{
    if (!output) {
        TextFile::save(path, editorLines());
        return;
    }
    const QString text = m_sheet.meRespSQL->toPlainText();
    if (m_sheet.fmMain.currUnicode) {
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        const QByteArray bytes = utf16(editorLineBreaks(text));
        TextFile::writeAtomically(path, bytes);
    } else {
        TextFile::save(path, text.split(QLatin1Char('\n')));
    }
}

void TWsEditorTools::SaveAs1Click()
{
    currentFile.clear();
    Save2Click();
}

void TWsEditorTools::spClearMemoClick()
{
    m_sheet.meWork->clear();
    currentFile.clear();
    showFileCaption();
}

void TWsEditorTools::spClearClick()
{
    m_sheet.meRespSQL->clear();
}
