#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The system privileges of the users window: each privilege of the list has a shadow state that a click, All
// and Save act on.
//   N not held -> W to be granted -> N;  Y held -> D to be revoked -> Y.
class PrivilegeStates {
public:
    enum class State : char { NotHeld = 'N', ToGrant = 'W', Held = 'Y', ToRevoke = 'D' };

    // Every privilege not held.
    void setPrivileges(const QStringList& privileges);
    // Every privilege not held, then those of `held` that the list has are held.
    void showHeld(const QStringList& held);

    int size() const { return int(names_.size()); }
    const QString& name(int index) const { return names_[index]; }
    State state(int index) const { return states_[index]; }
    // Shown checked: held or to be granted.
    bool checked(int index) const;

    // A click on the privilege's check box.
    void click(int index);
    // All: every privilege but the five All leaves alone changes as by a click; twice changes nothing.
    void all();
    static bool leftAloneByAll(const QString& privilege);

    // The privileges to grant and to revoke, in list order.
    QStringList toGrant() const { return inState(State::ToGrant); }
    QStringList toRevoke() const { return inState(State::ToRevoke); }

private:
    QStringList inState(State state) const;

    QStringList names_;
    QList<State> states_;
};

// The roles of a user: those checked now and not before are granted, those checked before and not now are
// revoked, in list order.
struct RoleChanges {
    QStringList grants;
    QStringList revokes;
};
RoleChanges roleChanges(const QStringList& roles, const QList<bool>& before, const QList<bool>& now);

// The roles no one drops from this window.
bool isProtectedRole(const QString& role);

// SYS and SYSTEM: the roles, tablespace and drop actions refuse them.
bool isProtectedUser(const QString& user);
// The privilege page refuses SYS and SYSTEM unless they are the user who logged on (as typed, any case).
bool mayChangePrivilegesOf(const QString& user, const QString& logUser);
