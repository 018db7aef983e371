#pragma once

#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/utilities/checks/checkslogic.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TThemedDBGrid;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
}

// "Disabled referencies": the disabled foreign keys of a schema (of every schema when the user is empty);
// for the chosen key, the query of the rows without a parent that keep it from being enabled, run or copied,
// and the key enabled. Every statement runs in the background.
class TfmDisRef : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmDisRef(TfmMain& context, QWidget* parent = nullptr);

    QString nizWorking;
    QString nizEnabling;

    TThemedDBGrid* dbgDisabled;
    TThemedDBGrid* dbgNapake;
    QLabel* laTabela;
    QLabel* laKolone;
    QLabel* laStat;
    QLineEdit* edUser;
    QPushButton* btRefrNap;
    QPushButton* btNapake;
    QPushButton* btEnable;
    QToolButton* spCapture;
    QPushButton* btExit;
    WindowWait* paWait;
    oracle::DataSet* quConsNap;
    oracle::DataSet* quCol;
    oracle::DataSet* quColName;
    oracle::DataSet* quNapake;
    oracle::Query* quDyn;

    void btRefrNapClick();
    void dbgDisabledCellClick();
    void btNapakeClick();
    void spCaptureClick();
    void btEnableClick();
    bool busy() const;
    // The orphan query of the chosen key (empty when its referred key could not be read).
    QString orphanSql() const { return orphanSql_; }

protected:
    void setTexts() override;

private:
    // Reads the chosen key's columns and those of the key it refers to, then builds its orphan query.
    void BuildOrphanQuery();
    void built();
    QString current(const char* field) const;

    QLabel* laTable_;
    QLabel* laColumn_;
    QLabel* laUser_;
    checks::ForeignKey key_;
    QString orphanSql_;
    bool building_ = false;
    bool rebuild_ = false; // another key was chosen while one was read
};
