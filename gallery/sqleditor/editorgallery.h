#pragma once

#include "gallery/gallerykit.h"
#include "tests/sqleditor/editorfixture.h"

class TfmMain;

// What the editor's gallery gives each family: the pictures, the fixture's scripted server and settings
// folder, and the main window. Each family's file shoots its windows with fixture data of its own.
struct EditorGallery {
    gallery::Gallery& gallery;
    EditorFixture& fixture;
    TfmMain& main;
};

// The settings folder and database of the fixture installation; before the main window is created, since
// it reads its settings when it is created.
void prepareShellFixture(EditorFixture& fixture);
// The fixture data of a family on the server, as its pictures show it (the freeze probe opens the windows
// on it too).
void scriptWorksheetDatabase(EditorFixture& fixture);
void scriptPlsqlDatabase(EditorFixture& fixture);
void scriptQueryDatabase(EditorFixture& fixture);
void scriptCubeDatabase(EditorFixture& fixture);
void scriptToolJobsDatabase(EditorFixture& fixture);
void scriptHostSessionsDatabase(EditorFixture& fixture);
void scriptRightsDatabase(EditorFixture& fixture);
void scriptSysCheckDatabase(EditorFixture& fixture);
// The refresh's source and destination, and the pipe on which the block reports: its statement blocks until
// broken after half its progress when `blockUntilBreak`.
void scriptRefreshDatabase(EditorFixture& fixture, bool blockUntilBreak);
void scriptStructureDatabase(EditorFixture& fixture);
void scriptCompareDatabase(EditorFixture& fixture);
void scriptReplProcDatabase(EditorFixture& fixture);
// Source files of a project under the fixture's folder and the project's rows.
void scriptProjectDatabase(EditorFixture& fixture);
void scriptJobServers(EditorFixture& fixture);
void scriptChecksDatabase(EditorFixture& fixture);
void scriptTenantDatabase(EditorFixture& fixture);
void scriptRecordsDatabase(EditorFixture& fixture);
void scriptLogDatabase(EditorFixture& fixture);
// The script store's statistics: two scripts, one with rows in every state.
void scriptScriptStatistics(EditorFixture& fixture);
// The stored code of the owner VESK with its version markers.
void scriptVersionDatabase(EditorFixture& fixture);
// The table utilities' owner VESK: three tables, one of them not readable, and their last changes.
void scriptTableUtilDatabase(EditorFixture& fixture);

// Logs the main window on through its logon dialog: first of all.
void shootShellWindows(EditorGallery& editor);
void shootWorksheetWindows(EditorGallery& editor);
void shootQueryWindows(EditorGallery& editor);
void shootVersionCheckWindows(EditorGallery& editor);
void shootPlsqlWindows(EditorGallery& editor);
// The script runner's pages and the table utilities.
void shootScriptWindows(EditorGallery& editor);
// The system parameters window on both pages and the host application's log viewer.
void shootSysParamsLogWindows(EditorGallery& editor);
// The lock window's pages and header variants and the confirmation of a start or stop.
void shootJobWindows(EditorGallery& editor);
// The replacement-procedure generator with its columns and similar columns.
void shootReplProcWindows(EditorGallery& editor);
// The table refresh window running, with errors, with its block, with a script's errors and its help.
void shootRefreshWindows(EditorGallery& editor);
// The table structure browser on each of its pages.
void shootStructureWindows(EditorGallery& editor);
// The structure comparison with differences.
void shootCompareWindows(EditorGallery& editor);
// The project window with a file's text and the script built from the project.
void shootProjectWindows(EditorGallery& editor);
// The structure check, the disabled keys and triggers, the index clean-up and the table repair.
void shootCheckWindows(EditorGallery& editor);
// The cube server window with a load running and a load ended.
void shootCubeWindows(EditorGallery& editor);
// The table-size window's settings and report, and the monitor job window's four pages.
void shootToolJobWindows(EditorGallery& editor);
// The pipes, the login log per login and per user, long logins.
void shootHostSessionWindows(EditorGallery& editor);
// The rights granting with failed objects listed.
void shootRightsWindows(EditorGallery& editor);
// The system check after a report.
void shootSysCheckWindows(EditorGallery& editor);
// The tenant window with the record of a new tenant, one of its users failing.
void shootTenantWindows(EditorGallery& editor);
// The installation records on each page, the user's comments and a server file too large to show whole.
void shootRecordWindows(EditorGallery& editor);
