#pragma once

#include "monitor/shell/monitorchild.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TThemedDBGrid;
class TfmMonitor;
class WindowWait;

namespace oracle {
class DataSet;
struct RunAnswer;
}
namespace widgets {
class DataSource;
class LastRecordFetch;
}

// "TABLESPACE - zasedenost": every tablespace with its free bytes and, beside it, the segments of the chosen
// tablespace with their sizes, filtered by segment type and owner and ordered by size or by name. A click
// on a LOB or index segment names the table (and the column or the indexed columns) it belongs to. Every
// list and detail is read in the background (`paWait`); a listing asked for while one runs follows its answer.
class TfmFreeSpace : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmFreeSpace(TfmMonitor& context);

    TThemedDBGrid* DBGrid1;
    TThemedDBGrid* dbgSegments;
    QComboBox* cbTip;
    QRadioButton* rbSize;
    QRadioButton* rbName;
    QCheckBox* cbSegmenti;
    QLineEdit* edLastnik;
    QPushButton* btRefresh;
    QPushButton* Button1;

    oracle::DataSet* quFree;
    oracle::DataSet* quSegm;
    oracle::DataSet* quLobIme;
    oracle::DataSet* quIdxCol;
    widgets::DataSource* dsFree;
    WindowWait* paWait;
    widgets::LastRecordFetch* fetchToLast;

    void FormActivate() override;
    // Lists the segments of the current tablespace (closes the list while "Segmenti" is not checked).
    void ShowSegments();
    void dbgSegmentsCellClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTexts() override;
    void listSegments();
    // Shows a failure the user did not ask for with Break; true when the answer has rows to show.
    bool shown(const oracle::RunAnswer& answer);
    bool segmentsPending_ = false; // a listing asked for while a statement ran
};
