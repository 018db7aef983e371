/*
 * Presents a data set as a Qt table by caching its columns, names, labels, row count and current
 * row, and adjusting them as the data set's signals arrive. setDataSet() wires the signals and
 * rebuild() takes the whole snapshot; after that the row slots change m_rows between Qt's begin
 * and end calls, so rowCount() agrees with what the views were told. Cell values are not cached
 * but read from the data set on request. Writes enter through setData(), which calls leaveFor()
 * first when another record is current. A running fetch or post is held in m_fetch or m_post, and
 * that pointer being non-null is also the busy flag.
 */
#include "platform/widgets/datasetmodel.h"

#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"
#include "platform/widgets/fieldtext.h"

#include <QWidget>

namespace widgets {

using oracle::DataSet;
using oracle::FieldType;

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSet(DataSet* dataSet)
{
    // Setting the same data set again must not reset the model: views would lose their selection
    // and a running fetch would be dropped.
    if (m_dataSet == dataSet)
        return;
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    if (m_fetch) { // the earlier data set's rows still join it; this model no longer waits for them
        m_fetch.reset();
        // The fetch callback compares the serial it captured with this one, so raising it silences
        // a late answer: a fetch started under 4 finds 5 and does nothing.
        ++m_fetchSerial;
        emit fetchingChanged(false);
    }
    m_dataSet = dataSet;
    if (dataSet) {
        m_connections << connect(dataSet, &DataSet::reset, this, &DataSetModel::rebuild);
        m_connections << connect(dataSet, &DataSet::rowsFetched, this, &DataSetModel::rowsAdded);
        m_connections << connect(dataSet, &DataSet::recordInserted, this, &DataSetModel::recordInserted);
        m_connections << connect(dataSet, &DataSet::recordRemoved, this, &DataSetModel::recordRemoved);
        m_connections << connect(dataSet, &DataSet::recordChanged, this, &DataSetModel::recordChanged);
        // The signal's arguments are dropped; these three signals all redraw the current record,
        // whose cells switch between the edit buffer and the row store as the state changes.
        m_connections << connect(dataSet, &DataSet::dataChanged, this, &DataSetModel::currentChanged);
        m_connections << connect(dataSet, &DataSet::stateChanged, this, &DataSetModel::currentChanged);
        m_connections << connect(dataSet, &DataSet::afterScroll, this, &DataSetModel::currentChanged);
        m_connections << connect(dataSet, &DataSet::displayLabelChanged, this, &DataSetModel::labelChanged);
        // Qt clears QPointers before it emits destroyed, so rebuild() finds m_dataSet null and
        // leaves an empty table instead of touching the dying object.
        m_connections << connect(dataSet, &QObject::destroyed, this, &DataSetModel::rebuild);
    }
    rebuild();
}

// Takes a fresh snapshot. Without an open data set the table ends with no rows and no columns. The
// three column lists share one index, so they have to be filled together and in the same order.
// m_hidden is left alone, which keeps fields hidden across a reopen.
void DataSetModel::rebuild()
{
    beginResetModel();
    m_columns.clear();
    m_fieldNames.clear();
    m_labels.clear();
    m_rows = 0;
    m_currentRow = -1;
    if (m_dataSet && m_dataSet->active()) {
        m_columns = m_dataSet->rows().columns();
        for (oracle::Field* field : m_dataSet->fields()) {
            m_fieldNames << field->fieldName();
            m_labels << (field->displayLabel().isEmpty() ? field->fieldName() : field->displayLabel());
        }
        m_rows = m_dataSet->recordCount();
        m_currentRow = m_dataSet->recNo();
    }
    endResetModel();
}

void DataSetModel::rowsAdded(int first, int count)
{
    if (count <= 0 || !m_dataSet)
        return;
    // Rows are appended after the ones the model knows; a batch that overlaps them only adds its tail.
    const int last = first + count - 1;
    // The whole batch is already counted, for instance because rebuild() read recordCount() after
    // the rows had joined.
    if (last < m_rows)
        return;
    // With 50 rows known, first 40 and count 20 give last 59: rows 50 to 59 are inserted and
    // m_rows becomes 60.
    const int from = std::max(first, m_rows);
    beginInsertRows({}, from, last);
    m_rows = last + 1;
    endInsertRows();
}

// The record is taken as the place the new row occupies, from 0 up to m_rows for an append, as
// beginInsertRows() requires.
void DataSetModel::recordInserted(int record)
{
    beginInsertRows({}, record, record);
    ++m_rows;
    endInsertRows();
}

void DataSetModel::recordRemoved(int record)
{
    // A row the views were never told about must not be announced as removed, or m_rows and the
    // views' own counts would drift apart.
    if (record < 0 || record >= m_rows)
        return;
    beginRemoveRows({}, record, record);
    --m_rows;
    endRemoveRows();
}

void DataSetModel::recordChanged(int record)
{
    // Without columns the right-hand index would be built for column -1, which is invalid.
    if (record >= 0 && record < m_rows && !m_columns.isEmpty())
        emit dataChanged(index(record, 0), index(record, int(m_columns.size()) - 1));
}

void DataSetModel::currentChanged()
{
    if (!m_dataSet)
        return;
    // The old row is kept before it is overwritten because both row headers need a repaint: the
    // one that loses the current mark and the one that gains it. The old row may lie past the end
    // after a removal, hence its range check.
    const int previous = m_currentRow;
    m_currentRow = m_dataSet->recNo();
    if (previous != m_currentRow && previous >= 0 && previous < m_rows)
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (m_currentRow >= 0 && m_currentRow < m_rows) {
        recordChanged(m_currentRow);
        emit headerDataChanged(Qt::Vertical, m_currentRow, m_currentRow);
    }
}

void DataSetModel::labelChanged(int column)
{
    // The column is checked against the cached labels and against the live field count, since both
    // are indexed below.
    if (!m_dataSet || column < 0 || column >= m_labels.size() || column >= m_dataSet->fieldCount())
        return;
    const QString label = m_dataSet->field(column)->displayLabel();
    m_labels[column] = label.isEmpty() ? m_fieldNames[column] : label;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DataSetModel::setFieldVisible(const QString& fieldName, bool visible)
{
    // Names are stored in upper case so that lookups ignore case. A field can be hidden before the
    // data set is open; the signal is then not sent, because no column exists yet, and
    // fieldVisible() gives the answer later.
    const QString name = fieldName.toUpper();
    // The field is already in the wanted state. Returning here also keeps a name from entering
    // m_hidden twice.
    if (visible == !m_hidden.contains(name))
        return;
    if (visible)
        m_hidden.removeAll(name);
    else
        m_hidden << name;
    const int column = columnOfField(fieldName);
    if (column >= 0)
        emit fieldVisibilityChanged(column, visible);
}

bool DataSetModel::fieldVisible(int column) const
{
    return column >= 0 && column < m_fieldNames.size() && !m_hidden.contains(m_fieldNames[column].toUpper());
}

QString DataSetModel::fieldName(int column) const
{
    return column >= 0 && column < m_fieldNames.size() ? m_fieldNames[column] : QString();
}

// When two columns carry the same name, the first one is found.
int DataSetModel::columnOfField(const QString& fieldName) const
{
    for (int i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Tells whether a cell must come from the edit buffer rather than the row store. It dereferences
// m_dataSet, so callers check the pointer first.
bool DataSetModel::editingRecord(int row) const
{
    const DataSet::State state = m_dataSet->state();
    return row == m_dataSet->recNo()
           && (state == DataSet::State::Edit || state == DataSet::State::Insert || state == DataSet::State::Query);
}

// The unformatted value. It has no range checks of its own; data() has made them before calling.
QVariant DataSetModel::cellValue(int row, int column) const
{
    if (editingRecord(row))
        return m_dataSet->recordValue(row, column);
    return m_dataSet->rows().value(row, column);
}

QString DataSetModel::displayText(int row, int column) const
{
    if (!m_dataSet || row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return {};
    const QString format = m_dataSet->field(column)->displayFormat();
    // A value being edited is not in the row store yet, so it is formatted on its own, with the
    // same field format as a stored cell.
    if (editingRecord(row))
        return valueText(m_dataSet->recordValue(row, column), m_columns[column].type, format);
    return cellText(m_dataSet->rows(), row, column, format);
}

bool DataSetModel::isNull(int row, int column) const
{
    if (!m_dataSet || row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return false;
    if (editingRecord(row))
        return m_dataSet->recordValue(row, column).isNull();
    return m_dataSet->rows().isNull(row, column);
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_dataSet || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const int row = index.row();
    const int column = index.column();
    const FieldType type = m_columns[column].type;
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, column);
    case Qt::EditRole:
        // Text types open the editor with the raw value, free of any display format. Other types
        // open with the displayed text, which setData() later compares with what the editor
        // returns.
        return type == FieldType::String || type == FieldType::Long || type == FieldType::Clob
                   ? QVariant(cellValue(row, column).toString())
                   : QVariant(displayText(row, column));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(
            (type == FieldType::Integer || type == FieldType::Float || type == FieldType::Number ? Qt::AlignRight
                                                                                             : Qt::AlignLeft)
            | Qt::AlignVCenter));
    case IsNullRole:
        return isNull(row, column);
    case FieldTypeRole:
        return int(type);
    case FieldNameRole:
        return m_fieldNames[column];
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows get an empty caption; Qt's default would number them from 1.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (section < 0 || section >= m_labels.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_labels[section];
    if (role == FieldNameRole)
        return m_fieldNames[section];
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Nothing is editable while the data set is sending. Row ids and binary columns stay closed to
    // the editor even when the data set itself is writable.
    if (!m_readOnly && m_dataSet && !m_dataSet->readOnly() && !m_dataSet->sending() && index.column() < m_columns.size()) {
        const FieldType type = m_columns[index.column()].type;
        if (type != FieldType::RowId && type != FieldType::Blob && type != FieldType::LongRaw &&
            !m_columns[index.column()].readOnly)
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The flags are tested again here so that a direct call obeys the same rules as a view. They
    // also guarantee a valid column for the field lookup below.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !m_dataSet || !m_dataSet->active())
        return false;
    DataSet& ds = *m_dataSet;
    oracle::Field* field = ds.field(index.column());
    if (ds.state() == DataSet::State::Query) {
        // A query-by-example condition stays text: "> 100" or "SM%".
        field->setValue(value.toString());
        return true;
    }
    // An editor left without typing hands back the text it opened with, which may show less than the value
    // (a date's time at midnight, a timestamp's fraction): the value stays as it is and nothing is sent.
    if (value.typeId() == QMetaType::QString && value.toString() == data(index, Qt::EditRole).toString())
        return true;
    // The move has to come before edit(), which works on the current record. When leaveFor() moves
    // at once, the edit continues on the new row.
    if (index.row() != ds.recNo() && !leaveFor(index.row()))
        return false; // the record being edited is being posted: this row is edited after its answer
    // A row already in Edit or Insert keeps its state, and further fields join the same pending
    // change.
    if (ds.state() == DataSet::State::Browse)
        ds.edit();
    // Text is converted by the field's type; a value of any other type is stored as it came.
    const QVariant stored = value.typeId() == QMetaType::QString
                                ? valueFromText(field->fieldName(), field->type(), value.toString())
                                : value;
    field->setValue(stored);
    recordChanged(index.row());
    return true;
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_dataSet && m_dataSet->active() && m_dataSet->canFetchMore();
}

void DataSetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent) || m_fetch)
        return;
    const oracle::Session* session = m_dataSet->session();
    if (!session || !session->threadSafe()) {
        try {
            m_dataSet->fetchMore();
        } catch (const oracle::OracleError& error) {
            // The view asks as it scrolls; while another thread's statement holds the session the rows come
            // at the next scroll.
            if (!error.isSessionBusy())
                throw;
        }
        return;
    }
    oracle::RunOptions options;
    options.runningIn = windowName();
    // This is a total, not a batch size: with 200 records loaded and a read buffer of 50 it is
    // 250.
    const int records = m_dataSet->recordCount() + m_dataSet->readBuffer();
    m_fetch = oracle::BackgroundRun::fetch(
        *m_dataSet, records, 0, this,
        [this, serial = m_fetchSerial](const oracle::RunAnswer& answer) {
            if (serial == m_fetchSerial)
                fetchAnswered(answer);
        },
        options);
    // Sent after m_fetch is set, so a slot that asks fetching() gets true.
    emit fetchingChanged(true);
}

void DataSetModel::fetchAnswered(const oracle::RunAnswer& answer)
{
    // The rows have joined the data set (unless it was closed or reopened meanwhile).
    m_fetch.reset();
    // The run is released and its serial retired before the signal, so a slot may start the next
    // fetch at once.
    ++m_fetchSerial;
    emit fetchingChanged(false);
    // A fetch stopped on request or held up by a busy session ends silently. The error is read
    // only once failed() has confirmed it.
    if (answer.failed() && !answer.broken() && !answer.error->isSessionBusy())
        emit fetchFailed(answer.error->text());
}

// Only asks the run to stop: m_fetch stays set, and fetching() true, until the answer arrives.
void DataSetModel::breakFetch()
{
    if (m_fetch)
        m_fetch->breakRun();
}

QString DataSetModel::windowName() const
{
    // QObject::parent() is spelled out because the item model's parent(index) hides it. A model
    // whose parent is not a widget gives an empty caption.
    if (const auto* view = qobject_cast<const QWidget*>(QObject::parent()))
        return view->window()->windowTitle();
    return {};
}

// False means that no background post is needed or possible, not that nothing is pending; the
// callers then act on the data set directly. They also check m_dataSet before calling.
bool DataSetModel::postsInBackground() const
{
    const DataSet& ds = *m_dataSet;
    const oracle::Session* session = ds.session();
    const bool editing = ds.state() == DataSet::State::Edit || ds.state() == DataSet::State::Insert;
    return editing && ds.modified() && !ds.cachedUpdates() && session && session->threadSafe();
}

bool DataSetModel::leaveFor(int row)
{
    // One post runs at a time. A second request is refused, not queued, and the row it asked for
    // is forgotten.
    if (!m_dataSet || m_post)
        return false;
    if (!postsInBackground()) {
        m_dataSet->setRecNo(row);
        return true;
    }
    startPost(row);
    // The move is still to come: postAnswered() makes it if the post succeeds.
    return false;
}

bool DataSetModel::postRecord()
{
    if (!m_dataSet || m_post)
        return false;
    if (!postsInBackground()) {
        m_dataSet->post();
        return true;
    }
    // With -1 the answer ends the post without moving the cursor.
    startPost(-1);
    return false;
}

// `row`: where the data set moves once posted (-1: it stays on the record).
void DataSetModel::startPost(int row)
{
    oracle::RunOptions options;
    options.runningIn = windowName();
    // The target row travels inside the callback, so it belongs to this post alone.
    m_post = oracle::BackgroundRun::post(
        *m_dataSet, this, [this, row](const oracle::RunAnswer& answer) { postAnswered(answer, row); }, options);
    emit postingChanged(true);
}

void DataSetModel::postAnswered(const oracle::RunAnswer& answer, int row)
{
    // Cleared before any signal, so a slot may call leaveFor() or postRecord() again.
    m_post.reset();
    emit postingChanged(false);
    if (answer.failed()) {
        if (!answer.broken())
            emit postFailed(answer.error->text());
        return;
    }
    // The data set may have been closed, replaced or shortened while the post ran, so the target
    // row is checked against its present state.
    if (!m_dataSet || !m_dataSet->active() || row < 0 || row >= m_dataSet->recordCount())
        return;
    // This runs from a callback, so an error raised by the move is reported by signal instead of
    // leaving as an exception.
    try {
        m_dataSet->setRecNo(row);
    } catch (const oracle::OracleError& error) {
        emit postFailed(error.text());
    }
}

// As with breakFetch(), posting() stays true until postAnswered() has run.
void DataSetModel::breakPost()
{
    if (m_post)
        m_post->breakRun();
}

} // namespace widgets
