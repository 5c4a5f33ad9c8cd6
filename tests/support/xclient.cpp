/*
 * Looks at an X display and drives it through Xlib and XTEST. FindWindow joins the lookups of
 * top-level windows, places, titles and owners; Grab copies screen pixels into a ScreenImage,
 * which can count colours or be saved. Key and Type both send through SendKey, which gets its key
 * code from KeyFor, and that may change the server's keyboard mapping. Calls about windows run
 * under an ErrorsIgnored guard, because Xlib's default handler ends the process on an error. All
 * of them share one connection, which must be open before anything is asked of it.
 */
#include "xclient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace testsupport {

namespace {

// Xlib makes no use of the returned value; returning at all is what keeps the process alive.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

// While it lives, the display's errors (a window gone meanwhile) are ignored; what was sent
// before it keeps the handler it had.
class ErrorsIgnored {
public:
    explicit ErrorsIgnored(Display* display) : m_display(display)
    {
        // Errors arrive later than the requests that caused them. Waiting here lets those of
        // earlier requests reach the old handler before it is replaced.
        XSync(m_display, False);
        m_previous = XSetErrorHandler(IgnoreError);
    }
    ~ErrorsIgnored()
    {
        // Errors of requests made under the guard must come in before the old handler is back,
        // above all for requests without a reply, such as XDestroyWindow.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    ErrorsIgnored(const ErrorsIgnored&) = delete;
    ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

private:
    Display* m_display;
    // The handler belongs to the whole process, not to one display. Guards may nest, as when
    // FindWindow calls Title: the inner one saves IgnoreError and puts it back.
    int (*m_previous)(Display*, XErrorEvent*) = nullptr;
};

// A property of up to `length` 32-bit units, as bytes; empty when the window lacks it.
std::string Property(Display* display, Window window, const char* name, Atom type, long length)
{
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    // The length counts 32-bit units, so the 1024 that Title passes allow 4096 bytes.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, length, False, type, &actual,
                           &format, &items, &after, &data) == Success &&
        data) {
        // Xlib hands out format 32 as an array of long, whatever the size of long: one unit takes
        // 8 bytes where long has 64 bits. A property of another type leaves the value empty, but
        // its data is still freed.
        if (actual == type)
            value.assign(reinterpret_cast<const char*>(data), format == 32 ? items * sizeof(long) : items * (format / 8));
        XFree(data);
    }
    return value;
}

}  // namespace

// The comparison takes all 32 bits, and Grab clears the top byte, so a colour with an alpha byte
// would match nothing there.
int ScreenImage::Count(std::uint32_t colour) const
{
    return int(std::count(pixels.begin(), pixels.end(), colour));
}

bool ScreenImage::SavePng(const std::string& path) const
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a failure by jumping back here. What was written until then stays on disk.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = Pixel(x, y);
            // The casts keep the low 8 bits: 0xFF8000 gives the bytes FF, 80 and 00.
            row[size_t(x) * 3] = png_byte(p >> 16);
            row[size_t(x) * 3 + 1] = png_byte(p >> 8);
            row[size_t(x) * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing writes out what is still buffered, so a full disk may show up only here.
    return std::fclose(file) == 0;
}

// A failed connection throws nothing; it leaves m_display null, which Open reports.
XClient::XClient(const std::string& display)
    : m_display(XOpenDisplay(display.empty() ? nullptr : display.c_str())), m_owned(true)
{
}

XClient::XClient(Display* connection) : m_display(connection) {}

XClient::~XClient()
{
    if (m_owned && m_display)
        XCloseDisplay(m_display);
}

bool XClient::HasExtension(const std::string& name) const
{
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(m_display, name.c_str(), &opcode, &event, &error);
}

std::vector<unsigned long> XClient::TopLevels() const
{
    ErrorsIgnored ignored(m_display);
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    std::vector<unsigned long> windows;
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) && children) {
        windows.assign(children, children + count);
        XFree(children);
    }
    return windows;
}

