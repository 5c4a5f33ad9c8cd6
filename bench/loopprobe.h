#pragma once
// How long a window on the small toolkit leaves input waiting: a helper thread wakes the event
// loop every 2 ms with a call stamped with its time, and the loop notes how long each call waited
// before it ran. The longest wait is the longest time the window did not answer.

#include <FL/Fl.H>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace loopprobe {

using Clock = std::chrono::steady_clock;

class TLoopProbe {
public:
    TLoopProbe()
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                {
                    std::lock_guard lock(m_mutex);
                    // One call waiting at a time: its stamp is the moment the wait began.
                    if (!m_waiting) {
                        m_waiting = true;
                        m_sent = Clock::now();
                        Fl::awake(Arrived, this);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~TLoopProbe()
    {
        m_stop = true;
        m_thread.join();
    }
    TLoopProbe(const TLoopProbe&) = delete;
    TLoopProbe& operator=(const TLoopProbe&) = delete;

    // Starts a new measurement: the longest wait from now on.
    void Reset()
    {
        std::lock_guard lock(m_mutex);
        m_longest = Clock::duration::zero();
    }
    // The longest wait so far, counting a call still waiting.
    Clock::duration Longest()
    {
        std::lock_guard lock(m_mutex);
        return m_waiting ? std::max(m_longest, Clock::now() - m_sent) : m_longest;
    }

private:
    static void Arrived(void* self)
    {
        auto* probe = static_cast<TLoopProbe*>(self);
        std::lock_guard lock(probe->m_mutex);
        probe->m_longest = std::max(probe->m_longest, Clock::now() - probe->m_sent);
        probe->m_waiting = false;
    }

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    bool m_waiting = false;
    Clock::time_point m_sent;
    Clock::duration m_longest{};
};

}  // namespace loopprobe
