#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TThemedDBGrid;
class TfmMain;
class WindowWait;

namespace oracle {
class DataSet;
}

// The Oracle sessions that logged on before a given time ("Logins smaller than..."). The statement runs in
// the background on the main session.
class TfmLongLogins : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmLongLogins(TfmMain& context, QWidget* parent = nullptr);

    void btRefreshClick();

    QLabel* laDatum;
    QLineEdit* edDatum;
    QLabel* laDateOpoz;
    QLineEdit* edUra;
    QLineEdit* edMin;
    QPushButton* btRefresh;
    TThemedDBGrid* dbLogini;
    WindowWait* paWait;
    oracle::DataSet* quLongLogins;

    QString nizNepraviDatum;

protected:
    void setTexts() override;
};
