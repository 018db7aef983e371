// The shell's windows in the gallery: the logon dialog, the main window and the pages of the settings
// dialog. Their pictures come first: the logon they show is the one every later picture runs on.

#include "gallery/sqleditor/editorgallery.h"

#include "platform/ini/inifile.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/setup.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <stdexcept>

using gallery::Gallery;
using gallery::expect;
using gallery::processEvents;

namespace {

// The answers of the fixture database PROD that the shell's windows need beyond those of every logon: its
// tables and the tool's parameter.
void scriptShellDatabase(EditorFixture& fixture)
{
    fixture.existingTables = {"MIVO_UTIL.TARVELOSYS", "MIVO_UTIL.SISTEMSKI_PARAMETRI"};
    fixture.server->onPattern("from mivo_util\\.tarveloSys").returns({{"SYSVRED"}, {"SYSOPIS"}}, {{"19.3", QString()}});
}

// Settings, aliases and a macro file of the fixture installation.
void writeFixtureFiles(EditorFixture& fixture)
{
    const QDir folder(fixture.folder.path());
    IniFile aliases(folder.filePath("TNSNAMES.INI"));
    aliases.writeString("ALIAS", "PROD", "prod.example.com:1521/prod");
    aliases.writeString("ALIAS", "TEST", "test.example.com:1521/test");
    IniFile settings = fixture.settings();
    settings.writeString("ALIAS", "CURR_TARVELO_DIR", folder.path());
    const std::pair<const char*, const char*> values[] = {
        {"CURR_USER", "SCOTT"},          {"CURR_SERVER", "PROD"},
        {"CURR_OWNER", "VESK"},          {"CURR_DIR", "/home/ana/plsql"},
        {"CURR_SCRIPT", "V701"},         {"CURR_SCRIPT_DIR", "/home/ana/skripte"},
        {"VER_LAST", "#PROD/SCOTT/V701#"}, {"CURR_COMMENT_DIR", "/home/ana/komentarji/"}};
    for (const auto& [key, value] : values)
        settings.writeString("PL/SQL", key, value);
    const QString macros = folder.filePath("MIVO_SQL.MCR");
    settings.writeString("PL/SQL", "CURR_MACRO_FILE", macros);
    TextFile::save(macros, {"#1", "select * from :?", "#2", "select count(*) from :?", "#w", "where rownum < 10",
                            "/Columns of a table", "select column_name, data_type", "  from all_tab_columns",
                            " where table_name = upper(':?')", "/Sessions",
                            "select sid, username, program from v$session"});
}

void shootLogonAndMain(Gallery& gallery, TfmMain& main)
{
    bool shot = false;
    onNextModal([&gallery, &shot](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("edPassword"))->setText(QStringLiteral("tiger"));
        dialog->findChild<QCheckBox*>(QStringLiteral("cbConnect"))->setChecked(true);
        gallery.shoot(dialog, QStringLiteral("logon"));
        shot = true;
        dialog->findChild<QPushButton*>(QStringLiteral("btConnect"))->click();
    });
    main.FormActivate();
    if (!shot || !main.osOracle->connected())
        throw std::runtime_error("the logon did not succeed");
    main.show();
    gallery.shoot(&main, QStringLiteral("mainwindow"));
}

QAction* setupMenuItem(TFmSetup& setup, const QString& text)
{
    for (QAction* top : setup.mmSetup->actions()) {
        if (top->menu() == nullptr)
            continue;
        for (QAction* item : top->menu()->actions()) {
            if (item->text() == text)
                return item;
        }
    }
    for (QAction* top : setup.mmSetup->actions()) {
        if (top->text() == text)
            return top;
    }
    throw std::runtime_error(QStringLiteral("no settings menu item %1").arg(text).toStdString());
}

void shootSettings(Gallery& gallery, TfmMain& main)
{
    auto* setup = new TFmSetup(main, &main);
    setup->resize(1100, 640);
    setup->show();
    processEvents();
    struct Page {
        const char* item;
        QWidget* page;
        QWidget* subPage;
        const char* picture;
    };
    const Page pages[] = {{"Params", setup->TabParam, nullptr, "setup_params"},
                          {"ShortCuts", setup->TabSM, setup->tab1Short, "setup_shortcuts"},
                          {"Macros-PopUp", setup->TabSM, setup->Tab1Macro, "setup_popups"},
                          {"Special", setup->tabMivoSys, nullptr, "setup_special"}};
    for (const Page& page : pages) {
        setupMenuItem(*setup, QString::fromLatin1(page.item))->trigger();
        expect(setup->pcSetup->currentWidget() == page.page &&
                   (page.subPage == nullptr || setup->pcMacros->currentWidget() == page.subPage),
               page.picture);
        gallery.shoot(setup, QString::fromLatin1(page.picture));
    }
    expect(setup->edSysVersion->text() == "19.3", "the tool's Oracle version");
    setup->close();
    processEvents();
}

} // namespace

void prepareShellFixture(EditorFixture& fixture)
{
    scriptShellDatabase(fixture);
    writeFixtureFiles(fixture);
}

void shootShellWindows(EditorGallery& editor)
{
    editor.gallery.promise({"logon", "mainwindow", "setup_params", "setup_shortcuts", "setup_popups", "setup_special"});
    shootLogonAndMain(editor.gallery, editor.main);
    shootSettings(editor.gallery, editor.main);
}
