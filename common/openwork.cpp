/*
 * Settles uncommitted work that windows hold on a database session before an action would commit
 * or drop it. Both entry points start with decide(), which compares the windows' claims with the
 * session's transaction and asks one question if needed. No leads to rollBack(); on Yes,
 * settleOpenWork sends the waiting rows and commits before returning, while
 * settleOpenWorkInBackground leaves these steps to sendNext, which continues from one answer to
 * the next. Windows travel as Holders, so that one destroyed meanwhile is skipped, and tellEnded
 * reports to the rest how the transaction ended.
 */
#include "common/openwork.h"

#include "common/interfacelanguage.h"
#include "common/messagedlg.h"
#include "common/prompts.h"
#include "common/windowwait.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A window holding open work, guarded against its closing while a question is open.
struct Holder {
    // Becomes null when the widget is destroyed. OpenWorkOwner is no QObject and cannot be watched
    // this way, so after the question the owner is reached through live().
    QPointer<QWidget> window;
    OpenWorkOwner* owner = nullptr;
    // The state decide() read before asking; the sending steps go by this value and do not ask the
    // window again.
    OpenWork work = OpenWork::None;

    OpenWorkOwner* live() const { return window ? owner : nullptr; }
};

QString tr2(const char* english, const char* slovenian)
{
    return QString::fromUtf8(isSlovenian() ? slovenian : english);
}

// Every window of the program that can hold open work, in the order of the windows' names.
QList<Holder> owners()
{
    QList<Holder> found;
    for (QWidget* widget : QApplication::allWidgets()) {
        // QWidget and OpenWorkOwner are unrelated types, so only a dynamic_cast can find widgets
        // that inherit both; it gives null for the others.
        if (auto* owner = dynamic_cast<OpenWorkOwner*>(widget))
            found.append({widget, owner, OpenWork::None});
    }
    // allWidgets() promises no order, so sorting keeps the list in the question steady. Windows
    // with equal names may still change places.
    std::sort(found.begin(), found.end(), [](const Holder& a, const Holder& b) {
        return a.window->objectName() < b.window->objectName();
    });
    return found;
}

// Set while the question is open. The box runs its own event loop, in which another window's
// action can reach decide() again.
bool g_asking = false;

void tellEnded(const QList<Holder>& settled, OpenWorkEnd end)
{
    for (const Holder& holder : settled) {
        // Tested at each step, because one owner's reaction could destroy a window later in the
        // list.
        if (OpenWorkOwner* owner = holder.live())
            owner->openWorkEnded(end);
    }
}

} // namespace

QList<oracle::Session*> sessionsWithOpenWork()
{
    QList<oracle::Session*> sessions;
    for (const Holder& holder : owners()) {
        oracle::Session* session = holder.owner->openWorkSession();
        // This goes by the windows' claims alone and does not ask the session about its
        // transaction. A session shared by several windows appears once, at the place of the first
        // that holds work.
        if (session && holder.owner->openWork() != OpenWork::None && !sessions.contains(session))
            sessions.append(session);
    }
    return sessions;
}

