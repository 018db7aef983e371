/*
 * Relays the signals of one data set to the controls of a window and holds most of them back while
 * controls are disabled. setDataSet() swaps the connections, and the state queries go through
 * activeDataSet(), so a closed data set or a disabled source looks Inactive. Signals held back are
 * not recorded; the last enableControls() makes up for them with a full redisplay.
 */
#include "platform/widgets/datasource.h"

namespace widgets {

using oracle::DataSet;

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent)
{
    setDataSet(dataSet);
}

void DataSource::setDataSet(DataSet* dataSet)
{
    if (m_dataSet == dataSet)
        return;
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_dataSet = dataSet;
    if (m_dataSet)
        connectDataSet();
    emit dataSetChanged();
}

void DataSource::connectDataSet()
{
    DataSet* ds = m_dataSet;
    auto whole = [this] {
        if (!controlsDisabled())
            emit dataSetChanged();
    };
    m_connections << connect(ds, &DataSet::afterOpen, this, whole);
    m_connections << connect(ds, &DataSet::afterClose, this, whole);
    m_connections << connect(ds, &DataSet::reset, this, whole);
    m_connections << connect(ds, &DataSet::afterScroll, this, [this] {
        if (!controlsDisabled())
            emit recordMoved();
    });
    m_connections << connect(ds, &DataSet::dataChanged, this, [this](int column) {
        if (!controlsDisabled())
            emit recordChanged(column);
    });
    m_connections << connect(ds, &DataSet::stateChanged, this, [this](DataSet::State state) {
        if (!controlsDisabled())
            emit stateChanged(state);
    });
    // This one ignores the disableControls() count: input still pending in a control has to reach
    // its field before the post, even while a routine scans the data set.
    m_connections << connect(ds, &DataSet::beforePost, this, [this] {
        if (m_enabled)
            emit updateData();
    });
    // Sent even while controls are disabled, so that they let go of the vanished data set.
    // m_dataSet is already null here.
    m_connections << connect(ds, &QObject::destroyed, this, [this] {
        m_connections.clear();
        emit dataSetChanged();
    });
}

void DataSource::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    emit dataSetChanged();
}

void DataSource::disableControls()
{
    ++m_disabled;
}

void DataSource::enableControls()
{
    // A surplus call is ignored, which keeps the count from going below 0. After two
    // disableControls() calls, only the second enableControls() redisplays.
    if (m_disabled == 0)
        return;
    if (--m_disabled == 0) {
        emit dataSetChanged();
        emit recordMoved();
    }
}

DataSet* DataSource::activeDataSet() const
{
    return m_enabled && m_dataSet && m_dataSet->active() ? m_dataSet.data() : nullptr;
}

DataSet::State DataSource::state() const
{
    const DataSet* ds = activeDataSet();
    return ds ? ds->state() : DataSet::State::Inactive;
}

bool DataSource::editing() const
{
    const DataSet::State s = state();
    return s == DataSet::State::Edit || s == DataSet::State::Insert;
}

bool DataSource::beginChange()
{
    DataSet* ds = activeDataSet();
    if (!ds)
        return false;
    switch (ds->state()) {
    case DataSet::State::Edit:
    case DataSet::State::Insert:
    case DataSet::State::Query:
        return true;
    case DataSet::State::Browse:
        if (!m_autoEdit || ds->readOnly())
            return false;
        // An empty data set has no record to edit, so the first keystroke starts a new one.
        if (ds->isEmpty())
            ds->append();
        else
            ds->edit();
        return true;
    case DataSet::State::Inactive:
        return false;
    }
    return false;
}

} // namespace widgets
