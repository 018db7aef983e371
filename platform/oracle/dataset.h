#pragma once

#include "platform/oracle/query.h"
#include "platform/oracle/updaterun.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>

namespace oracle {

// How DataSet::locate compares values.
struct LocateOptions {
    bool partialKey = false;      // text values match as prefixes
    bool caseInsensitive = false;
};

// A select with a record cursor over its fetched rows: navigation, bookmarks, locate, incremental fetch,
// editing posted by ROWID, cached updates, master/detail, query-by-example and the signals windows hook.
// Opening a text that is not a select executes it. Records are numbered from 0 (recNo()).
//
// Editing needs the ROWID in the select list ("select t.rowid, t.* from t"); changes are posted to the
// updating table (taken from the first table after FROM unless set) as
//   update <table> set <changed columns> where rowid = :ROWID_
//   insert into <table> (<set columns>) values (...) returning rowid into :ROWID_
//   delete from <table> where rowid = :ROWID_
// With locking mode Immediate, edit() first runs "select * from <table> where rowid = :ROWID_ for update
// nowait". After a post the record is read again when refreshAfterPost() is on.
class DataSet : public Query {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert, Query };
    Q_ENUM(State)
    enum class LockingMode { None, Immediate };
    using Bookmark = qint64; // stays valid while the record exists; -1 is no bookmark

    explicit DataSet(Session* session = nullptr, QObject* parent = nullptr);
    ~DataSet() override;

    // Opening and closing. open() of a non-select executes it and leaves the data set closed.
    void open();
    void close() override;
    bool active() const { return m_state != State::Inactive; }
    void refresh(); // reopens, keeping the current record number where it still exists
    void execute() override; // same as open()

    // Fetching: a read buffer of N rows per fetch (default 100) unless all records are queried at open.
    void setReadBuffer(int rows) { m_readBuffer = rows < 1 ? 1 : rows; }
    int readBuffer() const { return m_readBuffer; }
    void setQueryAllRecords(bool on) { m_queryAllRecords = on; }
    bool queryAllRecords() const { return m_queryAllRecords; }
    bool canFetchMore() const;
    int fetchMore();   // one read buffer; returns rows added
    void fetchAll();
    const RowStore& rows() const { return m_rows; }
    // Closes the data set and hands its fetched rows to `into` (whose own rows are dropped), without
    // copying them: for a list read once and shown after its cursor is gone. Raises while a fetch runs.
    void takeRows(RowStore& into);

    // Navigation (moves fetch further rows as needed).
    void first();
    void next() override;
    void prior();
    void last();
    int moveBy(int distance); // returns the distance actually moved
    int recNo() const { return m_recNo; } // -1 when there is no record
    void setRecNo(int record);
    bool eof() const override { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_rows.rowCount() == 0; }
    int recordCount() const { return m_rows.rowCount(); } // records fetched so far

    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    void gotoBookmark(Bookmark bookmark); // raises when invalid

    // Finds the first record whose fields (names separated by ";") equal the values; fetches as needed.
    // Returns false and stays put when none matches.
    bool locate(const QString& fieldNames, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& fieldName, const QVariant& value, LocateOptions options = {});
    // The first record among those fetched so far that locate() would find, or -1: fetches nothing, so a
    // window looks here first and fetches the rest in the background only when it has to.
    int findFetched(const QString& fieldNames, const QVariantList& values, LocateOptions options = {}) const;

    // Reads the current record again from the server (by ROWID, or by re-running the select with its
    // record number when there is no ROWID); a record that is gone is removed.
    void refreshRecord();

    // Editing.
    State state() const { return m_state; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }
    void setUpdatingTable(const QString& table) { m_updatingTable = table; }
    QString updatingTable() const; // the explicit one, else the first table after FROM
    void setLockingMode(LockingMode mode) { m_lockingMode = mode; }
    LockingMode lockingMode() const { return m_lockingMode; }
    void setRefreshAfterPost(bool on) { m_refreshAfterPost = on; }
    bool refreshAfterPost() const { return m_refreshAfterPost; }

