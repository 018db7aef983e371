#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QDialog>
#include <QString>

#include <functional>

class QPushButton;
class QToolButton;
class TfmMain;

namespace widgets {
class DataSource;
class TDBImage;
class TDBMemo;
}

// The dialog that picks a file to open: an existing file, offered through a name filter in the file
// dialog's form ("Description (*.a *.b)"). The chooser puts something else in place of the platform's file
// dialog (tests answer it without a window).
struct OpenFileDialog {
    using Chooser = std::function<QString(QWidget* parent, const OpenFileDialog& dialog)>;

    QString filter;
    QString defaultSuffix;
    QString fileName; // the file chosen last
    Chooser chooser;  // returns the chosen path, empty when cancelled; empty chooser: the platform's dialog

    // Asks for a file; true and fileName set when one was chosen.
    bool execute(QWidget* parent);
};

// The viewer of a large-object field of the worksheet's result: a binary field (BLOB, LONG RAW) is shown as
// a picture, a text field (CLOB, LONG) as editable text. When the result may be changed (the worksheet runs
// a query with ROWID in cached updates) a picture or a text file replaces the field's contents; the record
// then stays in edit state and the change reaches the database with the worksheet's Commit. A modal window
// that frees itself when closed.
class TfmGetPict : public EditorWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfmGetPict(TfmMain& context, QWidget* parent = nullptr);
    ~TfmGetPict() override;

    bool pImage = false;      // picture mode; otherwise text mode
    bool popravljanje = false; // the result may be changed
    QString nizErr;           // why a load is refused
    QString nizNoPicture;     // the chosen file is no picture
    QString nizErrRead;       // the chosen file cannot be read

    widgets::TDBImage* DBImage;
    widgets::TDBMemo* DBMemo;
    QToolButton* LoadButton;
    QPushButton* btExit;
    OpenFileDialog OpenPictureDialog;
    OpenFileDialog OpenMemoDialog;

    void LoadButtonClick();
    void btExitClick();

    // Binds the viewer to the field of the data source's data set: a picture or a text.
    void showField(widgets::DataSource* source, const QString& fieldName, bool picture);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setTexts() override;
    void FormActivate();
    void FormClose();
    void loadPicture();
    void loadText();

    widgets::DataSource* source_ = nullptr;
};

// The viewer while it is open.
extern TfmGetPict* fmGetPict;

// The worksheet's double click on a cell of its result: opens the viewer modally on the field `fieldName`
// of the data source's data set when it is a BLOB or LONG RAW field (picture) or a CLOB or LONG field
// (text). Returns false, having done nothing, for any other field or without an open data set.
bool showGetPict(TfmMain& context, widgets::DataSource* source, const QString& fieldName, QWidget* parent);
