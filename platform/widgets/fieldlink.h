#pragma once

#include "platform/widgets/datasource.h"

#include <QObject>
#include <QPointer>

namespace widgets {

// The link of one data-aware control to one field of a data source's current record. It tells the control
// when to show the field again (refresh) and when to write pending input into the field (updateData, before
// a post); the control keeps whether its input is modified.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    void setDataField(const QString& fieldName);
    QString dataField() const { return m_fieldName; }

    // The field on the current record; null when the data source is not active or has no such field.
    oracle::Field* field() const;
    // Whether the control may change the field (an active, writable data set and an editable field type).
    bool canModify() const;
    // Before the control changes the field: puts the data set into edit state when allowed.
    bool edit();
    // The text the control shows for the field (empty without a field).
    QString text() const;
    // Writes a typed text into the field, converted to its type; raises OracleError naming the field.
    void setText(const QString& text);

    void setModified(bool on) { m_modified = on; }
    bool modified() const { return m_modified; }

signals:
    void refresh();
    void updateData();

private:
    void reconnect();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_modified = false;
};

} // namespace widgets
