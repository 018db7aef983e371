#pragma once

#include "platform/oracle/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <memory>

namespace oracle {
class BackgroundRun;
struct RunAnswer;
} // namespace oracle

namespace widgets {

// The one model of every data grid: a table over a data set. Columns come from the select's describe,
// rows are the records fetched so far and grow in batches of the data set's read buffer as the view asks
// for more (canFetchMore/fetchMore). Cells are read in place from the data set's row store when shown;
// the record being edited shows its edit buffer. Edits go through the data set: setData() moves to the
// record, starts editing and sets the field; the change is posted when the record is left or posted.
//
// On a thread-safe session the next read buffer is fetched in the background (BackgroundRun::fetch): the
// view keeps scrolling and painting, fetching() is true until the rows have joined, and the view's further
// asks start nothing meanwhile. breakFetch() stops it; the rows the server sent before stay. Another
// window's statement holding the session leaves the rows for the next ask; any other failure is told by
// fetchFailed(). The session's busy error names the caption of the window of the view the model belongs
// to. Without a thread-safe session the read buffer is fetched at once.
//
// Leaving a record whose post goes to the server (leaveFor) posts it the same way on a thread-safe session
// (BackgroundRun::post): posting() is true until the answer, the cells are not editable and the move waits;
// once posted the data set moves to the row asked for. A failure is told by postFailed() and the record
// stays in edit with the values typed; breakPost() takes the post back the same way, without a message.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        IsNullRole = Qt::UserRole + 1, // bool: the cell's value is NULL
        FieldTypeRole,                 // int: oracle::FieldType of the column
        FieldNameRole                  // QString: the field's name
    };

    explicit DataSetModel(QObject* parent = nullptr);

    void setDataSet(oracle::DataSet* dataSet);
    oracle::DataSet* dataSet() const { return m_dataSet; }

    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }

    // A hidden field keeps its model column; views hide the column.
    void setFieldVisible(const QString& fieldName, bool visible);
    bool fieldVisible(int column) const;

    // Text shown in a cell.
    QString displayText(int row, int column) const;
    bool isNull(int row, int column) const;
    QString fieldName(int column) const;
    int columnOfField(const QString& fieldName) const; // -1 when not in the select

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    bool fetching() const { return m_fetch != nullptr; }
    void breakFetch();

    // Moves the data set to `row`, posting the record being edited first. Returns false when the move did
    // not happen now: a post runs in the background (the move follows its answer) or was already running.
    bool leaveFor(int row);
    // Posts the record being edited and stays on it (a navigator's Post), the same way as leaveFor. Returns
    // false when the post did not end now: it runs in the background or one was already running.
    bool postRecord();
    bool posting() const { return m_post != nullptr; }
    void breakPost();

signals:
    void fieldVisibilityChanged(int column, bool visible);
    void fetchingChanged(bool fetching);
    void fetchFailed(const QString& error);
    void postingChanged(bool posting);
    void postFailed(const QString& error);

private:
    void rebuild();
    void rowsAdded(int first, int count);
    void recordInserted(int record);
    void recordRemoved(int record);
    void recordChanged(int record);
    void currentChanged();
    void labelChanged(int column);
    bool editingRecord(int row) const;
    QVariant cellValue(int row, int column) const;
    void fetchAnswered(const oracle::RunAnswer& answer);
    void startPost(int row);
    void postAnswered(const oracle::RunAnswer& answer, int row);
    bool postsInBackground() const;
    QString windowName() const;

    QPointer<oracle::DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    QList<oracle::ColumnInfo> m_columns;
    QStringList m_fieldNames;
    QStringList m_labels;
    QStringList m_hidden;
    int m_rows = 0;
    int m_currentRow = -1;
    bool m_readOnly = false;
    std::shared_ptr<oracle::BackgroundRun> m_fetch;
    quint64 m_fetchSerial = 0; // an answer belongs to the fetch of this number
    std::shared_ptr<oracle::BackgroundRun> m_post;
};

} // namespace widgets
