#pragma once

#include "monitor/shell/monitorchild.h"
#include "monitor/users/privilegestates.h"
#include "common/userddl.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TThemedDBGrid;
class TfmMonitor;
class WindowWait;

namespace oracle {
class DataSet;
struct RunAnswer;
}
namespace widgets {
class DataSource;
}

// "Users,roles,rights": the database users and, on seven pages, a new user, a user's roles, password,
// tablespaces and system privileges, dropping a user, and the database's roles. Every read and every change
// (a DDL statement) runs in the background on the monitor's session, one at a time, the steps of an action
// chained on the answers. A page or a user chosen while a statement runs is filled after its answer. The
// bottom bar carries the panel of the user import/export file, shown when the window is opened for it.
class TfmAdmin : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmAdmin(TfmMonitor& context);
    ~TfmAdmin() override;

    // The pages of pcGlavni, in their order.
    enum Page { tabNovPage, tabRolePage, tabGesloPage, TabBrisiPage, tabDefTSPage, tabSysPrivsPage, tabSysRolePage };

    // Which pages hold the data of the current user.
    struct tyTab {
        bool Roles = false;
        bool Pass = false;
        bool DelUser = false;
        bool DefTS = false;
        bool SysPrivs = false;
    };
    tyTab recTabZe;

    oracle::DataSet* quRole;
    oracle::DataSet* quUpor;
    oracle::DataSet* quUserRole;
    oracle::DataSet* quTablespace;
    oracle::DataSet* quUserSysPrivs;
    oracle::DataSet* quSysPrivs;
    oracle::DataSet* quUserObjekti;
    oracle::DataSet* quDyn;
    widgets::DataSource* dsUserji;
    WindowWait* paWait;

    TThemedDBGrid* dbgUser;
    QLineEdit* edSQLUpor;
    QLineEdit* edSQLGrupa;
    QPushButton* btSQLRefresh;
    QLabel* laAkcija;
    QPushButton* btUserClose;
    QTabWidget* pcGlavni;

    // tabNov
    QLineEdit* edIme;
    QLineEdit* edGeslo1;
    QLineEdit* edGeslo2;
    QComboBox* cbNewDefTS;
    QComboBox* cbNewTempTS;
    QListWidget* cbGrupa;
    QPushButton* btPrekliciNov;
    QPushButton* btShraniNov;
    // tabRole
    QLineEdit* edAddIme;
    QLineEdit* edRoleDefTS;
    QLineEdit* edRoleTempTS;
    QListWidget* cbAddRole;
    QPushButton* btShraniRole;
    // tabGeslo
    QLineEdit* edGesloIme;
    QLineEdit* edGesloGeslo1;
    QLineEdit* edGesloGeslo2;
    QPushButton* btGesloShrani;
    // TabBrisi
    QLineEdit* edBrisiIme;
    QCheckBox* cbDelUserCascade;
    QPushButton* btBrisiIme;
    TThemedDBGrid* DBGUserObjekti;
    // tabDefTS
    QLineEdit* edDefTSName;
    QComboBox* cbDefTS;
    QComboBox* cbTempTS;
    QPushButton* btDefTSSave;
    // tabSysPrivs
    QListWidget* cbSysPrivs;
    QCheckBox* cbWithAdmin;
    QPushButton* btAll;
    QPushButton* btSysPrivsSave;
    // tabSysRole
    TThemedDBGrid* dgSysRoles;
    QLineEdit* edNewRole;
    QPushButton* btNewRoleSave;
    QPushButton* btNewRoleDelete;
    // paImpExp
    QWidget* paImpExp;
    QLineEdit* edImpExp;
    QRadioButton* rbImport;
    QRadioButton* rbExport;
    QToolButton* spStart;

    void FormCreate();
    void FormActivate() override;

    void btSQLRefreshClick();
    void dsUserjiDataChange();
    void pcGlavniChange();
    void dbgUserColEnter();
    void edImeExit();
    void btPrekliciNovClick();
    void btShraniNovClick();
    void btShraniRoleClick();
    void btGesloShraniClick();
    void btBrisiImeClick();
    void btDefTSSaveClick();
    void cbSysPrivsClickCheck(int index);
    void btAllClick();
    void btSysPrivsSaveClick();
    void btNewRoleSaveClick();
    void btNewRoleDeleteClick();
    void spStartClick();

    // The shadow states of cbSysPrivs.
    const PrivilegeStates& privilegeStates() const { return privileges_; }