namespace {

// What the guard decided before anything is sent: the action goes on or stops at once (not asked), or the
// user answered the question about the work of `settled`.
struct Decision {
    bool asked = false;
    bool goOn = false; // when not asked
    int answer = mrCancel;
    // Filled before it is known whether to ask, so it may hold windows while asked is false; it is
    // meant for use only after a question.
    QList<Holder> settled;
};

Decision decide(QWidget* parent, Prompts& prompts, oracle::Session& session, const OpenWorkAction& action)
{
    Decision decision;
    if (g_asking) {
        prompts.error(parent, tr2("Another window is asking about the open work; answer it first.",
                                  "Drugo okno že sprašuje o odprtem delu; najprej odgovorite nanj."));
        // goOn is still false here, so the second action stops.
        return decision;
    }
    // From here on, a return without a question lets the action proceed, except when the
    // transaction's state cannot be read.
    decision.goOn = true;
    if (!session.connected())
        return decision;
    // A window that closes without work of its own commits and drops nothing.
    if (action.acting && action.actingCloses && action.acting->openWork() == OpenWork::None)
        return decision;
    bool transaction = false;
    try {
        transaction = session.inTransaction();
    } catch (const oracle::OracleError& error) {
        prompts.error(parent, error.text());
        // Not knowing whether a transaction is open, going on could lose work unasked.
        decision.goOn = false;
        return decision;
    }

    // The windows whose work the action settles: another window's work sent in the transaction, rows
    // waiting in any window when the session goes, the acting window's own work only when it closes.
    QList<Holder>& settled = decision.settled;
    QList<Holder> stale;
    bool claimed = false;
    bool othersNamed = false;
    for (Holder holder : owners()) {
        if (holder.owner->openWorkSession() != &session)
            continue;
        holder.work = holder.owner->openWork();
        // The window believes its work is in a transaction that no longer exists. It is left out
        // of the question and told once all windows have been read.
        if (holder.work == OpenWork::Sent && !transaction) {
            stale.append(holder); // ended by another window's answer or by the server
            continue;
        }
        if (holder.work == OpenWork::None)
            continue;
        claimed = claimed || holder.work == OpenWork::Sent;
        const bool acting = holder.owner == action.acting;
        // Say window A acts without closing and the session stays: sent work in B counts, rows
        // waiting in C do not, nor does A's own work. If the action ends the session, C's rows
        // count too. The acting window's work counts only when it closes.
        const bool counts = acting ? action.actingCloses
                                   : holder.work == OpenWork::Sent || action.endsSession;
        othersNamed = othersNamed || (counts && !acting);
        // A commit or rollback takes the whole transaction, so the acting window's sent work is
        // listed and told of the outcome even though it alone raises no question.
        if (counts || (acting && holder.work == OpenWork::Sent))
            settled.append(holder);
    }
    tellEnded(stale, OpenWorkEnd::Refused);
    // The session has a transaction but no window claims sent work, for example after the window
    // that ran a statement was closed. It gets its own line in the question.
    const bool unseen = transaction && !claimed;
    const bool actingAsks = action.acting && action.actingCloses &&
                            std::any_of(settled.cbegin(), settled.cend(),
                                        [&](const Holder& h) { return h.owner == action.acting; });
    // Work that belongs only to an acting window that stays open is its own affair and needs no
    // question.
    if (!othersNamed && !unseen && !actingAsks)
        return decision;

    QStringList names;
    for (const Holder& holder : settled)
        names.append(QStringLiteral(" - ") + holder.owner->openWorkName());
    if (unseen)
        names.append(QStringLiteral(" - ") + tr2("a statement of no open window", "stavek okna, ki ni več odprto"));
    const QString where = session.logonUsername().toUpper() + QLatin1Char('@') + session.logonDatabase().toUpper();
    // Passing all three strings to a single arg() call replaces the markers in one pass, so a %1
    // inside a window's name is not taken for a marker.
    const QString question =
        tr2("%1 would commit or roll back the open work on %2:\n%3\n\n"
            "Yes commits it, No rolls it back, Cancel leaves everything as it is.",
            "%1 bi potrdil ali preklical odprto delo na seji %2:\n%3\n\n"
            "Da ga potrdi, Ne ga prekliče, Prekliči pusti vse, kot je.")
            .arg(action.name, where, names.join(QLatin1Char('\n')));

    // Without a display nobody can answer. An action that ends the session (an unattended run closing the
    // program, a batch CONNECT) must still go on, or the run would never end: the work is rolled back, as
    // the session's end would do, and the run's report says so.
    decision.asked = true;
    decision.answer = mrNo;
    if (NoDisplay::active() && action.endsSession) {
        prompts.information(parent, tr2("%1 without a display: the open work on %2 is rolled back:\n%3",
                                        "%1 brez zaslona: odprto delo na seji %2 je preklicano:\n%3")
                                        .arg(action.name, where, names.join(QLatin1Char('\n'))));
    } else {
        g_asking = true;
        // Without a display, an action that keeps the session also comes here; IMessageDlg then
        // answers Cancel, because the set contains it, and the action stops.
        decision.answer = IMessageDlg(question, mtConfirmation, {mbYes, mbNo, mbCancel}, 0);
        g_asking = false;
    }
    return decision;
}

bool rollBack(QWidget* parent, Prompts& prompts, oracle::Session& session, const QList<Holder>& settled)
{
    try {
        session.rollback();
    } catch (const oracle::OracleError& error) {
        prompts.error(parent, error.text());
        // With the session still connected, the work may still be open, so the action stops and
        // the windows are told nothing. If the connection is gone, so is the transaction, and this
        // counts as rolled back.
        if (session.connected())
            return false;
    }
    tellEnded(settled, OpenWorkEnd::RolledBack);
    return true;
}

// The commit failed: says what became of the work and tells the windows.
void commitFailed(QWidget* parent, Prompts& prompts, oracle::Session& session, const QList<Holder>& settled,
                  const oracle::OracleError& error)
{
    // Checked first, because a lost session can no longer be asked about its transaction.
    if (error.isConnectionLost() || !session.connected()) {
        prompts.error(parent, tr2("The session was lost before the commit:\n%1\nIts open work is gone.",
                                  "Seja je bila izgubljena pred potrditvijo:\n%1\nNjeno odprto delo je izgubljeno.")
                                  .arg(error.text()));
        tellEnded(settled, OpenWorkEnd::Refused);
        return;
    }
    bool stillOpen = false;
    try {
        stillOpen = session.connected() && session.inTransaction();
    } catch (const oracle::OracleError&) {
        // When the state cannot be read, the message says the work is still open rather than claim
        // a rollback nobody confirmed.
        stillOpen = true;
    }
    prompts.error(parent, tr2("The server refused the commit:\n%1\n%2", "Strežnik je zavrnil potrditev:\n%1\n%2")
                              .arg(error.text(), stillOpen ? tr2("Nothing was committed; the work is still open.",
                                                                 "Nič ni potrjeno; delo je še odprto.")
                                                           : tr2("The server rolled the sent work back; the "
                                                                 "windows keep the rows they had.",
                                                                 "Strežnik je poslano delo preklical; okna "
                                                                 "obdržijo svoje vrstice.")));
    // Sent in both cases: Refused lets the windows keep their rows, whether or not the transaction
    // survived.
    tellEnded(settled, OpenWorkEnd::Refused);
}

// The rows waiting in the windows and the commit, sent in the background one window after another.
struct Sending {
    // Answers arrive later, when the window, session or wait may be gone; hence the guarded
    // pointers.
    QPointer<QWidget> parent;
    // Not guarded: the Prompts object must outlive the sending.
    Prompts* prompts = nullptr;
    QPointer<oracle::Session> session;
    QPointer<WindowWait> wait;
    QList<Holder> settled;
    int next = 0;
    std::function<void(bool)> then;
};

// Starts at most one background request per call and returns; the callback calls it again. The
// callbacks hold the shared pointer, which keeps the state alive in between. For A sent, B and C
// waiting, the first call skips A and sends B, B's answer sends C, and C's answer leads to the
// commit.
void sendNext(const std::shared_ptr<Sending>& sending)
{
    if (!sending->session || !sending->wait)
        return;
    oracle::Session& session = *sending->session;
    Prompts& prompts = *sending->prompts;
    QWidget* parent = sending->parent;
    try {
        while (sending->next < sending->settled.size()) {
            // The index moves on before the request starts, so the next call begins at the
            // following window.
            const Holder& holder = sending->settled.at(sending->next++);
            OpenWorkOwner* owner = holder.live();
            if (!owner || holder.work != OpenWork::Waiting)
                continue;
            // Copied now, since the window may be closed by the time an error has to name it.
            const QString name = owner->openWorkName();
            const QList<oracle::DataSet*> dataSets = owner->openWorkDataSets();
            // Such a window is sent at once in this thread, and the loop goes straight on to the
            // next.
            if (dataSets.isEmpty()) { // a window that sends its rows itself
                try {
                    owner->sendOpenWork();
                } catch (const oracle::OracleError& error) {
                    prompts.error(parent, name + QStringLiteral(":\n") + error.text());
                    sending->then(false);
                    return;
                }
                continue;
            }
            sending->wait->applyUpdates(session, dataSets, false,
                                        [sending, name](const oracle::RunAnswer& answer) {
                                            if (answer.failed()) {
                                                // A break gets no error box, only the false result.
                                                // The windows are told nothing here either, as the
                                                // transaction has not been ended.
                                                if (!answer.broken())
                                                    sending->prompts->error(sending->parent, name + QStringLiteral(":\n")
                                                                                                 + answer.error->text());
                                                sending->then(false);
                                                return;
                                            }
                                            sendNext(sending);
                                        });
            return;
        }
        // Reached only when no window is left to send. The list is empty and the flag true, so
        // this request is the commit alone.
        sending->wait->applyUpdates(session, {}, true, [sending](const oracle::RunAnswer& answer) {
            if (!sending->session)
                return;
            if (answer.failed()) {
                if (!answer.broken())
                    commitFailed(sending->parent, *sending->prompts, *sending->session, sending->settled, *answer.error);
                sending->then(false);
                return;
            }
            // The windows learn of the commit before the action continues, so it finds them
            // already updated.
            tellEnded(sending->settled, OpenWorkEnd::Committed);
            sending->then(true);
        });
    } catch (const oracle::OracleError& error) {
        prompts.error(parent, error.text());
        sending->then(false);
    }
}

} // namespace

