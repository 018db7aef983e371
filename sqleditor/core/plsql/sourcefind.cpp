#include "sqleditor/core/plsql/sourcefind.h"

#include "common/prompts.h"
#include "platform/app/nodisplay.h"

#include <Qsci/qsciscintilla.h>

#include <QEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QToolButton>

SourceFind::SourceFind(QsciScintilla* editor, QToolButton* button, Prompts& prompts)
    : QObject(editor), editor_(editor), button_(button), prompts_(prompts)
{
    connect(button_, &QToolButton::clicked, this, &SourceFind::ask);
    editor_->installEventFilter(this);
}

void SourceFind::setTexts(const QString& hint, const QString& label, const QString& notFound)
{
    button_->setToolTip(hint);
    label_ = label;
    notFound_ = notFound;
}

bool SourceFind::findNext(const QString& text)
{
    if (text.isEmpty())
        return false;
    last_ = text;
    // Regular expression off, case ignored, any part of a word, wrapping at the end, forwards.
    if (editor_->findFirst(text, false, false, false, true, true))
        return true;
    prompts_.information(editor_, notFound_ + text);
    return false;
}

void SourceFind::ask()
{
    if (NoDisplay::active())
        return;
    const QString offered = editor_->hasSelectedText() ? editor_->selectedText() : last_;
    bool ok = false;
    const QString text = QInputDialog::getText(editor_, button_->toolTip(), label_, QLineEdit::Normal, offered, &ok);
    if (ok)
        findNext(text);
    editor_->setFocus();
}

bool SourceFind::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && !last_.isEmpty()) {
        findNext(last_);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
