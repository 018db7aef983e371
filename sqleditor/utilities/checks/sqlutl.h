#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QMainWindow>
#include <QStringList>

class QAction;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TThemedDBGrid;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
}

// "SQL-utilities": lists the indexes of an owner that do not back a constraint of the same name and, after
// "Are you sure", drops them in list order, stopping at the first that cannot be dropped.
class TfmSQLUtl : public EditorWindow<QMainWindow> {
    Q_OBJECT
public:
    explicit TfmSQLUtl(TfmMain& context, QWidget* parent = nullptr);

    QAction* mmDropindexes;
    QAction* mmExit;
    QStackedWidget* pcSQLUtil;
    QWidget* tabDropIndexes;
    QWidget* tabNull;
    QLineEdit* edOwner;
    QLineEdit* edIdxFilter;
    QLineEdit* edTabFilter;
    TThemedDBGrid* DBGrid1;
    QPushButton* btRefresh;
    QPushButton* btDrop;
    WindowWait* paWait;
    oracle::DataSet* quDropIndexes;
    oracle::Query* quDyn;

    void mmDropindexesClick();
    void btRefreshClick();
    void btDropClick();
    bool busy() const;

protected:
    void setTexts() override;

private:
    void dropNext();

    QString owner_;      // the owner of the listed indexes
    QStringList queue_;  // the indexes still to drop
    bool dropping_ = false;
};
