/*
 * Shows the records of mivo_util.mivo_inst in controls bound to one data set and writes changes
 * with statements of its own. Opening, refresh and search go through reopen(). Post and Delete are
 * caught before the navigator acts: a statement is built, send() runs and commits it, and posted()
 * reads the records again and returns to the changed one. An update is found by comparing the
 * fields with editStart_, which is taken when the edit begins. Each step that depends on a
 * statement's result runs in that statement's callback.
 */
#include "sqleditor/utilities/records/instusers.h"

#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/records/recordslogic.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using Button = widgets::TDBNavigator::Button;

// The ROWID is read beside the table's columns because updates, deletes and the search for a
// record after reopening use it as the key. A null inst_desc matches no pattern, not even "%".
const QStringList kInstUsersSql{QStringLiteral("select xxx.*,xxx.rowid from mivo_util.mivo_inst xxx"),
                                QStringLiteral("where inst_desc like :uporabnik")};

// A name that instColumns() does not list is bound as String. For a Text column the break leaves
// only the switch, and the loop runs on to the same result.
oracle::VariableType bindType(const QString& column)
{
    for (const records::InstColumn& known : records::instColumns()) {
        if (known.name != column)
            continue;
        switch (known.kind) {
        case records::ColumnKind::Date:
            return oracle::VariableType::Date;
        case records::ColumnKind::Long:
            return oracle::VariableType::LongString;
        case records::ColumnKind::Text:
            break;
        }
    }
    return oracle::VariableType::String;
}

} // namespace

