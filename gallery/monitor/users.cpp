// The users and rights windows in the gallery: the users window on its roles, system privileges and new
// user pages, with the import/export panel, and both object-rights windows with their lists.

#include "gallery/monitor/monitorgallery.h"

#include "common/windowwait.h"
#include "monitor/rights/addgrante.h"
#include "monitor/rights/objectgrantee.h"
#include "monitor/rights/stringgrid.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/users/admin.h"
#include "platform/oracle/dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QTabWidget>

namespace {

using oracle::FieldType;
using oracle::scripted::Row;

} // namespace

// Registers the replies for the users window and both rights windows. Several checks in
// shootMonitorUsersWindows count these rows or rely on their order, so the two functions have to
// be changed together.
void scriptMonitorUsersServer(oracle::scripted::ScriptedServer& server)
{
    // The order matters: the shooting code addresses the tick boxes by index, with ALTER SESSION
    // at 0 and CREATE SESSION at 5. A privilege inserted before CREATE SESSION would shift that
    // index.
    server.onPattern("from session_privs")
        .returns({{"PRIVILEGE"}}, {{"ALTER SESSION"}, {"ALTER USER"}, {"CREATE ANY TABLE"}, {"CREATE PROCEDURE"},
                                   {"CREATE ROLE"}, {"CREATE SESSION"}, {"CREATE TABLE"}, {"CREATE USER"},
                                   {"CREATE VIEW"}, {"DEQUEUE ANY QUEUE"}, {"DROP USER"}, {"GRANT ANY ROLE"},
                                   {"SELECT ANY DICTIONARY"}, {"SELECT ANY TABLE"}, {"UPDATE ANY TABLE"}});
    // Anchored at both ends, so it doesn't catch the same query with "order by role", which is
    // scripted separately below with a shorter list.
    server.onPattern("^select role from dba_roles$")
        .returns({{"ROLE"}}, {{"CONNECT"}, {"DBA"}, {"PLV"}, {"RESOURCE"}, {"SELECT_CATALOG_ROLE"}, {"VESK_READ"}});
    server.onPattern("from dba_tablespaces")
        .returns({{"TABLESPACE_NAME"}}, {{"SYSAUX"}, {"SYSTEM"}, {"TEMP"}, {"USERS"}, {"VESK_PR"}, {"VESK_TEMP"}});
    // One base time for the users; the others are set off from it by whole days and keep its time
    // of day.
    const QDateTime created(QDate(2025, 3, 14), QTime(9, 12, 40));
    server.onPattern("from dba_users au")
        .returns({{"USERNAME"}, {"CREATED", FieldType::Date}, {"DEFAULT_TABLESPACE"}, {"TEMPORARY_TABLESPACE"}},
                 {{"AKRANJC", created, "VESK_PR", "VESK_TEMP"},
                  {"MNOVAK", created.addDays(40), "VESK_PR", "VESK_TEMP"},
                  {"SCOTT", created.addDays(-300), "USERS", "TEMP"},
                  {"SYSTEM", created.addDays(-900), "SYSTEM", "TEMP"},
                  {"VESK", created.addDays(-800), "VESK_PR", "VESK_TEMP"}});
    // Every user gets these three roles, as the reply doesn't look at :UserName.
    server.onPattern("from dba_role_privs where grantee=:UserName")
        .returns({{"ROLE"}}, {{"CONNECT"}, {"PLV"}, {"VESK_READ"}});
    // CREATE SESSION is the privilege expected to be ticked at index 5 on the system privileges
    // page.
    server.onPattern("from dba_sys_privs")
        .returns({{"PRIVILEGE"}, {"ADMIN_OPTION"}}, {{"CREATE SESSION", "NO"}, {"CREATE VIEW", "NO"}});
    server.on("select username from dba_users order by userName")
        .returns({{"USERNAME"}}, {{"AKRANJC"}, {"MNOVAK"}, {"SCOTT"}, {"VESK"}});
    server.on("select role from dba_roles order by role").returns({{"ROLE"}}, {{"CONNECT"}, {"VESK_READ"}});
    // One row per privilege, while the grid shows one line per grantee and object. The ten rows
    // make five lines: PUBLIC on BONUS, VESK_READ on DEPT, MNOVAK on EMP (five rows), VESK_READ on
    // EMP and AKRANJC on SALGRADE (two rows).
    server.onPattern("^select \\* from dba_tab_privs")
        .returns({{"GRANTEE"}, {"OWNER"}, {"TABLE_NAME"}, {"GRANTOR"}, {"PRIVILEGE"}},
                 {{"PUBLIC", "SCOTT", "BONUS", "SCOTT", "SELECT"},
                  {"VESK_READ", "SCOTT", "DEPT", "SCOTT", "SELECT"},
                  {"MNOVAK", "SCOTT", "EMP", "SCOTT", "ALTER"},
                  {"MNOVAK", "SCOTT", "EMP", "SCOTT", "DELETE"},
                  {"MNOVAK", "SCOTT", "EMP", "SCOTT", "INSERT"},
                  {"MNOVAK", "SCOTT", "EMP", "SCOTT", "SELECT"},
                  {"MNOVAK", "SCOTT", "EMP", "SCOTT", "UPDATE"},
                  {"VESK_READ", "SCOTT", "EMP", "SCOTT", "SELECT"},
                  {"AKRANJC", "SCOTT", "SALGRADE", "MNOVAK", "INSERT"},
                  {"AKRANJC", "SCOTT", "SALGRADE", "MNOVAK", "SELECT"}});
    // A null privilege stands for an object without a right. The six rows cover four objects, EMP
    // taking three of them, which gives the four lines checked for VESK_READ.
    server.onPattern("from dba_objects obj")
        .returns({{"OBJECT_NAME"}, {"PRIVILEGE"}},
                 {{"BONUS", QVariant()}, {"DEPT", "SELECT"}, {"EMP", "SELECT"}, {"EMP", "INSERT"}, {"EMP", "UPDATE"},
                  {"SALGRADE", QVariant()}});
}

