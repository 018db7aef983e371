// Renders the editor's windows to PNG files with fixture data on the scripted server, for looking at the
// screens without a database: mivo_gallery <output folder>. Each window family shoots its own windows.

#include "gallery/sqleditor/editorgallery.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/editorwindows.h"

#include <memory>

int main(int argc, char* argv[])
{
    return gallery::runGallery(argc, argv, [](gallery::Gallery& pictures) {
        EditorFixture fixture;
        fixture.scriptLogon();
        prepareShellFixture(fixture);
        TfmMain main;
        fmMain = &main;
        auto prompts = std::make_unique<RecordingPrompts>();
        RecordingPrompts* recorded = prompts.get();
        main.setPrompts(std::move(prompts));
        registerEditorWindows(main);

        EditorGallery editor{pictures, fixture, main};
        shootShellWindows(editor);
        shootWorksheetWindows(editor);
        shootQueryWindows(editor);
        shootVersionCheckWindows(editor);
        shootPlsqlWindows(editor);
        shootScriptWindows(editor);
        shootSysParamsLogWindows(editor);
        shootJobWindows(editor);
        shootReplProcWindows(editor);
        shootRefreshWindows(editor);
        shootStructureWindows(editor);
        shootCompareWindows(editor);
        shootProjectWindows(editor);
        shootCheckWindows(editor);
        shootCubeWindows(editor);
        shootToolJobWindows(editor);
        shootHostSessionWindows(editor);
        shootRightsWindows(editor);
        shootSysCheckWindows(editor);
        shootTenantWindows(editor);
        shootRecordWindows(editor);
        main.close();
        fmMain = nullptr;
        return recorded->errors + fixture.unmatched;
    });
}
