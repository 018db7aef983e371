#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace oracle {
class DataSet;
}

// The references window: the chain of tables that a table references through its foreign keys, or the tables
// that reference its primary key. Opened modally by the PL/SQL editor's tools panel; the opener sets
// `currUser` and `currTable`, copied into the edit fields on activation.
class TfmRef : public EditorWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfmRef(TfmMain& context, QWidget* parent = nullptr);
    ~TfmRef() override;

    void btPrikaziClick();
    void btDepClick();

    QString currUser;
    QString currTable;
    QLabel* laUser = nullptr;
    QLabel* laTabela = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edTabela = nullptr;
    QPushButton* btPrikazi = nullptr;
    QPushButton* btDep = nullptr;
    QTreeWidget* tvRef = nullptr;
    QPushButton* btExit = nullptr;
    oracle::DataSet* quRef = nullptr;
    oracle::DataSet* quRefIN = nullptr;
    oracle::DataSet* quDeepRef = nullptr;
    oracle::DataSet* quColRef = nullptr;
    oracle::DataSet* quPK = nullptr;
    oracle::DataSet* quDepen = nullptr;

    void FormActivate() override;

protected:
    void setTexts() override;

private:
    QString constraintColumns(const QString& owner, const QString& constraint);
    bool tableFound();
};
