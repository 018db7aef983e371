#include "sqleditor/core/versioncheck/checkversion.h"

#include "common/messagedlg.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"
#include "sqleditor/core/versioncheck/versionfile.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

const QStringList kObjectsSql{
    QStringLiteral("select object_type,object_name,timestamp  from all_objects"),
    QStringLiteral("  where owner=:upor and"),
    QStringLiteral("   object_type in ('TRIGGER','PROCEDURE','FUNCTION','PACKAGE','PACKAGE BODY') "),
    QStringLiteral("order by object_type,object_name")};
const QStringList kSourceSql{QStringLiteral("select name,type,text from all_source"),
                             QStringLiteral("  where owner=:upor  "),
                             QStringLiteral("       and instr(text,'MIVO_VERSION')<>0"),
                             QStringLiteral("order by type,name")};
const QStringList kTriggerSql{QStringLiteral("select trigger_name,trigger_body from all_triggers"),
                              QStringLiteral("  where owner=:upor  "), QStringLiteral("order by trigger_name")};
// Read whole on the worker: the window walks every row.
oracle::DataSet* ownerQuery(QObject* parent, oracle::Session* session, const char* name, const QStringList& sql)
{
    auto* query = new oracle::DataSet(session, parent);
    query->setObjectName(QString::fromLatin1(name));
    query->setSQL(sql);
    query->setReadOnly(true);
    query->setQueryAllRecords(true);
    query->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    return query;
}

// Upper-cases what is typed, keeping the caret.
void upperCaseInput(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int caret = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(caret);
    });
}

} // namespace

TfmCheckVersion::TfmCheckVersion(TfmMain& context, QWidget* parent)
    : EditorWindow(context, WindowClose::Free, parent)
{
    quObjekti = ownerQuery(this, context.osOracle, "quObjekti", kObjectsSql);
    quVerObjekti = ownerQuery(this, context.osOracle, "quVerObjekti", kSourceSql);
    quVerTrigger = ownerQuery(this, context.osOracle, "quVerTrigger", kTriggerSql);
    tiEnd = new QTimer(this);
    tiEnd->setInterval(100);
    tiEnd->setSingleShot(true);
    connect(tiEnd, &QTimer::timeout, this, &QWidget::close);
    buildLayout();
    paWait = new WindowWait(this);
    paWait->setSessionControls({btStart, brShowVersion, btCrVerFile});
    createWindow();

    pObjects = fmMain.currVerType;
    pUser = fmMain.currVerOwner.toUpper();
    pFile = fmMain.currVerFile;
    pAuto = false;
    resize(720, 560);
}

TfmCheckVersion::~TfmCheckVersion() = default;

void TfmCheckVersion::buildLayout()
{
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("tabTest"));
    tabs->addTab(page, QString());
    auto* layout = new QVBoxLayout(page);

    auto* form = new QFormLayout;
    auto edit = [page](const char* name) {
        auto* line = new QLineEdit(page);
        line->setObjectName(QString::fromLatin1(name));
        return line;
    };
    edOwner = edit("edOwner");
    edOwner->setText(QStringLiteral("VESK"));
    upperCaseInput(edOwner);
    edVerFile = edit("edVerFile");
    edVerFile->setText(defaultVersionFile());
    edType = edit("edType");
    edType->setText(kDefaultTypes);
    upperCaseInput(edType);
    for (QLineEdit* line : {edOwner, edVerFile, edType}) {
        auto* label = new QLabel(page);
        label->setBuddy(line);
        m_labels.append(label);
        form->addRow(label, line);
    }
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto button = [page, buttons](const char* name) {
        auto* push = new QPushButton(page);
        push->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(push);
        return push;
    };
    btStart = button("btStart");
    brShowVersion = button("brShowVersion");
    btCrVerFile = button("btCrVerFile");
    cbTimestamp = new QCheckBox(page);
    cbTimestamp->setObjectName(QStringLiteral("cbTimestamp"));
    buttons->addWidget(cbTimestamp);
    buttons->addStretch();
    btExit = button("btExit");
    layout->addLayout(buttons);

    laStat = new QLabel(page);
    laStat->setObjectName(QStringLiteral("laStat"));
    layout->addWidget(laStat);
    sgRes = new QTableWidget(0, 4, page);
    sgRes->setObjectName(QStringLiteral("sgRes"));
    sgRes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgRes->verticalHeader()->hide();
    sgRes->horizontalHeader()->setStretchLastSection(true);
    sgRes->hide();
    layout->addWidget(sgRes, 1);
    setCentralWidget(tabs);

    connect(btStart, &QPushButton::clicked, this, [this] { checked([this] { btStartClick(); }); });
    connect(brShowVersion, &QPushButton::clicked, this, [this] { checked([this] { brShowVersionClick(); }); });
    connect(btCrVerFile, &QPushButton::clicked, this, [this] { checked([this] { btCrVerFileClick(); }); });
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(edOwner, &QLineEdit::editingFinished, this, [this] { fmMain.currVerOwner = edOwner->text(); });
    connect(edVerFile, &QLineEdit::editingFinished, this, [this] { fmMain.currVerFile = edVerFile->text(); });
    connect(edType, &QLineEdit::editingFinished, this, [this] { fmMain.currVerType = edType->text(); });
}

