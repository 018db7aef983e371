#pragma once

#include "monitor/shell/windowparts.h"

#include <QString>
#include <QStringList>

class QListWidget;
class QWidget;

// Building blocks of the users window.
namespace adminparts {

using windowparts::dataSet;
using windowparts::lineEdit;
using windowparts::upperEdit;
using windowparts::button;
using windowparts::comboBox;

// A list of check boxes.
QListWidget* checkList(QWidget* owner, const QString& name);
// Replaces the items of a check list, all unchecked.
void setCheckItems(QListWidget* list, const QStringList& items);

} // namespace adminparts
