#pragma once

#include "platform/widgets/datasource.h"
#include "platform/widgets/lastrecordfetch.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QToolButton;

namespace oracle {
class BackgroundRun;
struct RunAnswer;
} // namespace oracle

namespace widgets {

class DataSetModel;

// A row of buttons that move through and edit the data set of a data source. Each button is enabled only
// when its action makes sense in the data set's state (no moving back at the first record, no post
// outside edit, ...). A click runs beforeAction (which may veto it), the action, then emits clicked().
//
// On a thread-safe session Next past the fetched records and Last fetch the rows they need in the
// background (BackgroundRun::fetch, LastRecordFetch), never on the window's thread: meanwhile (moving())
// the buttons are disabled but Cancel, which breaks the fetch and leaves the current record; the move is
// made and clicked() emitted on the answer, and a failure is shown through showError.
class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Button {
        First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, EnterQuery, ExecuteQuery
    };
    Q_ENUM(Button)

    explicit TDBNavigator(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }

    // The buttons shown, in the fixed order of the enumeration; by default First to Refresh.
    void setVisibleButtons(const QList<Button>& buttons);
    QList<Button> visibleButtons() const;

    // Delete asks for confirmation first (default on); the question can be replaced (tests answer it).
    void setConfirmDelete(bool on) { m_confirmDelete = on; }
    bool confirmDelete() const { return m_confirmDelete; }
    using Confirm = std::function<bool(QWidget* parent, const QString& question)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // Returns false to cancel the button's action.
    using BeforeAction = std::function<bool(Button)>;
    void setBeforeAction(BeforeAction hook) { m_beforeAction = std::move(hook); }

    // Post goes through the model of the grid showing the same data set: on a thread-safe session a post
    // that needs the server runs in the background (the grid shows its wait, and its Break takes the post
    // back), every button waits for the answer, and clicked(Post) follows once the record is posted. A
    // failed post leaves the record in edit and the grid tells why.
    void setGridModel(DataSetModel* model);
    // How a failed fetch of Next or Last is shown (by default a message box); tests record it.
    using ShowError = std::function<void(QWidget* parent, const QString& text)>;
    void setShowError(ShowError show) { m_showError = std::move(show); }
    bool moving() const { return m_nextFetch != nullptr || m_lastFetch->running(); }

    QToolButton* button(Button which) const;
    // Runs a button as a click does (when it is enabled).
    void click(Button which);

signals:
    void clicked(widgets::TDBNavigator::Button button);

private:
    void updateButtons();
    void run(Button which);
    void post(oracle::DataSet& dataSet);
    void postingChanged(bool posting);
    // Next and Last when they need rows still on the server: true when they went to the background.
    bool moveInBackground(oracle::DataSet* ds, Button which);
    void nextFetched(const oracle::RunAnswer& answer);
    void lastFetched(LastRecordFetch::Outcome outcome, const QString& error);
    void breakMove();

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QPointer<DataSetModel> m_model;
    QMetaObject::Connection m_modelConnection;
    bool m_posting = false; // this navigator's Post runs in the background
    QList<QToolButton*> m_buttons;
    bool m_confirmDelete = true;
    Confirm m_confirm;
    BeforeAction m_beforeAction;
    ShowError m_showError;
    std::shared_ptr<oracle::BackgroundRun> m_nextFetch;
    bool m_nextBroken = false;
    LastRecordFetch* m_lastFetch;
};

} // namespace widgets
