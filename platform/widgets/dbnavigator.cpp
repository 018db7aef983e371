#include "platform/widgets/dbnavigator.h"

#include "platform/widgets/datasetmodel.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QToolButton>

namespace widgets {

using oracle::DataSet;
using State = DataSet::State;

namespace {

struct ButtonLook {
    const char* glyph;
    const char* hint;
};

// Glyphs and hints in the order of TDBNavigator::Button.
constexpr ButtonLook looks[] = {
    {"|◀", "First record"}, {"◀", "Prior record"},  {"▶", "Next record"},  {"▶|", "Last record"},
    {"+", "Insert record"}, {"−", "Delete record"}, {"▲", "Edit record"},  {"✓", "Post edit"},
    {"✗", "Cancel edit"},   {"↻", "Refresh data"},  {"?", "Enter query"},  {"!", "Execute query"},
};
constexpr int buttonCount = int(sizeof(looks) / sizeof(looks[0]));

bool askDelete(QWidget* parent, const QString& question)
{
    return QMessageBox::question(parent, QString(), question, QMessageBox::Ok | QMessageBox::Cancel)
           == QMessageBox::Ok;
}

void showFailure(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, QString(), text);
}

bool inBackground(const DataSet* ds)
{
    const oracle::Session* session = ds->session();
    return session && session->threadSafe();
}

} // namespace

TDBNavigator::TDBNavigator(QWidget* parent)
    : QWidget(parent), m_confirm(askDelete), m_showError(showFailure), m_lastFetch(new LastRecordFetch(this))
{
    connect(m_lastFetch, &LastRecordFetch::ended, this, &TDBNavigator::lastFetched);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < buttonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(looks[i].glyph));
        b->setToolTip(QString::fromUtf8(looks[i].hint));
        b->setAutoRaise(false);
        const auto which = Button(i);
        connect(b, &QToolButton::clicked, this, [this, which] { run(which); });
        layout->addWidget(b);
        m_buttons << b;
    }
    setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert, Button::Delete,
                       Button::Edit, Button::Post, Button::Cancel, Button::Refresh});
    updateButtons();
}

void TDBNavigator::setDataSource(DataSource* source)
{
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &DataSource::dataSetChanged, this, &TDBNavigator::updateButtons);
        m_connections << connect(source, &DataSource::recordMoved, this, &TDBNavigator::updateButtons);
        m_connections << connect(source, &DataSource::stateChanged, this, &TDBNavigator::updateButtons);
        m_connections << connect(source, &DataSource::recordChanged, this, &TDBNavigator::updateButtons);
        m_connections << connect(source, &QObject::destroyed, this, &TDBNavigator::updateButtons);
    }
    updateButtons();
}

void TDBNavigator::setVisibleButtons(const QList<Button>& buttons)
{
    for (int i = 0; i < buttonCount; ++i)
        m_buttons[i]->setVisible(buttons.contains(Button(i)));
}

QList<TDBNavigator::Button> TDBNavigator::visibleButtons() const
{
    QList<Button> shown;
    for (int i = 0; i < buttonCount; ++i)
        if (!m_buttons[i]->isHidden())
            shown << Button(i);
    return shown;
}

QToolButton* TDBNavigator::button(Button which) const
{
    return m_buttons[int(which)];
}

void TDBNavigator::setGridModel(DataSetModel* model)
{
    disconnect(m_modelConnection);
    m_model = model;
    m_posting = false;
    if (model)
        m_modelConnection = connect(model, &DataSetModel::postingChanged, this, &TDBNavigator::postingChanged);
    updateButtons();
}

void TDBNavigator::post(oracle::DataSet& dataSet)
{
    if (!m_model || m_model->dataSet() != &dataSet) {
        dataSet.post();
        return;
    }
    if (m_model->posting())
        return;
    if (!m_model->postRecord())
        m_posting = m_model->posting();
}

void TDBNavigator::postingChanged(bool posting)
{
    updateButtons();
    if (posting || !m_posting)
        return;
    m_posting = false;
    const DataSet* ds = m_source ? m_source->activeDataSet() : nullptr;
    if (ds && ds->state() == State::Browse)
        emit clicked(Button::Post);
}

