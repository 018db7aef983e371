#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;
class QObject;
class QPushButton;
class QWidget;

namespace oracle {
class DataSet;
}

// Building blocks of the users window.
namespace adminparts {

// A read-only data set of the monitor's session with its statement lines.
oracle::DataSet* dataSet(QObject* owner, const QString& name, const QStringList& sql);
QLineEdit* lineEdit(QWidget* owner, const QString& name);
// An edit whose input is upper-cased as it is typed; `masked` shows "*" for every character.
QLineEdit* upperEdit(QWidget* owner, const QString& name, bool masked = false);
QPushButton* button(QWidget* owner, const QString& name, const QString& caption);
QComboBox* comboBox(QWidget* owner, const QString& name);
// A list of check boxes.
QListWidget* checkList(QWidget* owner, const QString& name);
// Replaces the items of a check list, all unchecked.
void setCheckItems(QListWidget* list, const QStringList& items);

} // namespace adminparts
