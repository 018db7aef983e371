#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QString>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TfmMain;
class WindowWait;

namespace oracle {
class Query;
} // namespace oracle

// "Read  Oracle's file": a text file on the database server, read through the server's UTL_FILE package, by
// default from the host application's log folder. Both statements run in the background on the main session.
class TfmBeriFile : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmBeriFile(TfmMain& context, QWidget* parent = nullptr);

    void FormCreate();
    void btReadClick();

    QLineEdit* edPath;
    QLineEdit* edFileName;
    QPlainTextEdit* meTekst;
    QPushButton* btRead;
    QPushButton* btExit;
    oracle::Query* quBeri;
    oracle::Query* quBeriPot;
    WindowWait* paWait;

protected:
    void setTexts() override;
};
