#pragma once

#include "monitor/shell/windowparts.h"

#include <QColor>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QObject;
class QToolButton;
class QWidget;

// Building blocks of the storage manager and the free-space window.
namespace storageparts {

using windowparts::dataSet;
using windowparts::lineEdit;
using windowparts::upperEdit;
using windowparts::button;
using windowparts::radio;
using windowparts::checkBox;
using windowparts::comboBox;

// An exclusive group of buttons; `first` is chosen when `chooseFirst` holds.
QButtonGroup* group(QObject* owner, QAbstractButton* first, QAbstractButton* second, bool chooseFirst);
// The K and M buttons beside a size, one of them down.
struct UnitButtons {
    QToolButton* k;
    QToolButton* m;
};
UnitButtons unitButtons(QWidget* owner, const QString& kName, const QString& mName, bool kDown);
// Takes the choice away from every button of an exclusive group.
void unchoose(QButtonGroup* group);
// Enables or disables an entry edit and gives it the colour of an enabled or a disabled entry.
void setEntryEnabled(QLineEdit* edit, bool enabled, const QColor& enabledColour, const QColor& disabledColour);

} // namespace storageparts
