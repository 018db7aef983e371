#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The locking parameters of the host's lock server as the lock window edits them in VESK.PR107PAR: what
// is read, what "Save" writes and in which order, and the checks of the typed values.
namespace lockparams {

// The six attributes the page shows, in the order they are read.
inline constexpr const char* kLockingMode = "aiLockingMode";
inline constexpr const char* kLockEnabled = "LockEnabled";
inline constexpr const char* kAlarmEnabled = "AlarmEnabled";
inline constexpr const char* kDurationTime = "aiLockingDurationTime";
inline constexpr const char* kCleaningPeriod = "aiLockingCleaningPeriod";
inline constexpr const char* kPreserveLocks = "aiLockingPreserveLocks";

QString loadParamSql();    // :attr; the active row's value
QString lockingModesSql(); // the per-user locking modes, editable by ROWID
QString saveParamSql();    // :val, :attr
QString saveParamSpecSql(); // :val, :sifra107
QString jobQueueSql();     // the server's job_queue_processes

// One update of a save: its statement, its binds and, for an attribute update, the attribute's name.
struct SaveStep {
    QString sql;
    QVariantMap binds;
    QString attribute; // empty for a per-user row
};

// A per-user locking mode changed on the page: its row's key and the new value.
struct ChangedMode {
    qint64 sifra107 = 0;
    QString value;
};

// The values of the five single attributes "Save" writes (the locking mode itself is not written).
struct SingleValues {
    QString lockEnabled;
    QString alarmEnabled;
    QString durationTime;
    QString cleaningPeriod;
    QString preserveLocks;
};

// What "Save" sends before its one commit: each changed per-user row by its key, then the five single
// attributes in their fixed order.
QList<SaveStep> saveSteps(const QList<ChangedMode>& modes, const SingleValues& values);

// The locking duration: empty when it is a whole number of at least 10 minutes, else the message.
QString durationProblem(const QString& text);

// The job queue's process count the server accepts: a whole number from 0 to 4000; nullopt otherwise.
std::optional<int> jobQueueProcesses(const QString& text);
// The statement that sets it; only ever given a checked number.
QString changeJobQueueSql(int processes);

} // namespace lockparams