    void edit();
    void insert();   // a new record before the current one
    void append();   // a new record at the end
    void deleteRecord();
    void post();     // does nothing in Browse state
    void cancel();   // does nothing in Browse state
    bool modified() const { return m_modified; }

    // Cached updates: posts are kept until applied. applyUpdates() sends them (no commit), commitUpdates()
    // forgets them after a commit, cancelUpdates() undoes them in the records. Switching cached updates
    // off undoes the pending ones; closing the data set drops them.
    void setCachedUpdates(bool on);
    bool cachedUpdates() const { return m_cachedUpdates; }
    bool updatesPending() const { return !m_pending.isEmpty(); }
    void applyUpdates();
    void commitUpdates();
    void cancelUpdates();

    // Master/detail: when the master moves, is opened or refreshed, the detail's variables named like
    // the master's fields (or only the master fields given, names separated by ";") take the master's
    // current values and the detail reopens; when the master closes the detail closes.
    void setMaster(DataSet* master);
    DataSet* master() const { return m_master; }
    void setMasterFields(const QString& fieldNames) { m_masterFields = fieldNames; }
    QString masterFields() const { return m_masterFields; }

    // Query-by-example: enterQuery() shows one empty record (state Query) whose fields take conditions;
    // executeQuery() reopens the select filtered by them: text fields with LIKE (the user's wildcards),
    // numbers and dates with "=" unless the value starts with an operator (<, >, <=, >=, <>, !=, =).
    // Values are always bound, never pasted. cancelQuery() returns to the previous records.
    void enterQuery();
    void executeQuery();
    void cancelQuery();
    QString queryCondition(int column) const;

    // Fields read the current record (or the edit buffer while editing).
    QVariant currentValue(int column) const override;
    void setCurrentValue(int column, const QVariant& value) override;
    // Any record's value, for the grid (the edit buffer for the record being edited).
    QVariant recordValue(int record, int column) const;

    std::unique_ptr<Query> runCopy() const override;
    void takeRunOf(Query& copy) override; // the data set opens on the copy's result

    // For fetching in the background (BackgroundRun::fetch): a copy that takes the open cursor, fetches on
    // a worker (fetchSlice) and gives back its rows and the cursor (takeFetchOf). While the cursor is out
    // the data set fetches nothing itself (canFetchMore() is false). Rows of a copy made before the data
    // set was closed or reopened are dropped with the copy, and closing breaks its fetch. Raises when no
    // cursor is open.
    std::unique_ptr<DataSet> fetchCopy();
    // Fetches read buffers until the data set holds `records` records (0: no such limit), `milliseconds`
    // have passed (0: no limit), or every row is there; at least one read buffer when rows remain.
    void fetchSlice(int records, int milliseconds);
    void takeFetchOf(DataSet& copy);
    bool fetchingInBackground() const { return m_fetchOut; }

    // For sending changes in the background (BackgroundRun::post, BackgroundRun::applyUpdates): the record
    // being edited, or the pending updates (after posting the record being edited, which is then local), go
    // into `run` as statements built here; until the run hands its outcome back the data set is sending()
    // and refuses edits, moves and further sends with the session's busy error naming `sendingIn`. A failed
    // or broken run leaves the record in edit with the values typed and the updates pending.
    void addPostTo(UpdateRun& run, const QString& sendingIn);
    void addPendingTo(UpdateRun& run, const QString& sendingIn);
    bool sending() const { return m_sendRun != nullptr; }

signals:
    void afterOpen();
    void afterClose();
    void afterScroll();
    void beforePost();
    void afterPost();
    void newRecord();
    void stateChanged(oracle::DataSet::State state);
    void dataChanged(int column); // a field of the current record changed (-1: the whole record)
    // For models: rows added by a fetch, inserted or removed records, a record whose values changed,
    // and a reset (open, close, refresh, query-by-example).
    void rowsFetched(int first, int count);
    void recordInserted(int record);
    void recordRemoved(int record);
    void recordChanged(int record);
    void reset();

protected:
    friend class UpdateRun;
    void takeUpdateOf(UpdateRun::Part& part, bool failed, bool committed);
    void receiveCursor(std::unique_ptr<DriverStatement> statement) override;

private:
    struct PendingUpdate {
        enum Kind { Update, Insert, Delete } kind;
        qint64 id;                // bookmark of the record
        QVariantList original;    // values before the change (Update, Delete)
        QVariantList values;      // values to send
        QList<bool> changed;      // Update/Insert: the columns set
        int position = -1;        // Delete: the record's former place
    };

