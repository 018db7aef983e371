#pragma once

#include "monitor/shell/monitorcontext.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class ActivationWatcher;
class MonitorFileDialogs;
class Prompts;
class QAction;
class QMdiArea;
class QMenu;
class QToolBar;
class WindowWait;

namespace oracle {
class DataSet;
class Session;
}

// The monitor program's main window: the MDI frame that owns the program's only session `osOracle` and
// serves every other window as the program context (its fields, MonitorContext), reached through the
// global `fmMonitor`. Windows of other families are opened through openers the program registers for
// their menu items; an item without an opener stays disabled.
class TfmMonitor : public QMainWindow, public MonitorContext {
    Q_OBJECT
public:
    // `arguments` are the command-line parameters after the program name.
    explicit TfmMonitor(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TfmMonitor() override;

    QMdiArea* mdiArea() const { return mdiArea_; }

    oracle::Session* osOracle;
    oracle::DataSet* quVersion;
    // The frame's own reads after a logon run in the background with the wait shown over the frame.
    WindowWait* paWait;

    // Settings, the version caption and the command line.
    void FormCreate();
    // The first real activation logs on; without a connection the program ends.
    void FormActivate();

    // Enables the items and tool buttons that need a connection exactly while `osOracle` is connected and
    // the frame's reads after the logon are done.
    void openButtons();
    // Reads the server version from the "compatible" parameter on `session` in the background, then runs
    // `then`; any error gives "8.xxx".
    void ReadOracleVersion(oracle::Session& session, std::function<void()> then = {});
    void FileDirName(const QString& niz, QString& fileName, QString& fileDir) const;

    // A window-opening item (menu or tool bar) runs `open` when chosen.
    void setWindowOpener(QAction* item, std::function<void()> open);
    bool hasOpener(QAction* item) const { return openers_.contains(item); }
    // The backup window of the item "Shranjevanje" and of a "-B" run.
    void setBackupOpener(std::function<void()> open) { backupOpener_ = std::move(open); }

    // The dialog that edits the trace formatter's sort options: shown modally over `parent` with the given
    // sort text; it sets currTkprofSort. The settings window's sort button is enabled only when one is set.
    using SortDialog = std::function<void(QWidget* parent, const QString& sort)>;
    void setSortDialog(SortDialog dialog) { sortDialog_ = std::move(dialog); }
    const SortDialog& sortDialog() const { return sortDialog_; }

    // The trace window, given the server process id of a session. The sessions page's "&Analiziraj" is
    // enabled only when one is set.
    using TraceOpener = std::function<void(const QString& tracePid)>;
    void setTraceOpener(TraceOpener open) { traceOpener_ = std::move(open); }
    const TraceOpener& traceOpener() const { return traceOpener_; }

    // The message boxes (tests put a recorder in their place).
    Prompts& prompts() const { return *prompts_; }
    void setPrompts(std::unique_ptr<Prompts> prompts);
    // The file dialogs of the windows (tests put their answers in place).
    MonitorFileDialogs& fileDialogs() const { return *fileDialogs_; }
    void setFileDialogs(std::unique_ptr<MonitorFileDialogs> dialogs);

    // Handlers.
    void mnConnectClick();
    void mnDisconnectClick();
    void mmActiveClick();
    void mmdebugClick();
    void mmGeslaClick();
    void BackupCold1Click();
    void About1Click();
    void mnEndClick();

    // ---- menu mmGlavni ----
    QMenu* mnPrijava = nullptr;
    QAction* mnConnect = nullptr;
    QAction* mnDisconnect = nullptr;
    QAction* mmActive = nullptr;
    QAction* mmdebug = nullptr;
    QAction* Install1 = nullptr;
    QAction* mnSistem = nullptr;
    QAction* mmPerformance = nullptr;
    QAction* mnUserGroup = nullptr;
    QMenu* mnPravice = nullptr;
    QAction* UserRole1 = nullptr;
    QAction* mnObject = nullptr;
    QAction* mnStoragemanager1 = nullptr;
    QAction* mnMonitoring = nullptr;
    QMenu* mnAnalize = nullptr;
    QAction* Sistem1 = nullptr;
    QAction* Table1 = nullptr;
    QAction* TableSpace1 = nullptr;
    QAction* UserTableStructures1 = nullptr;
    QAction* MemoryObjects1 = nullptr;
    QMenu* mnSplosno = nullptr;
    QAction* RBSUNUSED1 = nullptr;
    QAction* Getblocksunused1 = nullptr;
    QAction* mmUsedOracle = nullptr;
    QAction* InportExportUsers1 = nullptr;
    QAction* mmGesla = nullptr;
    QAction* BackupCold1 = nullptr;
    QAction* About1 = nullptr;
    QAction* mnEnd = nullptr;

    // ---- ToolBar1 ----
    QToolBar* ToolBar1 = nullptr;
    QAction* tbConnect = nullptr;
    QAction* tbSistem = nullptr;
    QAction* tbStorage = nullptr;
    QAction* tbRights = nullptr;
    QAction* tbUsers = nullptr;
    QAction* tbExit = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenu();
    void createToolBar();
    void runLogonDialog();
    void showLogonCaption();
    void showPasswordsItem();
    void BackupAction();

    QMdiArea* mdiArea_;
    ActivationWatcher* activation_;
    std::unique_ptr<Prompts> prompts_;
    std::unique_ptr<MonitorFileDialogs> fileDialogs_;
    QStringList arguments_;
    QHash<QAction*, std::function<void()>> openers_;
    QList<QAction*> windowItems_;     // enabled only with an opener
    QList<QAction*> connectionItems_; // enabled only while connected
    std::function<void()> backupOpener_;
    SortDialog sortDialog_;
    TraceOpener traceOpener_;
};

extern TfmMonitor* fmMonitor;
