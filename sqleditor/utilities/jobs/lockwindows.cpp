#include "sqleditor/utilities/jobs/lockwindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/aly.h"
#include "sqleditor/utilities/jobs/audit.h"
#include "sqleditor/utilities/jobs/lock.h"

#include <QAction>
#include <QPointer>

#include <memory>

namespace {

// Servers above version 18 run the lock server as a scheduler job.
bool schedulerJobs(const TfmMain& main)
{
    return main.ORACLEVersion.toInt() > 18;
}

} // namespace

void registerJobWindows(TfmMain& main)
{
    // The lock window is created once, of the server's kind, and shown and raised on later choices.
    auto lockWindow = std::make_shared<QPointer<TfmLock>>();
    main.setWindowOpener(main.mmLock, [&main, lockWindow] {
        if (lockWindow->isNull())
            *lockWindow = schedulerJobs(main) ? new TfmLockOra19(main, &main) : new TfmLock(main, &main);
        TfmLock* window = lockWindow->data();
        window->show();
        window->raise();
        window->activateWindow();
    });
    // The audit window likewise.
    auto auditWindow = std::make_shared<QPointer<TfmAudit>>();
    main.setWindowOpener(main.mmAudit, [&main, auditWindow] {
        if (auditWindow->isNull())
            *auditWindow = schedulerJobs(main) ? new TfmAuditOra19(main, &main) : new TfmAudit(main, &main);
        TfmAudit* window = auditWindow->data();
        window->show();
        window->raise();
        window->activateWindow();
    });
    // The analyze job's window, new on each choice; its menu item is shown, being the only way to it.
    main.mmAnalyzeTable->setVisible(true);
    main.setWindowOpener(main.mmAnalyzeTable, [&main] {
        auto* window = new TfmAly(main, &main);
        window->show();
    });
}