void TfmCheckVersion::setTexts()
{
    setWindowTitle(text("Check VERSION of PL/SQL BLOCKS and EXISTENCE of OBJECTS", "PREVERJANJE VERZIJ PL/SQL OBJEKTOV"));
    static_cast<QTabWidget*>(centralWidget())->setTabText(0, text("Version Test", "Testiranje verzije"));
    m_labels.at(0)->setText(text("Owner:", "Lastnik:"));
    m_labels.at(1)->setText(text("File:", "Datoteka:"));
    m_labels.at(2)->setText(text("Type:", "Tip:"));
    btStart->setText(text("&Compare", "&Primerjaj"));
    brShowVersion->setText(text("&Show Version", "&Verzije"));
    btCrVerFile->setText(text("Create &Ver.File", "&Kreiraj dat."));
    cbTimestamp->setText(text("Compare Timestamp", "Časovna primerjava"));
    btExit->setText(text("Exit", "&Izhod"));
    nizPrep = text("File is Prepared", "Datoteka je pripravljena");
    nizPreparing = text("PREPARING", "PRIPRAVLJAM");
    nizNeObstaja = text("not EXIST", "ne OBSTAJA");
    nizCreating = text("CREATING", "KREIRAM");
    MessCre = text("Creating New Version File. Are You Sure?", "Kreiranje nove verzije. Ali si prepričan?");
    nizEnaka = text("Object Versions are Equal", "Verzije objektov so enake!");
    nizBadLine = text("line cannot be read: %1", "vrstice ni mogoče prebrati: %1");
    paWait->setTexts(text("Running %1 s (Esc breaks)", "Izvajanje %1 s (Esc prekine)"), text("Break", "Prekini"));
    sgRes->setHorizontalHeaderLabels({text("Object Type", "Tip objekta"), text("Object Name", "Ime Objekta"),
                                      text("Expected Version", "Pričakovana verzija"), text("", "Verzija")});
}

void TfmCheckVersion::checked(const std::function<void()>& work)
{
    fmMain.prompts().reportErrors(this, work);
}

void TfmCheckVersion::FormActivate()
{
    if (!firstTime)
        return;
    firstTime = false;
    laStat->clear();
    edOwner->setText(pUser);
    if (!pFile.isEmpty())
        edVerFile->setText(pFile);
    if (!pObjects.isEmpty() && pObjects != QStringLiteral("ALL"))
        edType->setText(pObjects);
    else
        pObjects = kDefaultTypes;
    resetGrid();
    if (pAuto) {
        // Unattended, a failure is shown in the window, which stays open; no box waits for an answer. The
        // window closes itself once the compare's answers found nothing different.
        vseOK = false;
        settle([this] { btStartClick(); });
    }
}

bool TfmCheckVersion::busy() const
{
    return paWait->running();
}

void TfmCheckVersion::settle(const std::function<void()>& work)
{
    if (!pAuto) {
        checked(work);
        return;
    }
    try {
        work();
    } catch (const oracle::OracleError& error) {
        laStat->setText(error.text());
    } catch (const std::exception& error) {
        laStat->setText(QString::fromLocal8Bit(error.what()));
    }
}