std::string XClient::Title(unsigned long window) const
{
    ErrorsIgnored ignored(m_display);
    // A title stored under another type than UTF8_STRING reads as empty.
    return Property(m_display, window, "_NET_WM_NAME", XInternAtom(m_display, "UTF8_STRING", False), 1024);
}

pid_t XClient::Owner(unsigned long window) const
{
    ErrorsIgnored ignored(m_display);
    const std::string pid = Property(m_display, window, "_NET_WM_PID", XA_CARDINAL, 1);
    // One 32-bit unit comes back as one long, so any other size means that no process is named.
    return pid.size() == sizeof(long) ? pid_t(*reinterpret_cast<const long*>(pid.data())) : 0;
}

XWindow XClient::Place(unsigned long window) const
{
    ErrorsIgnored ignored(m_display);
    XWindowAttributes attributes;
    // IsViewable also asks that all ancestors are mapped, so a window inside a hidden frame counts
    // as none.
    if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    XWindow place{window, 0, 0, attributes.width, attributes.height};
    Window child;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame; translating the window's corner to the root gives its place on the screen.
    if (!XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &place.x, &place.y, &child))
        return {};
    return place;
}

XWindow XClient::FindWindow(const std::string& title, const std::vector<pid_t>& owners) const
{
    // The owner is asked for only when the title matches, which spares a round trip for the other
    // windows.
    const auto fits = [&](Window window) {
        return Title(window) == title &&
               (owners.empty() || std::find(owners.begin(), owners.end(), Owner(window)) != owners.end());
    };
    for (const unsigned long top : TopLevels()) {
        const XWindow place = Place(top);
        if (!place)
            continue;
        if (fits(top))
            return place;
        // Under a window manager the program's window is a child of its frame.
        ErrorsIgnored ignored(m_display);
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(m_display, top, &root, &parent, &children, &count) && children) {
            for (unsigned i = 0; i < count && !found; ++i)
                if (fits(children[i]))
                    found = children[i];
            XFree(children);
        }
        // The search goes one level below the top-level window and ends at the first match, even
        // if Place then finds that window unmapped or gone.
        if (found)
            return Place(found);
    }
    return {};
}

ScreenImage XClient::Grab(int x, int y, int width, int height) const
{
    ErrorsIgnored ignored(m_display);
    const int screenWidth = DisplayWidth(m_display, DefaultScreen(m_display));
    const int screenHeight = DisplayHeight(m_display, DefaultScreen(m_display));
    const int left = std::max(0, x), top = std::max(0, y);
    // On a screen 1280 wide, x = 1200 with width 200 leaves min(1400, 1280) - 1200 = 80 columns; x
    // = -10 with width 100 leaves 90. XGetImage fails for an area that reaches beyond the root
    // window. After clipping, the image's first pixel is (left, top), not (x, y).
    const int w = std::min(x + width, screenWidth) - left, h = std::min(y + height, screenHeight) - top;
    ScreenImage image;
    if (w <= 0 || h <= 0)
        return image;
    XImage* grabbed =
        XGetImage(m_display, DefaultRootWindow(m_display), left, top, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!grabbed)
        return image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * size_t(h));
    // Rows may be padded, so each starts at a multiple of bytes_per_line. At 32 bits the pixel is
    // read directly, otherwise through the slower XGetPixel; the mask drops the byte above the
    // colour.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            image.pixels[size_t(row) * size_t(w) + size_t(col)] =
                grabbed->bits_per_pixel == 32
                    ? reinterpret_cast<const std::uint32_t*>(grabbed->data + row * grabbed->bytes_per_line)[col] & 0xFFFFFF
                    : std::uint32_t(XGetPixel(grabbed, col, row)) & 0xFFFFFF;
    XDestroyImage(grabbed);
    return image;
}

void XClient::MoveMouse(int x, int y) const
{
    // The last argument is a delay in milliseconds; CurrentTime is 0, so the event happens at
    // once.
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
    Sync();
}

void XClient::Button(int button, bool down) const
{
    XTestFakeButtonEvent(m_display, unsigned(button), down ? True : False, CurrentTime);
    Sync();
}

