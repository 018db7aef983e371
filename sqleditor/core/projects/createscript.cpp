/*
 * Joins the files of a project into one script, shows it and saves it on request. The constructor
 * starts the row query at once; when the answer is in, appendProjectFiles reads the files into a
 * read-only memo and only then enables the generate button. btCreateClick writes what the memo
 * holds and does not read the files again. A failed or broken query, or a file that cannot be
 * read, leaves the memo hidden and the button disabled, so no partial script can be saved.
 */
#include "sqleditor/core/projects/createscript.h"

#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/projects/projectdialogs.h"
#include "sqleditor/core/projects/projectrowssql.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmCreateScript::TfmCreateScript(TfmMain& context, const ScriptSource& source, QWidget* parent)
    : EditorWindow<QDialog>(context, WindowClose::Free, parent), source_(source),
      dialogs_(std::make_shared<ProjectDialogs>())
{
    setObjectName(QStringLiteral("fmCreateScript"));
    setModal(true);
    resize(640, 480);
    quRows = windowparts::dataSet(fmMain.osOracle, this, QStringLiteral("quRows"), kProjectRowsSql,
                                  {"PROJECT", "TIP", "NAME"});
    // appendProjectFiles walks the records by recordCount, so all of them must have been fetched
    // when the answer arrives.
    quRows->setQueryAllRecords(true);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    edName = windowparts::upperEdit(this, QStringLiteral("edName"));
    edFolder = windowparts::lineEdit(this, QStringLiteral("edFolder"),
                                     fmMain.CurrentEditInitDir.isEmpty() ? QDir::homePath() : fmMain.CurrentEditInitDir);
    edFolder->setReadOnly(true);
    btFolder = windowparts::button(this, QStringLiteral("btFolder"), QStringLiteral("..."));
    // The size of labels_ before the append is the grid row: 0 for edName, 1 for edFolder, which
    // is why btFolder goes to row 1. The label's name swaps the prefix, so edName gets laName.
    // setTexts relies on the same order.
    for (QLineEdit* edit : {edName, edFolder}) {
        auto* label = windowparts::label(this, QStringLiteral("la") + edit->objectName().mid(2));
        label->setBuddy(edit);
        form->addWidget(label, static_cast<int>(labels_.size()), 0);
        form->addWidget(edit, static_cast<int>(labels_.size()), 1);
        labels_ << label;
    }
    form->addWidget(btFolder, 1, 2);
    layout->addLayout(form);
    meCreate = new QPlainTextEdit(this);
    meCreate->setObjectName(QStringLiteral("meCreate"));
    meCreate->setReadOnly(true);
    meCreate->setLineWrapMode(QPlainTextEdit::NoWrap);
    meCreate->hide();
    layout->addWidget(meCreate, 1);
    auto* buttons = new QHBoxLayout;
    btCreate = windowparts::button(this, QStringLiteral("btCreate"), QString());
    btClose = windowparts::button(this, QStringLiteral("btClose"), QString());
    buttons->addStretch();
    buttons->addWidget(btCreate);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);
    // Nothing is written before the script is whole.
    btCreate->setEnabled(false);
    paWait = new WindowWait(this);

    connect(btFolder, &QPushButton::clicked, this, [this] { fmMain.prompts().reportErrors(this, [this] { btFolderClick(); }); });
    connect(btCreate, &QPushButton::clicked, this, [this] { fmMain.prompts().reportErrors(this, [this] { btCreateClick(); }); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    // setTexts needs the labels, the buttons and paWait, so the window is set up after they exist.
    // The query starts last, since its answer writes to the memo and the button.
    createWindow();
    collect();
}

void TfmCreateScript::setTexts()
{
    nizDef = text("DEFINE SCRIPT NAME!", "Definiraj ime skripte!");
    nizPrep = text("SCRIPT IS PREPARED", "Skripta je pripravljena");
    setWindowTitle(text("CREATE SCRIPT", "KREIRANJE SKRIPTE"));
    labels_.at(0)->setText(text("Script name:", "Ime skripte:"));
    labels_.at(1)->setText(text("Folder:", "Mapa:"));
    btCreate->setText(text("&Generate Script", "Generiraj skripto"));
    btClose->setText(text("Exit", "Izhod"));
    paWait->setTexts(text("Running ... %1 s (Esc breaks)", "Poizvedba teče ... %1 s (Esc prekine)"),
                     text("Break", "Prekini"));
}

// Replaces the object that asks for a folder. It must not be null, as btFolderClick calls it
// without a test.
void TfmCreateScript::setDialogs(std::shared_ptr<ProjectDialogs> dialogs)
{
    dialogs_ = std::move(dialogs);
}

bool TfmCreateScript::busy() const
{
    return paWait->running();
}

void TfmCreateScript::collect()
{
    quRows->setVariable(QStringLiteral("PROJECT"), source_.project);
    quRows->setVariable(QStringLiteral("TIP"), projects::scriptType(source_.type));
    // Makes a LIKE pattern of the filter: "ABC" becomes "%ABC%", and an empty filter becomes "%%",
    // which matches any name that is not null.
    quRows->setVariable(QStringLiteral("NAME"), QLatin1Char('%') + source_.nameFilter + QLatin1Char('%'));
    oracle::RunOptions options;
    // The query starts by itself when the window opens and there is no button to repeat it, so it
    // is asked to wait for a session that is still in use.
    options.waitForSession = true;
    paWait->open(*quRows, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        // appendProjectFiles can throw, and this callback runs from the event loop where no caller
        // would catch it, so the error is shown here.
        fmMain.prompts().reportErrors(this, [this] { appendProjectFiles(); });
    }, options);
}

