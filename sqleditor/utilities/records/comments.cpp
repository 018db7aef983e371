/*
 * Loads the user's notes into an editor when the dialog is built and writes them back on Save. The
 * format found by the load is kept in format_, handed to each save and replaced by what the save
 * returns. Errors in reading or writing the file are shown in a message, and the dialog stays
 * open.
 */
#include "sqleditor/utilities/records/comments.h"

#include "common/prompts.h"
#include "common/windowparts.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/records/recordslogic.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

TfmComments::TfmComments(TfmMain& context, QWidget* parent) : EditorWindow<QDialog>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmComments"));
    resize(640, 480);
    meComments = new QPlainTextEdit(this);
    meComments->setObjectName(QStringLiteral("meComments"));
    meComments->setLineWrapMode(QPlainTextEdit::NoWrap);
    btSave = windowparts::button(this, QStringLiteral("btSave"), QString());
    btExit = windowparts::button(this, QStringLiteral("btExit"), QString());
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // of them.
    btSave->setAutoDefault(false);
    btExit->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(meComments, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btExit);
    layout->addLayout(buttons);

    connect(btSave, &QPushButton::clicked, this, &TfmComments::btSaveClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::close);
    createWindow();
    FormCreate();
}

void TfmComments::setTexts()
{
    setWindowTitle(text("User Comments", "Uporabniške pripombe"));
    // The caption held by fmMain is used only in Slovenian and only when it is set.
    btSave->setText(slovenian() && !fmMain.nizSave.isEmpty() ? fmMain.nizSave : text("Save", "Shrani"));
    btExit->setText(slovenian() && !fmMain.nizExit.isEmpty() ? fmMain.nizExit : text("Exit", "Izhod"));
}

void TfmComments::FormCreate()
{
    fileName_ = records::commentsFile(fmMain.currCommentsFile);
    // A missing file is no error: the editor starts empty, Save stays on and format_ has no value
    // yet.
    if (!QFileInfo::exists(fileName_))
        return;
    try {
        const TextList file = TextFile::load(fileName_);
        format_ = file.format;
        meComments->setPlainText(records::memoText(file.lines));
    } catch (const TextFileError& error) {
        // Saving the empty memo would replace the notes nobody could read: Save stays off.
        btSave->setEnabled(false);
        fmMain.prompts().error(this, QString::fromStdString(error.what()));
    }
}

void TfmComments::btSaveClick()
{
    // btSaveClick() is public and can be called without the button, so the lock set by a failed
    // load is checked here too.
    if (!btSave->isEnabled())
        return;
    try {
        // The raw text: the plain text would turn no-break spaces into spaces.
        QString text = meComments->document()->toRawText();
        // The raw text parts paragraphs with U+2029, so two lines a and b arrive as one string
        // with that character between them; it becomes an ordinary line feed.
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        // When the save throws, format_ keeps its former value for the next try.
        format_ = TextFile::save(fileName_, records::commentLines(text), format_);
    } catch (const TextFileError& error) {
        fmMain.prompts().error(this, QString::fromStdString(error.what()));
    }
}