TfmInstUsers::TfmInstUsers(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmInstUsers"));
    setWindowFlag(Qt::Window);
    resize(760, 560);
    oracle::Session* session = fmMain.osOracle;
    paWait = new WindowWait(this);

    quInstUsers = new oracle::DataSet(session, this);
    quInstUsers->setObjectName(QStringLiteral("quInstUsers"));
    quInstUsers->setSQL(kInstUsersSql);
    quInstUsers->declareVariable(QStringLiteral("uporabnik"), oracle::VariableType::String);
    quInstUsers->setReadBuffer(1000);
    // Every row comes with the opening, so moving through the records never waits for the server.
    quInstUsers->setQueryAllRecords(true);
    dsInstUsers = new widgets::DataSource(quInstUsers, this);
    // Typing alone does not start an edit; the navigator's Edit or Insert does.
    dsInstUsers->setAutoEdit(false);
    quPost = new oracle::Query(session, this);
    quPost->setObjectName(QStringLiteral("quPost"));
    quCommit = new oracle::Query(session, this);
    quCommit->setObjectName(QStringLiteral("quCommit"));
    // send() changes this text to a rollback for one run when a commit fails, and its callback
    // sets it back.
    quCommit->setSQL(QStringLiteral("commit"));

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("paCard"));
    auto* head = new QGridLayout;
    auto field = [this, card](const char* name, const char* column) {
        auto* edit = new widgets::TDBEdit(card);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDataSource(dsInstUsers);
        edit->setDataField(QString::fromLatin1(column));
        return edit;
    };
    // The labels are collected in the order of the calls below, and setTexts() gives them their
    // captions by that index. A label added between them needs its captions at the same place in
    // both arrays.
    auto label = [this, card]() {
        auto* shown = new QLabel(card);
        labels_.append(shown);
        return shown;
    };
    dbeInstDesc = field("dbeInstDesc", "INST_DESC");
    dbeInstance = field("dbeInstance", "INST_INSTANCE");
    dbeVersion = field("dbeVersion", "INST_VERSION");
    dbeCurrent = field("dbeCurrent", "INST_CURRENT");
    dbeLast = field("dbeLast", "INST_LAST");
    for (QLineEdit* upper : {static_cast<QLineEdit*>(dbeInstDesc), static_cast<QLineEdit*>(dbeInstance)})
        windowparts::upperCaseAsTyped(upper);
    dbeInstDesc->setMaxLength(50);
    dbeInstance->setMaxLength(4);
    dbeVersion->setMaxLength(50);
    dbeCurrent->setMaxLength(30);
    // Kept out of labels_, as its text is the same in both languages.
    laOracle_ = new QLabel(QStringLiteral("ORACLE:"), card);
    head->addWidget(label(), 0, 0);
    head->addWidget(dbeInstDesc, 0, 1, 1, 3);
    head->addWidget(laOracle_, 1, 0);
    head->addWidget(label(), 1, 1);
    head->addWidget(dbeVersion, 1, 2);
    head->addWidget(label(), 1, 3);
    head->addWidget(dbeInstance, 1, 4);
    head->addWidget(label(), 2, 1);
    head->addWidget(dbeCurrent, 2, 2);
    head->addWidget(label(), 2, 3);
    head->addWidget(dbeLast, 2, 4);

    pcInst = new QTabWidget(card);
    pcInst->setObjectName(QStringLiteral("pcInst"));
    // Makes one tab with a memo bound to `column` and returns the memo through the reference. The
    // tab has no caption yet: setTexts() sets it by index, so the order of the calls below must
    // match the arrays there.
    auto page = [this](const char* tabName, const char* memoName, const char* column, widgets::TDBMemo*& memo) {
        auto* tab = new QWidget(pcInst);
        tab->setObjectName(QString::fromLatin1(tabName));
        memo = new widgets::TDBMemo(tab);
        memo->setObjectName(QString::fromLatin1(memoName));
        memo->setDataSource(dsInstUsers);
        memo->setDataField(QString::fromLatin1(column));
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        auto* layout = new QVBoxLayout(tab);
        layout->addWidget(memo);
        pcInst->addTab(tab, QString());
        return tab;
    };
    tabFiles = page("tabFiles", "meFiles", "INST_FILES", meFiles);
    tabInit = page("tabInit", "meInit", "INST_INIT", meInit);
    tabOS = page("tabOS", "meOS", "INST_OS", meOS);
    tabSave = page("tabSave", "meSave", "INST_SAVE", meSave);
    tabHints = page("tabHints", "meHints", "INST_HINTS", meHints);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addLayout(head);
    cardLayout->addWidget(pcInst, 1);

    auto* bar = new QHBoxLayout;
    DBNavigator1 = new widgets::TDBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(dsInstUsers);
    DBNavigator1->setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert,
                                     Button::Delete, Button::Edit, Button::Post, Button::Cancel});
    // The delete is asked by the window, before its statement runs.
    DBNavigator1->setConfirmDelete(false);
    DBNavigator1->setBeforeAction([this](Button which) { return DBNavigator1BeforeAction(which); });
    edUpor = windowparts::upperEdit(this, QStringLiteral("edUpor"));
    // The same pattern FormCreate() opens with, so the box shows what is being searched from the
    // start.
    edUpor->setText(QStringLiteral("%"));
    btRefresh = windowparts::button(this, QStringLiteral("btRefresh"), QString());
    bar->addWidget(DBNavigator1);
    bar->addStretch();
    bar->addWidget(edUpor);
    bar->addWidget(btRefresh);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(card, 1);

    paWait->setSessionControls({DBNavigator1, btRefresh, edUpor, card});
    connect(btRefresh, &QPushButton::clicked, this, [this] { fmMain.prompts().reportErrors(this, [this] { btRefreshClick(); }); });
    connect(edUpor, &QLineEdit::returnPressed, btRefresh, &QPushButton::click);
    // The template can come due in two ways: its page is opened during an edit, or an edit begins
    // while the page is shown. Hence the second call in the state handler below.
    connect(pcInst, &QTabWidget::currentChanged, this, [this] { offerOsTemplate(); });
    connect(quInstUsers, &oracle::DataSet::stateChanged, this, [this](oracle::DataSet::State state) {
        // A refresh closes the data set and would drop the record being typed. Enter in edUpor is
        // held back as well, since it only clicks this button.
        btRefresh->setEnabled(state != oracle::DataSet::State::Edit && state != oracle::DataSet::State::Insert);
        if (state == oracle::DataSet::State::Edit)
            editStart_ = currentValues();
        else if (state == oracle::DataSet::State::Insert)
            editStart_.clear();
        // Must come after editStart_ is taken. Otherwise the template would already be among the
        // starting values, and the comparison at Post would not see it as a change.
        offerOsTemplate();
    });
    createWindow();
    fmMain.prompts().reportErrors(this, [this] { FormCreate(); });
}

TfmInstUsers::~TfmInstUsers() = default;

