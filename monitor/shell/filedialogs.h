#pragma once

#include <QString>

class QWidget;

// The file dialogs of the monitor's windows. The windows use the platform's dialogs; tests put their own
// answers in place. An empty name means the user cancelled; without a display no dialog opens and the
// answer is empty.
class MonitorFileDialogs {
public:
    virtual ~MonitorFileDialogs() = default;
    // `filter` in the platform's form, e.g. "TRC (*.trc *.TRC)".
    virtual QString openFileName(QWidget* parent, const QString& folder, const QString& filter);
    virtual QString saveFileName(QWidget* parent, const QString& folder, const QString& filter,
                                 const QString& defaultSuffix);
};
