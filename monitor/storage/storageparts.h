#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace oracle {
class DataSet;
}

// Building blocks of the storage manager and the free-space window.
namespace storageparts {

// A read-only data set of the monitor's session with its statement lines.
oracle::DataSet* dataSet(QObject* owner, const QString& name, const QStringList& sql);
QLineEdit* lineEdit(QWidget* owner, const QString& name);
// An edit whose input is upper-cased as it is typed.
QLineEdit* upperEdit(QWidget* owner, const QString& name);
QPushButton* button(QWidget* owner, const QString& name, const QString& caption);
QRadioButton* radio(QWidget* owner, const QString& name, const QString& caption);
QCheckBox* checkBox(QWidget* owner, const QString& name, const QString& caption);
QComboBox* comboBox(QWidget* owner, const QString& name);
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
