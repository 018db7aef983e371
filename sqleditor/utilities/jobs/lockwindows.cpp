#include "sqleditor/utilities/jobs/lockwindows.h"

#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/aly.h"
#include "sqleditor/utilities/jobs/audit.h"
#include "sqleditor/utilities/jobs/doltabel.h"
#include "sqleditor/utilities/jobs/kocka.h"
#include "sqleditor/utilities/jobs/lock.h"
#include "sqleditor/utilities/jobs/mivomon.h"

#include <QAction>
#include <QPointer>

#include <memory>

namespace {

// Servers above version 18 run the lock server as a scheduler job.
bool schedulerJobs(const TfmMain& main)
{
    return main.ORACLEVersion.toInt() > 18;
}

// Counts the tool schema's tables of one kind in the background (the main window shows the wait), then opens
// the window when `enough` holds for the count, else shows `missing`.
void openWhenToolTables(TfmMain& main, WindowWait& wait, oracle::DataSet& count, const std::function<bool(qint64)>& enough,
                        const QString& missing, const std::function<void()>& open)
{
    main.prompts().reportErrors(&main, [&main, &wait, &count, enough, missing, open] {
        wait.open(count, [&main, &count, enough, missing, open](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                if (!(answer.breakPressed && answer.broken()))
                    main.prompts().error(&main, answer.error->text());
                return;
            }
            const qint64 tables = count.eof() ? 0 : count.fieldByName(QStringLiteral("STEV"))->asInteger();
            count.close();
            if (enough(tables))
                open();
            else
                main.prompts().information(&main, missing);
        }, {main.windowTitle(), 0, true});
    });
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
    // The cube window is new each time.
    main.setWindowOpener(main.mmKocka, [&main] { (new TfmKocka(main, &main))->show(); });
    // The monitor and table-size windows are new each time, once the tool schema holds their tables.
    auto* toolWait = new WindowWait(&main);
    oracle::DataSet* monitorTables = windowparts::dataSet(main.osOracle, toolWait, QStringLiteral("quMonitorTables"),
        {QStringLiteral("select count(*) stev from all_tables where owner='MIVO_UTIL' and  table_name like 'KVEL_%' ")});
    main.setWindowOpener(main.mmMonitor, [&main, toolWait, monitorTables] {
        openWhenToolTables(main, *toolWait, *monitorTables, [](qint64 tables) { return tables > 1; },
                           QStringLiteral("Potrebna je nastavitev"), [&main] { (new TfmMivoMonitor(main, &main))->show(); });
    });
    oracle::DataSet* sizeTables = windowparts::dataSet(main.osOracle, toolWait, QStringLiteral("quTableSizeTables"),
        {QStringLiteral("select count(*) stev from all_tables where owner='MIVO_UTIL' and  table_name like 'MIVO_DT_%' ")});
    main.setWindowOpener(main.mmTableLength, [&main, toolWait, sizeTables] {
        openWhenToolTables(main, *toolWait, *sizeTables, [](qint64 tables) { return tables == 3; },
                           QStringLiteral("INIT NEEDED"), [&main] { (new TFmDolTabel(main, &main))->show(); });
    });
}
