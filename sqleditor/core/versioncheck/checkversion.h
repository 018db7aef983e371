#pragma once

#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/core/versioncheck/versiontable.h"

#include <QMainWindow>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class TfmMain;
class WindowWait;

namespace oracle {
class DataSet;
struct RunAnswer;
}

// The version check ("Check VERSION of PL/SQL BLOCKS and EXISTENCE of OBJECTS"): compares the stored code of
// one owner with a version file, lists the versions found, and writes a version file from the database.
// The version of an object is the marker MIVO_VERSION in its source.
//
// Unattended (presets `pFile`, `pUser`, `pObjects`, `pAuto` set between creation and the first activation)
// the first activation compares; when nothing differs it sets the program's `VersionOK` and closes itself by
// `tiEnd`, otherwise it stays open showing the differences.
//
// Its three reads run one after another in the background (`paWait`: the elapsed seconds, Break or Esc), each
// read whole on the worker; the compare, the list or the file follows the last answer. A read that fails or is
// broken ends the action; a window closed meanwhile drops the answers.
class TfmCheckVersion : public EditorWindow<QMainWindow> {
    Q_OBJECT
public:
    explicit TfmCheckVersion(TfmMain& context, QWidget* parent = nullptr);
    ~TfmCheckVersion() override;

    // ---- presets ----
    QString pObjects;
    QString pUser;
    QString pFile;
    bool pAuto = false;

    // ---- handlers ----
    void FormActivate() override;
    void btStartClick();
    void brShowVersionClick();
    void btCrVerFileClick();
    // True while its reads (or what follows them) run.
    bool busy() const;

    // ---- state ----
    bool vseOK = false;
    bool firstTime = true;
    QString nizPreparing;
    QString nizNeObstaja;
    QString nizCreating;
    QString nizPrep;
    QString nizEnaka;
    QString nizBadLine;
    QString MessCre;

    // ---- components ----
    QLineEdit* edOwner = nullptr;
    QLineEdit* edVerFile = nullptr;
    QLineEdit* edType = nullptr;
    QPushButton* btStart = nullptr;
    QPushButton* btCrVerFile = nullptr;
    QPushButton* brShowVersion = nullptr;
    QPushButton* btExit = nullptr;
    QCheckBox* cbTimestamp = nullptr;
    QLabel* laStat = nullptr;
    QTableWidget* sgRes = nullptr;
    QTimer* tiEnd = nullptr;
    oracle::DataSet* quObjekti = nullptr;
    oracle::DataSet* quVerObjekti = nullptr;
    oracle::DataSet* quVerTrigger = nullptr;
    WindowWait* paWait = nullptr;

protected:
    void setTexts() override;

private:
    void buildLayout();
    // Reads the owner's objects, marked source lines and triggers one after another, then calls `then` with
    // the table; a failure or a break clears the state line, shows the error (unattended: in the state line)
    // and ends there.
    void collectVersions(std::function<void(VersionTable&)> then);
    void readFailed(const oracle::RunAnswer& answer);
    // Opens `query` in the background; on its answer `row` for each row, then `next`.
    void readWhole(oracle::DataSet* query, const std::function<void()>& row, const std::function<void()>& next);
    // Runs `work`, showing what it raises: in a box, or unattended in the state line.
    void settle(const std::function<void()>& work);
    void compare(VersionTable& table);
    void resetGrid();
    void showRows(const QList<VersionRow>& rows);
    void checked(const std::function<void()>& work);

    QList<QLabel*> m_labels;
};
