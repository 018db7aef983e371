// The lock window's page of locking parameters: the host's lock-server attributes in VESK.PR107PAR, the
// locking mode per host user and the server's job_queue_processes.
#include "sqleditor/utilities/jobs/lock.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/datasource.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/lockparams.h"
#include "sqleditor/utilities/jobs/users.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A row may hold a value outside this list; setEditorData() then adds it to that row's editor.
const QStringList kLockingModes = {QStringLiteral("LockingModeNone"), QStringLiteral("LockingModeNew"),
                                   QStringLiteral("LockingModeGuid")};

// Only the locking mode of a row is edited, chosen from its pick list; the grid's own delegate paints.
class LockingModeDelegate : public QStyledItemDelegate {
public:
    // The painter is borrowed: this delegate neither owns nor deletes it, so it must live as long
    // as the grid paints through this one.
    LockingModeDelegate(QAbstractItemDelegate* painter, QObject* parent)
        : QStyledItemDelegate(parent), painter_(painter)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter_->paint(painter, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Without an editor the view cannot change a cell, so the other columns stay read-only
        // although the grid allows editing.
        if (index.data(widgets::DataSetModel::FieldNameRole).toString() != QLatin1String("VAL1_107"))
            return nullptr;
        auto* combo = new QComboBox(parent);
        combo->addItems(kLockingModes);
        combo->setMaxVisibleItems(3);
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        const QString value = index.data(Qt::EditRole).toString();
        // setCurrentText() ignores a text that a non-editable combo box does not hold. Without
        // this entry the editor would stay on its first item, and closing it would write
        // LockingModeNone over the stored value.
        if (combo->findText(value) < 0 && !value.isEmpty())
            combo->addItem(value);
        combo->setCurrentText(value);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    QAbstractItemDelegate* painter_;
};

// An edit field that lets the user type digits only. The pattern also accepts an empty text, so
// emptiness has to be caught by a later check, as durationProblem() does for the duration.
// setText() is not held back by a validator, so a loaded value is shown as it is stored.
QLineEdit* minutesEdit(QWidget* owner, const char* name)
{
    QLineEdit* edit = windowparts::lineEdit(owner, QLatin1String(name));
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// Shows `value` in a combo box of fixed items; a value outside them is added, so it is shown and kept.
void showValue(QComboBox* combo, const QString& value)
{
    if (!value.isEmpty() && combo->findText(value) < 0)
        combo->addItem(value);
    // For an empty value that is not in the list findText() gives -1, which leaves the box without
    // a selection, so currentText() is empty again when the values are compared or saved.
    combo->setCurrentIndex(combo->findText(value));
}

} // namespace

// Builds the queries, widgets and connections of the page and returns it without a parent, for the
// caller to insert. paWait and pcList are used here and so must exist before the call. No
// parameter is read yet: that happens in pcListChange(), once the page is the current tab.
QWidget* TfmLock::createParamPage()
{
    oracle::Session* session = fmMain.osOracle;
    tabParam = new QWidget;
    tabParam->setObjectName(QStringLiteral("tabParam"));
    FdmUsers = new TdmUsers(session, *paWait, this);

    // One data set serves all six attributes: LoadParams() closes it, binds the next name to attr
    // and opens it again.
    quLoadParam = windowparts::dataSet(session, this, QStringLiteral("quLoadParam"), {lockparams::loadParamSql()}, {"attr"});
    quSaveParam = new oracle::Query(session, this);
    quSaveParam->setObjectName(QStringLiteral("quSaveParam"));
    quSaveParam->setSQL(lockparams::saveParamSql());
    quSaveParam->declareVariable(QStringLiteral("val"), oracle::VariableType::String);
    quSaveParam->declareVariable(QStringLiteral("attr"), oracle::VariableType::String);
    // Per-user rows are found by their key and not by attribute name, hence a second update query;
    // saveSteps() picks between the two for each step.
    quSaveParamSpec = new oracle::Query(session, this);
    quSaveParamSpec->setObjectName(QStringLiteral("quSaveParamSpec"));
    quSaveParamSpec->setSQL(lockparams::saveParamSpecSql());
    quSaveParamSpec->declareVariable(QStringLiteral("val"), oracle::VariableType::String);
    quSaveParamSpec->declareVariable(QStringLiteral("sifra107"), oracle::VariableType::Integer);
    quNrJobs = windowparts::dataSet(session, this, QStringLiteral("quNrJobs"), {lockparams::jobQueueSql()});
    // It gets no statement here, because the process count is part of the text; btChangeJobClick()
    // sets the text before each run.
    quChangeJob = new oracle::Query(session, this);
    quChangeJob->setObjectName(QStringLiteral("quChangeJob"));
    quRollback = new oracle::Query(session, this);
    quRollback->setSQL(QStringLiteral("rollback"));
    quLocking = new oracle::DataSet(session, this);
    quLocking->setObjectName(QStringLiteral("quLocking"));
    quLocking->setSQL(lockparams::lockingModesSql());
    quLocking->setUpdatingTable(QStringLiteral("VESK.PR107PAR"));
    // Posting a row in the grid only caches the change. The table is written by quSaveParamSpec
    // during the save, in the same transaction as the single attributes.
    quLocking->setCachedUpdates(true);
    // The save finds each changed key by walking the rows from the first one, so it relies on all
    // of them being there.
    quLocking->setQueryAllRecords(true);
    connect(quLocking, &oracle::DataSet::beforePost, this, &TfmLock::quLockingBeforePost);
    // Retries a read that found paWait occupied. pcListChange() starts the timer again as long as
    // a statement is running, so the page tries every 200 ms until its turn comes.
    tiParamLoad = new QTimer(this);
    tiParamLoad->setSingleShot(true);
    tiParamLoad->setInterval(200);
    connect(tiParamLoad, &QTimer::timeout, this, [this] { pcListChange(); });

    auto* layout = new QVBoxLayout(tabParam);
    auto* dsLocking = new widgets::DataSource(quLocking, this);
    dsLocking->setAutoEdit(false);
    ThemedDBGrid1 = windowparts::grid(tabParam, QStringLiteral("ThemedDBGrid1"), dsLocking,
                                      TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::Editing);
    // The grid's present delegate is fetched before it is replaced and goes on painting the cells.
    // An item view does not own its delegates, so the replaced one is not deleted by the exchange.
    ThemedDBGrid1->setItemDelegate(new LockingModeDelegate(ThemedDBGrid1->itemDelegate(), ThemedDBGrid1));
    // Titles and hidden columns are set after each opening, since LoadParams() closes and reopens
    // the data set. The names must match the select list of lockingModesSql(). Hidden fields stay
    // readable for the code: SIFRA107 identifies the row to save.
    connect(quLocking, &oracle::DataSet::afterOpen, this, [this] {
        static const QList<QPair<const char*, const char*>> titles = {
            {"APP__007", "Aplikacija"}, {"USERDEF1", "Uporabnik"}, {"VAL1_107", "Tip zaklepanja"}};
        for (const auto& [name, title] : titles)
            quLocking->fieldByName(QLatin1String(name))->setDisplayLabel(QLatin1String(title));
        for (const char* hidden : {"ROWID", "SIFRA007", "WKSID107", "SIFRAX31", "SIFRA107"})
            ThemedDBGrid1->dataModel()->setFieldVisible(QLatin1String(hidden), false);
    });
    layout->addWidget(ThemedDBGrid1, 1);

    auto* Panel7 = new QWidget(tabParam);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    auto* grid = new QGridLayout(Panel7);
    cbLockEnabled = windowparts::comboBox(Panel7, QStringLiteral("cbLockEnabled"));
    cbAlarmEnabled = windowparts::comboBox(Panel7, QStringLiteral("cbAlarmEnabled"));
    for (QComboBox* combo : {cbLockEnabled, cbAlarmEnabled})
        combo->addItems({QStringLiteral("TRUE"), QStringLiteral("FALSE")});
    cbLockingMode = windowparts::comboBox(Panel7, QStringLiteral("cbLockingMode"));
    cbLockingMode->addItems({QStringLiteral("LockingModeOld"), QStringLiteral("LockingModeNew"),
                             QStringLiteral("LockingModeNone")});
    // Hidden, but still filled by LoadParams() and compared in paramValues(); its value is not
    // among those handed to the save.
    cbLockingMode->hide();
    edDurationTime = minutesEdit(Panel7, "edDurationTime");
    // Of the three minute fields only the duration has a lower limit, so only this one is checked
    // when it loses the focus.
    edDurationTime->installEventFilter(this);
    edCleaningPeriod = minutesEdit(Panel7, "edCleaningPeriod");
    edPreserveLocks = minutesEdit(Panel7, "edPreserveLocks");
    btSaveParam = windowparts::button(Panel7, QStringLiteral("btSaveParam"), QString());
    grid->addWidget(windowparts::label(Panel7, QStringLiteral("laLockEnabled"), QStringLiteral("LockEnabled : ")), 0, 0);
    grid->addWidget(cbLockEnabled, 0, 1);
    grid->addWidget(windowparts::label(Panel7, QStringLiteral("laAlarmEnabled"), QStringLiteral("AlarmEnabled : ")), 1, 0);
    grid->addWidget(cbAlarmEnabled, 1, 1);
    grid->addWidget(windowparts::label(Panel7, QStringLiteral("laDurationTime"), QStringLiteral("aiLockingDurationTime  : ")), 2, 0);
    grid->addWidget(edDurationTime, 2, 1);
    grid->addWidget(windowparts::label(Panel7, QStringLiteral("laDurationUnit"), QStringLiteral("minutes (min. 10)")), 2, 2);
    grid->addWidget(windowparts::label(Panel7, QStringLiteral("laCleaningPeriod"), QStringLiteral("aiLockingCleaningPeriod : ")), 3, 0);
    grid->addWidget(edCleaningPeriod, 3, 1);
    grid->addWidget(windowparts::label(Panel7, QStringLiteral("laCleaningUnit"), QStringLiteral("minutes")), 3, 2);
    grid->addWidget(windowparts::label(Panel7, QStringLiteral("laPreserveLocks"), QStringLiteral("aiLockingPreserveLocks : ")), 4, 0);
    grid->addWidget(edPreserveLocks, 4, 1);
    grid->addWidget(windowparts::label(Panel7, QStringLiteral("laPreserveUnit"), QStringLiteral("minutes")), 4, 2);
    grid->addWidget(btSaveParam, 4, 3);
    grid->setColumnStretch(4, 1);
    layout->addWidget(Panel7);

    auto* Panel8 = new QWidget(tabParam);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    auto* lower = new QHBoxLayout(Panel8);
    // This field has no digit validator; its text is checked when btChangeJob is clicked.
    edJob = windowparts::lineEdit(Panel8, QStringLiteral("edJob"));
    btChangeJob = windowparts::button(Panel8, QStringLiteral("btChangeJob"), QString());
    lower->addWidget(windowparts::label(Panel8, QStringLiteral("laJob"), QStringLiteral("Job_queue_processes : ")));
    lower->addWidget(edJob);
    lower->addWidget(btChangeJob);
    lower->addStretch(1);
    layout->addWidget(Panel8);

    connect(btSaveParam, &QPushButton::clicked, this,
            [this] { fmMain.prompts().reportErrors(this, [this] { btSaveParamClick(); }); });
    connect(btChangeJob, &QPushButton::clicked, this,
            [this] { fmMain.prompts().reportErrors(this, [this] { btChangeJobClick(); }); });
    connect(pcList, &QTabWidget::currentChanged, this,
            [this] { fmMain.prompts().reportErrorsUnlessBusy(this, [this] { pcListChange(); }); });
    return tabParam;
}

// The page must already be inserted in pcList, otherwise indexOf() finds no tab to name.
void TfmLock::setParamTexts()
{
    pcList->setTabText(pcList->indexOf(tabParam), text("Locking parameters", "Parametri za zaklepanje"));
    btSaveParam->setText(text("&Save", "Shrani"));
    btChangeJob->setText(text("Save (Change)", "Spremeni"));
}

// The order is a contract: LoadJobQueue() overwrites element 6 as the text of edJob. A field added
// before it shifts that index, so new ones belong at the end.
QStringList TfmLock::paramValues() const
{
    return {cbLockingMode->currentText(),  cbLockEnabled->currentText(), cbAlarmEnabled->currentText(),
            edDurationTime->text(),        edCleaningPeriod->text(),     edPreserveLocks->text(),
            edJob->text()};
}

bool TfmLock::paramsChanged() const
{
    // Before a complete read loadedParams_ is no valid basis for comparison. The page then counts
    // as unchanged, which also lets pcListChange() start the read.
    if (!paramsLoaded_)
        return false;
    // A row still being edited has not passed quLockingBeforePost(), so its key is not yet in
    // FLockingModeParams; the state of the data set reveals it.
    const bool editing = quLocking->state() == oracle::DataSet::State::Edit
                         || quLocking->state() == oracle::DataSet::State::Insert;
    // Texts are compared, not numbers: changing 15 to 20 and back to 15 leaves no change, whereas
    // 015 counts as one.
    return editing || quLocking->updatesPending() || !FLockingModeParams.isEmpty() || paramValues() != loadedParams_;
}

// Reads the page afresh when its tab is chosen, unless there is unsaved input, which a read would
// overwrite. On another tab, or with such input, `then` is called at once without a read.
void TfmLock::pcListChange(const std::function<void()>& then)
{
    if (pcList->currentWidget() != tabParam || paramsChanged()) {
        if (then)
            then();
        return;
    }
    if (paWait->running()) {
        // The page is read once the window's statement is answered.
        tiParamLoad->start();
        return;
    }
    LoadParams(then);
}

// Reads the six attributes one after another, then the job queue count, then the per-user rows;
// each step starts from the answer to the one before. paramsLoaded_ becomes true only at the very
// end. If an attribute or the rows cannot be read, the chain stops there, `then` is not called,
// and Save refuses until a later read succeeds.
void TfmLock::LoadParams(const std::function<void()>& then)
{
    static const QList<const char*> attributes = {lockparams::kLockingMode,    lockparams::kLockEnabled,
                                                  lockparams::kAlarmEnabled,   lockparams::kDurationTime,
                                                  lockparams::kCleaningPeriod, lockparams::kPreserveLocks};
    paramsLoaded_ = false;
    auto values = std::make_shared<QStringList>();
    auto next = std::make_shared<std::function<void()>>();
    // The step holds itself only weakly; the read under way holds it until its answer.
    *next = [this, values, weakNext = std::weak_ptr<std::function<void()>>(next), then] {
        // The number of values collected so far is the index of the next attribute: with three
        // values in the list, attributes.at(3), kDurationTime, is asked for.
        if (values->size() < attributes.size()) {
            quLoadParam->close();
            quLoadParam->setVariable(QStringLiteral("attr"), QLatin1String(attributes.at(values->size())));
            paWait->open(*quLoadParam, [this, values, next = weakNext.lock()](const oracle::RunAnswer& answer) {
                if (answer.failed()) {
                    // A break requested by the user is no error to report; the chain just ends.
                    if (!(answer.breakPressed && answer.broken()))
                        showError(*answer.error);
                    return;
                }
                // An attribute without an active row adds an empty text. Skipping it would shift
                // the later values, which are assigned to the widgets by position.
                values->append(quLoadParam->eof() ? QString() : quLoadParam->fields().at(0)->asString());
                quLoadParam->close();
                (*next)();
            });
            return;
        }
        // The widgets are filled only when all six values are in, so a failure halfway leaves the
        // former texts standing.
        showValue(cbLockingMode, values->at(0));
        showValue(cbLockEnabled, values->at(1));
        showValue(cbAlarmEnabled, values->at(2));
        edDurationTime->setText(values->at(3));
        edCleaningPeriod->setText(values->at(4));
        edPreserveLocks->setText(values->at(5));
        LoadJobQueue([this, then] {
            quLocking->close();
            // The collected keys belong to the rows just closed; if they were kept, the freshly
            // read page would count as changed.
            FLockingModeParams.clear();
            paWait->open(*quLocking, [this, then](const oracle::RunAnswer& answer) {
                if (answer.failed()) {
                    if (!(answer.breakPressed && answer.broken()))
                        showError(*answer.error);
                    return;
                }
                // The snapshot is taken after edJob and all other fields have their new texts;
                // taken earlier, it would make paramsChanged() report the loading itself as a
                // change.
                loadedParams_ = paramValues();
                paramsLoaded_ = true;
                if (then)
                    then();
            });
        });
    };
    (*next)();
}

// Serves both as a step of LoadParams() and alone after btChangeJobClick(). An ordinary error is
// shown in the field itself and `then` still runs, so the chain goes on; a break by the user ends
// it without calling `then`.
void TfmLock::LoadJobQueue(const std::function<void()>& then)
{
    quNrJobs->close();
    paWait->open(*quNrJobs, [this, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (answer.breakPressed && answer.broken())
                return;
            // Without the right to read v$parameter the rest of the page still works.
            edJob->clear();
            edJob->setPlaceholderText(answer.error->text());
            edJob->setToolTip(answer.error->text());
        } else {
            edJob->setText(quNrJobs->eof() ? QString() : quNrJobs->fields().at(0)->asString());
            edJob->setPlaceholderText(QString());
            edJob->setToolTip(QString());
            quNrJobs->close();
        }
        // When called alone, only the snapshot of this field is renewed, so unsaved changes
        // elsewhere on the page are still recognised. Within LoadParams() the flag is false, and
        // loadedParams_ may still be empty, where index 6 would be out of range.
        if (paramsLoaded_)
            loadedParams_[6] = edJob->text();
        if (then)
            then();
    });
}

