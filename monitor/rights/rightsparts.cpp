#include "monitor/rights/rightsparts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace rightsparts {

namespace {

void upperCaseAsTyped(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        if (text == text.toUpper())
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    });
}

} // namespace

QLineEdit* upperEdit(QWidget* owner, const QString& name)
{
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(name);
    upperCaseAsTyped(edit);
    return edit;
}

QPushButton* button(QWidget* owner, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QComboBox* comboBox(QWidget* owner, const QString& name, bool editable)
{
    auto* combo = new QComboBox(owner);
    combo->setObjectName(name);
    combo->setEditable(editable);
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

void upperCaseAsTyped(QComboBox* combo)
{
    upperCaseAsTyped(combo->lineEdit());
}

} // namespace rightsparts
