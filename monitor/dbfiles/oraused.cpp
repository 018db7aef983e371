/*
 * Shows the database's files in a grid and writes verify and copy scripts from the same list into
 * two editable memos. The list is read once in the background and stays open until the window
 * closes; withFiles is the way to it, running the given step at once or when the answer arrives.
 * The script text itself is built by filescripts, while this window supplies the inputs and
 * decides when a memo may be replaced. Saving takes whatever the memo holds, including changes
 * made by hand.
 */
#include "monitor/dbfiles/oraused.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "monitor/dbfiles/databasefiles.h"
#include "monitor/dbfiles/filescripts.h"
#include "monitor/shell/filedialogs.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/shell/windowparts.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "platform/widgets/datasource.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using windowparts::button;

QPlainTextEdit* scriptMemo(QWidget* owner, const QString& name)
{
    auto* memo = new QPlainTextEdit(owner);
    memo->setObjectName(name);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

// Splitting an empty text would give one empty line. An empty memo gives no lines instead.
QStringList memoLines(const QPlainTextEdit& memo)
{
    const QString text = memo.toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

} // namespace

TfmOraUsed::TfmOraUsed(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Ignore)
{
    setObjectName(QStringLiteral("fmOraUsed"));
    quFiles = databasefiles::dataSet(this, QStringLiteral("quFiles"), databasefiles::kFilesWithStatus);
    quFiles->setQueryAllRecords(true); // the scripts are written from every file

    pcFiles = new QTabWidget;
    pcFiles->setObjectName(QStringLiteral("pcFiles"));

    dbgFiles = new TThemedDBGrid;
    dbgFiles->setObjectName(QStringLiteral("dbgFiles"));
    dbgFiles->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    // The grid and the scripts share this one data set, so opening it for either serves both.
    dbgFiles->setDataSource(new widgets::DataSource(quFiles, this));
    pcFiles->addTab(dbgFiles, QString());

    auto* verifyPage = new QWidget;
    meFiles = scriptMemo(verifyPage, QStringLiteral("meFiles"));
    edDBV = new QLineEdit(filescripts::kVerifyProgram, verifyPage);
    edDBV->setObjectName(QStringLiteral("edDBV"));
    btPrepare = button(verifyPage, QStringLiteral("btPrepare"), QStringLiteral("Pripravi"));
    Button1 = button(verifyPage, QStringLiteral("Button1"), QStringLiteral("Shrani"));
    auto* verifyTools = new QHBoxLayout;
    auto* verifyForm = new QFormLayout;
    verifyForm->addRow(QStringLiteral("DB_VERIFY program:"), edDBV);
    verifyTools->addLayout(verifyForm, 1);
    verifyTools->addWidget(btPrepare);
    verifyTools->addWidget(Button1);
    auto* verifyLayout = new QVBoxLayout(verifyPage);
    verifyLayout->addLayout(verifyTools);
    verifyLayout->addWidget(meFiles, 1);
    pcFiles->addTab(verifyPage, QString());

    auto* savePage = new QWidget;
    meSave = scriptMemo(savePage, QStringLiteral("meSave"));
    edDest = new QLineEdit(filescripts::defaultDestination(), savePage);
    edDest->setObjectName(QStringLiteral("edDest"));
    cbSaveRest = new QCheckBox(QStringLiteral("Shrani/Restavriraj"), savePage);
    cbSaveRest->setObjectName(QStringLiteral("cbSaveRest"));
    // Checked means a script that saves, unchecked one that restores.
    cbSaveRest->setChecked(true);
    btSavePrepare = button(savePage, QStringLiteral("btSavePrepare"), QStringLiteral("Pripravi"));
    btSaveScript = button(savePage, QStringLiteral("btSaveScript"), QStringLiteral("Shrani"));
    auto* saveTools = new QHBoxLayout;
    auto* saveForm = new QFormLayout;
    saveForm->addRow(QStringLiteral("Pot za shranjevanje:"), edDest);
    saveTools->addLayout(saveForm, 1);
    saveTools->addWidget(cbSaveRest);
    saveTools->addWidget(btSavePrepare);
    saveTools->addWidget(btSaveScript);
    auto* saveLayout = new QVBoxLayout(savePage);
    saveLayout->addLayout(saveTools);
    saveLayout->addWidget(meSave, 1);
    pcFiles->addTab(savePage, QString());

    setWidget(pcFiles);
    resize(720, 420);
    paWait = new WindowWait(pcFiles);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({btPrepare, btSavePrepare});
    connect(btPrepare, &QPushButton::clicked, this, &TfmOraUsed::btPrepareClick);
    connect(Button1, &QPushButton::clicked, this, &TfmOraUsed::Button1Click);
    connect(btSavePrepare, &QPushButton::clicked, this, &TfmOraUsed::btSavePrepareClick);
    connect(btSaveScript, &QPushButton::clicked, this, &TfmOraUsed::btSaveScriptClick);
    createWindow();
    // Comes last because it clears the memos and picks a page, so these must have been built.
    FormCreate();
}

void TfmOraUsed::setTexts()
{
    setWindowTitle(QStringLiteral("Oracle datoteke"));
    pcFiles->setTabText(tabFiles, QStringLiteral("Oracle Datoteke"));
    pcFiles->setTabText(tabVerify, QStringLiteral("Skripta za verificiranje"));
    pcFiles->setTabText(tabSave, QStringLiteral("Skripta za shranjevanje"));
}

void TfmOraUsed::FormCreate()
{
    meFiles->clear();
    meSave->clear();
    pcFiles->setCurrentIndex(tabSave);
}

// Loads the list when the window is activated, unless it is open, being read, or the session is at
// work elsewhere. It leaves quietly in these cases. As long as the set is not open, a later
// activation tries again.
void TfmOraUsed::FormActivate()
{
    if (quFiles->active() || paWait->running() || fmMonitor.osOracle->busyElsewhere())
        return;
    // An empty function: the list is only wanted for the grid, and no step follows.
    withFiles({});
}

// The step is copied into both lambdas because the answer can come after this method has returned.
// It may be empty, so it is tested before each call.
void TfmOraUsed::withFiles(std::function<void()> then)
{
    if (quFiles->active()) {
        if (then)
            fmMonitor.prompts().reportErrors(this, then);
        return;
    }
    fmMonitor.prompts().reportErrors(this, [this, then] {
        paWait->open(*quFiles, [this, then](const oracle::RunAnswer& answer) {
            if (!answer.failed()) {
                // Needs its own reportErrors. The one around paWait->open covers the start of the
                // read and may be over when this callback runs.
                if (then)
                    fmMonitor.prompts().reportErrors(this, then);
            } else if (!(answer.breakPressed && answer.broken())) {
                fmMonitor.prompts().error(this, answer.error->text());
            }
        });
    });
}

void TfmOraUsed::closeEvent(QCloseEvent* event)
{
    // Leaves the set inactive, so if the window is used again the next activation or prepare reads
    // a fresh list. The memos are not cleared here.
    quFiles->close();
    MonitorChild::closeEvent(event);
}

void TfmOraUsed::btPrepareClick()
{
    // A script already in the memo is kept, as it may have been edited by hand. To prepare it
    // anew, for example with another program name, the memo has to be emptied first.
    if (!meFiles->toPlainText().isEmpty())
        return;
    // The program name is taken when the list is ready, not at the click. Reading the list starts
    // from its first row and runs to its end, whatever row was current.
    withFiles([this] {
        meFiles->setPlainText(
            filescripts::verifyScript(edDBV->text(), databasefiles::read(*quFiles)).join(u'\n'));
    });
}

void TfmOraUsed::btSavePrepareClick()
{
    // Unlike the verify script, this one is rebuilt at each click. Clearing comes before the
    // check, so a refused destination or a failed read leaves an empty memo and not a script for
    // earlier settings.
    meSave->clear();
    if (const std::optional<QString> problem = filescripts::destinationProblem(edDest->text())) {
        fmMonitor.prompts().information(this, *problem);
        return;
    }
    withFiles([this] {
        meSave->setPlainText(
            filescripts::copyScript(edDest->text(), cbSaveRest->isChecked(), databasefiles::read(*quFiles))
                .join(u'\n'));
    });
}

void TfmOraUsed::Button1Click()
{
    // No name is proposed for the verify script, so the dialog starts from the folder alone.
    saveScript(*meFiles, QString());
}

void TfmOraUsed::btSaveScriptClick()
{
    // The proposed name follows the fields: "SaveFils.sh" when checked, "RestFils.sh" when not,
    // and none for an empty destination, where the memo's text is a list and not a script.
    saveScript(*meSave, filescripts::copyScriptFileName(edDest->text(), cbSaveRest->isChecked()));
}

void TfmOraUsed::saveScript(const QPlainTextEdit& memo, const QString& fileName)
{
    // With a name, the start is folder and name joined, so "/home/x" and "SaveFils.sh" give
    // "/home/x/SaveFils.sh".
    const QString start = fileName.isEmpty() ? fmMonitor.currMonInitDir : QDir(fmMonitor.currMonInitDir).filePath(fileName);
    const QString path = fmMonitor.fileDialogs().saveFileName(
        this, start, QStringLiteral("Skripte (*.sh);;Vse datoteke (*)"), QStringLiteral("sh"));
    // An empty path means the dialog was cancelled; the remembered folder then stays as it was.
    if (path.isEmpty())
        return;
    try {
        // Lines end in "\n" alone because a shell would take a carriage return as part of the last
        // word on the line.
        TextFile::save(path, memoLines(memo), TextFormat{TextEncoding::Utf8, false, QStringLiteral("\n")});
    } catch (const TextFileError& failure) {
        fmMonitor.prompts().error(this, QString::fromLocal8Bit(failure.what()));
        return;
    }
    // Reached only after the file was written, so a failed save does not change the folder. It is
    // kept in the monitor window, and the next save from here starts in it.
    QString name;
    QString folder;
    fmMonitor.FileDirName(path, name, folder);
    fmMonitor.currMonInitDir = folder;
}