void TDBNavigator::updateButtons()
{
    if (m_model && m_model->posting()) {
        for (QToolButton* button : std::as_const(m_buttons))
            button->setEnabled(false);
        return;
    }
    const DataSet* ds = m_source ? m_source->activeDataSet() : nullptr;
    const State state = ds ? ds->state() : State::Inactive;
    const bool browse = state == State::Browse;
    const bool editing = state == State::Edit || state == State::Insert;
    const bool empty = !ds || ds->isEmpty();
    const bool writable = ds && !ds->readOnly();
    const bool atFirst = empty || ds->recNo() <= 0;
    const bool atLast = empty || (ds->recNo() >= ds->recordCount() - 1 && !ds->canFetchMore());

    auto set = [this](Button b, bool on) { m_buttons[int(b)]->setEnabled(on); };
    if (moving()) {
        for (int i = 0; i < buttonCount; ++i)
            set(Button(i), Button(i) == Button::Cancel);
        return;
    }
    set(Button::First, browse && !atFirst);
    set(Button::Prior, browse && !atFirst);
    set(Button::Next, browse && !atLast);
    set(Button::Last, browse && !atLast);
    set(Button::Insert, writable && browse);
    set(Button::Delete, writable && browse && !empty);
    set(Button::Edit, writable && browse && !empty);
    set(Button::Post, editing);
    set(Button::Cancel, editing || state == State::Query);
    set(Button::Refresh, browse);
    set(Button::EnterQuery, browse);
    set(Button::ExecuteQuery, state == State::Query);
}

void TDBNavigator::click(Button which)
{
    if (m_buttons[int(which)]->isEnabled())
        run(which);
}

void TDBNavigator::run(Button which)
{
    if (moving()) {
        if (which == Button::Cancel)
            breakMove();
        return;
    }
    DataSet* ds = m_source ? m_source->activeDataSet() : nullptr;
    if (!ds)
        return;
    if (m_beforeAction && !m_beforeAction(which))
        return;
    if (moveInBackground(ds, which)) {
        updateButtons();
        return;
    }
    switch (which) {
    case Button::First: ds->first(); break;
    case Button::Prior: ds->prior(); break;
    case Button::Next: ds->next(); break;
    case Button::Last: ds->last(); break;
    case Button::Insert: ds->insert(); break;
    case Button::Delete:
        if (m_confirmDelete && !m_confirm(this, QStringLiteral("Delete record?")))
            return;
        ds->deleteRecord();
        break;
    case Button::Edit: ds->edit(); break;
    case Button::Post:
        post(*ds);
        if (m_posting) {
            updateButtons();
            return; // clicked() follows the answer
        }
        break;
    case Button::Cancel:
        if (ds->state() == State::Query)
            ds->cancelQuery();
        else
            ds->cancel();
        break;
    case Button::Refresh: ds->refresh(); break;
    case Button::EnterQuery: ds->enterQuery(); break;
    case Button::ExecuteQuery: ds->executeQuery(); break;
    }
    updateButtons();
    emit clicked(which);
}

bool TDBNavigator::moveInBackground(DataSet* ds, Button which)
{
    if ((which != Button::Next && which != Button::Last) || !inBackground(ds) || ds->state() != State::Browse)
        return false;
    if (which == Button::Last) {
        if (!ds->canFetchMore())
            return false;
        m_lastFetch->start(ds); // a first slice that cannot start ends it at once, shown by lastFetched
        return true;
    }
    if (ds->recNo() + 1 < ds->recordCount() || !ds->canFetchMore())
        return false;
    m_nextBroken = false;
    const QPointer<DataSet> guarded(ds);
    try {
        m_nextFetch = oracle::BackgroundRun::fetch(*ds, ds->recordCount() + 1, 0, this,
                                                   [this, guarded](const oracle::RunAnswer& answer) {
                                                       if (guarded && guarded->active() && !answer.failed()
                                                           && guarded->state() == State::Browse)
                                                           guarded->next();
                                                       nextFetched(answer);
                                                   });
    } catch (const oracle::OracleError& error) {
        m_showError(this, error.text()); // another window's statement holds the session
    }
    return true;
}

void TDBNavigator::nextFetched(const oracle::RunAnswer& answer)
{
    m_nextFetch.reset();
    updateButtons();
    if (answer.failed()) {
        if (!(m_nextBroken && answer.broken()))
            m_showError(this, answer.error->text());
        return;
    }
    emit clicked(Button::Next);
}

void TDBNavigator::lastFetched(LastRecordFetch::Outcome outcome, const QString& error)
{
    updateButtons();
    if (outcome == LastRecordFetch::Outcome::Failed)
        m_showError(this, error);
    else if (outcome == LastRecordFetch::Outcome::Last)
        emit clicked(Button::Last);
}

void TDBNavigator::breakMove()
{
    if (m_nextFetch) {
        m_nextBroken = true;
        m_nextFetch->breakRun();
    } else {
        m_lastFetch->stop();
    }
}

} // namespace widgets
