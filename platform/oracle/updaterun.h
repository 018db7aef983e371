#pragma once

#include "platform/oracle/query.h"

#include <QPointer>

#include <optional>
#include <vector>

namespace oracle {

class DataSet;
struct RunAnswer;

// One statement of a data set's changes: an update, insert or delete by ROWID, built on the window's thread.
struct UpdateStatement {
    QString sql;
    QList<Variables::Variable> binds;
    QString table;
    bool mustHitRow = false;   // an update or delete: no row processed means the record is gone or changed
    bool returnsRowId = false; // an insert: the new record's ROWID comes back
    qint64 recordId = -1;      // the bookmark of the record
    QString rowId;             // after the run: the ROWID the insert returned
};

// Data sets' changes sent on a worker thread (BackgroundRun::post, BackgroundRun::applyUpdates). The
// statements are built from the data sets on the window's thread; this copy runs them on the worker under
// one hold of the session's call lock; on the window's thread each data set then takes the outcome
// (handBack). An apply runs on a savepoint of its own, so a failure or a break takes back only its rows, and
// commits when asked; nothing is committed after a break.
class UpdateRun : public Query {
public:
    // What one data set sends.
    struct Part {
        QPointer<DataSet> dataSet;
        quint64 serial = 0;  // the data set's cursor when the run was built: a reopened data set takes nothing
        bool post = false;   // the record being edited (else the data set's pending updates)
        std::vector<UpdateStatement> statements;
        // A post's record read again after its statement (the data set reads records again after a post).
        bool readBack = false;
        QString readSql;
        QList<Variables::Variable> readBinds; // the ROWID bind is set on the worker
        QList<ColumnInfo> columns;
        std::optional<QVariantList> readValues; // after the run: the record as the server has it
        bool readGone = false;                  // after the run: the record is no longer there
    };

    UpdateRun(Session* session, bool savepoint, bool commit);

    std::vector<Part>& parts() { return m_parts; }
    bool sendsAnything() const;

    // On the worker: sends every statement, reads the posted records again, commits when asked.
    void execute() override;
    // On the window's thread: every data set still open on the same cursor takes its outcome.
    void handBack(const RunAnswer& answer);

private:
    void send();
    void readBack(Part& part);

    std::vector<Part> m_parts;
    bool m_savepoint;
    bool m_commit;
};

} // namespace oracle
