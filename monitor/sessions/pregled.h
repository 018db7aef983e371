#pragma once

#include <QDialog>

class QPushButton;
class TfmMonitor;
class WindowWait;

namespace oracle {
class DataSet;
}

// "PREGLED": the rows of a dictionary view in a grid, shown modally; they are read in the background.
class TfmPregled : public QDialog {
    Q_OBJECT
public:
    TfmPregled(TfmMonitor& context, const QString& viewName, QWidget* parent = nullptr);

    oracle::DataSet* quPregled;
    QPushButton* btZapri;
    WindowWait* paWait; // the rows being read
};
