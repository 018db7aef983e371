#pragma once

#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/utilities/tenants/importlog.h"
#include "sqleditor/utilities/tenants/maintenance.h"
#include "sqleditor/utilities/tenants/tenantddl.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TThemedDBGrid;
class TfmMain;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
class Session;
} // namespace oracle
namespace widgets {
class DataSource;
class TDBMemo;
} // namespace widgets

// "Več uporabnikov-hosting": the hosted installations (tenants) of the database. A tenant's row holds its
// number, name, database alias and its two schema users; posting a new row creates the schema users, posting
// a changed password alters the user, deleting a tenant drops its application users first. Every statement
// runs in the background; each operation leaves a record of its steps, passwords shown as "********".
class TfmMoreUsers : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmMoreUsers(TfmMain& context, QWidget* parent = nullptr);
    ~TfmMoreUsers() override;

    void FormCreate();
    void btNovClick();
    void btShraniClick();
    void btPrekliciClick();
    void btOsveziInstalClick();
    void brBrisanjeClick();
    // "Uporabniki".
    void btOsveziInstClick();
    void btDodajUporClick();
    void btBrisiUporClick();
    void BtPraviceClick();
    void btPrepisiClick();
    // "Napake".
    void btOsveziNapakeClick();
    void btPrevediUporClick();
    // "Popravi napake iz LOG datoteke".
    void btPreberiClick();
    void btIzvediClick();
    void btPrevediSpecialneBlokeClick();
    // "Izvedene skripte".
    void showExecutedScripts();
    void btOsveziClick();
    void dbgNapakeDblClick();
    // "Invalidni objekti".
    void chooseTenantSide();
    void btOsveziInvalidneClick();
    void showObjectSource();
    void btPrevediInvalideClick();
    // "Brisi skripte".
    void btPrikaziSkripteClick();
    void btBrisanjeSkriptClick();

    // "NONE", "INSERT" or "EDIT": what the last change of the tenant list was.
    QString trenStateUser() const { return tenants::stateName(tracker_.state()); }
    bool busy() const;

    QTabWidget* pcMain;
    QWidget* tsNastavitev;
    TThemedDBGrid* dbUsers;
    QLineEdit* edUserIndex;
    QLineEdit* edUserName;
    QLineEdit* edFullName;
    QLineEdit* edInstance;
    QLineEdit* edUserVesk;
    QLineEdit* edPassVesk;
    QLineEdit* edUserRuzivi;
    QLineEdit* edPassRuzivi;
    QPushButton* btNov;
    QPushButton* btShrani;
    QPushButton* btPreklici;
    QPushButton* btOsveziInstal;
    QPushButton* brBrisanje;
    QPushButton* btKonec;
    QPlainTextEdit* meKoraki;
    QWidget* tsUporabniki;
    TThemedDBGrid* dbgInst;
    QLineEdit* edInst;
    TThemedDBGrid* dbgUpor;
    QLineEdit* edNovUpor;
    QPushButton* btOsveziInst;
    QPushButton* btDodajUpor;
    QPushButton* btBrisiUpor;
    QPushButton* BtPravice;
    QPushButton* btPrepisi;
    QPushButton* btKonecUpor;
    oracle::DataSet* quInstUpor;
    oracle::DataSet* quInstUporCheck;
    oracle::DataSet* quUserExists;
    oracle::DataSet* quIsecUsers;
    QWidget* tsNapake;
    TThemedDBGrid* DBGrid1;
    TThemedDBGrid* DBGrid2;
    TThemedDBGrid* DBGrid3;
    QPushButton* btOsveziNapake;
    QPushButton* btPrevediUpor;
    QPushButton* btKonecNapake;
    oracle::DataSet* quLastniki;
    oracle::DataSet* quInvalidni;
    oracle::DataSet* quNapake;
    QWidget* tsLog;
    TThemedDBGrid* dbgLog;
    QLineEdit* edLogFile;
    QLabel* laUpor;
    QPlainTextEdit* meLogFile;
    QPlainTextEdit* meTrigg;
    QPushButton* btPreberi;
    QPushButton* btIzvedi;
    QPushButton* btKonecLog;
    QPushButton* btPrevediSpecialneBloke;
    // The folder of the special scripts and their list: "MU_proc" beside the program.
    QString specialScriptsFolder;
    oracle::DataSet* quInst;
    oracle::DataSet* quGeslo;
    QWidget* tsIzvedene;
    QComboBox* cbZap;
    QLineEdit* eddatumOD;
    QLineEdit* edSkripte;
    QCheckBox* cbIzvedeno;
    QCheckBox* cbNapake;
    QCheckBox* cbNeizvedeno;
    QRadioButton* rbManjkajoce;
    QPushButton* btOsvezi;
    QPushButton* btKonecIzvedene;
    TThemedDBGrid* dbgInstall;
    TThemedDBGrid* dbgNapake;
    TThemedDBGrid* dbgSkripte;
    widgets::TDBMemo* dbmNapaka;
    widgets::TDBMemo* dbmSkripta;
    oracle::DataSet* quDatum;
    oracle::DataSet* quImenaSkript;
    oracle::DataSet* quIzvInst;
    oracle::DataSet* quIzvSkripte;
    widgets::DataSource* dsIzvSkripte;
    QWidget* tsInvalidni;
    TThemedDBGrid* dbgPrevedi;
    TThemedDBGrid* DBGUserNapake;
    QPlainTextEdit* meProcedura;
    QLabel* laLastnik;
    QToolButton* spInvalidVesk;
    QToolButton* spInvalidRuzivi;
    QCheckBox* cbSamoInvalidni;
    QPushButton* btPrevediInvalide;
    QPushButton* btOsveziInvalidne;
    QPushButton* btKonecInvalidni;
    oracle::DataSet* quUserNapake;
    oracle::DataSet* quUserNapakeTMP;
    oracle::DataSet* quIzvor;
    // The schema user whose objects the page "Invalidni objekti" shows.
    QString trenutniLastnik;
    QWidget* tsBrisiSkripte;
    QLineEdit* edBrisiSkripteManjse;
    QLineEdit* edBrisiSkripteLike;
    QLineEdit* edBrisiSkripteOd;
    TThemedDBGrid* sbBrisaneSkripte;
    QPushButton* btPrikaziSkripte;
    QPushButton* btBrisanjeSkript;
    QPushButton* btKonecSkripte;
    oracle::DataSet* quSkripte;
    WindowWait* paWait;
    oracle::DataSet* quInstal;
    oracle::DataSet* quLastIndex;
    oracle::DataSet* quInstUsers;
    oracle::Query* quStep;
    // The tenant session: logged on as a tenant's schema user for one operation.
    oracle::Session* osOracleTMP;
    oracle::Query* quInitParam;
    oracle::Query* quPravice;
    oracle::Query* quTenantStep;

