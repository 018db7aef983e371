#pragma once

#include "sqleditor/core/projects/projectfiles.h"
#include "sqleditor/core/shell/editorwindow.h"

#include <QDialog>

#include <memory>

class ProjectDialogs;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class WindowWait;

namespace oracle {
class DataSet;
}

// The rows of the project window that a script joins: its project, type and name filter, and its folders.
struct ScriptSource {
    QString project;
    QString type;
    QString nameFilter;
    projects::DirectoryMap folders;
};

// Joins the source files of a project into one script file, each file followed by a "/" line. Shown
// modally by the project window; frees itself when closed.
class TfmCreateScript : public EditorWindow<QDialog> {
    Q_OBJECT
public:
    TfmCreateScript(TfmMain& context, const ScriptSource& source, QWidget* parent = nullptr);

    void btFolderClick();
    void btCreateClick();
    bool busy() const;
    void setDialogs(std::shared_ptr<ProjectDialogs> dialogs);

    QString nizDef, nizPrep;
    QLineEdit* edName;
    QLineEdit* edFolder;
    QPushButton* btFolder;
    QPushButton* btCreate;
    QPushButton* btClose;
    QPlainTextEdit* meCreate;
    WindowWait* paWait;
    oracle::DataSet* quRows;

protected:
    void setTexts() override;

private:
    void collect();
    void appendProjectFiles();

    ScriptSource source_;
    std::shared_ptr<ProjectDialogs> dialogs_;
    QList<QLabel*> labels_;
};
