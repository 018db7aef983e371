#pragma once

#include "monitor/shell/monitorchild.h"

#include <QString>

class QLineEdit;
class QPushButton;
class QTabWidget;
class TThemedDBGrid;
class TfmMonitor;
class WindowWait;

namespace oracle {
class DataSet;
}

// Open cursors: of one session (type "OPEN"), or the count per session (any other type).
class TfmOpenCur : public MonitorChild {
    Q_OBJECT
public:
    TfmOpenCur(TfmMonitor& context, qint64 sid, const QString& type);
    ~TfmOpenCur() override;

    qint64 currSID;
    QString currType;

    QTabWidget* pcOpenCur;
    QWidget* TabOpenCur;
    QWidget* TabAllOpen;
    QLineEdit* edTekst;
    QLineEdit* edStevec;
    QPushButton* btOpenCur;
    QPushButton* btAllOpen;
    oracle::DataSet* quOpenCur;
    oracle::DataSet* quAllOpen;
    oracle::DataSet* quStevec;
    WindowWait* paWait; // the lists are read in the background

    void FormActivate() override;
    void refreshOpenCursors();
    void refreshAllOpen();

private:
    void setTexts() override;
};
