/*
 * Lists the database's files in a grid and, on request, tests whether each path exists on this
 * machine. Construction starts the background read, and its answer fills the grid and emits
 * listed, which the forced run without a display waits for. The check works from the grid's texts
 * alone, so it can log the session off first. It closes the window at the first missing file or
 * after the last one found.
 */
#include "monitor/dbfiles/backup.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/dbfiles/databasefiles.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfmBackup::TfmBackup(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Ignore)
{
    setObjectName(QStringLiteral("fmBackup"));
    quFIles = databasefiles::dataSet(this, QStringLiteral("quFIles"), databasefiles::kFiles);
    quFIles->setQueryAllRecords(true);

    auto* client = new QWidget;
    sgFIle = new QTableWidget(0, 3, client);
    sgFIle->setObjectName(QStringLiteral("sgFIle"));
    sgFIle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgFIle->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgFIle->verticalHeader()->hide();
    sgFIle->setColumnWidth(colStat, 64);
    sgFIle->setColumnWidth(colFileName, 383);
    sgFIle->setColumnWidth(colFileType, 112);
    btBackup = new QPushButton(client);
    btBackup->setObjectName(QStringLiteral("btBackup"));
    btBackup->setAutoDefault(false);
    btCancel = new QPushButton(client);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btBackup);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(client);
    layout->addWidget(sgFIle, 1);
    layout->addLayout(buttons);
    setWidget(client);
    resize(620, 380);
    paWait = new WindowWait(client);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({btBackup});
    connect(btBackup, &QPushButton::clicked, this, &TfmBackup::btBackupClick);
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
    // Last, because the answer writes into the grid and the read runs through paWait, so both must
    // exist by now.
    FormCreate();
}

void TfmBackup::setTexts()
{
    setWindowTitle(QStringLiteral("Shranjevanje  (Oraclovih datotek)"));
    sgFIle->setHorizontalHeaderLabels({QStringLiteral("Stat"), QStringLiteral("File Name"), QStringLiteral("File Type")});
    btBackup->setText(QStringLiteral("&Shranjevanje"));
    btCancel->setText(QStringLiteral("Izhod"));
}

void TfmBackup::FormCreate()
{
    // Runs when the background open has its answer. It captures only the window, as FormCreate may
    // have returned long before.
    const auto done = [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!(answer.breakPressed && answer.broken()))
                fmMonitor.prompts().error(this, answer.error->text());
        } else {
            const QList<filescripts::DatabaseFile> files = databasefiles::read(*quFIles);
            sgFIle->setRowCount(int(files.size()));
            for (int row = 0; row < files.size(); ++row) {
                // The status cell starts empty but must exist: btBackupClick sets its text through
                // item(), which returns null for a cell without an item.
                sgFIle->setItem(row, colStat, new QTableWidgetItem);
                sgFIle->setItem(row, colFileName, new QTableWidgetItem(files[row].name));
                sgFIle->setItem(row, colFileType, new QTableWidgetItem(files[row].kind));
            }
        }
        // The grid now holds all that is needed, so the set is closed on success and failure
        // alike.
        quFIles->close();
        // Emitted after a failure too. Otherwise the loop in runForced would keep waiting for a
        // list that does not come.
        emit listed();
    };
    fmMonitor.prompts().reportErrors(this, [&] { paWait->open(*quFIles, done); });
}

void TfmBackup::btBackupClick()
{
    if (paWait->running())
        return;
    // Without this test an empty grid, as left by a failed read, would skip the loop below and be
    // reported as all files found.
    if (sgFIle->rowCount() == 0) {
        fmMonitor.prompts().information(this, QStringLiteral("No database files are listed; nothing was checked."));
        return;
    }
    fmMonitor.osOracle->logOff();
    fmMonitor.openButtons();
    // Stops at the first path that cannot be found. With three files and the second missing, the
    // rows end as "OK", "not exists" and blank, and the third is not looked at.
    for (int row = 0; row < sgFIle->rowCount(); ++row) {
        if (!QFileInfo::exists(sgFIle->item(row, colFileName)->text())) {
            sgFIle->item(row, colStat)->setText(QStringLiteral("not exists"));
            fmMonitor.prompts().information(this, QStringLiteral("Backup must be started on Oracle Server!"));
            close();
            return;
        }
        sgFIle->item(row, colStat)->setText(QStringLiteral("OK"));
    }
    fmMonitor.prompts().information(this, QStringLiteral("All database files were found; nothing was copied."));
    close();
}

void TfmBackup::runForced()
{
    show();
    // The pointer turns null if the window is destroyed while the loop runs, and the click is then
    // skipped.
    if (NoDisplay::active()) {
        // Nobody can press the button: the check follows the list's answer.
        QPointer<TfmBackup> self(this);
        // The loop is entered only while the read is under way. Once the answer has come, listed
        // has already been emitted and nothing would end the loop.
        if (paWait->running()) {
            QEventLoop listing;
            connect(this, &TfmBackup::listed, &listing, &QEventLoop::quit);
            connect(this, &QObject::destroyed, &listing, &QEventLoop::quit);
            listing.exec();
        }
        if (self)
            btBackupClick();
        return;
    }
    // Keeps the caller here while the window works as usual. The loop ends when the window is
    // destroyed, so closing it has to delete it.
    QEventLoop wait;
    connect(this, &QObject::destroyed, &wait, &QEventLoop::quit);
    wait.exec();
}
