#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TThemedDBGrid;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
}
namespace widgets {
class DataSource;
}

// "Validacija Struktur": validates the structure of one owner's tables, the chosen one or all that are
// listed, and shows the rows the server recorded as damaged in INVALID_ROWS and each statement's error.
// Every statement runs in the background; Cancel stops after the table being validated, Break at once.
class TfmValiStru : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmValiStru(TfmMain& context, QWidget* parent = nullptr);

    // How the last validation run ended: clean only when no row was recorded, no statement failed and the
    // run went through every table it was given.
    struct Outcome {
        bool clean = false;
        QStringList failedTables; // owner.table of each table with a recorded row or a failed statement
        QString message;          // why the run did not get through, when it did not
    };
    const Outcome& outcome() const { return outcome_; }

    bool pKonec = false; // a stop was asked for
    QString nizKonec;
    bool pAuto = false; // an unattended run: lists and validates at the first tick of tiStart

    QLineEdit* edUser;
    QLineEdit* edTabFilter;
    QPushButton* btRefresh;
    QPushButton* btRepair;
    QPushButton* btExit;
    QWidget* paValid;
    QWidget* paGumbi;
    TThemedDBGrid* dbgTables;
    widgets::DataSource* dsTables;
    QLabel* laAnalTable;
    QCheckBox* cbCascade;
    QPushButton* btAnal;
    QPushButton* btAnalAll;
    QPushButton* btCancel;
    QPlainTextEdit* meNapake;
    QTimer* tiStart;
    WindowWait* paWait;
    oracle::DataSet* quTables;
    oracle::DataSet* quNapake;
    oracle::Query* quDyn;

    void btRefreshClick();
    void btAnalClick();
    void btAnalAllClick();
    void btCancelClick();
    void btRepairClick();
    void tiStartTimer();
    // A listing or a validation run is under way.
    bool busy() const;

signals:
    // A validation run ended (outcome() tells how); an unattended clean run then closes the window.
    void runEnded();

protected:
    void setTexts() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void listTables(std::function<void()> then);
    void startRun(const QStringList& tables);
    void emptyInvalidRows(std::function<void()> then);
    void validateNext();
    void ShowInvalidRows();
    void endRun(const QString& message);
    QString tableName() const;

    QLabel* laOwner_;
    QLabel* laFilter_;
    QLabel* laEnaTabela_;
    QString owner_;      // the owner of the listed tables
    QStringList queue_;  // the tables of the run
    qsizetype next_ = 0; // the next of them to validate
    QStringList errorTables_;
    bool running_ = false;
    bool emptied_ = false; // INVALID_ROWS was emptied for this window
    Outcome outcome_;
};