    void openWith(const QString& sql, const QList<Variables::Variable>& extra);
    // The first record becomes current and the opening is told to the grid, the listeners and the details.
    void announceOpened();
    void setState(State state);
    void leaveRecord(); // posts the record being edited (an untouched new record is dropped)
    void moveTo(int record, bool emitScroll = true);
    bool ensureRecord(int record);
    void fetchTo(int record);
    void finishFetch();
    int rowIdColumn() const;
    QString rowIdOf(int record) const;
    QString rowIdOf(const QVariantList& values) const;
    Variables::Variable columnBind(const QString& name, int column, const QVariant& value) const;
    // Where a column's bind goes in the statement: ":V2", or for a timestamp the bind's text read back as one.
    QString columnPlaceholder(const QString& name, int column) const;
    void sendUpdate(const PendingUpdate& update, int record);
    UpdateStatement updateStatement(const PendingUpdate& update) const;
    void startSending(UpdateRun& run, const QString& sendingIn);
    void checkNotSending() const;
    void endPost(); // the current record's post is over: back to browsing, told to the grid and listeners
    // The record as the server has it now, or (no values) gone.
    void takeRecordValues(int record, const std::optional<QVariantList>& values);
    void readRecord(int record);
    void followMaster();
    void notifyDetails();
    void checkBrowse(const char* operation) const;
    QList<Field*> locateKeys(const QString& fieldNames, const QVariantList& values) const;
    bool recordMatches(int record, const QList<Field*>& keys, const QVariantList& values, LocateOptions options) const;
    int recordOfId(qint64 id) const;

    State m_state = State::Inactive;
    int m_recNo = -1;
    bool m_eof = true;
    bool m_bof = true;
    int m_readBuffer = 100;
    bool m_queryAllRecords = false;
    bool m_fetching = false;
    bool m_opening = false; // the first rows of an open are announced by reset(), not rowsFetched()
    bool m_closeRequested = false;
    bool m_fetchOut = false;       // the cursor is with a background fetch's copy
    QPointer<DataSet> m_fetchCopy; // that copy, broken when the data set closes
    quint64 m_cursorSerial = 0;    // counts opens and closes: a copy's rows belong to the cursor it took
    quint64 m_copiedSerial = 0;    // a fetch copy: the serial of the cursor it took
    int m_recordsBefore = 0;       // a fetch copy: the records its data set held when it took the cursor
    std::vector<qint64> m_ids; // bookmark of each record
    qint64 m_nextId = 0;

    bool m_readOnly = false;
    QString m_updatingTable;
    LockingMode m_lockingMode = LockingMode::None;
    bool m_refreshAfterPost = true;
    QVariantList m_editBuffer;
    QVariantList m_editOriginal;
    QList<bool> m_editChanged;
    bool m_modified = false;

    bool m_cachedUpdates = false;
    QList<PendingUpdate> m_pending;

    QPointer<DataSet> m_master;
    QString m_masterFields;
    QList<QPointer<DataSet>> m_details;
    QString m_activeSql;                      // the text last opened (with query-by-example conditions)
    QList<Variables::Variable> m_activeExtra; // and its extra binds

    QVariantList m_qbeValues;                   // condition texts by column
    QString m_qbeSavedSql;                      // what was open before query-by-example began
    QList<Variables::Variable> m_qbeSavedExtra;
    QString m_lastRowId;                        // ROWID returned by the last insert
    QPointer<UpdateRun> m_sendRun;              // the background run sending this data set's changes
    QString m_sendingIn;                        // what it runs in, for the busy error
};

} // namespace oracle
