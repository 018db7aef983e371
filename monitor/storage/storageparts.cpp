#include "monitor/storage/storageparts.h"

#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/dataset.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace storageparts {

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

QLineEdit* upperEdit(QWidget* owner, const QString& name)
{
    QLineEdit* edit = lineEdit(owner, name);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        if (text == text.toUpper())
            return;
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

QRadioButton* radio(QWidget* owner, const QString& name, const QString& caption)
{
    auto* b = new QRadioButton(caption, owner);
    b->setObjectName(name);
    return b;
}

QCheckBox* checkBox(QWidget* owner, const QString& name, const QString& caption)
{
    auto* box = new QCheckBox(caption, owner);
    box->setObjectName(name);
    return box;
}

QComboBox* comboBox(QWidget* owner, const QString& name)
{
    auto* combo = new QComboBox(owner);
    combo->setObjectName(name);
    return combo;
}

QButtonGroup* group(QObject* owner, QAbstractButton* first, QAbstractButton* second, bool chooseFirst)
{
    auto* buttons = new QButtonGroup(owner);
    buttons->addButton(first);
    buttons->addButton(second);
    if (chooseFirst)
        first->setChecked(true);
    return buttons;
}

UnitButtons unitButtons(QWidget* owner, const QString& kName, const QString& mName, bool kDown)
{
    UnitButtons units{new QToolButton(owner), new QToolButton(owner)};
    units.k->setObjectName(kName);
    units.m->setObjectName(mName);
    units.k->setText(QStringLiteral("K"));
    units.m->setText(QStringLiteral("M"));
    for (QToolButton* b : {units.k, units.m})
        b->setCheckable(true);
    auto* buttons = new QButtonGroup(owner);
    buttons->addButton(units.k);
    buttons->addButton(units.m);
    (kDown ? units.k : units.m)->setChecked(true);
    return units;
}

void unchoose(QButtonGroup* group)
{
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

void setEntryEnabled(QLineEdit* edit, bool enabled, const QColor& enabledColour, const QColor& disabledColour)
{
    edit->setEnabled(enabled);
    QPalette palette = edit->palette();
    for (QPalette::ColorGroup colourGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(colourGroup, QPalette::Base, enabled ? enabledColour : disabledColour);
    edit->setPalette(palette);
}

} // namespace storageparts