void TfmInstUsers::setTexts()
{
    setWindowTitle(text("Users Instalation Parameters", "Users Instalation Parameters"));
    const char* english[] = {"Instalation:", "Version:", "Oracle Instance:", "Last Version:", "Last Instalation:"};
    const char* slovenian[] = {"Instalacija:", "Verzija:", "Instanca:", "Zadnja verzija:", "Zadnja instalacija:"};
    for (qsizetype i = 0; i < labels_.size(); ++i)
        labels_.at(i)->setText(text(english[i], slovenian[i]));
    const char* pagesEnglish[] = {"Parameters&Files", "Oracle Init File", "Operating System", "Archiving",
                                  "Instalation Hints"};
    const char* pagesSlovenian[] = {"Parametri", "Init.ora datoteka", "Operacijski sistem", "Arhiviranje",
                                    "Instalacijski dodatki"};
    for (int i = 0; i < pcInst->count(); ++i)
        pcInst->setTabText(i, text(pagesEnglish[i], pagesSlovenian[i]));
    // A caption held by fmMain wins in both languages here.
    btRefresh->setText(fmMain.nizRefresh.isEmpty() ? text("&Refresh", "&Osveži") : fmMain.nizRefresh);
    nizFinishTransaction = QStringLiteral("Finish Transaction!");
    nizRequired = text("Field '%1' must have a value.", "Polje '%1' mora imeti vrednost.");
    nizDropEdit = text("The record being edited is not saved. Close and drop its changes?",
                       "Zapis, ki ga urejate, ni shranjen. Zaprem okno in zavržem spremembe?");
    nizDelete = text("Delete record?", "Brišem zapis?");
    paWait->setTexts(text("Running %1 s", "Izvajanje %1 s"), text("Break", "Prekini"));
}

void TfmInstUsers::FormCreate()
{
    pcInst->setCurrentIndex(0);
    quInstUsers->setVariable(QStringLiteral("uporabnik"), QStringLiteral("%"));
    // The empty id leaves the position where the opening puts it.
    reopen(QString());
}

void TfmInstUsers::btRefreshClick()
{
    pcInst->setCurrentIndex(0);
    // With a transaction open nothing is read again: the user is told to finish it, and the
    // records stay as shown.
    if (fmMain.osOracle->inTransaction()) {
        fmMain.prompts().information(this, nizFinishTransaction);
        return;
    }
    quInstUsers->setVariable(QStringLiteral("uporabnik"), records::searchPattern(edUpor->text()));
    reopen(QString());
}

// Reads the records again with the pattern now set in the variable, then moves to the record with
// `rowId`. An empty id skips that move.
void TfmInstUsers::reopen(const QString& rowId)
{
    quInstUsers->close();
    paWait->open(*quInstUsers, [this, rowId](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!(answer.breakPressed && answer.broken()))
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        const int rowIdColumn = quInstUsers->fieldIndex(QStringLiteral("ROWID"));
        if (rowId.isEmpty() || rowIdColumn < 0)
            return;
        // All records are already in memory, so the loop sees the full count. A record that is
        // gone is not found, and neither is one that no longer fits the pattern: with "AB%"
        // searched, a record renamed to CD1 drops out. The position then stays as the opening left
        // it.
        for (int record = 0; record < quInstUsers->recordCount(); ++record) {
            if (quInstUsers->recordValue(record, rowIdColumn).toString() == rowId) {
                quInstUsers->setRecNo(record);
                return;
            }
        }
    });
}

// Gives name and value pairs in the order of instColumns(), leaving out columns the data set
// lacks. The values at the start of an edit and those at Post both come from here, so they can be
// compared.
TfmInstUsers::Values TfmInstUsers::currentValues() const
{
    Values values;
    for (const records::InstColumn& column : records::instColumns()) {
        if (const oracle::Field* field = quInstUsers->findField(column.name))
            values.append({column.name, field->value()});
    }
    return values;
}

// Post and Delete return false on each path, also when nothing was sent, because the window writes
// these changes itself. Other buttons return true and are left to the navigator.
bool TfmInstUsers::DBNavigator1BeforeAction(widgets::TDBNavigator::Button button)
{
    if (button == Button::Post) {
        fmMain.prompts().reportErrors(this, [this] {
            // Moves text still in a control into its field; without this the values read next
            // would miss the last thing typed.
            emit dsInstUsers->updateData();
            const Values values = currentValues();
            // Checked before a statement is built; the record stays in edit so that the value can
            // be filled in.
            if (const std::optional<QString> missing = records::missingRequired(values)) {
                fmMain.prompts().error(this, nizRequired.arg(*missing));
                return;
            }
            if (quInstUsers->state() == oracle::DataSet::State::Insert) {
                const records::InstStatement insert = records::insertStatement(values);
                // A new row gets its ROWID on the server, so send() is told to read it back from
                // the RID bind.
                send(text("Saving the installation", "Shranjevanje instalacije"), insert.sql, insert.binds, true);
                return;
            }
            const QString rowId = quInstUsers->fieldByName(QStringLiteral("ROWID"))->asString();
            const std::optional<records::InstStatement> update = records::updateStatement(rowId, editStart_, values);
            // No statement means that nothing differs from editStart_: the edit just ends, without
            // a run or a commit.
            if (!update) {
                quInstUsers->cancel();
                return;
            }
            send(text("Saving the installation", "Shranjevanje instalacije"), update->sql, update->binds, false);
        });
        return false;
    }
    if (button == Button::Delete) {
        fmMain.prompts().reportErrors(this, [this] {
            // The question comes last, so it is not asked when there is no record to delete.
            if (!quInstUsers->active() || quInstUsers->isEmpty() || !fmMain.prompts().question(this, nizDelete))
                return;
            const records::InstStatement remove =
                records::deleteStatement(quInstUsers->fieldByName(QStringLiteral("ROWID"))->asString());
            send(text("Deleting the installation", "Brisanje instalacije"), remove.sql, remove.binds, false);
        });
        return false;
    }
    return true;
}

