#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The file and folder choosers of the project windows. Without a display they choose nothing; tests put
// their own answers in place. An empty answer means the user cancelled.
class ProjectDialogs {
public:
    virtual ~ProjectDialogs() = default;
    // Several ".sql" files in `folder`.
    virtual QStringList sourceFiles(QWidget* parent, const QString& folder);
    // A folder, starting at `folder`.
    virtual QString folder(QWidget* parent, const QString& folder);
};
