#pragma once
// A connection to the X server as another program on the desktop has it: top-level windows found
// by their UTF-8 title (_NET_WM_NAME) and their process (_NET_WM_PID), the screen's pixels, and a
// mouse and keys through the server's test extension (XTEST). Windows come and go while they are
// looked at: the errors that makes are ignored inside, and a call about a window gone answers
// as for no window. Tests and benchmarks share it; it needs no toolkit.
//
//   XClient x;                                         // DISPLAY; XClient(":5") another
//   const XWindow menu = x.FindWindow("CD-ROM Content", {pid});
//   const ScreenImage page = x.Grab(menu.x, menu.y, menu.width, menu.height);
//   x.Click(menu.x + 100, menu.y + 100);  x.Key(XK_Tab);  x.Close(menu.id);

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace testsupport {

struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, top row first

    std::uint32_t Pixel(int x, int y) const { return pixels[size_t(y) * width + x]; }
    bool Empty() const { return pixels.empty(); }
    // How many pixels are exactly this colour.
    int Count(std::uint32_t colour) const;
    // Writes the image as a PNG file (for looking at a failure).
    bool SavePng(const std::string& path) const;
};

// A mapped top-level window and its place on the screen.
struct XWindow {
    unsigned long id = 0;  // 0: none
    int x = 0, y = 0, width = 0, height = 0;
    explicit operator bool() const { return id != 0; }
};

class XClient {
public:
    // A connection of its own to `display` (empty: DISPLAY).
    explicit XClient(const std::string& display = "");
    // Another's connection (the toolkit's), not closed here.
    explicit XClient(_XDisplay* connection);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool Open() const { return m_display != nullptr; }
    _XDisplay* Connection() const { return m_display; }

    // Whether the server has the extension ("GLX", ...).
    bool HasExtension(const std::string& name) const;
    // The children of the root window, bottom first.
    std::vector<unsigned long> TopLevels() const;
    // The window's _NET_WM_NAME; empty when it has none.
    std::string Title(unsigned long window) const;
    // The process that says it owns the window (_NET_WM_PID); 0 when it does not say.
    pid_t Owner(unsigned long window) const;
    // The window where the screen shows it; none when it is not mapped.
    XWindow Place(unsigned long window) const;
    // A mapped top-level window with this title, of one of these processes (none named: of
    // any), or a window manager's frame around such a window.
    XWindow FindWindow(const std::string& title, const std::vector<pid_t>& owners = {}) const;

    // The screen's pixels in this area, clipped to the screen.
    ScreenImage Grab(int x, int y, int width, int height) const;
    ScreenImage Grab(const XWindow& window) const { return Grab(window.x, window.y, window.width, window.height); }

    // Real input, in the screen's coordinates. Each call waits until the server has it.
    void MoveMouse(int x, int y) const;
    void Button(int button, bool down) const;
    void Click(int x, int y, int button = 1) const;
    // A key by its keysym, with the modifiers' keysyms held around it; a keysym the keyboard
    // lacks is bound to a spare key for the rest of the run, as xdotool does. Only sent: the
    // caller syncs or flushes.
    void SendKey(unsigned long keysym, const std::vector<unsigned long>& held = {});
    void Key(unsigned long keysym, const std::vector<unsigned long>& held = {});
    // Text key by key, UTF-8, with Shift where the character needs it.
    void Type(const std::string& text);
    // Asks the window to close, as its close button does.
    void Close(unsigned long window) const;
    // Destroys the window, as a tool (xdotool windowclose) or a session's end does.
    void Destroy(unsigned long window) const;
    // Waits until the server has done all that was sent.
    void Sync() const;

private:
    unsigned char KeyFor(unsigned long keysym);

    _XDisplay* m_display = nullptr;
    bool m_owned = false;
    std::map<unsigned long, unsigned char> m_bound;  // keysyms given spare keys
};

}  // namespace testsupport
