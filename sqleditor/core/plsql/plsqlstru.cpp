#include "sqleditor/core/plsql/plsqlstru.h"

#include "sqleditor/core/plsql/sourcefind.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/plsql/editpl.h"
#include "sqleditor/core/plsql/filedialogs.h"
#include "sqleditor/core/plsql/structuretexts.h"
#include "sqleditor/core/plsql/wholereadset.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"
#include "common/windowwait.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

const QStringList kRootTypes{QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE"),
                             QStringLiteral("PACKAGE BODY"), QStringLiteral("TRIGGER")};

} // namespace

TfmplSQLStru::TfmplSQLStru(TfmMain& context, QWidget* parent)
    : EditorWindow<QMainWindow>(context, WindowClose::Free, parent), dialogs_(std::make_shared<FileDialogs>())
{
    setObjectName(QStringLiteral("fmplSQLStru"));
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    auto* top = new QHBoxLayout;
    laOwner = new QLabel(central);
    cbUpor = new QComboBox(central);
    cbUpor->setObjectName(QStringLiteral("cbUpor"));
    cbUpor->setEditable(true);
    cbUpor->setMinimumWidth(140);
    laName = new QLabel(central);
    edObjekt = new QLineEdit(central);
    edObjekt->setObjectName(QStringLiteral("edObjekt"));
    connect(edObjekt, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = edObjekt->cursorPosition();
        edObjekt->setText(text.toUpper());
        edObjekt->setCursorPosition(at);
    });
    laFilter = new QLabel(central);
    edFilter = new QLineEdit(QStringLiteral("%"), central);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    btRefresh = new QPushButton(central);
    btRefresh->setObjectName(QStringLiteral("btRefresh"));
    btExit = new QPushButton(central);
    btExit->setObjectName(QStringLiteral("btExit"));
    for (QWidget* item : std::initializer_list<QWidget*>{laOwner, cbUpor, laName, edObjekt, laFilter, edFilter,
                                                         btRefresh, btExit})
        top->addWidget(item);
    column->addLayout(top);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    tvSQL = new QTreeWidget(splitter);
    tvSQL->setObjectName(QStringLiteral("tvSQL"));
    tvSQL->setHeaderHidden(true);
    for (const QString& type : kRootTypes)
        new QTreeWidgetItem(tvSQL, QStringList{type});
    tnProc = tvSQL->topLevelItem(0);
    tnFunc = tvSQL->topLevelItem(1);
    tnpack = tvSQL->topLevelItem(2);
    tnPackB = tvSQL->topLevelItem(3);
    tnTrigger = tvSQL->topLevelItem(4);
    auto* right = new QWidget(splitter);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    const auto button = [right](const char* name, QStyle::StandardPixmap icon) {
        auto* item = new QToolButton(right);
        item->setObjectName(QLatin1String(name));
        item->setIcon(right->style()->standardIcon(icon));
        item->setAutoRaise(true);
        return item;
    };
    spButton = button("spButton", QStyle::SP_DialogSaveButton);
    SpeedButton1 = button("SpeedButton1", QStyle::SP_FileDialogDetailedView);
    spCopy = button("spCopy", QStyle::SP_FileLinkIcon);
    spSelectAll = button("spSelectAll", QStyle::SP_DialogApplyButton);
    spFind = button("spFind", QStyle::SP_FileDialogContentsView);
    spLarger = button("spLarger", QStyle::SP_ArrowUp);
    spSmaller = button("spSmaller", QStyle::SP_ArrowDown);
    for (QToolButton* item : {spButton, SpeedButton1, spCopy, spSelectAll, spFind, spLarger, spSmaller})
        bar->addWidget(item);
    bar->addStretch();
    rightColumn->addLayout(bar);
    meSource = new QsciScintilla(right);
    meSource->setObjectName(QStringLiteral("meSource"));
    meSource->setUtf8(true);
    meSource->setEolMode(QsciScintilla::EolUnix);
    auto* lexer = new QsciLexerSQL(meSource);
    lexer->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    meSource->setLexer(lexer);
    meSource->setReadOnly(true);
    rightColumn->addWidget(meSource, 1);
    findSource = new SourceFind(meSource, spFind, fmMain.prompts());
    splitter->setStretchFactor(1, 1);
    column->addWidget(splitter, 1);
    setCentralWidget(central);
    resize(860, 560);

    oracle::Session* session = context.osOracle;
    quUsers = wholeReadSet(session, this,
                           {QStringLiteral("SELECT USERNAME FROM ALL_USERS"), QStringLiteral("order by USERNAME")}, {});
    quObjekti = wholeReadSet(session, this,
                        {QStringLiteral("select object_type,object_name,timestamp from all_objects"),
                         QStringLiteral("where owner =:upor  and object_name like :objekt and "),
                         QStringLiteral(" object_type in ('PROCEDURE','FUNCTION','PACKAGE','PACKAGE BODY','TRIGGER')"),
                         QStringLiteral(" and ( :filter='ALL' or "),
                         QStringLiteral("        object_type<>'TRIGGER' and   0<> (  select count(*) from  all_source"),
                         QStringLiteral("                        where owner=:upor and name=all_objects.object_name and"),
                         QStringLiteral("                        type=all_objects.object_type and upper(text) like "
                                        ":filter) )"),
                         QStringLiteral("      "), QStringLiteral("order by object_type,object_name"), QString()},
                        {"upor", "objekt", "filter"});
    quSource = wholeReadSet(session, this,
                       {QStringLiteral("select text from all_source"),
                        QStringLiteral("  where owner=:upor and name=:objekt and type=:tip"), QStringLiteral("order by line")},
                       {"upor", "objekt", "tip"});
    quTrigger = wholeReadSet(session, this,
                        {QStringLiteral("select * from all_triggers"), QStringLiteral("where owner=:upor and trigger_name=:objekt")},
                        {"upor", "objekt"});

    paWait = new WindowWait(this);
    paWait->setSessionControls({btRefresh, cbUpor});
    connect(btRefresh, &QPushButton::clicked, this, [this] { checked([this] { btRefreshClick(); }); });
    connect(edObjekt, &QLineEdit::returnPressed, this, [this] { checked([this] { btRefreshClick(); }); });
    connect(edFilter, &QLineEdit::returnPressed, this, [this] { checked([this] { btRefreshClick(); }); });
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(tvSQL, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { checked([this, item] { tvSQLClick(item); }); });
    connect(spButton, &QToolButton::clicked, this, [this] { checked([this] { spButtonClick(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { checked([this] { SpeedButton1Click(); }); });
    connect(spCopy, &QToolButton::clicked, meSource, &QsciScintilla::copy);
    connect(spSelectAll, &QToolButton::clicked, this, [this] { meSource->selectAll(); });
    connect(spLarger, &QToolButton::clicked, this, [this] { meSource->zoomIn(); });
    connect(spSmaller, &QToolButton::clicked, this, [this] { meSource->zoomOut(); });
    createWindow();
    FormCreate();
}

TfmplSQLStru::~TfmplSQLStru() = default;

void TfmplSQLStru::setFileDialogs(std::shared_ptr<FileDialogs> dialogs)
{
    dialogs_ = std::move(dialogs);
}

void TfmplSQLStru::setTexts()
{
    setWindowTitle(text("PL/SQL Block structures", "PL/SQL bloki"));
    laOwner->setText(text("Owner:", "Upor.:"));
    laName->setText(text("Name:", "Ime:"));
    laFilter->setText(QStringLiteral("Filter:"));
    edObjekt->setToolTip(QStringLiteral("Object Name Filter "));
    edFilter->setToolTip(QStringLiteral("Text Filter"));
    btRefresh->setText(slovenian() ? fmMain.nizRefresh : QStringLiteral("Refresh"));
    btExit->setText(slovenian() ? fmMain.nizExit : QStringLiteral("E&xit"));
    spButton->setToolTip(text("Save", "Shrani"));
    SpeedButton1->setToolTip(text("Edit,Compile", "Uredi, prevedi"));
    spCopy->setToolTip(text("Copy", "Kopiraj"));
    spSelectAll->setToolTip(text("Select all", "Izberi vse"));
    spLarger->setToolTip(text("Larger font", "Večja pisava"));
    spSmaller->setToolTip(text("Smaller font", "Manjša pisava"));
    findSource->setTexts(text("Find", "Išči"), text("Find:", "Išči:"), text("Not found: ", "Ni najdeno: "));
    paWait->setTexts(text("Reading ... %1 s (Esc breaks)", "Branje ... %1 s (Esc prekine)"), text("Break", "Prekini"));
}

bool TfmplSQLStru::busy() const
{
    return paWait->running();
}

void TfmplSQLStru::openStep(oracle::DataSet& query, const std::function<void()>& read)
{
    const auto stop = [this, &query](const QString& error) {
        query.close();
        chosen_.reset();
        if (!error.isEmpty())
            fmMain.prompts().error(this, error);
    };
    try {
        paWait->open(query, [this, read, stop](const oracle::RunAnswer& answer) {
            if (answer.failed() || answer.breakPressed) {
                stop(answer.failed() && !answer.broken() && !answer.breakPressed ? answer.error->text() : QString());
                return;
            }
            try {
                read();
            } catch (const oracle::OracleError& failure) {
                stop(failure.text());
                return;
            }
            if (!paWait->running() && chosen_)
                readUnit(*std::exchange(chosen_, std::nullopt));
        });
    } catch (const oracle::OracleError& failure) {
        stop(failure.text());
    }
}

void TfmplSQLStru::checked(const std::function<void()>& work)
{
    fmMain.prompts().reportErrors(this, work);
}

void TfmplSQLStru::FormCreate()
{
    meSource->clear();
    cbUpor->setCurrentText(fmMain.currOwner.toUpper());
    openStep(*quUsers, [this] {
        const QString owner = cbUpor->currentText();
        for (; !quUsers->eof(); quUsers->next())
            cbUpor->addItem(quUsers->fieldByName(QStringLiteral("USERNAME"))->asString());
        quUsers->close();
        cbUpor->setCurrentText(owner);
        btRefreshClick();
    });
}

void TfmplSQLStru::btRefreshClick()
{
    if (paWait->running())
        return;
    for (int i = 0; i < tvSQL->topLevelItemCount(); ++i)
        qDeleteAll(tvSQL->topLevelItem(i)->takeChildren());
    const QString filter = edFilter->text();
    quObjekti->close();
    quObjekti->setVariable(QStringLiteral("upor"), cbUpor->currentText());
    quObjekti->setVariable(QStringLiteral("objekt"), edObjekt->text() + QLatin1Char('%'));
    quObjekti->setVariable(QStringLiteral("filter"), filter.isEmpty() || filter == QLatin1String("%")
                                                         ? QStringLiteral("ALL")
                                                         : filter.toUpper() + QLatin1Char('%'));
    // The list stays open until the next refresh.
    openStep(*quObjekti, [this] {
        for (; !quObjekti->eof(); quObjekti->next()) {
            const int root = int(kRootTypes.indexOf(quObjekti->fieldByName(QStringLiteral("OBJECT_TYPE"))->asString()));
            if (root >= 0)
                new QTreeWidgetItem(tvSQL->topLevelItem(root),
                                    QStringList{quObjekti->fieldByName(QStringLiteral("OBJECT_NAME"))->asString()});
        }
        tvSQL->expandAll();
    });
}

void TfmplSQLStru::tvSQLClick(QTreeWidgetItem* item)
{
    if (item == nullptr || item->parent() == nullptr) {
        chosen_.reset();
        meSource->clear();
        zacLista.clear();
        return;
    }
    const Unit unit{item->parent()->text(0).toUpper(), item->text(0)};
    if (paWait->running()) {
        chosen_ = unit;
        return;
    }
    readUnit(unit);
}

void TfmplSQLStru::readUnit(const Unit& unit)
{
    if (unit.type == QLatin1String("TRIGGER")) {
        quTrigger->close();
        quTrigger->setVariable(QStringLiteral("upor"), cbUpor->currentText());
        quTrigger->setVariable(QStringLiteral("objekt"), unit.name);
        openStep(*quTrigger, [this] {
            QStringList lines;
            if (!quTrigger->eof())
                lines = triggerSourceLines(quTrigger->fieldByName(QStringLiteral("DESCRIPTION"))->asString(),
                                           quTrigger->fieldByName(QStringLiteral("TRIGGER_BODY"))->asString());
            quTrigger->close();
            showSource(lines);
        });
        return;
    }
    quSource->close();
    quSource->setVariable(QStringLiteral("upor"), cbUpor->currentText());
    quSource->setVariable(QStringLiteral("objekt"), unit.name);
    quSource->setVariable(QStringLiteral("tip"), unit.type);
    openStep(*quSource, [this] {
        QStringList dictionaryLines;
        oracle::Field* text = quSource->fieldByName(QStringLiteral("TEXT"));
        for (; !quSource->eof(); quSource->next())
            dictionaryLines.append(text->asString());
        quSource->close();
        showSource(sourceLines(dictionaryLines));
    });
}

void TfmplSQLStru::showSource(const QStringList& lines)
{
    zacLista = lines;
    meSource->setUpdatesEnabled(false);
    meSource->setReadOnly(false);
    meSource->setText(zacLista.join(QLatin1Char('\n')));
    meSource->setReadOnly(true);
    meSource->setUpdatesEnabled(true);
}

void TfmplSQLStru::spButtonClick()
{
    if (zacLista.isEmpty())
        return;
    const QString fileName = dialogs_->saveFileName(this, fmMain.CurrentEditInitDir, QStringLiteral("SQL Files (*.sql)"),
                                                    QStringLiteral("sql"));
    if (fileName.isEmpty())
        return;
    try {
        TextFile::save(fileName, zacLista);
    } catch (const TextFileError& failure) {
        fmMain.prompts().error(this, QString::fromLocal8Bit(failure.what()));
    }
}

TfmEditPL* TfmplSQLStru::SpeedButton1Click()
{
    if (zacLista.isEmpty())
        return nullptr;
    QStringList lines = zacLista;
    lines[0] = createFirstLine(lines.first(), cbUpor->currentText());
    auto* editor = new TfmEditPL(fmMain);
    editor->mePLSQL->setText(lines.join(QLatin1Char('\n')));
    editor->show();
    return editor;
}

TfmplSQLStru* openPlSqlStru(TfmMain& context)
{
    auto* window = new TfmplSQLStru(context);
    window->show();
    return window;
}
