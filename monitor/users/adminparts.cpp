/*
 * Builds list widgets and fills them with unchecked, checkable entries, replacing whatever a list
 * held before.
 */
#include "monitor/users/adminparts.h"

#include <QListWidget>

namespace adminparts {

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
        // Qt draws a check box only once an item has a check state; the flag alone is not enough.
        item->setCheckState(Qt::Unchecked);
    }
}

} // namespace adminparts
