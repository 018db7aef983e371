#pragma once

#include <QList>
#include <QString>

#include <functional>

class Prompts;
class QWidget;
class WindowWait;

namespace oracle {
class DataSet;
class Session;
}

// What a window holds on a session that a commit or a rollback would settle.
enum class OpenWork {
    None,
    Waiting, // rows edited or kept in the window, not yet sent
    Sent,    // statements or rows sent in the session's open transaction
};

// How the session's transaction ended for a window's work.
enum class OpenWorkEnd {
    Committed,
    RolledBack,
    Refused, // the commit failed: the window keeps what it had and shows the session's state
};

// A window that holds open work on a session. The guard finds every such window of the program, names
// those whose work an action would commit or drop, and settles their work with the user's answer.
class OpenWorkOwner {
public:
    virtual oracle::Session* openWorkSession() const = 0;
    virtual OpenWork openWork() const = 0;
    // How the question names the window (its caption).
    virtual QString openWorkName() const = 0;
    // Before the commit: sends the rows still waiting, on a savepoint of their own, so that a failure takes
    // back only these rows. Raises oracle::OracleError; the window then keeps them.
    virtual void sendOpenWork() {}
    // The data sets holding the rows sendOpenWork() sends (the record being edited, the cached updates), for
    // sending them in the background (settleOpenWorkInBackground).
    virtual QList<oracle::DataSet*> openWorkDataSets() const { return {}; }
    // The transaction holding the window's work ended: the window drops or keeps its rows accordingly and
    // its buttons show the session's state.
    virtual void openWorkEnded(OpenWorkEnd end) = 0;

protected:
    ~OpenWorkOwner() = default;
};

// An action that would commit or drop open work on a session.
struct OpenWorkAction {
    QString name;              // how the question names the action ("Disconnect", "Compile", ...)
    bool endsSession = false;  // the session goes: rows still waiting in the windows are lost too
    const OpenWorkOwner* acting = nullptr; // the window whose action it is: its own work is its own ...
    bool actingCloses = false; // ... unless it closes: then its work is settled like any other
};

// The program's one guard of open work. Before `action` it asks the session itself whether a transaction
// is open and every window whether it holds work the action would commit or drop; when there is any, one
// question names the owners (a transaction no open window claims as well) and offers Commit (Yes),
// Roll back (No) and Cancel. Returns true when the action may go on: nothing was open, or the work was
// committed or rolled back. Cancel, a busy or lost session, a failed commit and a second question while one
// is open change nothing and return false; every failure is shown through `prompts`.
bool settleOpenWork(QWidget* parent, Prompts& prompts, oracle::Session& session, const OpenWorkAction& action);

// The same guard for a user's action in a window: the question is asked at once; on Commit the rows waiting
// in the windows (openWorkDataSets, each window's on a savepoint of its own) and then the commit are sent in
// the background through `wait`, one after another. `then` gets what settleOpenWork would return, once the
// answer is in; a break ends the sending with nothing committed and false. A window closed meanwhile (its
// wait gone) ends the sending without `then`.
void settleOpenWorkInBackground(QWidget* parent, Prompts& prompts, oracle::Session& session,
                                const OpenWorkAction& action, WindowWait& wait, std::function<void(bool)> then);

// The sessions on which the program's windows hold open work, in the order of the windows' names.
QList<oracle::Session*> sessionsWithOpenWork();
