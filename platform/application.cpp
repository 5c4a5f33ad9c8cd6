// The application shell's parts that are the same on every system: the title rule, the error
// display's order of boxes, and the calls queued for the window's thread. Each back end gives
// the loop, the box and the wake-up of the loop.

#include "platform/application.h"

#include "platform/errors.h"
#include "platform/messagebox.h"
#include "platform/pathnames.h"

#include <algorithm>

namespace platform {

std::string ApplicationTitle(const std::string& programPath)
{
    // Either separator on Windows: the system hands over "C:\\cd\\TRASOWNIK.EXE", a shell
    // "./Trasownik.exe".
    std::string name = programPath.substr(programPath.find_last_of(PathDelimiter == '/' ? "/" : "/\\") + 1);
    name = name.substr(0, name.find('.'));
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] >= 'A' && name[i] <= 'Z')
            name[i] = char(name[i] - 'A' + 'a');
    return name;
}

void ShowException(const std::exception& error)
{
    if (TApplication* application = TApplication::Instance()) {
        application->ShowException(error);
        return;
    }
    try {
        PrintError(DisplayText(ErrorMessage(error)).c_str());
    } catch (...) {
        PrintError(error.what());
    }
}

void TApplication::ShowException(const std::exception& error) noexcept
{
    try {
        ShowErrorText(DisplayText(ErrorMessage(error)));
    } catch (...) {
        // Not even the text could be made: the message as it stands, on standard error.
        PrintError(dynamic_cast<const std::bad_alloc*>(&error) ? "Out of memory." : error.what());
    }
}

void TApplication::ShowErrorText(const std::string& text) noexcept
{
    try {
        if (m_showing) {
            // The open box runs its own loop; queue instead of stacking boxes inside it.
            if (text != m_current && std::find(m_waiting.begin(), m_waiting.end(), text) == m_waiting.end())
                m_waiting.push_back(text);
            return;
        }
        m_showing = true;
        m_current.assign(text);
        // The room kept for the box is what it is made of, whatever the program took meanwhile.
        GiveBoxRoom();
        for (;;) {
            MessageBox(m_title, m_current, TBoxIcon::Error);
            if (m_waiting.empty())
                break;
            m_current.assign(m_waiting.front());
            m_waiting.pop_front();
        }
    } catch (...) {
        // The box itself could not be made (no memory left for its window): standard error.
        PrintError(m_current.empty() ? text.c_str() : m_current.c_str());
        m_waiting.clear();
    }
    m_current.clear();
    m_showing = false;
    KeepBoxRoom();
}

void TApplication::Post(std::weak_ptr<void> receiver, std::function<void()> fn)
{
    TApplication* application = Instance();
    if (!application)
        return;
    bool wake = false;
    {
        std::lock_guard lock(application->m_queueLock);
        application->m_queue.push_back({std::move(receiver), std::move(fn)});
        wake = !std::exchange(application->m_awakeAsked, true);
    }
    if (wake)
        WakeLoop();
}

void TApplication::RunQueued()
{
    std::deque<TQueued> calls;
    {
        std::lock_guard lock(m_queueLock);
        calls.swap(m_queue);
        // A call posted while these run (or inside a box one of them opens) wakes the loop anew.
        m_awakeAsked = false;
    }
    for (TQueued& call : calls) {
        // The receiver is kept alive while its call runs.
        if (const std::shared_ptr<void> alive = call.receiver.lock())
            Guarded(call.fn);
    }
}

}  // namespace platform
