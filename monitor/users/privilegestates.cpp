/*
 * Tracks what the user wants done with a list of privileges, and works out which roles to grant or
 * revoke. The privilege names and their states are parallel lists: setPrivileges must come first,
 * showHeld then marks what a user holds, clicks move single states, and inState collects the names
 * for the statements. The free functions compare role checks and guard built-in roles and
 * accounts.
 */
#include "monitor/users/privilegestates.h"

namespace {

const QString kLeftAloneByAll = QStringLiteral(
    "ADMINISTER RESOURCE MANAGER,DEQUEUE ANY QUEUE,ENQUEUE ANY QUEUE,MANAGE ANY QUEUE,UPDATE ANY TABLE");

} // namespace

void PrivilegeStates::setPrivileges(const QStringList& privileges)
{
    names_ = privileges;
    states_ = QList<State>(names_.size(), State::NotHeld);
}

// Discards pending clicks; a held privilege that is not in the list is ignored.
void PrivilegeStates::showHeld(const QStringList& held)
{
    states_.fill(State::NotHeld);
    for (const QString& privilege : held) {
        const qsizetype index = names_.indexOf(privilege);
        if (index >= 0)
            states_[index] = State::Held;
    }
}

bool PrivilegeStates::checked(int index) const
{
    return states_[index] == State::Held || states_[index] == State::ToGrant;
}

// Each state has one partner, so a second click undoes the first: Held becomes ToRevoke, then Held
// again, and never ToGrant.
void PrivilegeStates::click(int index)
{
    State& state = states_[index];
    switch (state) {
    case State::NotHeld: state = State::ToGrant; break;
    case State::ToGrant: state = State::NotHeld; break;
    case State::Held: state = State::ToRevoke; break;
    case State::ToRevoke: state = State::Held; break;
    }
}

// Toggles rather than sets, so a held privilege becomes ToRevoke.
void PrivilegeStates::all()
{
    for (int index = 0; index < size(); ++index) {
        if (!leftAloneByAll(names_[index]))
            click(index);
    }
}

bool PrivilegeStates::leftAloneByAll(const QString& privilege)
{
    // The empty name is ruled out first because contains() is true for an empty string.
    return !privilege.isEmpty() && kLeftAloneByAll.contains(privilege);
}

QStringList PrivilegeStates::inState(State state) const
{
    QStringList names;
    for (int index = 0; index < size(); ++index) {
        if (states_[index] == state)
            names.append(names_[index]);
    }
    return names;
}

RoleChanges roleChanges(const QStringList& roles, const QList<bool>& before, const QList<bool>& now)
{
    RoleChanges changes;
    for (qsizetype index = 0; index < roles.size(); ++index) {
        // A role beyond the end of either list counts as unchecked. Before {true, false} and now
        // {false, true} revokes the first role and grants the second.
        const bool was = index < before.size() && before[index];
        const bool is = index < now.size() && now[index];
        if (is && !was)
            changes.grants.append(roles[index]);
        else if (was && !is)
            changes.revokes.append(roles[index]);
    }
    return changes;
}

bool isProtectedRole(const QString& role)
{
    static const QStringList roles = {QStringLiteral("CONNECT"), QStringLiteral("RESOURCE"),
                                      QStringLiteral("EXP_FULL_DATABASE"), QStringLiteral("IMP_FULL_DATABASE"),
                                      QStringLiteral("SNMPAGENT")};
    return roles.contains(role);
}

bool isProtectedUser(const QString& user)
{
    return user == QStringLiteral("SYS") || user == QStringLiteral("SYSTEM");
}

// A protected account can be changed only when logged in as that same account: " sys " matches
// SYS, but SYSTEM may not change SYS.
bool mayChangePrivilegesOf(const QString& user, const QString& logUser)
{
    return !isProtectedUser(user) || user == logUser.trimmed().toUpper();
}
