#include "monitor/analysis/analysisparts.h"

#include "platform/oracle/dataset.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace analysisparts {

oracle::DataSet* dataSet(oracle::Session* session, QObject* owner, const QString& name, const QStringList& sql,
                         std::initializer_list<const char*> variables)
{
    auto* set = new oracle::DataSet(session, owner);
    set->setObjectName(name);
    set->setSQL(sql);
    set->setReadOnly(true);
    for (const char* variable : variables)
        set->declareVariable(QString::fromLatin1(variable), oracle::VariableType::String);
    return set;
}

QLineEdit* lineEdit(QWidget* owner, const QString& name, const QString& text)
{
    auto* edit = new QLineEdit(text, owner);
    edit->setObjectName(name);
    return edit;
}

QLineEdit* upperEdit(QWidget* owner, const QString& name)
{
    QLineEdit* edit = lineEdit(owner, name);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    });
    return edit;
}

QPushButton* button(QWidget* owner, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* owner, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, owner);
    l->setObjectName(name);
    return l;
}

void processMessages()
{
    QCoreApplication::processEvents();
}

} // namespace analysisparts
