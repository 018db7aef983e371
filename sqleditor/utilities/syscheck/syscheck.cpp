/*
 * Runs a chain of checks on an Oracle database and its disks and collects the lines of a report in
 * meVhod. Each query is started through wait with a continuation that handles the rows and then
 * calls the next step, so the steps run one after another and can share quDynSistem. The chain
 * leads from btSistemClick through the report head, the SHRANI.SHR copy, archiving, disks,
 * tablespaces, constraints, scripts and row counts to finish, which writes the report. An error
 * that ends the run goes to stop instead. Bad findings gather in failed_, which goes into the
 * report's file name.
 */
#include "sqleditor/utilities/syscheck/syscheck.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/text/legacyfolders.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace sysreport;

namespace {

const char* const kHeadSql = "select val1_107 value from vesk.pr107par where attr_007=:ime";
const char* const kDataFilesSql = "select file_name from dba_data_files order by file_name";
const char* const kParameterSql = "select value from v$parameter where name=:name";
const char* const kLogModeSql = "select log_mode from v$database";
// The outer join keeps a tablespace that has no row in dba_free_space, and nvl shows its free
// space as 0. Sizes are in megabytes: 52428800 bytes print as 50.00. The sort uses the formatted
// text, which the mask pads with blanks to one width, so in a binary sort it follows the numbers,
// least free space first.
const char* const kTablespaceSql =
    "select a.tablespace_name, to_char(a.velikost, '999,999.99') velikost, to_char(nvl(b.prosto, 0), '999,999.99') prosto\n"
    "  from (select tablespace_name, sum(bytes) / 1048576 velikost from dba_data_files\n"
    "         where tablespace_name like 'VESK%' group by tablespace_name) a,\n"
    "       (select tablespace_name, sum(bytes) / 1048576 prosto from dba_free_space\n"
    "         where tablespace_name like 'VESK%' group by tablespace_name) b\n"
    " where b.tablespace_name(+) = a.tablespace_name\n"
    " order by 3";
// Constraint type R is a foreign key, so disabled checks or primary keys are not listed.
const char* const kConstraintSql =
    "select table_name,constraint_name,r_constraint_name from dba_constraints where owner in ('VESK','RUZIVI') and "
    "status='DISABLED' and  constraint_type='R' order by table_name";
// The grouping lists a script once however often it was recorded.
const char* const kScriptSql = "select script_name from mivo_util.mivo_exs  group by script_name order by script_name desc";
const char* const kTablesSql = "select owner,table_name from dba_tables where owner in ('VESK','RUZIVI')  order by table_name";

const char* const kRed = "color: red";
const char* const kGreen = "color: green";

// The mount folder holding `path`, from its nearest folder that exists on this system.
QString mountOf(const QString& path)
{
    QFileInfo info(path);
    // If only /a exists, /a/b/c.dbf climbs to /a/b and then to /a, where the loop stops. The
    // second test ends the climb at the root, whose parent is itself.
    while (!info.exists() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    const QStorageInfo storage(info.absoluteFilePath());
    return storage.isValid() ? storage.rootPath() : QStringLiteral("/");
}

// A mount that is invalid or not ready gives an empty DiskSpace; diskSection prints a line only
// for a size above zero. The free figure is what the current user may use, which can be less than
// all free bytes.
DiskSpace spaceOfMount(const QString& mount)
{
    const QStorageInfo storage(mount);
    if (!storage.isValid() || !storage.isReady())
        return {};
    return {storage.bytesTotal(), storage.bytesAvailable()};
}

// Total size of the plain files in a folder (no subfolders).
qint64 folderSize(const QString& folder)
{
    qint64 total = 0;
    // A folder that does not exist lists nothing, so its size is 0. Hidden files have to be asked
    // for by flag.
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        total += file.size();
    return total;
}

} // namespace

// Builds the window without touching the database; the first query waits for btSistemClick.
TfmSysCheck::TfmSysCheck(TfmMain& context, QWidget* parent) : EditorWindow<QDialog>(context, WindowClose::Hide, parent)
{
    setObjectName(QStringLiteral("fmSysCheck"));
    setWindowFlag(Qt::Window);
    resize(560, 420);
    // The later steps ask for mounts and disk space through these two members, so replacing them
    // changes the source for the whole run.
    fileSystemOf = mountOf;
    spaceOf = spaceOfMount;
    // Empty when the variable is not set, a case that diskSection tests for.
    oracleHome = qEnvironmentVariable("ORACLE_HOME");
    using namespace windowparts;
    laNaslov = label(this, QStringLiteral("laNaslov"));
    QFont title = laNaslov->font();
    title.setBold(true);
    title.setPointSize(title.pointSize() + 4);
    laNaslov->setFont(title);
    laShrani = label(this, QStringLiteral("laShrani"));
    laShraniSHR = label(this, QStringLiteral("laShraniSHR"));
    edShrani = lineEdit(this, QStringLiteral("edShrani"));
    edShraniSHR = lineEdit(this, QStringLiteral("edShraniSHR"));
    btSistem = button(this, QStringLiteral("btSistem"), QString());
    btKonec = button(this, QStringLiteral("btKonec"), QString());
    tiStart = new QTimer(this);
    tiStart->setInterval(100);
    connect(tiStart, &QTimer::timeout, this, &TfmSysCheck::tiStartTimer);
    laDatotekaShr = label(this, QStringLiteral("laDatotekaShr"));
    laOracle = label(this, QStringLiteral("laOracle"));
    laZasedenost = label(this, QStringLiteral("laZasedenost"));
    laUkinjeniKonstrainti = label(this, QStringLiteral("laUkinjeniKonstrainti"));
    laZapisi = label(this, QStringLiteral("laZapisi"));
    laDatotekaShrOpoz = label(this, QStringLiteral("laDatotekaShrOpoz"));
    laOracleOpoz = label(this, QStringLiteral("laOracleOpoz"));
    laZasedenostOpoz = label(this, QStringLiteral("laZasedenostOpoz"));
    laUkinjeniKonstraintiOpoz = label(this, QStringLiteral("laUkinjeniKonstraintiOpoz"));
    laZapisiOpoz = label(this, QStringLiteral("laZapisiOpoz"));
    laKonec = label(this, QStringLiteral("laKonec"));
    // Two sets on one session: quDynSistem serves the sections and quDynSistem1 the row counts.
    quDynSistem = new oracle::DataSet(fmMain.osOracle, this);
    quDynSistem->setReadOnly(true);
    quDynSistem->setQueryAllRecords(true);
    quDynSistem1 = new oracle::DataSet(fmMain.osOracle, this);
    quDynSistem1->setReadOnly(true);
    // A batch's counts are read to their end on the worker: a full batch leaves no fetch to the window.
    quDynSistem1->setQueryAllRecords(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(laNaslov, 0, Qt::AlignHCenter);
    auto* files = new QGridLayout;
    files->addWidget(laShrani, 0, 0);
    files->addWidget(edShrani, 0, 1);
    files->addWidget(laShraniSHR, 1, 0);
    files->addWidget(edShraniSHR, 1, 1);
    layout->addLayout(files);
    auto* sections = new QGridLayout;
    const QList<QPair<QLabel*, QLabel*>> rows = {{laDatotekaShr, laDatotekaShrOpoz},
                                                 {laOracle, laOracleOpoz},
                                                 {laZasedenost, laZasedenostOpoz},
                                                 {laUkinjeniKonstrainti, laUkinjeniKonstraintiOpoz},
                                                 {laZapisi, laZapisiOpoz}};
    for (int row = 0; row < rows.size(); ++row) {
        sections->addWidget(rows.at(row).first, row, 0);
        sections->addWidget(rows.at(row).second, row, 1);
    }
    sections->setColumnStretch(1, 1);
    layout->addLayout(sections);
    layout->addWidget(laKonec, 0, Qt::AlignHCenter);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSistem);
    buttons->addWidget(btKonec);
    layout->addLayout(buttons);

    wait = new WindowWait(this);
    wait->setSessionControls({btSistem});
    connect(btSistem, &QPushButton::clicked, this, [this] { fmMain.prompts().reportErrors(this, [this] { btSistemClick(); }); });
    connect(btKonec, &QPushButton::clicked, this, &QWidget::close);
    // setTexts uses wait and the labels and buttons, so nothing that may call it can come before
    // this point.
    createWindow();
}

// Captions follow the chosen language, while the section headings put into meVhod are fixed text
// and stay the same in both.
void TfmSysCheck::setTexts()
{
    setWindowTitle(text("Oracle check", "ORACLE - pregled"));
    laNaslov->setText(text("SISTEM,ORACLE VIEW", "PREGLED SISTEMA,ORACLE BAZE"));
    laDatotekaShr->setText(text("Backup file (SHRANI.SHR) ", "Datoteka za iskanje (SHRANI.SHR)"));
    laOracle->setText(QStringLiteral("ORACLE "));
    laZasedenost->setText(text("Disk free space", "Zasedenost diskov"));
    laUkinjeniKonstrainti->setText(text("Disabled constraints", "Ukinjeni konstrainti"));
    laZapisi->setText(text("Nr.of records in tables", "Število zapisov v tabelah"));
    laShrani->setText(text("Save to:", "Shrani v:"));
    laShraniSHR->setText(text("save SHRANI.SHR to:", "SHRANI.SHR kopiraj v:"));
    btSistem->setText(text("&Start", "&Začni"));
    btKonec->setText(text("Exit", "&Konec"));
    wait->setTexts(text("Running ... %1 s (Esc breaks)", "Poizvedba teče ... %1 s (Esc prekine)"), text("Break", "Prekini"));
}

// An unattended run is started by the timer, not from here, so that showEvent returns first: the
// run may end at once in stop, which can close the window.
void TfmSysCheck::showEvent(QShowEvent* event)
{
    EditorWindow<QDialog>::showEvent(event);
    if (pAuto)
        tiStart->start();
}

bool TfmSysCheck::running() const
{
    return wait->running();
}

void TfmSysCheck::tiStartTimer()
{
    // The timer repeats every 100 ms, so it is stopped before the run; otherwise it would start
    // another run after this one ended.
    tiStart->stop();
    btSistemClick();
}

// A good result is green text in either mode. The background flag matters only for a bad one:
// white on red with it, red text without it.
void TfmSysCheck::showResult(QLabel* label, const QString& text, bool good, bool background)
{
    label->setText(text);
    if (background && !good)
        label->setStyleSheet(QStringLiteral("background: red; color: white"));
    else
        label->setStyleSheet(QLatin1String(good ? kGreen : kRed));
}

// Opens a report section and turns its caption red until sectionDone resets it, so the two calls
// must be paired. The caption is null for sections that have no label in the window.
void TfmSysCheck::section(QLabel* caption, const QString& heading)
{
    if (caption)
        caption->setStyleSheet(QLatin1String(kRed));
    meVhod << sectionHead(heading);
}

void TfmSysCheck::sectionDone(QLabel* caption)
{
    if (caption)
        caption->setStyleSheet(QString());
    meVhod << sectionEnd();
}

// Catches errors thrown while the query is being set up or started. Errors that come with the
// answer arrive later, outside this try block, and are handled in start.
void TfmSysCheck::read(oracle::DataSet& set, const QString& sql, const QList<QPair<QString, QString>>& binds,
                       bool ignoreErrors, Rows then)
{
    try {
        start(set, sql, binds, ignoreErrors, std::move(then));
    } catch (const oracle::OracleError& error) {
        stop(error.text());
    }
}

void TfmSysCheck::start(oracle::DataSet& set, const QString& sql, const QList<QPair<QString, QString>>& binds,
                        bool ignoreErrors, Rows then)
{
    set.close();
    set.setSQL(sql);
    // The set is shared by consecutive queries, so binds left from the previous one must go before
    // new ones are declared.
    set.deleteVariables();
    for (const auto& [name, value] : binds) {
        set.declareVariable(name, oracle::VariableType::String);
        set.setVariable(name, value);
    }
    wait->open(set, [this, &set, ignoreErrors, then](const oracle::RunAnswer& answer) {
        // ignoreErrors forgives a failed query but not a broken one: a break ends the whole run.
        if (answer.failed() && (answer.broken() || !ignoreErrors))
            return stop(answer.error->text(), answer.broken());
        // After a forgiven failure the set is closed, so the continuation finds active() false and
        // takes its empty value.
        if (answer.failed())
            set.close();
        // The continuation runs when the answer comes, after read has returned, so it needs its
        // own catch to lead Oracle errors to stop.
        try {
            then(set);
        } catch (const oracle::OracleError& error) {
            stop(error.text());
        }
    });
}

// A failed query and a parameter without a row both give empty text, so a missing view or
// parameter does not end the run.
void TfmSysCheck::readParameter(const QString& name, std::function<void(const QString&)> then)
{
    read(*quDynSistem, QLatin1String(kParameterSql), {{QStringLiteral("name"), name}}, true,
         [then](oracle::DataSet& set) {
             then(set.active() && !set.eof() ? set.fields().at(0)->asString() : QString());
         });
}

void TfmSysCheck::btSistemClick()
{
    // Ignores a second start while a query is under way, since the steps share their sets and
    // lists.
    if (wait->running())
        return;
    // Both names are checked before any work, because the copy is written early and the report
    // only at the end.
    if (edShrani->text().trimmed().isEmpty() || edShraniSHR->text().trimmed().isEmpty()) {
        outcome_ = {};
        return stop(text("Give the names of the report and of the SHRANI.SHR copy.",
                         "Vpišite imeni poročila in kopije SHRANI.SHR."));
    }
    outcome_ = {};
    // Holds the name for a run without bad findings; finish replaces it with the name it really
    // wrote.
    outcome_.reportFile = LegacyFolders::map(markedName(edShrani->text(), false));
    failed_ = false;
    meVhod.clear();
    counts_.clear();
    tables_.clear();
    for (QLabel* label : {laDatotekaShrOpoz, laOracleOpoz, laZasedenostOpoz, laUkinjeniKonstraintiOpoz, laZapisiOpoz,
                          laKonec}) {
        label->clear();
        label->setStyleSheet(QString());
    }
    readHead(0, {});
}

// Reads one head value per call and calls itself from the continuation with the next index. A
// failed or empty read still appends an empty string, so values stays in step with names, and at
// index 4 the positions 0 to 3 are all filled.
void TfmSysCheck::readHead(int index, QStringList values)
{
    static const QStringList names = {QStringLiteral("aiOrganization"), QStringLiteral("aiAddress"),
                                      QStringLiteral("aiCity"), QStringLiteral("aiPhone")};
    if (index == names.size()) {
        head_ = reportHead(values.at(0), values.at(1), values.at(2), values.at(3));
        // The main window gets its own copy of the head, apart from the lines gathered in this
        // window's meVhod.
        fmMain.meVhod = head_;
        return historyStep();
    }
    read(*quDynSistem, QLatin1String(kHeadSql), {{QStringLiteral("ime"), names.at(index)}}, true,
         [this, index, values](oracle::DataSet& set) mutable {
             values << (set.active() && !set.eof() ? set.fields().at(0)->asString() : QString());
             readHead(index + 1, values);
         });
}

// Looks for history files on both drives, takes the newest and writes the SHRANI.SHR copy. A file
// that is missing or cannot be read does not end the run; the problem is passed on and shapes the
// result. A copy that cannot be saved does end it.
void TfmSysCheck::historyStep()
{
    laDatotekaShr->setStyleSheet(QLatin1String(kRed));
    QList<HistoryFile> files;
    for (const char* drive : {"c:\\", "d:\\"})
        files << findHistoryFiles(LegacyFolders::map(QLatin1String(drive)));
    const std::optional<HistoryFile> found = newest(files);
    QStringList lines;
    QString problem;
    if (found) {
        try {
            lines = TextFile::load(found->path).lines;
        } catch (const TextFileError& error) {
            problem = QString::fromLocal8Bit(error.what());
        }
    }
    // The qualifier is needed, because inside the class the plain name finds this member function.
    const HistoryStep step = sysreport::historyStep(head_, found, lines, problem);
    // step.failed marks the name of the copy and colours its label, but leaves failed_ alone, so
    // the report's name does not depend on it.
    const QString copy = LegacyFolders::map(markedName(copyName(edShraniSHR->text()), step.failed));
    try {
        TextFile::save(copy, step.copy);
    } catch (const TextFileError& error) {
        laDatotekaShr->setStyleSheet(QString());
        return stop(QString::fromLocal8Bit(error.what()));
    }
    outcome_.copyWritten = true;
    outcome_.copyFile = copy;
    showResult(laDatotekaShrOpoz, step.result, !step.failed, true);
    laDatotekaShr->setStyleSheet(QString());
    // These are the first lines of the report: meVhod was cleared at the start and no section has
    // been opened yet.
    meVhod << head_;
    oracleSection();
}

void TfmSysCheck::oracleSection()
{
    section(laOracle, QStringLiteral("ORACLE - SPLOŠNO   "));
    read(*quDynSistem, QLatin1String(kDataFilesSql), {}, false, [this](oracle::DataSet& set) {
        QStringList dataFiles;
        for (set.first(); !set.eof(); set.next())
            dataFiles << set.fields().at(0)->asString();
        // Keeps each file system once, in order of first appearance: files on /u01, /u02 and /u01
        // again give /u01, /u02. The Oracle home is not part of this list, which later decides
        // which disks are tested for being full.
        QStringList dataSystems;
        for (const QString& file : dataFiles) {
            const QString system = fileSystemOf(file);
            if (!dataSystems.contains(system))
                dataSystems << system;
        }
        const QStringList systems = fileSystems(dataFiles, oracleHome, fileSystemOf);
        QString used = QStringLiteral("ORACLE UPORABLJA DISKE: ");
        for (const QString& system : systems)
            used += QStringLiteral("  ") + system;
        meVhod << used;
        // Has to come after the rows are copied, because the next step closes and reuses the same
        // set.
        archivingLines(dataSystems);
    });
}

// Finds the archiving state in up to three queries, each started from the continuation of the one
// before. Archiving that is off shows as a red result but does not set failed_.
void TfmSysCheck::archivingLines(const QStringList& dataFileSystems)
{
    readParameter(QStringLiteral("log_archive_start"), [this, dataFileSystems](const QString& start) {
        const auto withMode = [this, start, dataFileSystems](const QString& mode) {
            const Archiving state = archiving(start, mode);
            readParameter(QStringLiteral("standby_archive_dest"), [this, state, dataFileSystems](const QString& dest) {
                meVhod << QStringLiteral("ARHIVIRANJE : ") + state.shown;
                meVhod << QStringLiteral("POT ZA ARHIVIRANJE : ") + archivePath(oracleHome, dest);
                // The folder is measured only when archiving is on; otherwise the report shows
                // zero use.
                const qint64 used = state.on ? folderSize(LegacyFolders::map(QStringLiteral("c:\\prenos\\"))) : 0;
                meVhod << QStringLiteral("ARHIVIRANJE ZASEDE : ") + megabytes(used) + QStringLiteral(" Mb");
                showResult(laOracleOpoz, state.on ? QStringLiteral("VKLOPLJENO") : QStringLiteral("ARHIVIRANJE NI VKLOPLJENO"),
                           state.on);
                sectionDone(laOracle);
                diskSection(dataFileSystems);
            });
        };
        // A parameter with a value settles the matter without a log mode. With an empty one,
        // log_mode from v$database is read and passed on beside it.
        if (!start.isEmpty())
            return withMode(QString());
        read(*quDynSistem, QLatin1String(kLogModeSql), {}, true, [withMode](oracle::DataSet& set) {
            withMode(set.active() && !set.eof() ? set.fields().at(0)->asString() : QString());
        });
    });
}

void TfmSysCheck::diskSection(const QStringList& dataFileSystems)
{
    section(laZasedenost, QStringLiteral("ZASEDENOST (DISKI) "));
    QStringList systems = dataFileSystems;
    // The file system of the Oracle home is added for the listing unless a data file already
    // brought it in.
    if (!oracleHome.isEmpty() && !systems.contains(fileSystemOf(oracleHome)))
        systems << fileSystemOf(oracleHome);
    for (const QString& system : systems) {
        const DiskSpace space = spaceOf(system);
        if (space.size > 0)
            meVhod << diskLine(system, space);
    }
    // Only the data files' systems are judged, so a full disk that holds just the Oracle home is
    // listed above but does not fail the run.
    const QStringList full = fullDisks(dataFileSystems, spaceOf);
    if (full.isEmpty()) {
        showResult(laZasedenostOpoz, QStringLiteral("OK"), true);
    } else {
        failed_ = true;
        // This local hides the member function text() up to the end of the block.
        QString text = QStringLiteral("ZASEDENI DISKI ");
        for (const QString& system : full)
            text += QStringLiteral("  ") + system;
        showResult(laZasedenostOpoz, text, false);
    }
    sectionDone(laZasedenost);
    tablespaceSection();
}

// The section has no label of its own, so both section and sectionDone get null.
void TfmSysCheck::tablespaceSection()
{
    section(nullptr, QStringLiteral("ZASEDENOST (TABLESPACE) ) "));
    read(*quDynSistem, QLatin1String(kTablespaceSql), {}, false, [this](oracle::DataSet& set) {
        for (set.first(); !set.eof(); set.next())
            meVhod << tablespaceLine(set.fields().at(0)->asString(), set.fields().at(1)->asString(),
                                     set.fields().at(2)->asString());
        sectionDone(nullptr);
        constraintSection();
    });
}

void TfmSysCheck::constraintSection()
{
    section(laUkinjeniKonstrainti, QStringLiteral("IZKLOPLJENI KOSTRAINTI "));
    read(*quDynSistem, QLatin1String(kConstraintSql), {}, false, [this](oracle::DataSet& set) {
        bool any = false;
        for (set.first(); !set.eof(); set.next()) {
            any = true;
            meVhod << constraintLine(set.fields().at(0)->asString(), set.fields().at(1)->asString(),
                                     set.fields().at(2)->asString());
        }
        // One disabled foreign key is enough to mark the whole run as failed.
        if (any)
            failed_ = true;
        showResult(laUkinjeniKonstraintiOpoz, any ? QStringLiteral("NOK") : QStringLiteral("OK"), !any);
        sectionDone(laUkinjeniKonstrainti);
        scriptSection();
    });
}

void TfmSysCheck::scriptSection()
{
    section(nullptr, QStringLiteral("IZVEDENE SKRIPTE "));
    read(*quDynSistem, QLatin1String(kScriptSql), {}, false, [this](oracle::DataSet& set) {
        for (set.first(); !set.eof(); set.next())
            meVhod << set.fields().at(0)->asString();
        sectionDone(nullptr);
        countSection();
    });
}

void TfmSysCheck::countSection()
{
    section(laZapisi, QStringLiteral("ŠTEVILO ZAPISOV V TABELAH"));
    read(*quDynSistem, QLatin1String(kTablesSql), {}, false, [this](oracle::DataSet& set) {
        // The full list is copied before the set closes, as countNext works by index into tables_
        // across many queries.
        for (set.first(); !set.eof(); set.next())
            tables_.append({set.fields().at(0)->asString(), set.fields().at(1)->asString()});
        set.close();
        laZapisiOpoz->setStyleSheet(QLatin1String(kGreen));
        countNext(0, kCountBatch);
    });
}

// Counts tables in batches, one union query at a time, and calls itself with the next start until
// index reaches the number of tables. An empty list goes straight to the closing lines.
void TfmSysCheck::countNext(int index, int batch)
{
    if (index == tables_.size()) {
        for (const TTableInfo& table : largestFirst(counts_))
            meVhod << countLine(table);
        counts_.clear();
        showResult(laZapisiOpoz, QStringLiteral("OK"), true);
        sectionDone(laZapisi);
        return finish();
    }
    // The last batch is cut short: 25 tables in batches of 10 run as 0 to 9, 10 to 19 and 20 to
    // 24.
    const int end = std::min<int>(index + batch, int(tables_.size()));
    laZapisiOpoz->setText(tables_.at(index).second);
    QStringList parts;
    // The column n carries the position within the batch, because a union all promises no row
    // order. For the batch starting at 10, table 12 is selected with n = 2.
    for (int at = index; at < end; ++at)
        parts << QStringLiteral("select %1 n, count(*) stevec from ").arg(at - index) +
                     dictionaryName(tables_.at(at).first) + QLatin1Char('.') + dictionaryName(tables_.at(at).second);
    quDynSistem1->close();
    quDynSistem1->setSQL(parts.join(QStringLiteral("\nunion all\n")));
    quDynSistem1->deleteVariables();
    const auto counted = [this, index, end, batch](const oracle::RunAnswer& answer) {
        // A break is not retried. With one table left in the query the failure falls through to
        // the next test, which ends the run and names the table.
        if (answer.failed() && !answer.broken() && end - index > 1)
            return countNext(index, 1); // one table at a time, to name the one that cannot be counted
        if (answer.failed()) {
            const QString table = tables_.at(index).first + QLatin1Char('.') + tables_.at(index).second;
            return stop(answer.broken() ? answer.error->text() : table + QStringLiteral(": ") + answer.error->text(),
                        answer.broken());
        }
        // A count cannot be negative, so -1 marks a table whose row has not arrived.
        QList<qint64> read(end - index, -1);
        for (quDynSistem1->first(); !quDynSistem1->eof(); quDynSistem1->next()) {
            const qint64 n = quDynSistem1->fields().at(0)->asInteger();
            if (n >= 0 && n < read.size())
                read[n] = quDynSistem1->fields().at(1)->asInteger();
        }
        quDynSistem1->close();
        // A gap ends the run, so no table enters the report with a made-up count.
        if (read.contains(-1))
            return stop(QStringLiteral("The server gave no count for ") + tables_.at(index + read.indexOf(-1)).first +
                        QLatin1Char('.') + tables_.at(index + read.indexOf(-1)).second);
        for (int at = index; at < end; ++at)
            counts_.append({tables_.at(at).first + QLatin1Char('.') + tables_.at(at).second, read.at(at - index)});
        // After a table counted alone, the next call tries a full batch again. If table 3 cannot
        // be counted, tables 0, 1 and 2 each pass alone between failing batches, and then table 3
        // fails alone and is named.
        countNext(end, batch == 1 && end - index == 1 && index + 1 < tables_.size() ? kCountBatch : batch);
    };
    // This query does not go through read, as its failures need the retry above, so errors thrown
    // at the start are caught here.
    try {
        wait->open(*quDynSistem1, counted);
    } catch (const oracle::OracleError& error) {
        stop(error.text());
    }
}

// The report is written only here, when all sections are done, so a run that stops earlier leaves
// no report of its own. The name is built again because failed_ may have changed since the start.
void TfmSysCheck::finish()
{
    const QString name = LegacyFolders::map(markedName(edShrani->text(), failed_));
    try {
        TextFile::save(name, meVhod);
    } catch (const TextFileError& error) {
        return stop(QString::fromLocal8Bit(error.what()));
    }
    // The outcome is complete before runEnded is emitted, so a receiver can read it at once.
    outcome_.reportWritten = true;
    outcome_.reportFile = name;
    outcome_.finished = true;
    showResult(laKonec, QStringLiteral("KONČANO"), !failed_);
    emit runEnded();
    if (pAuto && NoDisplay::active())
        close();
}

// Ends the run from any step: resets the captions, drops the gathered lines and keeps the message
// in the outcome. A copy already written stays on disk, and copyWritten still says so.
void TfmSysCheck::stop(const QString& message, bool broken)
{
    for (QLabel* caption : {laDatotekaShr, laOracle, laZasedenost, laUkinjeniKonstrainti, laZapisi})
        caption->setStyleSheet(QString());
    // Finished means that the run has ended, not that it succeeded; reportWritten and the message
    // tell the two apart.
    outcome_.finished = true;
    outcome_.message = message;
    meVhod.clear();
    counts_.clear();
    // No dialog follows a break, which the user asked for, nor an unattended run without a
    // display, where nobody could close it.
    if (!broken && (!pAuto || !NoDisplay::active()))
        fmMain.prompts().error(this, message);
    emit runEnded();
    if (pAuto && NoDisplay::active())
        close();
}

void TfmSysCheck::closeEvent(QCloseEvent* event)
{
    // Closing breaks the report under way: nothing is written after the window has gone.
    if (wait->running())
        wait->breakRun();
    EditorWindow<QDialog>::closeEvent(event);
}

TfmSysCheck::RunOutcome TfmSysCheck::runUnattended(TfmMain& context, const QString& report, const QString& copy,
                                                   QWidget* parent)
{
    TfmSysCheck window(context, parent);
    // Must be set before exec, because showEvent reads it to decide whether to start the timer.
    window.pAuto = true;
    window.edShrani->setText(report);
    window.edShraniSHR->setText(copy);
    // Blocks until the window closes. Without a display finish and stop close it themselves; with
    // one it stays open until the user closes it.
    window.exec();
    RunOutcome result = window.outcome();
    // Neither finish nor stop has completed the outcome, so the caller gets a message in place of
    // an unexplained empty result.
    if (!result.finished)
        result.message = QStringLiteral("the window closed before the report was written");
    return result;
}
