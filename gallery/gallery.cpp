// Renders the editor's main windows to PNG files with fixture data on the scripted server, for looking at
// the screens without a database: mivo_gallery <output folder>.

#include "tests/sqleditor/core/editortestsupport.h"

#include "common/themeddbgrid.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/editorwindows.h"
#include "sqleditor/core/getpict.h"
#include "sqleditor/core/setup.h"
#include "sqleditor/core/worksheet.h"
#include "sqleditor/core/wsprocpage.h"
#include "sqleditor/core/wstablepage.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionTitleBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <stdexcept>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

void processEvents(int milliseconds = 50)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (timer.elapsed() < milliseconds);
}

bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Writes the window as the screen shows it, under a title bar that carries its caption.
class Gallery {
public:
    explicit Gallery(const QString& folder) : folder_(folder) {}

    void shoot(QWidget* window, const QString& name)
    {
        processEvents();
        const QPixmap content = window->grab();
        QStyleOptionTitleBar title;
        title.initFrom(window);
        title.text = window->windowTitle();
        title.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        title.titleBarState = Qt::WindowActive;
        title.state |= QStyle::State_Active;
        title.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarCloseButton |
                            QStyle::SC_TitleBarMaxButton | QStyle::SC_TitleBarMinButton;
        const int titleHeight = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, window) + 4;
        title.rect = QRect(0, 0, content.width(), titleHeight);

        QImage image(content.width(), content.height() + titleHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(window->palette().window().color());
        QPainter painter(&image);
        window->style()->drawComplexControl(QStyle::CC_TitleBar, &title, &painter, window);
        painter.drawPixmap(0, titleHeight, content);
        painter.end();
        const QString path = QDir(folder_).filePath(name + QStringLiteral(".png"));
        if (!image.save(path))
            throw std::runtime_error(QStringLiteral("Cannot write %1").arg(path).toStdString());
        written_.append(path);
    }

    const QStringList& written() const { return written_; }

private:
    QString folder_;
    QStringList written_;
};

