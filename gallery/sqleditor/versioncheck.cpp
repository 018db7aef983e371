// The version check in the gallery: a compare of the fixture owner's stored code with a version file that
// differs from it.

#include "gallery/sqleditor/editorgallery.h"

#include "platform/text/textfile.h"
#include "sqleditor/core/versioncheck/checkversion.h"
#include "sqleditor/core/versioncheck/versioncheckwindows.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using gallery::expect;

// Scripts the three dictionary queries of the compare with one owner's objects, their source lines
// and the trigger bodies. The rows must stay in step with the version file written in
// shootVersionCheckWindows, because the expected number of differences follows from the two
// together.
void scriptVersionDatabase(EditorFixture& fixture)
{
    using oracle::FieldType;
    auto& server = *fixture.server;
    server.onPattern("from all_objects where owner=:upor")
        .returns({{"OBJECT_TYPE"}, {"OBJECT_NAME"}, {"TIMESTAMP"}},
                 {{"PACKAGE", "PKG_OBRACUN", "2026-11-02:08:15:00"},
                  {"PACKAGE BODY", "PKG_OBRACUN", "2026-11-02:08:15:04"},
                  {"PROCEDURE", "P_ZAPRI_MESEC", "2026-10-01:12:00:00"},
                  {"FUNCTION", "F_NETO", "2026-10-01:12:00:00"},
                  {"TRIGGER", "TRG_PLACA", "2026-09-15:09:30:00"}});
    // TRG_PLACA has no row here; its version text comes from the all_triggers answer below.
    server.onPattern("from all_source where owner=:upor")
        .returns({{"NAME"}, {"TYPE"}, {"TEXT"}},
                 {{"PKG_OBRACUN", "PACKAGE", "  MIVO_VERSION constant varchar2(6) := 'V03.04';\n"},
                  {"PKG_OBRACUN", "PACKAGE BODY", "  -- MIVO_VERSION 'V03.04'\n"},
                  {"P_ZAPRI_MESEC", "PROCEDURE", "  -- MIVO_VERSION 'V01.07'\n"},
                  {"F_NETO", "FUNCTION", "  -- MIVO_VERSION 'V01.00'\n"}});
    server.onPattern("from all_triggers where owner=:upor")
        .returns({{"TRIGGER_NAME"}, {"TRIGGER_BODY", FieldType::Long}},
                 {{"TRG_PLACA", "begin\n  -- MIVO_VERSION 'V02.00'\n  null;\nend;"}});
}

void shootVersionCheckWindows(EditorGallery& editor)
{
    // The name must match the one given to shoot at the end.
    editor.gallery.promise({"versioncheck_differences"});
    scriptVersionDatabase(editor.fixture);
    const QString file = QDir(editor.fixture.folder.path()).filePath("MIVO_OSN.VER");
    // A line holds type, name, version and timestamp, each closed by #. Against the scripted rows
    // three objects differ: the package PKG_OBRACUN has V03.05 here and V03.04 in the database,
    // P_ODPRI_MESEC stands in the file alone, and F_NETO in the database alone. The other three
    // lines agree in version and timestamp.
    TextFile::save(file, {"PACKAGE#PKG_OBRACUN#V03.05#2026-11-20:10:00:00#",
                          "PACKAGE BODY#PKG_OBRACUN#V03.04#2026-11-02:08:15:04#",
                          "PROCEDURE#P_ZAPRI_MESEC#V01.07#2026-10-01:12:00:00#",
                          "PROCEDURE#P_ODPRI_MESEC#V01.02#2026-10-01:12:00:00#",
                          "TRIGGER#TRG_PLACA#V02.00#2026-09-15:09:30:00#"});
    TfmCheckVersion* window = openCheckVersion(editor.main);
    window->resize(760, 520);
    window->FormActivate();
    window->edOwner->setText("VESK");
    window->edVerFile->setText(file);
    window->btStart->click();
    // The compare can go on after the click returns, so the result table is read once busy() is
    // false.
    expect(gallery::waitFor([window] { return !window->busy(); }), "the compare answered");
    expect(window->sgRes->isVisible() && window->sgRes->rowCount() == 3, "three differences");
    editor.gallery.shoot(window, "versioncheck_differences");
    window->close();
}
