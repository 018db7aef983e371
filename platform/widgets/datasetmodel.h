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

signals:
    void fieldVisibilityChanged(int column, bool visible);
    void fetchingChanged(bool fetching);
    void fetchFailed(const QString& error);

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
};

} // namespace widgets
