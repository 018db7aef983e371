#include "monitor/users/adminparts.h"

#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/dataset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace adminparts {

oracle::DataSet* dataSet(QObject* owner, const QString& name, const QStringList& sql)
{
    auto* set = new oracle::DataSet(fmMonitor->osOracle, owner);
    set->setObjectName(name);
    set->setSQL(sql);
    set->setReadOnly(true);
    return set;
}

QLineEdit* lineEdit(QWidget* owner, const QString& name)
{
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(name);
    return edit;
}

QLineEdit* upperEdit(QWidget* owner, const QString& name, bool masked)
{
    QLineEdit* edit = lineEdit(owner, name);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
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

QComboBox* comboBox(QWidget* owner, const QString& name)
{
    auto* combo = new QComboBox(owner);
    combo->setObjectName(name);
    return combo;
}

QListWidget* checkList(QWidget* owner, const QString& name)
{
    auto* list = new QListWidget(owner);
    list->setObjectName(name);
    return list;
}

void setCheckItems(QListWidget* list, const QStringList& items)
{
    list->clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

} // namespace adminparts