bool settleOpenWork(QWidget* parent, Prompts& prompts, oracle::Session& session, const OpenWorkAction& action)
{
    const Decision decision = decide(parent, prompts, session, action);
    if (!decision.asked)
        return decision.goOn;
    // Closing the box from its title bar gives mrCancel and ends here too, with nothing sent.
    if (decision.answer != mrYes && decision.answer != mrNo)
        return false;
    if (decision.answer == mrNo)
        return rollBack(parent, prompts, session, decision.settled);

    // Sent work is already in the transaction, so only waiting rows go out now. The first failure
    // returns before the commit, leaving the transaction open with whatever earlier windows sent.
    for (const Holder& holder : decision.settled) {
        OpenWorkOwner* owner = holder.live();
        if (!owner || holder.work != OpenWork::Waiting)
            continue;
        try {
            owner->sendOpenWork();
        } catch (const oracle::OracleError& error) {
            prompts.error(parent, owner->openWorkName() + QStringLiteral(":\n") + error.text());
            return false;
        }
    }
    try {
        session.commit();
    } catch (const oracle::OracleError& error) {
        commitFailed(parent, prompts, session, decision.settled, error);
        return false;
    }
    tellEnded(decision.settled, OpenWorkEnd::Committed);
    return true;
}

void settleOpenWorkInBackground(QWidget* parent, Prompts& prompts, oracle::Session& session,
                                const OpenWorkAction& action, WindowWait& wait, std::function<void(bool)> then)
{
    const Decision decision = decide(parent, prompts, session, action);
    // On this path, and after Cancel or No, `then` runs before this function returns; only Yes
    // goes on to the background sending.
    if (!decision.asked) {
        then(decision.goOn);
        return;
    }
    if (decision.answer != mrYes && decision.answer != mrNo) {
        then(false);
        return;
    }
    if (decision.answer == mrNo) {
        then(rollBack(parent, prompts, session, decision.settled));
        return;
    }
    auto sending = std::make_shared<Sending>();
    sending->parent = parent;
    sending->prompts = &prompts;
    sending->session = &session;
    sending->wait = &wait;
    sending->settled = decision.settled;
    sending->then = std::move(then);
    sendNext(sending);
}
