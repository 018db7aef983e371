#pragma once

#include "monitor/shell/monitorchild.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TThemedDBGrid;
class TfmMonitor;

namespace oracle {
class DataSet;
}
namespace widgets {
class DataSource;
}

// "TABLESPACE - zasedenost": every tablespace with its free bytes and, beside it, the segments of the chosen
// tablespace with their sizes, filtered by segment type and owner and ordered by size or by name. A click
// on a LOB or index segment names the table (and the column or the indexed columns) it belongs to.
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

    void FormActivate() override;
    // Lists the segments of the current tablespace (closes the list while "Segmenti" is not checked).
    void ShowSegments();
    void dbgSegmentsCellClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTexts() override;
    void listSegments();
};
