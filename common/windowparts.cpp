/*
 * Factory and helper functions for the controls of a window. Most create an object under the given
 * owner, set its object name and return it ready for the caller to place in a layout or connect.
 * The others change existing controls: forcing capitals, clearing a button group, colouring an
 * entry or filling a check list.
 */
#include "common/windowparts.h"

#include "platform/oracle/dataset.h"
#include "platform/widgets/datasource.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace windowparts {

oracle::DataSet* dataSet(oracle::Session* session, QObject* owner, const QString& name, const QStringList& sql,
                         std::initializer_list<const char*> variables)
{
    auto* set = new oracle::DataSet(session, owner);
    set->setObjectName(name);
    set->setSQL(sql);
    set->setReadOnly(true);
    // The variables are only declared here, each as a string; the caller still has to give them
    // values and open the set.
    for (const char* variable : variables)
        set->declareVariable(QString::fromLatin1(variable), oracle::VariableType::String);
    return set;
}

QLineEdit* lineEdit(QWidget* owner, const QString& name, const QString& text)
{
    auto* edit = new QLineEdit(text, owner);
    edit->setObjectName(name);
    return edit;
}

void upperCaseAsTyped(QLineEdit* edit)
{
    // textEdited comes only from the user's typing, not from setText, so the replacement below
    // does not call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        // Text already in capitals is left alone, since setText would clear the undo history for
        // nothing.
        if (text == text.toUpper())
            return;
        // setText moves the cursor to the end, so the position is put back: typing b between A and
        // C gives "AbC" with the cursor at 2, and "ABC" keeps it there.
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    });
}

QLineEdit* upperEdit(QWidget* owner, const QString& name, bool masked)
{
    QLineEdit* edit = lineEdit(owner, name);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    upperCaseAsTyped(edit);
    return edit;
}

QPushButton* button(QWidget* owner, const QString& name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(name);
    // In a dialog a push button is auto-default unless told otherwise, and Enter could then press
    // it.
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QToolButton* speedButton(QWidget* owner, const QString& name, const QString& caption, const QString& hint)
{
    auto* b = new QToolButton(owner);
    b->setObjectName(name);
    b->setText(caption);
    if (!hint.isEmpty())
        b->setToolTip(hint);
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

QComboBox* comboBox(QWidget* owner, const QString& name, bool editable)
{
    QComboBox* combo = comboBox(owner, name);
    combo->setEditable(editable);
    // Otherwise Enter would add the typed text to the list as a new item.
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

// The combo box must already be editable: lineEdit() is null for one that is not.
void upperCaseAsTyped(QComboBox* combo)
{
    upperCaseAsTyped(combo->lineEdit());
}

QLabel* label(QWidget* owner, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, owner);
    l->setObjectName(name);
    return l;
}

TThemedDBGrid* grid(QWidget* owner, const QString& name, widgets::DataSource* source, TThemedDBGrid::Options options)
{
    auto* g = new TThemedDBGrid(owner);
    g->setObjectName(name);
    g->setOptions(options);
    g->setDataSource(source);
    return g;
}

TThemedDBGrid* grid(QWidget* owner, const QString& name, oracle::DataSet* dataSet)
{
    // The cast picks the overload that takes a data source; the grid has to exist first because
    // the new source is given it as owner.
    TThemedDBGrid* g = grid(owner, name, static_cast<widgets::DataSource*>(nullptr));
    g->setDataSource(new widgets::DataSource(dataSet, g));
    return g;
}

QButtonGroup* group(QObject* owner, QAbstractButton* first, QAbstractButton* second, bool chooseFirst)
{
    // A button group is exclusive by default, so checking one button releases the other. Without
    // chooseFirst the buttons keep the state they came with.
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
    // Must come before setChecked below, which has no effect on a button that is not checkable.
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
    // An exclusive group does not let its checked button be unchecked, so exclusiveness is lifted
    // while all are released and then restored for the next choice.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

void setEntryEnabled(QLineEdit* edit, bool enabled, const QColor& enabledColour, const QColor& disabledColour)
{
    edit->setEnabled(enabled);
    QPalette palette = edit->palette();
    // The colour is set for all three groups because the widget picks one by its state; otherwise
    // the background could change when the window loses the focus or the entry is disabled.
    for (QPalette::ColorGroup colourGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(colourGroup, QPalette::Base, enabled ? enabledColour : disabledColour);
    edit->setPalette(palette);
}

QListWidget* checkList(QWidget* owner, const QString& name)
{
    auto* list = new QListWidget(owner);
    list->setObjectName(name);
    return list;
}

void setCheckItems(QListWidget* list, const QStringList& items)
{
    // Clearing deletes the old items together with their check marks, so a caller that wants to
    // keep the choice has to read it first.
    list->clear();
    for (const QString& text : items) {
        // Passing the list to the constructor appends the item, so the order of the texts is kept.
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The check box is drawn only once an item has a check state; the flag alone does not show
        // it.
        item->setCheckState(Qt::Unchecked);
    }
}

} // namespace windowparts
