#pragma once

#include "platform/app/programwindow.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;
class TfmMonitor;
class WindowWait;

namespace oracle {
class Query;
struct RunAnswer;
}

// The dialog that deletes the results a server job collected for one statistics definition, up to a day. The
// count, the delete and its commit run in the background one after another; the question comes between them.
class TfmUtils : public ProgramWindow<QDialog> {
    Q_OBJECT
public:
    TfmUtils(TfmMonitor& context, QWidget* parent = nullptr);

    TfmMonitor& fmMonitor;
    qint64 p_statNR = 0; // the definition whose results are deleted

    QStackedWidget* pcUtils;
    QWidget* tabClear;
    QLineEdit* edStatClearDO;
    QPushButton* spClear;
    QPushButton* Button1;
    oracle::Query* quDyn;
    WindowWait* paWait;

    // Counts the results up to the day typed, asks, deletes them and commits.
    void spClearClick();

private:
    void setTexts() override;
    void bindDay(const QString& day);
    // Deletes the results up to `day` and commits; a failure, or Break, rolls the delete back.
    void deleteUntil(const QString& day);
    // Shows a failure the user did not ask for with Break; true when the statement worked.
    bool worked(const oracle::RunAnswer& answer);

};
