#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TfmMonitor;
class WindowWait;

namespace oracle {
class Query;
struct RunAnswer;
}

// The monitor's logon dialog: logs the program's session on, as SYSDBA when ticked, and admits the system
// accounts and the users that the host application marks as administrators. Shown modally by the frame. The
// logon and the rights check run in the background with the wait shown on the dialog (Break or Esc stops
// them and leaves the dialog for another try); a refused attempt says why and leaves the dialog open.
class TfmConnectOn : public QDialog {
    Q_OBJECT
public:
    TfmConnectOn(TfmMonitor& context, QWidget* parent = nullptr);

    QLineEdit* edUser;
    QLineEdit* edPassword;
    QComboBox* cbDatabases;
    QCheckBox* cbSysdba;
    QPushButton* btConnect;
    QPushButton* btExit;

    bool lConnect = false; // the last attempt was accepted
    WindowWait* paWait;

    // Fills the fields from the context and the database list from the aliases.
    void FormActivate();
    void btConnectClick();
    void btExitClick();

    // Users admitted without the rights check.
    static bool isExemptUser(const QString& user);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refuse(const QString& reason);
    void logOffRefused();
    void loggedOn(const oracle::RunAnswer& answer, const QString& user, const QString& password, const QString& database);
    void admit(const QString& user, const QString& password, const QString& database);

    oracle::Query* quRights_;

    TfmMonitor& context_;
};