// Looks up the field indexes once and then reads records by number, without moving the current
// record. The select must contain NAME, FILE_DIR and POSITION, and rows whose position
// buildsPosition refuses are left out.
void TfmCreateScript::appendProjectFiles()
{
    const int name = quRows->findField(QStringLiteral("NAME"))->index();
    const int folder = quRows->findField(QStringLiteral("FILE_DIR"))->index();
    const int position = quRows->findField(QStringLiteral("POSITION"))->index();
    QStringList script;
    for (int record = 0; record < quRows->recordCount(); ++record) {
        if (!projects::buildsPosition(quRows->recordValue(record, position).toLongLong()))
            continue;
        const QString rowName = quRows->recordValue(record, name).toString();
        const QString fileDir = quRows->recordValue(record, folder).toString();
        const projects::RowFile file = projects::rowFile(source_.folders, fileDir, rowName);
        if (file.unknownKey)
            throw TextFileError(text("The folder key of %1 is not defined in DIRECTORY: ",
                                     "Ključ mape za %1 ni definiran v DIRECTORY: ")
                                    .arg(rowName)
                                    .append(fileDir)
                                    .toStdString());
        // A file that cannot be read stops the script: the memo stays hidden and the reason is shown.
        script << projects::loadProjectFile(file.path) << QStringLiteral("/");
    }
    // The memo is touched only after the loop has read every file. A file of two lines followed by
    // a file of one line gives five lines: the two, "/", the one, "/". In SQL*Plus a "/" line runs
    // the block before it.
    meCreate->setPlainText(script.join(QLatin1Char('\n')));
    meCreate->show();
    btCreate->setEnabled(true);
}

void TfmCreateScript::btFolderClick()
{
    const QString chosen = dialogs_->folder(this, edFolder->text());
    // An empty answer means that no folder was chosen, and the old one stays.
    if (!chosen.isEmpty())
        edFolder->setText(chosen);
}

void TfmCreateScript::btCreateClick()
{
    if (edName->text().isEmpty()) {
        fmMain.prompts().information(this, nizDef);
        return;
    }
    // Splitting at the line feed undoes the join made in appendProjectFiles, so the lines saved
    // are the lines shown.
    const QStringList lines = meCreate->toPlainText().split(QLatin1Char('\n'));
    TextFile::save(projects::scriptFilePathIn(edFolder->text(), edName->text()), lines);
    // An exception from the save skips this message, and the button's reportErrors shows the
    // reason instead.
    fmMain.prompts().information(this, nizPrep);
}