void XClient::Click(int x, int y, int button) const
{
    MoveMouse(x, y);
    Button(button, true);
    Button(button, false);
}

// Gives the key code for a keysym: from the keyboard as it is, from an earlier binding, or by
// binding a key that has no symbols. 0 means that no key was left, and SendKey then sends nothing.
unsigned char XClient::KeyFor(unsigned long keysym)
{
    if (const KeyCode code = XKeysymToKeycode(m_display, keysym))
        return code;
    if (const auto found = m_bound.find(keysym); found != m_bound.end())
        return found->second;
    int first = 0, last = 0, perKey = 0;
    XDisplayKeycodes(m_display, &first, &last);
    KeySym* map = XGetKeyboardMapping(m_display, KeyCode(first), last - first + 1, &perKey);
    KeyCode spare = 0;
    // The map holds perKey symbols for each code, beginning at `first`: with first 8 and perKey 7,
    // symbol 1 of code 10 is at (10 - 8) * 7 + 1 = 15.
    for (int code = last; code >= first && !spare; --code) {
        bool empty = true;
        for (int i = 0; i < perKey; ++i)
            empty = empty && map[(code - first) * perKey + i] == NoSymbol;
        if (empty)
            spare = KeyCode(code);
    }
    XFree(map);
    if (!spare)
        return 0;
    // The same symbol goes in the plain and the Shift column, so a held Shift does not change it.
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(m_display, spare, 2, syms, 1);
    XSync(m_display, False);
    // This connection may read the key too: it must know the new binding before the key comes.
    XMappingEvent changed{};
    changed.type = MappingNotify;
    changed.display = m_display;
    changed.request = MappingKeyboard;
    changed.first_keycode = spare;
    changed.count = 1;
    XRefreshKeyboardMapping(&changed);
    m_bound[keysym] = spare;
    return spare;
}

void XClient::SendKey(unsigned long keysym, const std::vector<unsigned long>& held)
{
    // Looked up before any modifier goes down, so that a missing key leaves none pressed.
    const KeyCode code = KeyFor(keysym);
    if (!code)
        return;
    // Modifiers are not bound to spare keys: they must be on the keyboard already. They are
    // released in the reverse order.
    for (const unsigned long modifier : held)
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, modifier), True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, *modifier), False, CurrentTime);
}

void XClient::Key(unsigned long keysym, const std::vector<unsigned long>& held)
{
    SendKey(keysym, held);
    Sync();
}

void XClient::Type(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // For printable ASCII the keysym equals the character code. The characters listed need
            // Shift on a US layout.
            const bool shift = (c >= 'A' && c <= 'Z') ||
                               std::string_view("!\"#$%&()*+:<>?@^_{|}~").find(char(c)) != std::string_view::npos;
            SendKey(KeySym(c), shift ? std::vector<unsigned long>{XK_Shift_L} : std::vector<unsigned long>{});
            ++i;
            continue;
        }
        // A character beyond ASCII: its Unicode keysym.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        // The mask keeps the lead byte's payload, and each further byte adds 6 bits. For the bytes
        // E2 82 AC the length is 3: E2 & 0F = 2, then 0x82, then 0x20AC, sent as keysym
        // 0x010020AC. The loop's bound stops at the end of a text cut short.
        unsigned long point = c & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        SendKey(0x01000000 | point);
        i += size_t(length);
    }
    // One round trip serves the whole text, not one for every key.
    Sync();
}

void XClient::Close(unsigned long window) const
{
    ErrorsIgnored ignored(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that created the window, and that program
    // decides whether to close. The guard's closing sync sends it off.
    XSendEvent(m_display, window, False, NoEventMask, &event);
}

void XClient::Destroy(unsigned long window) const
{
    ErrorsIgnored ignored(m_display);
    XDestroyWindow(m_display, window);
}

void XClient::Sync() const
{
    // False keeps the events already queued, which the owner of a shared connection still has to
    // read.
    XSync(m_display, False);
}

}  // namespace testsupport
