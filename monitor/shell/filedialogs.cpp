#include "monitor/shell/filedialogs.h"

#include "platform/app/nodisplay.h"

#include <QFileDialog>

namespace {

QString pick(QWidget* parent, const QString& folder, const QString& filter, const QString& defaultSuffix,
             QFileDialog::AcceptMode mode)
{
    if (NoDisplay::active())
        return {};
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString MonitorFileDialogs::openFileName(QWidget* parent, const QString& folder, const QString& filter)
{
    return pick(parent, folder, filter, QString(), QFileDialog::AcceptOpen);
}

QString MonitorFileDialogs::saveFileName(QWidget* parent, const QString& folder, const QString& filter,
                                         const QString& defaultSuffix)
{
    return pick(parent, folder, filter, defaultSuffix, QFileDialog::AcceptSave);
}
