/*
 * Asks through Qt's modal file and folder choosers; the display check comes first because a modal
 * dialog would wait for an answer nobody could give.
 */
#include "sqleditor/core/projects/projectdialogs.h"

#include "platform/app/nodisplay.h"

#include <QFileDialog>

QStringList ProjectDialogs::sourceFiles(QWidget* parent, const QString& folder)
{
    if (NoDisplay::active())
        return {};
    return QFileDialog::getOpenFileNames(parent, QString(), folder, QStringLiteral("*.sql *.SQL"));
}

QString ProjectDialogs::folder(QWidget* parent, const QString& folder)
{
    if (NoDisplay::active())
        return {};
    return QFileDialog::getExistingDirectory(parent, QString(), folder);
}
