#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include "platform/widgets/dbnavigator.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TfmMain;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
} // namespace oracle
namespace widgets {
class DataSource;
class TDBEdit;
class TDBMemo;
} // namespace widgets

// "Users Instalation Parameters": a card file of installations in the tool schema (MIVO_UTIL.MIVO_INST), one
// record per installation with its instance, versions, files, init file, operating system, archiving and
// hints. The search and every post run in the background on the main session; a post or a delete is
// committed at once, after the open-work guard has settled what other windows hold, and the record is then
// read again from the server.
class TfmInstUsers : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmInstUsers(TfmMain& context, QWidget* parent = nullptr);
    ~TfmInstUsers() override;

    void FormCreate();
    void btRefreshClick();
    bool DBNavigator1BeforeAction(widgets::TDBNavigator::Button button);

    oracle::DataSet* quInstUsers;
    widgets::DataSource* dsInstUsers;
    oracle::Query* quPost;
    oracle::Query* quCommit;
    widgets::TDBNavigator* DBNavigator1;
    QLineEdit* edUpor;
    QPushButton* btRefresh;
    widgets::TDBEdit* dbeInstDesc;
    widgets::TDBEdit* dbeVersion;
    widgets::TDBEdit* dbeInstance;
    widgets::TDBEdit* dbeCurrent;
    widgets::TDBEdit* dbeLast;
    QTabWidget* pcInst;
    QWidget* tabFiles;
    QWidget* tabInit;
    QWidget* tabOS;
    QWidget* tabSave;
    QWidget* tabHints;
    widgets::TDBMemo* meFiles;
    widgets::TDBMemo* meInit;
    widgets::TDBMemo* meOS;
    widgets::TDBMemo* meSave;
    widgets::TDBMemo* meHints;
    WindowWait* paWait;

    QString nizFinishTransaction;
    QString nizRequired;
    QString nizDropEdit;
    QString nizDelete;

protected:
    void setTexts() override;
    void closeEvent(QCloseEvent* event) override;

private:
    using Values = QList<std::pair<QString, QVariant>>;
    Values currentValues() const;
    // Reopens the list with the search text, then shows the record `rowId` when it is among the rows read.
    void reopen(const QString& rowId);
    // Runs the post or delete, then its commit; `done` gets the record to show afterwards.
    void send(const QString& what, const QString& sql, const Values& binds, bool returnsRowId);
    void posted(const QString& rowId);
    void offerOsTemplate();

    QList<QLabel*> labels_;
    QLabel* laOracle_ = nullptr;
    Values editStart_; // the record's values when its editing began
};
