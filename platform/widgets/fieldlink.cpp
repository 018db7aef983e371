#include "platform/widgets/fieldlink.h"

#include "platform/widgets/fieldtext.h"

namespace widgets {

using oracle::DataSet;
using oracle::FieldType;

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(DataSource* source)
{
    if (m_source == source)
        return;
    m_source = source;
    reconnect();
}

void FieldLink::setDataField(const QString& fieldName)
{
    m_fieldName = fieldName;
    m_modified = false;
    emit refresh();
}

void FieldLink::reconnect()
{
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_modified = false;
    if (m_source) {
        auto whole = [this] {
            m_modified = false;
            emit refresh();
        };
        m_connections << connect(m_source, &DataSource::dataSetChanged, this, whole);
        m_connections << connect(m_source, &DataSource::recordMoved, this, whole);
        m_connections << connect(m_source, &DataSource::recordChanged, this, [this](int column) {
            const oracle::Field* f = field();
            if (column < 0 || (f && f->index() == column))
                emit refresh();
        });
        m_connections << connect(m_source, &DataSource::stateChanged, this, [this](DataSet::State state) {
            if (state == DataSet::State::Browse)
                m_modified = false;
            emit refresh();
        });
        m_connections << connect(m_source, &DataSource::updateData, this, &FieldLink::updateData);
        m_connections << connect(m_source, &QObject::destroyed, this, &FieldLink::refresh);
    }
    emit refresh();
}

oracle::Field* FieldLink::field() const
{
    if (!m_source || m_fieldName.isEmpty())
        return nullptr;
    const DataSet* ds = m_source->activeDataSet();
    if (!ds)
        return nullptr;
    if (ds->state() != DataSet::State::Insert && ds->state() != DataSet::State::Query && ds->isEmpty())
        return nullptr;
    return ds->findField(m_fieldName);
}

bool FieldLink::canModify() const
{
    const DataSet* ds = m_source ? m_source->activeDataSet() : nullptr;
    const oracle::Field* f = ds && !m_fieldName.isEmpty() ? ds->findField(m_fieldName) : nullptr;
    return f && !ds->readOnly() && f->type() != FieldType::RowId && !f->column().readOnly;
}

bool FieldLink::edit()
{
    return canModify() && m_source->beginChange();
}

QString FieldLink::text() const
{
    const oracle::Field* f = field();
    if (!f)
        return {};
    if (oracle::isTextType(f->type()))
        return f->asString();
    return valueText(f->value(), f->type(), f->displayFormat());
}

void FieldLink::setText(const QString& text)
{
    oracle::Field* f = field();
    if (!f)
        return;
    const bool condition = m_source->state() == DataSet::State::Query; // query-by-example conditions stay text
    f->setValue(condition ? QVariant(text) : valueFromText(f->fieldName(), f->type(), text));
    m_modified = false;
}

} // namespace widgets