// Opens each window through its menu action, as a user would, then loads it, checks it against the
// scripted rows and shoots it. The users window is opened twice, once for the roles and privileges
// of a user and once with the import panel.
void shootMonitorUsersWindows(MonitorGallery& monitor)
{
    monitor.gallery.promise({"admin_roles", "admin_sysprivs", "admin_newuser_import", "objectgrantee", "addgrante"});
    scriptMonitorUsersServer(monitor.server);
    TfmMonitor& frame = monitor.monitor;
    // Set before the windows are opened. They match the replies: SCOTT owns the objects in the
    // rights rows, and VESK_READ is the role whose rights are shown last.
    frame.currBaseUser = QStringLiteral("SCOTT");
    frame.currRole = QStringLiteral("VESK_READ");

    frame.mnUserGroup->trigger();
    // subWindowList() is in order of creation by default, so the last entry is the window just
    // opened. The cast gives null if that is a window of another type, which the next line checks.
    auto* admin = qobject_cast<TfmAdmin*>(frame.mdiArea()->subWindowList().last());
    gallery::expect(admin != nullptr, "the users window");
    // Takes the window as a parameter because it serves both users windows opened below.
    const auto settle = [](TfmAdmin* window) { gallery::waitFor([window] { return !window->paWait->running(); }); };
    settle(admin);
    // Emptied before the refresh, so that the list is read again without the text it held.
    admin->edSQLGrupa->clear();
    admin->btSQLRefreshClick();
    admin->FormActivate();
    settle(admin);
    // Moves the list to MNOVAK; the pages on the right follow the current row, which the check on
    // edAddIme confirms after the wait.
    admin->quUpor->locate(QStringLiteral("USERNAME"), QStringLiteral("MNOVAK"));
    settle(admin);
    gallery::expect(admin->edAddIme->text() == QStringLiteral("MNOVAK"), "the roles of MNOVAK");
    monitor.gallery.shoot(admin, QStringLiteral("admin_roles"));
    admin->pcGlavni->setCurrentIndex(TfmAdmin::tabSysPrivsPage);
    settle(admin);
    // Ticks ALTER SESSION by hand. It isn't among the scripted privileges of MNOVAK, so the
    // picture shows a change not yet applied beside the rights read from the server.
    admin->cbSysPrivs->item(0)->setCheckState(Qt::Checked);
    gallery::expect(admin->cbSysPrivs->item(5)->checkState() == Qt::Checked, "the privileges of MNOVAK");
    monitor.gallery.shoot(admin, QStringLiteral("admin_sysprivs"));
    admin->close();

    frame.InportExportUsers1->trigger();
    auto* import = qobject_cast<TfmAdmin*>(frame.mdiArea()->subWindowList().last());
    // isVisibleTo() asks whether the panel would be visible if its window were shown, so the check
    // doesn't depend on the window being on screen yet.
    gallery::expect(import != nullptr && import->paImpExp->isVisibleTo(import), "the import panel");
    settle(import);
    import->FormActivate();
    // The wait comes before the fields are filled, so that a read still running can't reset them
    // and the lists already have their entries.
    settle(import);
    import->pcGlavni->setCurrentIndex(TfmAdmin::tabNovPage);
    import->edIme->setText(QStringLiteral("JHORVAT"));
    import->edGeslo1->setText(QStringLiteral("GESLO"));
    import->edGeslo2->setText(QStringLiteral("GESLO"));
    import->cbNewDefTS->setCurrentText(QStringLiteral("VESK_PR"));
    import->cbNewTempTS->setCurrentText(QStringLiteral("VESK_TEMP"));
    import->cbGrupa->item(0)->setCheckState(Qt::Checked);
    import->edImpExp->setText(QStringLiteral("/home/dba/uporabniki.txt"));
    // The form is only filled in, with no button pressed, so no user is created and the file named
    // in edImpExp isn't needed.
    monitor.gallery.shoot(import, QStringLiteral("admin_newuser_import"));
    import->close();

    frame.mnObject->trigger();
    auto* byObject = qobject_cast<TfmObjectGrantee*>(frame.mdiArea()->subWindowList().last());
    gallery::expect(byObject != nullptr, "the rights by object");
    byObject->FormActivate();
    // The refresh is called by hand after the activation, and the wait after it has to end before
    // the lines are counted.
    byObject->btRefreshClick();
    gallery::expect(gallery::waitFor([byObject] { return !byObject->paWait->running(); }), "the rights read");
    gallery::expect(byObject->sgGrantee->grid()->lines().size() == 5, "the rights of SCOTT's objects");
    monitor.gallery.shoot(byObject, QStringLiteral("objectgrantee"));
    byObject->close();

    frame.UserRole1->trigger();
    auto* grante = qobject_cast<TfmAddGrante*>(frame.mdiArea()->subWindowList().last());
    gallery::expect(grante != nullptr, "the rights of a grantee");
    grante->FormActivate();
    gallery::waitFor([grante] { return !grante->paWait->running(); });
    // Changed only after the first read has ended, and followed by a refresh so that the new state
    // takes effect. The four lines expected below include BONUS and SALGRADE, on which the role
    // has no right.
    grante->cbWithout->setChecked(false);
    grante->btGrantRefreshClick();
    gallery::waitFor([grante] { return !grante->paWait->running(); });
    gallery::expect(grante->sgGrante->grid()->lines().size() == 4, "the rights of VESK_READ");
    monitor.gallery.shoot(grante, QStringLiteral("addgrante"));
    grante->close();
}
