/*
 * Builds and adjusts small groups of Qt input widgets whose ownership goes to the given owner
 * through Qt's parent links, while the button groups keep one choice at a time.
 */
#include "monitor/storage/storageparts.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>

namespace storageparts {

QButtonGroup* group(QObject* owner, QAbstractButton* first, QAbstractButton* second, bool chooseFirst)
{
    auto* buttons = new QButtonGroup(owner);
    buttons->addButton(first);
    buttons->addButton(second);
    // Without `chooseFirst` the buttons keep the state they came with.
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
    // Must come before setChecked, which does nothing on a button that is not checkable.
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
    // An exclusive group refuses to uncheck its current button, so exclusivity is lifted while all
    // are released.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

void setEntryEnabled(QLineEdit* edit, bool enabled, const QColor& enabledColour, const QColor& disabledColour)
{
    edit->setEnabled(enabled);
    QPalette palette = edit->palette();
    // Disabled is coloured too, or the style's own grey would show.
    for (QPalette::ColorGroup colourGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(colourGroup, QPalette::Base, enabled ? enabledColour : disabledColour);
    edit->setPalette(palette);
}

} // namespace storageparts