private:
    // A statement of a change with the hint its failure shows.
    struct Statement {
        Statement(userddl::Ddl statement, QString failureHint) : ddl(std::move(statement)), hint(std::move(failureHint)) {}
        Statement(const QString& sql, QString failureHint) : ddl{sql, sql}, hint(std::move(failureHint)) {}
        userddl::Ddl ddl;
        QString hint;
    };
    using Values = std::function<void(const QStringList&)>;

    // Runs one statement on quDyn in the background; a failure is shown with the statement (its display text),
    // the server's message and the hint. `then` follows with whether it worked, unless the user broke it or
    // the session was lost: that ends the action, and `ended` is told whether it was the user's break.
    void RunStatement(const Statement& statement, std::function<void(bool ok)> then,
                      std::function<void(bool broken)> ended = {});
    // Runs the statements one after another, each failure shown, then `then`; a break or a lost session ends them.
    void RunStatements(QList<Statement> statements, std::function<void()> then);
    // Reads the first column of `dataSet` in the background (left open on its first row); a failure is shown
    // and ends the action.
    void readValues(oracle::DataSet& dataSet, Values then);
    // Opens the user list with the filters typed; all its rows are fetched when `allRecords`.
    void refreshList(bool allRecords, std::function<void()> then);
    void openUsers(bool allRecords, std::function<void()> then);
    // Runs the steps of an answer; when they start nothing more, work asked for meanwhile follows.
    void afterAnswer(const std::function<void()>& steps);
    void followAsked();
    // Shows a failure the user did not ask for with Break; true when the statement worked.
    bool shown(const oracle::RunAnswer& answer);
    // A page to fill: now, or after the answer when a statement runs.
    void askPage();
    void readTablespaces();

    void setTexts() override;
    QWidget* createUserList();
    QWidget* createNewUserPage();
    QWidget* createRolesPage();
    QWidget* createPasswordPage();
    QWidget* createDropPage();
    QWidget* createTablespacePage();
    QWidget* createPrivilegesPage();
    QWidget* createSystemRolesPage();
    QWidget* createBottomBar();

    // The current row of the user list.
    QString currentUser() const;
    QString currentField(const QString& field) const;
    void loadPage(int page);
    void ShowUserRoles();
    void ShowUserPrivileges();
    void showPrivilegeChecks();
    void fillRoleLists(std::function<void()> then);
    void refillRoles();
    void fillTablespaces(QComboBox* combo);
    static void chooseTablespace(QComboBox* combo, const QString& name);
    QStringList checkedRoles(QListWidget* list) const;
    QList<bool> roleChecks(QListWidget* list) const;
    // The grants of All followed by Save for a user that holds no privilege.
    QList<Statement> everyPrivilege(const QString& user) const;
    // A typed name as it goes into a statement; a message says why not when it cannot.
    std::optional<QString> typedName(const QString& what, const QLineEdit* edit);
    bool passwordUsable(const QString& password);
    void exportUsers(const QString& fileName);
    void writeExport(const QString& fileName);
    void importUsers(const QString& fileName);
    // Imports the users of `file` from `at` on; `failed` names the lines whose statements failed.
    struct ImportRun;
    void importNext(std::shared_ptr<ImportRun> run);

    PrivilegeStates privileges_;
    QList<bool> roleSnapshot_;
    QString shownUser_;
    bool filling_ = false;
    bool pagePending_ = false;     // a page or user was chosen while a statement ran
    bool activatePending_ = false; // the window was activated while a statement ran
};
