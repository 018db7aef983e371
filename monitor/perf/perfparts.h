#pragma once

#include "common/themeddbgrid.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace oracle {
class DataSet;
class Session;
}

// Building blocks of the performance window's pages.
namespace perfparts {

// The time limit of each list query: a server that does not answer does not hold the window.
constexpr int kListCallLimitMs = 60000;

// A read-only data set of `session` with its statement lines.
oracle::DataSet* dataSet(oracle::Session* session, QObject* owner, const QString& name, const QStringList& sql);
// Closes and opens a list under the call time limit of list queries.
void openListed(oracle::DataSet& dataSet);

QLineEdit* lineEdit(QWidget* owner, const QString& name, const QString& text = {});
// An edit whose input is upper-cased as it is typed.
QLineEdit* upperEdit(QWidget* owner, const QString& name);
QPushButton* button(QWidget* owner, const QString& name, const QString& caption);
QCheckBox* checkBox(QWidget* owner, const QString& name, const QString& caption);
QLabel* label(QWidget* owner, const QString& name, const QString& caption = {});
// A read-only themed grid on its own data source over `dataSet`.
TThemedDBGrid* grid(QWidget* owner, const QString& name, oracle::DataSet* dataSet);

} // namespace perfparts