protected:
    void setTexts() override;

private:
    using Record = QList<tenants::StepResult>;
    // Runs the chains one statement after another in the background; a chain stops at its first failure,
    // a break stops all. `done` gets the record of every statement run.
    void runSteps(const QList<tenants::Chain>& chains, std::function<void(const Record&)> done);
    // The same on another session's query (the tenant session).
    void runSteps(oracle::Query* query, const QList<tenants::Chain>& chains, std::function<void(const Record&)> done);
    void showRecord(const QString& title, const Record& record);
    void refresh(const std::function<void()>& then = {});
    void showCurrentRow();
    void rowEdited();
    // The row as typed, or the message why it cannot be posted.
    std::optional<QString> rowProblem() const;
    QList<tenants::SchemaAccount> accounts() const;
    tenants::Step rowStep(bool insert, const QStringList& passwords) const;
    void insertPosted();
    void editPosted();
    void usersDropped(int userIndex, const QString& tenantName, const QStringList& users, const Record& record);
    bool mayChange(const QString& what);
    // Logs the tenant session on to `instance` as `user` in the background, then calls `then`. A refused
    // logon is shown; a broken one is not.
    enum class Logon { Done, Refused, Broken };
    void tenantLogon(const QString& instance, const QString& user, const QString& password,
                     std::function<void(Logon)> then);
    // The group pass of the rights: the block with "GX" as the VESK user, then with "X" as the RUZIVI user.
    void groupRights(const QString& instance, const tenants::SchemaAccount& vesk, const tenants::SchemaAccount& ruzivi,
                     std::function<void(const Record&)> done);
    QWidget* createScriptsPage();
    QWidget* createUsersPage();
    QWidget* createErrorsPage();
    void connectErrorsPage();
    void listInvalidObjects(const std::function<void()>& then = {});
    void listCompileErrors();
    void compileNext(QList<tenants::InvalidObject> objects);
    void connectUsersPage();
    // The tenant list of the users and log pages, by the pattern of edInst.
    void reloadTenants(const std::function<void()>& then = {});
    void reloadTenantUsers(const std::function<void()>& then = {});
    // The current tenant's passwords, read when an operation needs them (never shown), then `then`.
    void withPasswords(std::function<void(const QString& passVesk, const QString& passRuzivi)> then);
    void addTenantUser(const QString& name, int index);
    void copyIsecUsers(QList<tenants::IsecCopy::Entry> entries, int index, std::shared_ptr<QStringList> failures);
    QWidget* createExecutedPage();
    void connectExecutedPage();
    // The rows of the tenant chosen on "Izvedene skripte".
    void listTenantScripts();
    QWidget* createInvalidPage();
    void connectInvalidPage();
    void listOwnerInvalid();
    // The text that recreates `object` of `owner`, read from the main session's dictionary, to `then`.
    // nullopt when it could not be read (the error shown, unless the user broke the statement).
    void objectSource(const QString& owner, const tenants::InvalidObject& object,
                      std::function<void(const std::optional<QString>&)> then);
    void recreateNext(QList<tenants::InvalidObject> objects, std::shared_ptr<tenants::TenantUsers> before);
    void recreationDone(std::shared_ptr<tenants::TenantUsers> before);
    QWidget* createLogPage();
    // The import-log folder as typed, mapped to this system's folder.
    QString logFolder() const;
    struct LogPass {
        QString file;
        QString user;
        QString password;
    };
    void repairPass(QList<LogPass> passes, const QString& instance);
    struct SpecialStep {
        bool onTenant;  // the tenant session (a script) or the main session (a drop, its failure passed over)
        QString sql;
    };
    void runSpecial(QList<SpecialStep> steps, std::shared_ptr<int> failures);
    void repairNext(std::shared_ptr<tenants::ImportLogReader> reader, QList<LogPass> rest, const QString& instance);
    // The filter of the three edits, or nullopt after showing why it cannot be made.
    std::optional<tenants::ScriptFilter> scriptFilter();
    void runRights(const QString& user, const QString& mode, std::shared_ptr<Record> record,
                   std::function<void()> next);

    tenants::PostTracker tracker_;
    bool filling_ = false;
    bool missingListed_ = false;
    bool choosingQuietly_ = false;  // the tenant list is put back on a tenant: not a choice of the user
    int recreatedTenant_ = 0;
    // The program context as it was before the recreation under way (none when none is).
    std::shared_ptr<tenants::TenantUsers> recreationBefore_;
    void restoreContext(const tenants::TenantUsers& before);  // the tenant list of "Izvedene skripte" holds the tenants lacking scripts
};
