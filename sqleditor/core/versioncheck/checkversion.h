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

namespace oracle {
class Query;
}

// The version check ("Check VERSION of PL/SQL BLOCKS and EXISTENCE of OBJECTS"): compares the stored code of
// one owner with a version file, lists the versions found, and writes a version file from the database.
// The version of an object is the marker MIVO_VERSION in its source.
//
// Unattended (presets `pFile`, `pUser`, `pObjects`, `pAuto` set between creation and the first activation)
// the first activation compares; when nothing differs it sets the program's `VersionOK` and closes itself by
// `tiEnd`, otherwise it stays open showing the differences.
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
    oracle::Query* quObjekti = nullptr;
    oracle::Query* quVerObjekti = nullptr;
    oracle::Query* quVerTrigger = nullptr;

protected:
    void setTexts() override;

private:
    void buildLayout();
    VersionTable collectVersions();
    void resetGrid();
    void showRows(const QList<VersionRow>& rows);
    void checked(const std::function<void()>& work);

    QList<QLabel*> m_labels;
};
