#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QDialog>
#include <QString>

#include <memory>

class LogEntriesModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TfmMain;
class WindowWait;

namespace mivolog {
class PieceJoiner;
struct LogReading;
} // namespace mivolog

namespace oracle {
class Query;
}

// The host application's log viewer ("Show TARVELO Log File"): reads one monthly log of the server through
// the host package in pieces, lists its entries newest first (date and time, user, action), shows the
// description of the selected entry and saves the list as a text file. The window frees itself on close.
//
// Its statements run in the background on the main session (`paWait`): the folder of the logs while it
// opens, then each piece of a reading, one after another; Refresh is disabled while one runs.
//
// The menu shows it modelessly. The batch shows it modally with `autoStart` set (see runUnattended): its
// first activation reads the log of the current month for the kind in `cbKind` and focuses the list.
class TfmMivoLog : public EditorWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfmMivoLog(TfmMain& context, QWidget* parent = nullptr);
    ~TfmMivoLog() override;

    // The batch's entry: a new window into `fmMivoLog` with `cbKind` set to `kind` and `autoStart` on, shown
    // modally; returns when the window has closed, true when the log was read. Without a display the window
    // closes itself as soon as it has read the log (or failed to), so nothing waits for a user.
    static bool runUnattended(TfmMain& main, const QString& kind);

    // ---- state ----
    bool autoStart = false;      // read the log once on the next activation
    bool logRead() const { return logRead_; } // the last reading succeeded
    QString nizDecrease;         // the log cannot be read
    QString nizTooLarge;         // the log passes the size the window reads

    // ---- handlers ----
    void FormCreate();
    void FormActivate() override;
    void btRefreshClick();
    void sgPrikazClick();
    void edTrajaExit();
    void btSaveClick();
    // Saves the list to `path` (the file part of btSaveClick).
    void saveLog(const QString& path);

    // ---- components ----
    QTableView* sgPrikaz = nullptr;
    LogEntriesModel* logModel = nullptr;
    QPlainTextEdit* meOpis = nullptr;
    QLineEdit* edMonth = nullptr;
    QLineEdit* edYear = nullptr;
    QComboBox* cbKind = nullptr;
    QLineEdit* edFilter = nullptr;
    QLineEdit* edTraja = nullptr;
    QLabel* laKind = nullptr;
    QLabel* laYear = nullptr;
    QLabel* laMonth = nullptr;
    QLabel* laFilter = nullptr;
    QLabel* laTraja = nullptr;
    QPushButton* btRefresh = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btExit = nullptr;
    oracle::Query* quBeri = nullptr;
    oracle::Query* quLogDirPath = nullptr;
    WindowWait* paWait = nullptr;

signals:
    // A reading ended: true when the log was read and listed.
    void logReadEnded(bool read);

protected:
    void setTexts() override;

private:
    void buildLayout();
    void autoRead();
    void showEvent(QShowEvent* event) override;
    void readPiece(const std::shared_ptr<mivolog::PieceJoiner>& joiner);
    void showReading(mivolog::LogReading& reading);
    void readingEnded();

    bool logRead_ = false;
    bool closeWhenRead_ = false; // the batch without a display: close once the reading has ended
};

// The newest log viewer, set while it exists.
extern TfmMivoLog* fmMivoLog;