// A small picture for the BLOB column of the fixture: a badge with the tool's initial.
QByteArray badgePicture()
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(29, 58, 95));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(72);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("M"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The answers of the fixture database PROD beyond those of every logon: its tables, the tool parameter,
// and what a worksheet asks at creation and around each run.
void scriptDatabase(EditorFixture& fixture)
{
    auto& server = *fixture.server;
    fixture.existingTables = {"MIVO_UTIL.TARVELOSYS", "MIVO_UTIL.SISTEMSKI_PARAMETRI"};
    server.onPattern("from mivo_util\\.tarveloSys").returns({{"SYSVRED"}, {"SYSOPIS"}}, {{"19.3", QString()}});
    server.onPattern("from mivo_util\\.mivo_hist where hist_user=:lastnik")
        .returns({{"HIST_ZPST", FieldType::Integer}, {"HIST_UKAZ"}, {"HIST_USER"}},
                 {{1, "select * from dept", "SCOTT"}, {2, "select ename, sal from emp where deptno = 20", "SCOTT"}});
    server.onPattern("^update mivo_util\\.mivo_hist set hist_ukaz=:zadnji").rowsProcessed(1);
    server.onPattern("select sid from gv\\$session").returns({{"SID", FieldType::Integer}}, {{142}});
    server.on("select * from v$sess_io where sid=:sid").answers([reads = std::make_shared<qint64>(0)](const Call&) {
        const qint64 n = ++*reads;
        Response response;
        response.columns = {{"BLOCK_GETS", FieldType::Integer}, {"CONSISTENT_GETS", FieldType::Integer},
                            {"PHYSICAL_READS", FieldType::Integer}, {"BLOCK_CHANGES", FieldType::Integer},
                            {"CONSISTENT_CHANGES", FieldType::Integer}};
        response.rows = {{4 * n, 37 * n, 2 * n, 6 * n, n}};
        return response;
    });
    server.on("select  sysdate cas from dual")
        .returns({{"CAS", FieldType::Date}}, {{QDateTime(QDate(2026, 12, 12), QTime(10, 0))}});
    server.onPattern("from sys\\.obj\\$ o, sys\\.error\\$ e")
        .returns({{"OBJECT"}, {"LINE", FieldType::Integer}, {"POSITION", FieldType::Integer}, {"TEXT"}});

    auto employee = [](int number, const char* name, const char* job, double salary, QDate hired) {
        return oracle::scripted::Row{number, name, job, salary, QDateTime(hired, QTime())};
    };
    server.onPattern("^select empno, ename, job, sal, hiredate from emp")
        .returns({{"EMPNO", FieldType::Integer}, {"ENAME"}, {"JOB"}, {"SAL", FieldType::Float},
                  {"HIREDATE", FieldType::Date}},
                 {employee(7369, "SMITH", "CLERK", 800, QDate(1980, 12, 17)),
                  employee(7499, "ALLEN", "SALESMAN", 1600, QDate(1981, 2, 20)),
                  employee(7521, "WARD", "SALESMAN", 1250, QDate(1981, 2, 22)),
                  employee(7566, "JONES", "MANAGER", 2975, QDate(1981, 4, 2)),
                  employee(7698, "BLAKE", "MANAGER", 2850, QDate(1981, 5, 1)),
                  employee(7782, "CLARK", "MANAGER", 2450, QDate(1981, 6, 9)),
                  employee(7839, "KING", "PRESIDENT", 5000, QDate(1981, 11, 17)),
                  employee(7902, "FORD", "ANALYST", 3000, QDate(1981, 12, 3))});
    server.onPattern("^update emp set sal = sal \\* 1\\.1").rowsProcessed(3);
    server.onPattern("from all_objects where owner like :upor")
        .returns({{"OWNER"}, {"OBJECT_TYPE"}, {"OBJECT_NAME"}, {"TIMESTAMP"}},
                 {{"SCOTT", "FUNCTION", "AGE", "2026-01-01"}, {"SCOTT", "PROCEDURE", "RAISE_SALARY", "2026-01-01"}});
    server.onPattern("from all_arguments where package_name is not null")
        .returns({{"OWNER"}, {"PACKAGE_NAME"}, {"OBJECT_NAME"}},
                 {{"SCOTT", "PAYROLL", "CLOSE_MONTH"}, {"SCOTT", "PAYROLL", "OPEN_MONTH"}});
    server.onPattern("select argument_name,data_type,default_value,in_out from all_arguments")
        .returns({{"ARGUMENT_NAME"}, {"DATA_TYPE"}, {"DEFAULT_VALUE"}, {"IN_OUT"}},
                 {{QVariant(), "NUMBER", QVariant(), "OUT"}, {"P_BORN", "DATE", QVariant(), "IN"}});
    server.onPattern("from all_tables where owner like :upor")
        .returns({{"OWNER"}, {"TABLE_NAME"}, {"TABLESPACE_NAME"}}, {{"SCOTT", "DEPT", "USERS"}, {"SCOTT", "EMP", "USERS"}});
    server.onPattern("from all_tab_columns where owner=:upor")
        .returns({{"OWNER"}, {"TABLE_NAME"}, {"COLUMN_NAME"}, {"DATA_TYPE"}, {"DATA_LENGTH", FieldType::Integer},
                  {"DATA_PRECISION", FieldType::Integer}, {"DATA_SCALE", FieldType::Integer}, {"NULLABLE"},
                  {"DATA_DEFAULT"}, {"COLUMN_ID", FieldType::Integer}},
                 {{"SCOTT", "EMP", "EMPNO", "NUMBER", 22, 4, 0, "N", QVariant(), 1},
                  {"SCOTT", "EMP", "ENAME", "VARCHAR2", 10, QVariant(), QVariant(), "Y", QVariant(), 2},
                  {"SCOTT", "EMP", "SAL", "NUMBER", 22, 7, 2, "Y", QVariant(), 3},
                  {"SCOTT", "EMP", "HIREDATE", "DATE", 7, QVariant(), QVariant(), "Y", "sysdate", 4}});
    server.onPattern("^select p\\.rowid, p\\.id, p\\.pict from pictures p")
        .returns({{"ROWID", FieldType::RowId}, {"ID", FieldType::Integer}, {"PICT", FieldType::Blob}},
                 {{"AAAR1", 1, badgePicture()}});
    server.onPattern("^select ename, salary").fails(904, "\"SALARY\": invalid identifier", 14);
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

// A picture that does not show what its name says is a failure of the gallery.
void expect(bool shown, const char* what)
{
    if (!shown)
        throw std::runtime_error(std::string("the window does not show ") + what);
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

void run(TfmWorkSheet& sheet, const QString& text)
{
    sheet.meWork->setText(text);
    sheet.spExe->click();
    if (!waitFor([&sheet] { return !sheet.running(); }))
        throw std::runtime_error(QStringLiteral("the worksheet did not finish: %1").arg(text).toStdString());
    processEvents(100);
}

void shootWorksheet(Gallery& gallery, TfmMain& main)
{
    TfmWorkSheet* sheet = openWorkSheet(main);
    sheet->resize(1000, 640);
    processEvents();
    run(*sheet, QStringLiteral("select empno, ename, job, sal, hiredate from emp\n order by empno"));
    expect(sheet->pcResp->currentWidget() == sheet->TabRespGrid && sheet->dbgSelect->model()->rowCount() == 8,
           "the rows");
    gallery.shoot(sheet, QStringLiteral("worksheet_rows"));
    run(*sheet, QStringLiteral("update emp set sal = sal * 1.1\n where deptno = 10"));
    expect(sheet->pcResp->currentWidget() == sheet->TabRespSQL &&
               sheet->meRespSQL->toPlainText() == main.nizDone + QStringLiteral("\n3 rows processed"),
           "the output");
    gallery.shoot(sheet, QStringLiteral("worksheet_output"));
    run(*sheet, QStringLiteral("-- salaries of the staff\nselect ename, salary\n  from emp"));
    expect(sheet->pcResp->currentWidget() == sheet->TabRespError && sheet->meRespError->toPlainText().contains("***"),
           "the error");
    gallery.shoot(sheet, QStringLiteral("worksheet_error"));

    main.currOwner = QStringLiteral("SCOTT");
    sheet->ExecuteFunction1->trigger();
    TWsProcPage* procedures = sheet->tabProcFunc;
    procedures->tvSQL->expandAll();
    QTreeWidgetItem* function = procedures->tnFunc->child(0);
    procedures->tvSQL->setCurrentItem(function);
    procedures->tvSQLClick(function);
    procedures->sgParams->item(1, 3)->setText(QStringLiteral("17.12.1980"));
    procedures->btInsertClick();
    expect(sheet->meWork->text().contains(QStringLiteral("dbms_output.put_line")), "the call block");
    gallery.shoot(sheet, QStringLiteral("worksheet_procedures"));

    sheet->PrepareSelectStatement1->trigger();
    TWsTablePage* tables = sheet->tabTabela;
    tables->edUserTabela->setText(QStringLiteral("SCOTT"));
    tables->cbTabelaEnter();
    tables->cbTabela->setCurrentText(QStringLiteral("EMP"));
    tables->cbTabelaChange();
    tables->sgColumnsClick(1, 0);
    tables->sgColumnsClick(2, 0);
    tables->btStavek->click();
    expect(sheet->meWork->text().contains(QStringLiteral("from SCOTT.EMP")), "the select statement");
    gallery.shoot(sheet, QStringLiteral("worksheet_select"));

    sheet->btRollback->click();
    run(*sheet, QStringLiteral("select p.rowid, p.id, p.pict from pictures p"));
    bool viewerShot = false;
    QTimer::singleShot(0, [&gallery, &viewerShot] {
        auto* viewer = qobject_cast<TfmGetPict*>(QApplication::activeModalWidget());
        if (!viewer)
            return;
        viewer->resize(360, 300);
        gallery.shoot(viewer, QStringLiteral("blob_viewer"));
        viewerShot = true;
        viewer->btExit->click();
    });
    showGetPict(main, sheet->dsDynWork, QStringLiteral("PICT"), sheet);
    expect(viewerShot, "the BLOB viewer");
    sheet->btRollback->click();
    sheet->close();
    processEvents();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: mivo_gallery <output folder>\n", stderr);
        return 2;
    }
    const QString folder = arguments.at(1);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    try {
        EditorFixture fixture;
        fixture.scriptLogon();
        scriptDatabase(fixture);
        writeFixtureFiles(fixture);

        Gallery gallery(folder);
        TfmMain main;
        fmMain = &main;
        auto prompts = std::make_unique<RecordingPrompts>();
        RecordingPrompts* recorded = prompts.get();
        main.setPrompts(std::move(prompts));
        registerEditorWindows(main);

        shootLogonAndMain(gallery, main);
        shootSettings(gallery, main);
        shootWorksheet(gallery, main);
        main.close();
        fmMain = nullptr;

        const QStringList problems = recorded->errors + fixture.unmatched;
        for (const QString& problem : problems)
            std::fprintf(stderr, "unexpected: %s\n", qPrintable(problem));
        QTextStream out(stdout);
        for (const QString& path : gallery.written())
            out << path << '\n';
        return problems.isEmpty() ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mivo_gallery: %s\n", error.what());
        return 1;
    }
}
