#pragma once
// An OpenGL rendering context of the program, whatever it draws into (a window, a buffer off
// the screen). Objects made in a context (display lists, framebuffers) live as long as it does:
// whoever keeps some asks to hear of its end (OnEnd) and gives them back while it can still be
// made current. All of it runs on the window's thread.

#include <functional>
#include <vector>

namespace platform {

class TRenderingContext {
public:
    TRenderingContext();
    virtual ~TRenderingContext();
    TRenderingContext(const TRenderingContext&) = delete;
    TRenderingContext& operator=(const TRenderingContext&) = delete;

    // Makes the context current on the calling thread, on its own drawing target. False when the
    // driver refuses.
    virtual bool MakeCurrent() = 0;
    // Whether it is the calling thread's current context.
    virtual bool IsCurrent() const = 0;
    // Leaves the calling thread without a current context, if this one is current.
    virtual void DoneCurrent() = 0;

    // The context of the program that is current now, or null.
    static TRenderingContext* Current();

    // `ending` runs once when the context ends, while it can still be made current. The number
    // returned takes the wish back (RemoveOnEnd).
    int OnEnd(std::function<void()> ending);
    void RemoveOnEnd(int id);

protected:
    // A subclass calls this first in its destructor, while its context still exists: every
    // listener hears of the end.
    void Ending();

private:
    struct TListener {
        int id;
        std::function<void()> ending;
    };
    std::vector<TListener> m_listeners;
    int m_nextId = 1;
    bool m_ended = false;
};

}  // namespace platform
