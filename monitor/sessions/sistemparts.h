#pragma once

#include "common/themeddbgrid.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace oracle {
class DataSet;
}
namespace widgets {
class DataSource;
}

// Building blocks of the system window's pages.
namespace sistemparts {

// A read-only data set of the monitor's session with its statement lines.
oracle::DataSet* dataSet(QObject* owner, const QString& name, const QStringList& sql);
// Declares string variables.
void declareStrings(oracle::DataSet& dataSet, std::initializer_list<const char*> names);
// Closes and opens a list under the call time limit of list queries.
void openListed(oracle::DataSet& dataSet);

QLineEdit* lineEdit(QWidget* owner, const QString& name, const QString& text = {});
// An edit whose input is upper-cased as it is typed.
QLineEdit* upperEdit(QWidget* owner, const QString& name);
QPushButton* button(QWidget* owner, const QString& name, const QString& caption, const QString& hint = {});
QCheckBox* checkBox(QWidget* owner, const QString& name, const QString& caption);
// A read-only themed grid on a data source.
TThemedDBGrid* grid(QWidget* owner, const QString& name, widgets::DataSource* source,
                    TThemedDBGrid::Options options = TThemedDBGrid::Titles | TThemedDBGrid::Indicator |
                                                     TThemedDBGrid::RowSelect);
// A read-only themed grid on its own data source over `dataSet`.
TThemedDBGrid* grid(QWidget* owner, const QString& name, oracle::DataSet* dataSet);

} // namespace sistemparts
