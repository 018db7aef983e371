#pragma once

#include <QObject>
#include <QString>

class Prompts;
class QsciScintilla;
class QToolButton;

// Find in a source text: its button asks for the text (the selection or the last text offered) and selects
// the next place that holds it, case ignored, going on from the top after the end; F3 in the text finds the
// same text again. A text found nowhere is told.
class SourceFind : public QObject {
    Q_OBJECT
public:
    SourceFind(QsciScintilla* editor, QToolButton* button, Prompts& prompts);

    // Selects the next place after the caret that holds `text`; false (and told) when there is none.
    bool findNext(const QString& text);
    QString lastText() const { return last_; }
    // The texts the button and the message show: "Find", "Find:", "Not found: ".
    void setTexts(const QString& hint, const QString& label, const QString& notFound);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ask();

    QsciScintilla* editor_;
    QToolButton* button_;
    Prompts& prompts_;
    QString last_;
    QString label_ = QStringLiteral("Find:");
    QString notFound_ = QStringLiteral("Not found: ");
};
