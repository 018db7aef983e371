#pragma once

#include "platform/oracle/dataset.h"

#include <QObject>
#include <QPointer>

namespace widgets {

// Links one data set to the data-aware controls and grids of a window. Controls listen to the data
// source, never to the data set directly, so that a window can switch them off as a group:
// - enabled false: controls show nothing and accept no input;
// - disableControls()/enableControls() (nested): controls stop following the record cursor while a
//   routine scans the data set; enabling again tells them to redisplay everything.
// With autoEdit on (the default) typing into a control puts the data set into edit state.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(oracle::DataSet* dataSet, QObject* parent = nullptr);

    void setDataSet(oracle::DataSet* dataSet);
    oracle::DataSet* dataSet() const { return m_dataSet; }

    void setEnabled(bool on);
    bool enabled() const { return m_enabled; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    bool autoEdit() const { return m_autoEdit; }

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // The data set when it is set, open and the source enabled; null otherwise.
    oracle::DataSet* activeDataSet() const;
    oracle::DataSet::State state() const;
    bool editing() const; // Edit or Insert
    // For a control about to change a field: puts the data set into edit state when autoEdit allows it.
    // True when the current record may now be changed.
    bool beginChange();

signals:
    // Everything changed (another data set, opened, closed, refreshed, enabled, controls enabled again).
    void dataSetChanged();
    // A field of the current record changed (-1: the whole record).
    void recordChanged(int column);
    // The record cursor moved.
    void recordMoved();
    void stateChanged(oracle::DataSet::State state);
    // Before a post: controls write their pending input into the fields.
    void updateData();

private:
    void connectDataSet();

    QPointer<oracle::DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    bool m_enabled = true;
    bool m_autoEdit = true;
    int m_disabled = 0;
};

} // namespace widgets
