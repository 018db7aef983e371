#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace oracle {

class Session;

// Breaks the session's running call when it is still running after the given time: a watch thread waits
// for the deadline or for the end of the call, whichever comes first. A limit of 0 watches nothing.
class CallDeadline {
public:
    CallDeadline(Session& session, int milliseconds);
    ~CallDeadline(); // the call is over: the watch ends
    CallDeadline(const CallDeadline&) = delete;
    CallDeadline& operator=(const CallDeadline&) = delete;

    bool expired() const { return m_expired.load(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_over;
    bool m_done = false;
    std::atomic<bool> m_expired{false};
    std::thread m_watch;
};

} // namespace oracle
