#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TfmMain;
class WindowWait;

namespace oracle {
class Query;
class Session;
struct RunAnswer;
}

// The logon dialog: logs a session on to the database chosen in the list (mapped through the alias file
// "TNSNAMES.INI"), lets only administrators of the host application in apart from the system and tool
// schemas, and can save the user, the database and the password. Used for the program's main session and
// for the private sessions of other windows. Shown modally; it logs on by itself from its timer when the
// caller enables `tiAuto`. Without a display (`NoDisplay`) it never waits: a dialog shown without its timer, or
// a logon that failed, closes it unconnected. The logon and the rights check run in the background with the
// wait shown on the dialog (Break or Esc stops them and leaves the dialog for another try); the session must
// be in thread-safe mode.
class TfmConnect : public QDialog {
    Q_OBJECT
public:
    explicit TfmConnect(TfmMain& context, QWidget* parent = nullptr);

    QLineEdit* edUser;
    QLineEdit* edPassword;
    QComboBox* cbDatabases;
    QCheckBox* cbSysdba;
    QCheckBox* cbConnect;
    QPushButton* btConnect;
    QPushButton* btExit;
    QTimer* tiAuto;
    WindowWait* paWait;

    oracle::Session* doaOracle = nullptr;  // the session to log on
    QWidget* connForm = nullptr;           // the calling window
    bool FSaveLoginData = false;           // store the login data after a successful main logon
    QString napakaConn;                    // "access denied" text in the interface language

    // Fills the fields from the program context and the database list from the client configuration and
    // the alias file; runs when the dialog is shown.
    void FormActivate();
    // Logs on with the dialog's fields in the background; closes the dialog when the logon succeeds.
    void btConnectClick();
    void btExitClick();

    // The name to connect with for a database name shown in the list: its key in section ALIAS of the alias
    // file, or the name itself.
    QString connectName(const QString& shownName) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    bool isMainSession() const;
    void refuse(const QString& reason);
    void logOffRefused();
    void loggedOn(const oracle::RunAnswer& answer, const QString& user, const QString& password, const QString& shownDatabase);
    void admit(const QString& user, const QString& password, const QString& shownDatabase);
    void leaveWithoutDisplay();
    void acceptLogon(const QString& user, const QString& password, const QString& shownDatabase);
    QString aliasFilePath() const;

    TfmMain& context_;
    oracle::Query* quRights_;
    QLabel* laUser_;
    QLabel* laPassword_;
    QLabel* laDatabase_;
};
