/*
 * Both ways of tying end in TieTo, which stores the owner's callback and hooks Release to the
 * context's end. Release clears the tie and the hook before running the callback, so whichever end
 * comes first leaves nothing for the other.
 */
#include "glpanel/contextobjects.h"

#include "glpanel/oglpanel.h"
#include "platform/renderingcontext.h"

#include <utility>

using platform::TRenderingContext;

bool TContextObjects::Tie(const TPanelDC& DC, std::function<void(bool Current)> release)
{
    if (!DC.Context || !DC.Context->MakeCurrent())
        return false;
    return TieTo(DC.Context, std::move(release));
}

bool TContextObjects::TieToCurrent(std::function<void(bool Current)> release)
{
    TRenderingContext* current = TRenderingContext::Current();
    if (!current)
        return false;
    return TieTo(current, std::move(release));
}

bool TContextObjects::TieTo(TRenderingContext* context, std::function<void(bool Current)> release)
{
    // The earlier callback must run before the fields that lead to its context are overwritten.
    // Release puts back the context Tie has just made current.
    Release();
    m_context = context;
    m_release = std::move(release);
    // The context calls this while it can still be made current.
    m_ending = context->OnEnd([this] { Release(); });
    return true;
}

void TContextObjects::Release()
{
    if (!m_release)
        return;
    // Emptied before the call, so a Release reached from inside the callback finds nothing tied
    // and returns.
    const std::function<void(bool Current)> release = std::exchange(m_release, {});
    TRenderingContext* const context = std::exchange(m_context, nullptr);
    context->RemoveOnEnd(std::exchange(m_ending, 0));

    TRenderingContext* const previous = TRenderingContext::Current();
    if (previous == context) {
        release(true);
        return;
    }
    if (!context->MakeCurrent()) {
        release(false);  // nothing can reach the objects: they end with their context
        if (previous)
            previous->MakeCurrent();
        return;
    }
    release(true);
    if (previous)
        previous->MakeCurrent();
    else
        context->DoneCurrent();
}
