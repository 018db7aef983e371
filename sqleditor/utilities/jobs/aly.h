#pragma once

#include "sqleditor/utilities/jobs/jobwindow.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class TfmMain;

namespace oracle {
class OracleError;
class Query;
} // namespace oracle
namespace widgets {
class TDBEdit;
}

// The analyze job window ("Analyze"): the tool schema's job that analyzes tables, with its start and the
// stop of its job. The header is read when "Refresh" is pressed.
class TfmAly : public JobWindow {
    Q_OBJECT
public:
    explicit TfmAly(TfmMain& context, QWidget* parent = nullptr);

    void btJobRefreshClick();
    void btStartClick();
    void btStopJobClick();

    QLabel* laNextDate;
    widgets::TDBEdit* dbeNextDate;
    QLabel* laTotalTime;
    widgets::TDBEdit* dbeTotalTime;
    QPushButton* btExit;
    oracle::Query* quStart;
    oracle::Query* quStopJob;

    QString nizStartGrant;
    QString nizStartError;
    QString nizKillUser;
    QString nizKillMess;

protected:
    void setTexts() override;

private:
    void refreshJob();
};