void TfmCheckVersion::resetGrid()
{
    sgRes->setRowCount(0);
    sgRes->hide();
}

void TfmCheckVersion::showRows(const QList<VersionRow>& rows)
{
    sgRes->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const VersionRow& result = rows.at(row);
        const QString cells[] = {result.type, result.name, result.expected, result.found};
        for (int column = 0; column < 4; ++column)
            sgRes->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    sgRes->resizeColumnsToContents();
    sgRes->show();
}

void TfmCheckVersion::readWhole(oracle::DataSet* query, const std::function<void()>& row,
                                const std::function<void()>& next)
{
    paWait->open(*query, [this, query, row, next](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            query->close();
            readFailed(answer);
            return;
        }
        for (; !query->eof(); query->next())
            row();
        query->close();
        settle(next);
    });
}

void TfmCheckVersion::readFailed(const oracle::RunAnswer& answer)
{
    laStat->clear();
    if (answer.broken())
        return;
    const oracle::OracleError error = *answer.error;
    settle([&error] { throw error; });
}

void TfmCheckVersion::collectVersions(std::function<void(VersionTable&)> then)
{
    auto table = std::make_shared<VersionTable>(edType->text());
    const QString owner = edOwner->text();
    for (oracle::DataSet* query : {quObjekti, quVerObjekti, quVerTrigger})
        query->setVariable(QStringLiteral("upor"), owner);
    const auto triggers = [this, table, then] {
        readWhole(quVerTrigger,
                  [this, table] {
                      table->addTrigger(quVerTrigger->field(0)->asString(), quVerTrigger->field(1)->value().toString());
                  },
                  [table, then] { then(*table); });
    };
    const auto sources = [this, table, triggers] {
        readWhole(quVerObjekti,
                  [this, table] {
                      table->addSourceLine(quVerObjekti->field(1)->asString(), quVerObjekti->field(0)->asString(),
                                           quVerObjekti->field(2)->value().toString());
                  },
                  triggers);
    };
    readWhole(quObjekti,
              [this, table] {
                  table->addObject(quObjekti->field(0)->asString(), quObjekti->field(1)->asString(),
                                   quObjekti->field(2)->asString());
              },
              sources);
}

void TfmCheckVersion::btStartClick()
{
    resetGrid();
    laStat->setText(nizPreparing);
    vseOK = false;
    try {
        collectVersions([this](VersionTable& table) { compare(table); });
    } catch (...) {
        laStat->clear();
        throw;
    }
}

void TfmCheckVersion::compare(VersionTable& table)
{
    const QString path = edVerFile->text();
    VersionFile file;
    try {
        file = readVersionFile(TextFile::load(path).lines, path);
    } catch (const std::exception&) {
        laStat->clear();
        throw;
    }
    const QList<VersionRow> rows = compareVersions(table, file, cbTimestamp->isChecked(), {nizNeObstaja, nizBadLine});
    laStat->clear();
    if (!rows.isEmpty()) {
        showRows(rows);
        return;
    }
    if (pAuto) {
        fmMain.VersionOK = true;
        vseOK = true;
        tiEnd->start();
    } else {
        IMessageDlg(nizEnaka, mtInformation, {mbOK}, 0);
    }
}

void TfmCheckVersion::brShowVersionClick()
{
    resetGrid();
    laStat->setText(nizPreparing);
    try {
        collectVersions([this](VersionTable& table) {
            laStat->clear();
            showRows(versionRows(table));
        });
    } catch (...) {
        laStat->clear();
        throw;
    }
}

void TfmCheckVersion::btCrVerFileClick()
{
    if (IMessageDlg(MessCre, mtInformation, {mbYes, mbNo}, 0) != mrYes)
        return;
    laStat->setText(nizCreating);
    const QString path = edVerFile->text();
    try {
        collectVersions([this, path](VersionTable& table) {
            try {
                TextFile::save(path, writeVersionFile(table.fileLines(), path));
            } catch (...) {
                laStat->clear();
                throw;
            }
            laStat->setText(nizPrep);
        });
    } catch (...) {
        laStat->clear();
        throw;
    }
}