// Notes the key of each posted row once. A row edited twice therefore gives a single update, with
// the value it holds at the time of the save.
void TfmLock::quLockingBeforePost()
{
    const QString key = quLocking->fieldByName(QStringLiteral("SIFRA107"))->asString();
    if (!FLockingModeParams.contains(key))
        FLockingModeParams.append(key);
}

bool TfmLock::eventFilter(QObject* watched, QEvent* event)
{
    // Switching to another window does not count as leaving the field, and checkingDuration_
    // leaves out the focus lost to the message itself. The zero timer puts the check after the
    // focus change, so no message opens inside the event.
    if (watched == edDurationTime && event->type() == QEvent::FocusOut && isActiveWindow() && !checkingDuration_)
        QTimer::singleShot(0, this, [this] { edDurationTimeExit(); });
    return EditorWindow<QWidget>::eventFilter(watched, event);
}

// Returns true for a valid duration; otherwise shows the problem, puts the focus back and returns
// false. It runs when the field is left and again from btSaveParamClick(), since a save can begin
// with an invalid value still in the field.
bool TfmLock::edDurationTimeExit()
{
    const QString problem = lockparams::durationProblem(edDurationTime->text());
    if (problem.isEmpty())
        return true;
    if (checkingDuration_)
        return false; // the message is up already
    checkingDuration_ = true;
    fmMain.prompts().error(this, problem);
    edDurationTime->setFocus();
    checkingDuration_ = false;
    return false;
}

