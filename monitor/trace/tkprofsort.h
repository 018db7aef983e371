#pragma once

#include "platform/app/programwindow.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TfmMonitor;

// "TKPROF sortirni parametri": the trace formatter's sort list, one box per sort key. Ticking a box adds its
// key to the list, unticking it takes the key out; "&Shrani" makes the list the program's sort setting.
// A modal dialog, freed by its caller.
class TfmTkprofSort : public ProgramWindow<QDialog> {
    Q_OBJECT
public:
    // `sort`: the caller's sort text, which the boxes show ticked.
    TfmTkprofSort(TfmMonitor& context, const QString& sort, QWidget* parent = nullptr);
    ~TfmTkprofSort() override;

    QList<QCheckBox*> boxes; // in the order of the sort keys
    QLineEdit* edSort;
    QPushButton* btShrani;
    QPushButton* btZapri;

    void btShraniClick();

private:
    void setTexts() override;
    // Rebuilds the list from its text: each item ticks the boxes whose caption holds it.
    void rebuildFrom(const QString& sort);
    void boxToggled(int index, bool checked);

    TfmMonitor& context_;
};

// Shows the sort dialog modally over `parent` with the given sort text (the program's sort dialog hook).
void showTkprofSort(TfmMonitor& context, QWidget* parent, const QString& sort);
