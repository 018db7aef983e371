#include "monitor/rights/rightsparts.h"

#include <QComboBox>
#include <QLineEdit>

namespace rightsparts {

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
    windowparts::upperCaseAsTyped(combo->lineEdit());
}

} // namespace rightsparts