// Starts a save after four hurdles in turn: a completed read, a valid duration, the right to save
// and the consent of mayCommit(). The right is answered through a callback, so the values are
// collected in there, as they stand at that moment.
void TfmLock::btSaveParamClick()
{
    if (!paramsLoaded_) {
        fmMain.prompts().error(this, text("The locking parameters have not been read; read them again with Refresh.",
                                          "Parametri za zaklepanje niso prebrani; preberi jih z gumbom Osveži."));
        return;
    }
    if (!edDurationTimeExit())
        return;
    const auto failed = [this](const oracle::OracleError& error) { showError(error); };
    FdmUsers->CanSaveParam(
        [this](bool may) {
            if (!may) {
                fmMain.prompts().error(this, QStringLiteral("Za shranjevanje parametrov je potrebna prijava."));
                return;
            }
            if (!mayCommit("Saving the locking parameters", "Shranjevanje parametrov za zaklepanje"))
                return;
            // A row still in edit must be posted first: this sends it through
            // quLockingBeforePost(), so its key is in the list before the loop below goes through
            // it.
            quLocking->post();
            QList<lockparams::ChangedMode> modes;
            for (const QString& key : std::as_const(FLockingModeParams)) {
                // Each key is looked up from the first row on, to take the value now in the grid;
                // a key without a row gives no step.
                for (quLocking->first(); !quLocking->eof(); quLocking->next()) {
                    if (quLocking->fieldByName(QStringLiteral("SIFRA107"))->asString() == key) {
                        modes.append({key.toLongLong(), quLocking->fieldByName(QStringLiteral("VAL1_107"))->asString()});
                        break;
                    }
                }
            }
            saveSteps(lockparams::saveSteps(modes, {cbLockEnabled->currentText(), cbAlarmEnabled->currentText(),
                                                    edDurationTime->text(), edCleaningPeriod->text(),
                                                    edPreserveLocks->text()}),
                      0, {});
        },
        failed);
}

