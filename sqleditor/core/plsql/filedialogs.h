#pragma once

#include <QString>

class QWidget;

// The file dialogs of the PL/SQL windows. The windows use the platform's dialogs; tests put their own
// answers in place. An empty name means the user cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual QString openFileName(QWidget* parent, const QString& folder, const QString& filter);
    virtual QString saveFileName(QWidget* parent, const QString& folder, const QString& filter,
                                 const QString& defaultSuffix);
};
