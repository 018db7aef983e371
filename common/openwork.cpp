#include "common/openwork.h"

#include "common/interfacelanguage.h"
#include "common/messagedlg.h"
#include "common/prompts.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

// A window holding open work, guarded against its closing while a question is open.
struct Holder {
    QPointer<QWidget> window;
    OpenWorkOwner* owner = nullptr;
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
        if (auto* owner = dynamic_cast<OpenWorkOwner*>(widget))
            found.append({widget, owner, OpenWork::None});
    }
    std::sort(found.begin(), found.end(), [](const Holder& a, const Holder& b) {
        return a.window->objectName() < b.window->objectName();
    });
    return found;
}

bool g_asking = false;

void tellEnded(const QList<Holder>& settled, OpenWorkEnd end)
{
    for (const Holder& holder : settled) {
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
        if (session && holder.owner->openWork() != OpenWork::None && !sessions.contains(session))
            sessions.append(session);
    }
    return sessions;
}

bool settleOpenWork(QWidget* parent, Prompts& prompts, oracle::Session& session, const OpenWorkAction& action)
{
    if (g_asking) {
        prompts.error(parent, tr2("Another window is asking about the open work; answer it first.",
                                  "Drugo okno že sprašuje o odprtem delu; najprej odgovorite nanj."));
        return false;
    }
    if (!session.connected())
        return true;
    // A window that closes without work of its own commits and drops nothing.
    if (action.acting && action.actingCloses && action.acting->openWork() == OpenWork::None)
        return true;
    bool transaction = false;
    try {
        transaction = session.inTransaction();
    } catch (const oracle::OracleError& error) {
        prompts.error(parent, error.text());
        return false;
    }

    // The windows whose work the action settles: another window's work sent in the transaction, rows
    // waiting in any window when the session goes, the acting window's own work only when it closes.
    QList<Holder> settled;
    QList<Holder> stale;
    bool claimed = false;
    bool othersNamed = false;
    for (Holder holder : owners()) {
        if (holder.owner->openWorkSession() != &session)
            continue;
        holder.work = holder.owner->openWork();
        if (holder.work == OpenWork::Sent && !transaction) {
            stale.append(holder); // ended by another window's answer or by the server
            continue;
        }
        if (holder.work == OpenWork::None)
            continue;
        claimed = claimed || holder.work == OpenWork::Sent;
        const bool acting = holder.owner == action.acting;
        const bool counts = acting ? action.actingCloses
                                   : holder.work == OpenWork::Sent || action.endsSession;
        othersNamed = othersNamed || (counts && !acting);
        if (counts || (acting && holder.work == OpenWork::Sent))
            settled.append(holder);
    }
    tellEnded(stale, OpenWorkEnd::Refused);
    const bool unseen = transaction && !claimed;
    const bool actingAsks = action.acting && action.actingCloses &&
                            std::any_of(settled.cbegin(), settled.cend(),
                                        [&](const Holder& h) { return h.owner == action.acting; });
    if (!othersNamed && !unseen && !actingAsks)
        return true;

    QStringList names;
    for (const Holder& holder : settled)
        names.append(QStringLiteral(" - ") + holder.owner->openWorkName());
    if (unseen)
        names.append(QStringLiteral(" - ") + tr2("a statement of no open window", "stavek okna, ki ni več odprto"));
    const QString where = session.logonUsername().toUpper() + QLatin1Char('@') + session.logonDatabase().toUpper();
    const QString question =
        tr2("%1 would commit or roll back the open work on %2:\n%3\n\n"
            "Yes commits it, No rolls it back, Cancel leaves everything as it is.",
            "%1 bi potrdil ali preklical odprto delo na seji %2:\n%3\n\n"
            "Da ga potrdi, Ne ga prekliče, Prekliči pusti vse, kot je.")
            .arg(action.name, where, names.join(QLatin1Char('\n')));

    // Without a display nobody can answer. An action that ends the session (an unattended run closing the
    // program, a batch CONNECT) must still go on, or the run would never end: the work is rolled back, as
    // the session's end would do, and the run's report says so.
    int answer = mrNo;
    if (NoDisplay::active() && action.endsSession) {
        prompts.information(parent, tr2("%1 without a display: the open work on %2 is rolled back:\n%3",
                                        "%1 brez zaslona: odprto delo na seji %2 je preklicano:\n%3")
                                        .arg(action.name, where, names.join(QLatin1Char('\n'))));
    } else {
        g_asking = true;
        answer = IMessageDlg(question, mtConfirmation, {mbYes, mbNo, mbCancel}, 0);
        g_asking = false;
    }
    if (answer != mrYes && answer != mrNo)
        return false;

    if (answer == mrNo) {
        try {
            session.rollback();
        } catch (const oracle::OracleError& error) {
            prompts.error(parent, error.text());
            if (session.connected())
                return false;
        }
        tellEnded(settled, OpenWorkEnd::RolledBack);
        return true;
    }

    for (const Holder& holder : settled) {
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
        if (error.isConnectionLost() || !session.connected()) {
            prompts.error(parent, tr2("The session was lost before the commit:\n%1\nIts open work is gone.",
                                      "Seja je bila izgubljena pred potrditvijo:\n%1\nNjeno odprto delo je izgubljeno.")
                                      .arg(error.text()));
            tellEnded(settled, OpenWorkEnd::Refused);
            return false;
        }
        bool stillOpen = false;
        try {
            stillOpen = session.connected() && session.inTransaction();
        } catch (const oracle::OracleError&) {
            stillOpen = true;
        }
        prompts.error(parent, tr2("The server refused the commit:\n%1\n%2", "Strežnik je zavrnil potrditev:\n%1\n%2")
                                  .arg(error.text(), stillOpen ? tr2("Nothing was committed; the work is still open.",
                                                                     "Nič ni potrjeno; delo je še odprto.")
                                                               : tr2("The server rolled the sent work back; the "
                                                                     "windows keep the rows they had.",
                                                                     "Strežnik je poslano delo preklical; okna "
                                                                     "obdržijo svoje vrstice.")));
        tellEnded(settled, OpenWorkEnd::Refused);
        return false;
    }
    tellEnded(settled, OpenWorkEnd::Committed);
    return true;
}
