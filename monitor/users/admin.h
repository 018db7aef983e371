#pragma once

#include "monitor/shell/monitorchild.h"
#include "monitor/users/privilegestates.h"
#include "common/userddl.h"

#include <QList>
#include <QString>
#include <QStringList>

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

namespace oracle {
class DataSet;
}
namespace widgets {
class DataSource;
}

// "Users,roles,rights": the database users and, on seven pages, a new user, a user's roles, password,
// tablespaces and system privileges, dropping a user, and the database's roles. Every change is a DDL
// statement run by RunStatement on the monitor's session. The bottom bar carries the panel of the user
// import/export file, shown when the window is opened for it.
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
    // Runs one DDL statement on quDyn; an error is shown with the statement (its display text), the server's
    // message and the hint, and false is returned.
    bool RunStatement(const QString& statement, const QString& hint);
    bool RunStatement(const userddl::Ddl& statement, const QString& hint);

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
    void fillRoleLists();
    void fillTablespaces(QComboBox* combo);
    static void chooseTablespace(QComboBox* combo, const QString& name);
    QStringList checkedRoles(QListWidget* list) const;
    QList<bool> roleChecks(QListWidget* list) const;
    // The grants of All followed by Save for a user that holds no privilege.
    void grantEveryPrivilege(const QString& user);
    // A typed name as it goes into a statement; a message says why not when it cannot.
    std::optional<QString> typedName(const QString& what, const QLineEdit* edit);
    bool passwordUsable(const QString& password);
    void exportUsers(const QString& fileName);
    void importUsers(const QString& fileName);

    PrivilegeStates privileges_;
    QList<bool> roleSnapshot_;
    QString shownUser_;
    bool filling_ = false;
};