// Sends one step per call and calls itself with the next index from the answer, so the updates run
// strictly in order. When the index reaches the size of the list, the commit follows: one changed
// mode makes six steps, 0 to 5, and index 6 commits. An error in any step or in the commit itself
// leads to `undone`, which rolls back the steps already sent.
void TfmLock::saveSteps(const QList<lockparams::SaveStep>& steps, int index, const QStringList& missing)
{
    const auto undone = [this](const oracle::OracleError& error) {
        // Nothing of the save stays: the page keeps what was typed for another try.
        Panel1->run(*quRollback, [] {}, [](const oracle::OracleError&) {});
        showError(error);
    };
    if (index == steps.size()) {
        Panel1->run(*Panel1->quCommit, [this, missing] {
            // The cached rows and the key list are given up only after the commit succeeded; after
            // an error they remain, so the next Save sends the same rows again.
            quLocking->commitUpdates();
            FLockingModeParams.clear();
            paramsLoaded_ = false;
            // An attribute without a row does not stop the save: the others are committed and the
            // missing names are reported afterwards.
            if (!missing.isEmpty())
                fmMain.prompts().error(this, text("Not in VESK.PR107PAR, not saved: ", "Ni v VESK.PR107PAR, ni shranjeno: ")
                                                 + missing.join(QStringLiteral(", ")));
            LoadParams();
        }, undone);
        return;
    }
    const lockparams::SaveStep& step = steps.at(index);
    // An empty attribute marks a per-user row. The binds of the step must match the variables
    // declared for the query chosen here.
    oracle::Query* query = step.attribute.isEmpty() ? quSaveParamSpec : quSaveParam;
    for (auto bind = step.binds.cbegin(); bind != step.binds.cend(); ++bind)
        query->setVariable(bind.key(), bind.value());
    // The lambda holds copies of the list and the index, because `step` and the parameters end
    // with this call while the answer may come later.
    Panel1->run(*query, [this, steps, index, missing, query] {
        QStringList now = missing;
        // No row processed means that the table has no active row with this attribute.
        if (!steps.at(index).attribute.isEmpty() && query->rowsProcessed() == 0)
            now.append(steps.at(index).attribute);
        saveSteps(steps, index + 1, now);
    }, undone);
}

