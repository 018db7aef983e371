#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

// Building blocks of the rights windows.
namespace rightsparts {

QLineEdit* upperEdit(QWidget* owner, const QString& name);
QPushButton* button(QWidget* owner, const QString& name, const QString& caption);
QComboBox* comboBox(QWidget* owner, const QString& name, bool editable);
// Upper-cases the text of an editable combo box as the user types it.
void upperCaseAsTyped(QComboBox* combo);

} // namespace rightsparts
