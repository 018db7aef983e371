#pragma once

#include "platform/app/programwindow.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class TfmMonitor;
class TfmPerfSistem;
class WindowWait;

namespace oracle {
class DataSet;
struct RunAnswer;
}

// The statistics selection: every statistic of the server in a list to select from, with the comment of
// the selection; "Save" writes a ".sta" file, "&Load" reads one and gives its selection to the performance
// window that opened the dialog. A modal dialog, freed by its caller.
class TfmChooseStat : public ProgramWindow<QDialog> {
    Q_OBJECT
public:
    TfmChooseStat(TfmMonitor& context, TfmPerfSistem& opener);
    ~TfmChooseStat() override;

    // False when the server's statistics could not be listed (the reason was shown). They are read in the
    // background: the dialog fills its list on the answer, and closes itself when the listing fails.
    bool opened() const { return opened_; }

    QListWidget* lbStat;
    QLineEdit* edKomentar;
    QPushButton* btSave;
    QPushButton* btLoad;
    QPushButton* btZapri;
    oracle::DataSet* quStat;
    WindowWait* paWait; // the statistics being listed

    void btSaveClick();
    void btLoadClick();

private:
    void setTexts() override;
    // Reads the selection file into the opener's selection and selects its statistics.
    void loadSelection(const QString& folder, const QString& fileName);
    void listed(const oracle::RunAnswer& answer);

    TfmMonitor& context_;
    TfmPerfSistem& opener_;
    bool opened_ = true;
};
