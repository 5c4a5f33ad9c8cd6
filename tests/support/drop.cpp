/*
 * Plays the source side of an XDND file drag against a window of the program under test. The
 * source has its own X connection but shares the thread with the target, so each wait alternates
 * between running the program's event loop and reading the source's events. DropFiles sends enter
 * and position, waits for the status, then sends either leave or drop and waits for the finish.
 * The target may ask for the data during either wait, and what it asked for is noted in the same
 * DropResult.
 */
#include "drop.h"

#include "ui.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace testsupport {

namespace {

// The drag source: a window of its own connection that owns the drag's selection and answers
// the target's request for the data.
class DragSource {
public:
    // When the display can't be opened the object stays empty, and the caller must check Open()
    // before sending anything.
    explicit DragSource(std::string data) : m_data(std::move(data))
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        // The window is never mapped; it exists to own the selection and to be the address the
        // target replies to.
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        // Atoms belong to the X server rather than to a connection, so the values interned here
        // match those the target uses on its own connection.
        for (auto& [atom, name] : std::initializer_list<std::pair<Atom*, const char*>>{
                 {&XdndAware, "XdndAware"},       {&XdndSelection, "XdndSelection"},
                 {&XdndEnter, "XdndEnter"},       {&XdndPosition, "XdndPosition"},
                 {&XdndStatus, "XdndStatus"},     {&XdndLeave, "XdndLeave"},
                 {&XdndDrop, "XdndDrop"},         {&XdndFinished, "XdndFinished"},
                 {&UriList, "text/uri-list"},     {&Copy, "XdndActionCopy"},
                 {&Move, "XdndActionMove"},       {&Link, "XdndActionLink"},
                 {&Targets, "TARGETS"}})
            *atom = XInternAtom(m_display, name, False);
        // Owned before the first message goes out, so a target that asks for the data at once
        // finds an owner.
        XSetSelectionOwner(m_display, XdndSelection, m_window, CurrentTime);
        XSync(m_display, False);
    }
    ~DragSource()
    {
        if (!m_display)
            return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    bool Open() const { return m_display != nullptr; }

    // Fills the 32-bit client message layout: l[0] is always the source window, so that the target
    // knows where to reply, and l1 to l4 land in data.l[1] to data.l[4].
    void Send(Window target, Atom type, long l1, long l2, long l3, long l4)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = m_display;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(m_window);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        // With an empty event mask the event goes to the client that created the target window.
        // The sync that follows makes sure the server has processed it before a wait begins.
        XSendEvent(m_display, target, False, NoEventMask, &event);
        XSync(m_display, False);
    }

    // Runs the program's loop and answers data requests until a client message of `type` comes
    // (its data in `message`); false after the timeout.
    bool WaitFor(Atom type, XClientMessageEvent& message, int timeoutMs, DropResult& result)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            // Brings what the server has already sent for the program's connection into its queue,
            // so the loop run next can handle it.
            XSync(fl_display, False);
            RunEventsFor(5);
            // XPending doesn't block, which leaves the thread free to run the target again. Client
            // messages of another type are dropped here, so a late status can't be mistaken for
            // the finish.
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == SelectionRequest)
                    Answer(event.xselectionrequest, result);
                else if (event.type == ClientMessage && event.xclient.message_type == type) {
                    message = event.xclient;
                    return true;
                }
            }
        }
        return false;
    }

    // Zero means the target named no action, while an atom that is not one of the three known ones
    // becomes Other.
    DropAction ActionOf(long atom) const
    {
        if (atom == 0)
            return DropAction::NoAction;
        if (Atom(atom) == Copy)
            return DropAction::Copy;
        if (Atom(atom) == Move)
            return DropAction::Move;
        if (Atom(atom) == Link)
            return DropAction::Link;
        return DropAction::Other;
    }

    // Actions without an atom of their own give None, so the position message then proposes no
    // action.
    Atom AtomOf(DropAction action) const
    {
        switch (action) {
        case DropAction::Copy: return Copy;
        case DropAction::Move: return Move;
        case DropAction::Link: return Link;
        default: return None;
        }
    }

    Atom XdndAware = None, XdndSelection = None, XdndEnter = None, XdndPosition = None, XdndStatus = None,
         XdndLeave = None, XdndDrop = None, XdndFinished = None, UriList = None, Copy = None, Move = None,
         Link = None, Targets = None;

