#pragma once

#include <functional>
#include <thread>
#include <utility>

// A piece of start-up work done on a thread of its own while the program goes on: started once,
// waited for before what needs it, and at the latest when the object goes.
class AsideWork {
public:
    AsideWork() = default;
    AsideWork(const AsideWork &) = delete;
    AsideWork &operator=(const AsideWork &) = delete;
    ~AsideWork() { wait(); }

    // Starts the work unless it was started before.
    void start(std::function<void()> work)
    {
        if (!m_thread.joinable())
            m_thread = std::thread(std::move(work));
    }
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};
