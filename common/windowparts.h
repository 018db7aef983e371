#pragma once

#include "common/themeddbgrid.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QColor;
class QListWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace oracle {
class DataSet;
class Session;
}
namespace widgets {
class DataSource;
}

// Building blocks the tool windows make their pages of: each is named, so tests and settings find it.
namespace windowparts {

// A read-only data set of `session` with its statement lines and string variables.
oracle::DataSet* dataSet(oracle::Session* session, QObject* owner, const QString& name, const QStringList& sql,
                         std::initializer_list<const char*> variables = {});

QLineEdit* lineEdit(QWidget* owner, const QString& name, const QString& text = {});
// An edit whose input is upper-cased as it is typed; `masked` shows "*" for every character.
QLineEdit* upperEdit(QWidget* owner, const QString& name, bool masked = false);
// Upper-cases what the user types into `edit`, keeping the cursor where it was.
void upperCaseAsTyped(QLineEdit* edit);
// A push button that is never the default button of its dialog; `hint` becomes its tool tip.
QPushButton* button(QWidget* owner, const QString& name, const QString& caption, const QString& hint = {});
// A flat tool button with a caption; `hint` becomes its tool tip.
QToolButton* speedButton(QWidget* owner, const QString& name, const QString& caption, const QString& hint = {});
QRadioButton* radio(QWidget* owner, const QString& name, const QString& caption);
QCheckBox* checkBox(QWidget* owner, const QString& name, const QString& caption);
QComboBox* comboBox(QWidget* owner, const QString& name);
// A combo box the user may type into when `editable` (what is typed is never added to its list).
QComboBox* comboBox(QWidget* owner, const QString& name, bool editable);
// Upper-cases the text of an editable combo box as the user types it.
void upperCaseAsTyped(QComboBox* combo);
QLabel* label(QWidget* owner, const QString& name, const QString& text = {});

// A read-only themed grid on a data source.
TThemedDBGrid* grid(QWidget* owner, const QString& name, widgets::DataSource* source,
                    TThemedDBGrid::Options options = TThemedDBGrid::Titles | TThemedDBGrid::Indicator |
                                                     TThemedDBGrid::RowSelect);
// A read-only themed grid on its own data source over `dataSet`, which goes with the grid.
TThemedDBGrid* grid(QWidget* owner, const QString& name, oracle::DataSet* dataSet);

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

// A list of check boxes.
QListWidget* checkList(QWidget* owner, const QString& name);
// Replaces the items of a check list, all unchecked.
void setCheckItems(QListWidget* list, const QStringList& items);

} // namespace windowparts
