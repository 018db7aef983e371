#pragma once

#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/utilities/replproc/replrules.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class WindowWait;

namespace oracle {
class BackgroundRun;
class DataSet;
}

// The replacement-procedure generator: lists the columns that refer to a table's key, keeps the user's
// corrections in the table's rule file and writes the script that moves one key value to another.
class TfmGenReplProc : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmGenReplProc(TfmMain& context, QWidget* parent = nullptr);

    void tableLeft();
    void btRefreshClick();
    void spDeleteClick();
    void spInsertClick();
    void spSaveInsertClick();
    void spSaveClick();
    void btDodatClick();
    void spPrenosClick();
    void btPripraviProcClick();
    // A statement or a fetch of the window is under way.
    bool busy() const;

    QLineEdit *edLastnik, *edTabela, *edLastniki, *edPolje, *edPK, *edType, *edLength, *edOldNiz, *edNewNiz, *edFilter;
    QTableWidget* sgTab;
    QPushButton *btRefresh, *spDelete, *spInsert, *spSaveInsert, *spSave, *btDodat, *spPrenos, *btPripraviProc, *btExit;
    QListWidget* cbDodatno;
    WindowWait* paWait;
    oracle::DataSet* quKey;
    oracle::DataSet* quList;
    oracle::DataSet* quSimilar;

    replproc::ReplRules rules;
    QList<replproc::ColumnRef> result;
    bool rulesChanged = false;

protected:
    void setTexts() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Asks to save changed rules; false when the user cancels.
    bool settleRules();
    void loadKey(std::function<void()> then);
    // Opens a list with the wait shown and fetches all its rows in the background, then calls `then`.
    void openWhole(oracle::DataSet& set, std::function<void()> then);
    void readRulesFile();
    void showResult();
    replproc::ReplKey key() const;
    QString fileBase() const;

    QList<QLabel*> labels_;
    QString loadedTable_;
    std::shared_ptr<oracle::BackgroundRun> fetch_;
};