// Sends the change straight away, apart from Save and its commit. On success the value is read
// back, so the field shows what the server now reports; on failure the typed text stays.
void TfmLock::btChangeJobClick()
{
    const std::optional<int> processes = lockparams::jobQueueProcesses(edJob->text());
    if (!processes) {
        fmMain.prompts().error(this, text("Job_queue_processes : a whole number from 0 to 4000, please.",
                                          "Job_queue_processes : vpiši celo število od 0 do 4000."));
        edJob->setFocus();
        return;
    }
    quChangeJob->setSQL(lockparams::changeJobQueueSql(*processes));
    Panel1->run(*quChangeJob, [this] { LoadJobQueue(); }, [this](const oracle::OracleError& error) { showError(error); });
}

// Refreshes the job header on every tab and, on the parameter page, the parameters before it. If
// the user declines to discard unsaved input, only the header is read and the input stays.
void TfmLock::btJobRefreshClick()
{
    const auto refreshJob = [this] {
        // The header is read only when paWait is free; otherwise this refresh is left out.
        if (!paWait->running())
            Panel1->RefreshJob([this](const oracle::OracleError& error) { showError(error); });
    };
    if (pcList->currentWidget() != tabParam) {
        refreshJob();
        return;
    }
    if (paramsChanged()) {
        if (!AskYesNo(text("Discard the unsaved locking parameters and read them again?",
                           "Zavržem neshranjene parametre za zaklepanje in jih preberem znova?"))) {
            refreshJob();
            return;
        }
        // The open row edit is ended first, then the cached changes go. Together with the emptied
        // key list and the cleared flag, this lets the page count as unchanged while it is read
        // again.
        quLocking->cancel();
        quLocking->cancelUpdates();
        FLockingModeParams.clear();
        paramsLoaded_ = false;
    }
    LoadParams(refreshJob);
}
