#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TThemedDBGrid;
class TfmMain;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
} // namespace oracle

// The host application's database pipes ("Editing Pipes") with their owners and sizes, and the removal of
// a pipe after a question. Statements run in the background on the main session.
class TfmPipes : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmPipes(TfmMain& context, QWidget* parent = nullptr);

    void btRefreshClick();
    void btDeleteClick();

    TThemedDBGrid* dbgPipes;
    QLineEdit* edUser;
    QLineEdit* edPipe;
    QCheckBox* cbOnlyHanging;
    QRadioButton* rbUser;
    QRadioButton* rbPipe;
    QRadioButton* rbSize;
    QPushButton* btRefresh;
    QPushButton* btDelete;
    QPushButton* btKonec;
    WindowWait* paWait;
    oracle::DataSet* quPipes;
    oracle::Query* quClosePipe;

    QString nizNoRights;
    QString nizDeletePipe;

protected:
    void setTexts() override;
};
