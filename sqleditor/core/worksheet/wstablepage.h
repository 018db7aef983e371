#pragma once

#include "sqleditor/core/worksheet/wsbuilders.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TfmMain;

namespace oracle {
class DataSet;
class Session;
}

// The worksheet's select page: the tables of an owner, the columns of the one chosen with a show mark and
// a filter each, and the SELECT of the marked columns with the filters as its conditions.
class TWsTablePage : public QWidget {
    Q_OBJECT
public:
    enum Column { ShowColumn, NameColumn, TypeColumn, LenColumn, PrecColumn, ScaleColumn, NullColumn,
                  DefaultColumn, FilterColumn, ColumnCount };

    TWsTablePage(TfmMain& context, std::function<oracle::Session*()> session, QWidget* parent = nullptr);

    void cbTabelaEnter();                        // the table names of the owner and filter
    void cbTabelaChange();                       // the columns of the table named
    void sgColumnsClick(int row, int column);    // the Show cell toggles
    void btStavekClick();                        // prepares the SELECT

    QList<SelectColumn> gridColumns() const;

    QLabel* laName1 = nullptr;
    QLineEdit* edUserTabela = nullptr;
    QLabel* edTable = nullptr;
    QLineEdit* edFilterTabela = nullptr;
    QLabel* laTebela = nullptr;
    QComboBox* cbTabela = nullptr;
    QCheckBox* cbLive = nullptr;
    QPushButton* btStavek = nullptr;
    QTableWidget* sgColumns = nullptr;
    oracle::DataSet* quTables = nullptr;
    oracle::DataSet* quTabCol = nullptr;

signals:
    // The lines of the statement that replace the editor's text.
    void statementPrepared(const QStringList& lines);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTexts();
    void guarded(const std::function<void()>& work);
    void fillTables();
    void fillColumns();

    TfmMain& fmMain;
    std::function<oracle::Session*()> m_session;
};