// Runs one change and commits it, in nested callbacks: the statement, then the commit, then
// posted(). Each starts only when the one before succeeded. A refusal by the guard leaves the
// record in edit and sends nothing.
void TfmInstUsers::send(const QString& what, const QString& sql, const Values& binds, bool returnsRowId)
{
    // The commit that follows would take other windows' work with it: the guard settles that first.
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {what, false, nullptr}))
        return;
    // quPost is reused for insert, update and delete, whose binds differ, so the former ones are
    // removed before the new text is set.
    quPost->close();
    quPost->deleteVariables();
    quPost->setSQL(sql);
    QString rowId;
    for (const auto& [name, value] : binds) {
        quPost->declareVariable(name, bindType(name));
        quPost->setVariable(name, value);
        // For an update or delete the key sent in RID is also the record to look for after
        // reopening.
        if (name == QLatin1String("RID"))
            rowId = value.toString();
    }
    paWait->execute(*quPost, [this, returnsRowId, rowId](const oracle::RunAnswer& answer) {
        // No rollback is needed here: Oracle itself undoes the work of a statement that ends in an
        // error.
        if (answer.failed()) {
            if (!(answer.breakPressed && answer.broken()))
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        // After an insert the variable holds the new row's id; otherwise the id kept from the
        // binds is used.
        const QString shown = returnsRowId ? quPost->getVariable(QStringLiteral("RID")).toString() : rowId;
        paWait->execute(*quCommit, [this, shown](const oracle::RunAnswer& committed) {
            if (!committed.failed()) {
                posted(shown);
                return;
            }
            // Only this window's change is in the transaction (the guard settled the rest): it is taken
            // back, and the record stays as typed, to be posted again.
            fmMain.prompts().error(this, committed.error->text());
            quCommit->setSQL(QStringLiteral("rollback"));
            paWait->execute(*quCommit, [this](const oracle::RunAnswer& rolledBack) {
                // Set back before the result is looked at, so a failed rollback does not leave the
                // wrong text for the next commit.
                quCommit->setSQL(QStringLiteral("commit"));
                if (rolledBack.failed())
                    fmMain.prompts().error(this, rolledBack.error->text());
            });
        });
    });
}

void TfmInstUsers::posted(const QString& rowId)
{
    // The navigator's own Post was held back, so the data set is still in edit after a save. The
    // typed copy is dropped, and the stored row comes from the server with the reopening.
    if (dsInstUsers->editing())
        quInstUsers->cancel();
    reopen(rowId);
}

void TfmInstUsers::offerOsTemplate()
{
    // The template is offered only to a record being edited: a record being shown is not changed.
    if (pcInst->currentWidget() != tabOS || !dsInstUsers->editing())
        return;
    oracle::Field* os = quInstUsers->findField(QStringLiteral("INST_OS"));
    // Only an empty field is filled, so text already there is kept.
    if (os && os->asString().isEmpty())
        os->setAsString(records::osTemplate());
}

void TfmInstUsers::closeEvent(QCloseEvent* event)
{
    if (dsInstUsers->editing())
        emit dsInstUsers->updateData(); // what is typed but not yet in its field counts as a change
    // The question appears only for a record that is in edit and changed. Answering no ignores the
    // event, and the window stays open with the edit as it was.
    if (dsInstUsers->editing() && quInstUsers->modified() && !fmMain.prompts().question(this, nizDropEdit)) {
        event->ignore();
        return;
    }
    EditorWindow<QWidget>::closeEvent(event);
}
