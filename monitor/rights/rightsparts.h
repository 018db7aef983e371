#pragma once

#include "monitor/shell/windowparts.h"

#include <QString>

class QComboBox;
class QWidget;

// Building blocks of the rights windows.
namespace rightsparts {

using windowparts::upperEdit;
using windowparts::button;

QComboBox* comboBox(QWidget* owner, const QString& name, bool editable);
// Upper-cases the text of an editable combo box as the user types it.
void upperCaseAsTyped(QComboBox* combo);

} // namespace rightsparts
