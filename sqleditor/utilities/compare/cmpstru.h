#pragma once

#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/utilities/compare/structurecompare.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QsciScintilla;
class TfmMain;
class WindowWait;

namespace oracle {
class Query;
}

// Compare structure: generates the structure script of a schema through the tool package, saves it,
// compares a reference script against a current one and saves the differences. Run unattended by the
// batch command COMPARE. A window that frees itself when closed.
class TfmCmpStru : public EditorWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfmCmpStru(TfmMain& context, QWidget* parent = nullptr);
    ~TfmCmpStru() override;

    // How an unattended run ended.
    struct RunOutcome {
        bool finished = false;
        bool ok = false;
        QString message;  // the reason of a failure
        QStringList notes; // what a box would have said in a run with a user
        int differences = 0;
        QString file;     // the differences file, when written
    };

    // The batch's run: shows the window modally with the presets (reference file, file for the current
    // structure, differences file), which generates, compares and saves on its own and closes itself.
    static RunOutcome runUnattended(TfmMain& context, const QString& reference, const QString& current,
                                    const QString& differences, QWidget* parent = nullptr);

    void spCreateClick();
    void spCompareClick();
    void spOpenClick();
    void spDestClick();
    // Generates the script in the background; `done` gets whether it worked.
    void btCreateScriptClick(std::function<void(bool)> done = {});
    bool spSaveClick();
    bool btSourceSearchClick();
    bool btDestSearchClick();
    bool btCompareClick();
    bool btSaveDiffClick();
    void sgErrorCurrentChanged();
    void tiStartTimer();

    // Unattended: the presets the batch gives before showing the window modally.
    bool pAuto = false;
    bool pNapake = false;
    QString pShraniDir;
    RunOutcome outcome;
    RunOutcome* report = nullptr; // where the run's outcome goes too, the window being freed as it closes

    QToolButton* spCreate;
    QToolButton* spCompare;
    QToolButton* spOpen;
    QToolButton* spDest;
    QLabel* laKind;
    QTabWidget* pcCmp;
    QWidget* TabCreateSource;
    QWidget* TabCompare;
    QWidget* tabSource;
    QWidget* tabDest;
    QLabel* laUser;
    QLineEdit* edUser;
    QLabel* laName;
    QLineEdit* edName;
    QLabel* laType;
    QComboBox* cbType;
    QPushButton* btCreateScript;
    QPushButton* spSave;
    QLabel* laStatus;
    QsciScintilla* meTemp; // the generated script, read-only
    QLabel* laSource;
    QLineEdit* edfSource;
    QPushButton* btSource;
    QLabel* laOriginal;
    QLineEdit* edfDest;
    QPushButton* btDest;
    QPushButton* btCompare;
    QPushButton* btSaveDiff;
    QTableWidget* sgError;
    QPlainTextEdit* meError;
    QLineEdit* edFileSource;
    QLineEdit* edFileDest;
    QsciScintilla* meSource;
    QsciScintilla* meDest;
    QTimer* tiStart;
    oracle::Query* quPrepare;
    oracle::Query* quFetch;
    WindowWait* wait;

    QList<structure::StruDifference> bError;
    QStringList sourceLines;
    QStringList destLines;
    QStringList generated;

    QString nizCrSrc, nizSrc, nizDest, nizEmpSrc, nizEmpDest, nizCr, nizPrep, nizCmp, nizNeObstaja, nizNiEnako,
        nizNiNapak, nizToMuch, nizNotRead;

protected:
    void setTexts() override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* viewerPage(QWidget* page, QLineEdit*& fileEdit, QsciScintilla*& viewer, bool source);
    void showPage(QWidget* page, const QString& kind);
    void fetchLines(std::function<void(bool)> done);
    // A message: shown, or in an unattended run kept as the run's reason.
    void tell(const QString& text, bool failure);
    QString chooseFile(bool save, const QString& suffix);
    bool loadScript(const QString& path, QStringList& into, QsciScintilla* viewer);
    void finishRun(bool ok, const QString& message);
};
