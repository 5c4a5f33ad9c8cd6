#include "platform/renderingcontext.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Every context alive, for finding the current one.
std::vector<TRenderingContext*>& Living()
{
    static std::vector<TRenderingContext*> living;
    return living;
}

}  // namespace

TRenderingContext::TRenderingContext()
{
    Living().push_back(this);
}

TRenderingContext::~TRenderingContext()
{
    // The subclass has gone already: no longer found as current, and its listeners have run.
    auto& living = Living();
    living.erase(std::remove(living.begin(), living.end(), this), living.end());
    Ending();
}

TRenderingContext* TRenderingContext::Current()
{
    for (TRenderingContext* context : Living())
        if (context->IsCurrent())
            return context;
    return nullptr;
}

int TRenderingContext::OnEnd(std::function<void()> ending)
{
    const int id = m_nextId++;
    m_listeners.push_back({id, std::move(ending)});
    return id;
}

void TRenderingContext::RemoveOnEnd(int id)
{
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [id](const TListener& l) { return l.id == id; }),
                      m_listeners.end());
}

void TRenderingContext::Ending()
{
    if (std::exchange(m_ended, true))
        return;
    // A listener may take itself (or another) back while it runs.
    while (!m_listeners.empty()) {
        TListener listener = std::move(m_listeners.front());
        m_listeners.erase(m_listeners.begin());
        listener.ending();
    }
}

}  // namespace platform
