#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include "platform/text/textfile.h"

#include <QDialog>
#include <QString>

#include <optional>

class QPlainTextEdit;
class QPushButton;
class TfmMain;

// "User Comments": the user's notes file "sqlComm.txt" in the comment folder, shown modally. A file that
// exists yet cannot be read is not overwritten: its error is shown and Save stays off. A save that cannot
// write shows why and keeps the text.
class TfmComments : public EditorWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfmComments(TfmMain& context, QWidget* parent = nullptr);

    void FormCreate();
    void btSaveClick();

    QPlainTextEdit* meComments;
    QPushButton* btSave;
    QPushButton* btExit;

    QString fileName() const { return fileName_; }

protected:
    void setTexts() override;

private:
    QString fileName_;
    std::optional<TextFormat> format_; // the format the file was read in: it is written back the same way
};