private:
    // The order is fixed: the property is written first and the notification sent last, because
    // the target reads the property as soon as it is notified.
    void Answer(const XSelectionRequestEvent& request, DropResult& result)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = m_display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // A request may come without a property, and the target's atom then serves as the property
        // name.
        reply.xselection.property = request.property ? request.property : request.target;
        // A question about the types on offer is answered with the one type there is, and is not
        // recorded as a requested type.
        if (request.target == Targets) {
            const Atom offered[] = {UriList};
            XChangeProperty(m_display, request.requestor, reply.xselection.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 1);
        } else {
            char* name = XGetAtomName(m_display, request.target);
            // Each data request overwrites the previous one, so the result keeps the last type
            // asked for. The name is copied before Xlib's memory is freed.
            result.requestedType = name ? name : "";
            if (name)
                XFree(name);
            // Whatever text type is asked for, the list is what there is.
            XChangeProperty(m_display, request.requestor, reply.xselection.property, request.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(m_data.data()), int(m_data.size()));
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
        XSync(m_display, False);
    }

    Display* m_display = nullptr;
    Window m_window = 0;
    std::string m_data;
};

}  // namespace

std::string FileUri(const std::string& path)
{
    std::string uri = "file://";
    // Unsigned, because a negative char would be printed by %02X as eight digits and cut off by
    // the buffer.
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view("/-_.~").find(char(c)) != std::string_view::npos;
        if (plain) {
            uri += char(c);
        } else {
            // Room for the percent sign, two digits and the closing null.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

DropResult DropFiles(const Fl_Widget* widget, int x, int y, const std::vector<std::string>& paths,
                     DropAction action, int timeoutMs)
{
    DropResult result;
    std::string list;
    // Every entry ends in CR LF, the last one too, as text/uri-list expects.
    for (const std::string& path : paths)
        list += FileUri(path) + "\r\n";
    DragSource source(list);
    if (!source.Open())
        return result;

    auto* self = const_cast<Fl_Widget*>(widget);
    const Fl_Window* window = self->as_window() ? self->as_window() : self->window();
    // Widget coordinates are relative to the enclosing window, while x_root() already includes the
    // window's own place. A widget at x 20 in a window at 100, with x = 5, gives 125; a window
    // passed directly adds only x.
    const int rootX = window->x_root() + (self->as_window() ? 0 : widget->x()) + x;
    const int rootY = window->y_root() + (self->as_window() ? 0 : widget->y()) + y;
    // Messages go to the top-level window even for a widget in a subwindow; the root coordinates
    // tell the target where the pointer is.
    const Window target = fl_xid(self->top_window());

    // The protocol version, 5, sits in the top byte. The lowest bit is 0, meaning that the types
    // are listed in the message itself, here just one.
    source.Send(target, source.XdndEnter, 5L << 24, long(source.UriList), 0, 0);
    // Both coordinates share one value, x in the upper 16 bits: (125, 85) becomes 125 * 65536 + 85
    // = 8192085.
    source.Send(target, source.XdndPosition, 0, (long(rootX) << 16) | rootY, CurrentTime,
                long(source.AtomOf(action)));
    XClientMessageEvent status{};
    if (!source.WaitFor(source.XdndStatus, status, timeoutMs, result))
        return result;
    // Bit 0 of the status says whether the target would take the drop here; the action it chose is
    // in l[4].
    result.accepted = (status.data.l[1] & 1) != 0;
    result.statusAction = source.ActionOf(status.data.l[4]);
    if (!result.accepted) {
        // A refused drag ends with leave rather than drop, and the short run of the loop lets the
        // target handle it before the source's window is destroyed.
        source.Send(target, source.XdndLeave, 0, 0, 0, 0);
        RunEventsFor(20);
        return result;
    }
    source.Send(target, source.XdndDrop, 0, CurrentTime, 0, 0);
    XClientMessageEvent finished{};
    // On a timeout here `accepted` and `statusAction` are already filled in, so a caller can tell
    // an unfinished drop from a refused one.
    if (!source.WaitFor(source.XdndFinished, finished, timeoutMs, result))
        return result;
    result.finished = true;
    result.finishedAction = source.ActionOf(finished.data.l[2]);
    return result;
}

}  // namespace testsupport
