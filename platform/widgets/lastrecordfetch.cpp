#include "platform/widgets/lastrecordfetch.h"

#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"

#include <QElapsedTimer>

#include <algorithm>
#include <utility>

namespace widgets {

using oracle::DataSet;

LastRecordFetch::LastRecordFetch(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LastRecordFetch::nextSlice);
}

void LastRecordFetch::setSliceLimits(int milliseconds, int readBuffers)
{
    m_sliceMs = std::max(0, milliseconds);
    m_sliceBuffers = std::max(0, readBuffers);
}

void LastRecordFetch::start(DataSet* dataSet)
{
    if (m_running || !dataSet || !dataSet->active())
        return;
    m_dataSet = dataSet;
    m_running = true;
    // Reopening or closing the data set (a new statement, a refresh, another logon) ends the fetch: its rows
    // are no longer the ones asked for.
    m_resetConnection = connect(dataSet, &DataSet::reset, this, [this] { finish(Outcome::Stopped); });
    if (inBackground()) {
        m_firstSlice = true;
        nextSlice();
        return;
    }
    bool more = false;
    try {
        more = fetchSlice();
    } catch (...) {
        disconnect(m_resetConnection);
        m_running = false;
        m_dataSet.clear();
        throw;
    }
    if (more)
        m_timer.start(0);
    else
        finish(Outcome::Last);
}

void LastRecordFetch::stop()
{
    if (m_running)
        finish(Outcome::Stopped);
}

bool LastRecordFetch::inBackground() const
{
    const oracle::Session* session = m_dataSet ? m_dataSet->session() : nullptr;
    return session && session->threadSafe();
}

void LastRecordFetch::startBackgroundSlice()
{
    const int records = m_sliceBuffers > 0 ? m_dataSet->recordCount() + m_sliceBuffers * m_dataSet->readBuffer() : 0;
    try {
        // The answer of a slice left running by an earlier fetch (stopped, then started again) is not this one's.
        oracle::BackgroundRun::fetch(*m_dataSet, records, m_sliceMs, this,
                                     [this, fetch = m_fetchNumber](const oracle::RunAnswer& answer) {
                                         if (fetch == m_fetchNumber)
                                             backgroundSliceAnswered(answer);
                                     });
    } catch (const oracle::OracleError& error) {
        finish(Outcome::Failed, error.text());
    }
}

void LastRecordFetch::backgroundSliceAnswered(const oracle::RunAnswer& answer)
{
    const bool first = std::exchange(m_firstSlice, false);
    if (!m_running)
        return; // stopped meanwhile; the slice's rows have joined the data set
    if (!m_dataSet || !m_dataSet->active()) {
        finish(Outcome::Stopped);
        return;
    }
    if (answer.failed()) {
        // Another window's statement holds the session: after the first slice the fetch tries again.
        if (answer.error->isSessionBusy() && !first) {
            m_timer.start(m_busyRetryMs);
            return;
        }
        finish(Outcome::Failed, answer.error->text());
        return;
    }
    if (m_dataSet->canFetchMore())
        m_timer.start(0);
    else
        finish(Outcome::Last);
}

void LastRecordFetch::nextSlice()
{
    if (!m_running)
        return;
    if (!m_dataSet || !m_dataSet->active()) {
        finish(Outcome::Stopped);
        return;
    }
    if (inBackground()) {
        if (m_dataSet->canFetchMore())
            startBackgroundSlice();
        else if (m_dataSet->fetchingInBackground()) // another fetch of its rows (column sizing) runs
            m_timer.start(m_busyRetryMs);
        else
            finish(Outcome::Last);
        return;
    }
    try {
        if (fetchSlice()) {
            m_timer.start(0);
            return;
        }
    } catch (const oracle::OracleError& error) {
        // Another thread's statement holds the session: nothing was waited for, the next slice tries again.
        if (error.isSessionBusy() && m_running) {
            m_timer.start(m_busyRetryMs);
            return;
        }
        finish(Outcome::Failed, error.text());
        return;
    }
    finish(Outcome::Last);
}

bool LastRecordFetch::fetchSlice()
{
    QElapsedTimer clock;
    clock.start();
    int buffers = 0;
    while (m_dataSet && m_dataSet->canFetchMore()) {
        m_dataSet->fetchMore();
        ++buffers;
        if ((m_sliceBuffers > 0 && buffers >= m_sliceBuffers) || clock.elapsed() >= m_sliceMs)
            break;
    }
    return m_dataSet && m_dataSet->canFetchMore();
}

void LastRecordFetch::finish(Outcome outcome, const QString& error)
{
    m_timer.stop();
    ++m_fetchNumber;
    disconnect(m_resetConnection);
    m_running = false;
    const QPointer<DataSet> dataSet = m_dataSet;
    m_dataSet.clear();
    if (outcome == Outcome::Last && dataSet && dataSet->active() && dataSet->state() == DataSet::State::Browse)
        dataSet->last();
    emit ended(outcome, error);
}

} // namespace widgets
