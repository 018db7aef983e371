#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

namespace oracle {
class DataSet;
class Session;
}

// Building blocks of the analysis windows.
namespace analysisparts {

// A read-only data set of a session with its statement lines and string variables.
oracle::DataSet* dataSet(oracle::Session* session, QObject* owner, const QString& name, const QStringList& sql,
                         std::initializer_list<const char*> variables = {});
QLineEdit* lineEdit(QWidget* owner, const QString& name, const QString& text = {});
// An edit whose input is upper-cased as it is typed.
QLineEdit* upperEdit(QWidget* owner, const QString& name);
QPushButton* button(QWidget* owner, const QString& name, const QString& caption);
QLabel* label(QWidget* owner, const QString& name, const QString& text = {});
// Lets the window paint and take a click (a stop button) while it works on the user-interface thread.
void processMessages();

} // namespace analysisparts
