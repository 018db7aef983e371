#include "platform/oracle/calldeadline.h"

#include "platform/oracle/session.h"

#include <chrono>

namespace oracle {

CallDeadline::CallDeadline(Session& session, int milliseconds)
{
    if (milliseconds <= 0)
        return;
    m_watch = std::thread([this, &session, milliseconds] {
        std::unique_lock lock(m_mutex);
        if (m_over.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_done; }))
            return;
        m_expired = true;
        session.breakExecution();
    });
}

CallDeadline::~CallDeadline()
{
    if (!m_watch.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_over.notify_all();
    m_watch.join();
}

} // namespace oracle
