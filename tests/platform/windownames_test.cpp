// The names of the programs' windows as other X clients read them (a window manager, a task
// list, xprop): WM_NAME and WM_ICON_NAME that decode to the title, and each program's own
// WM_CLASS. Everything here is read over a connection of its own, not the toolkit's.

#include "child.h"
#include "ui.h"
#include "wait.h"
#include "xclient.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using testsupport::WaitUntil;

namespace {

// A text property as a reader that follows the rules decodes it (STRING is Latin-1, compound
// text is compound text), in UTF-8; nothing when it is missing or does not decode.
std::optional<std::string> ReadName(Display* display, Window window, Atom property)
{
    XTextProperty text{};
    if (!XGetTextProperty(display, window, &text, property))
        return std::nullopt;
    char** list = nullptr;
    int count = 0;
    std::optional<std::string> name;
    if (Xutf8TextPropertyToTextList(display, &text, &list, &count) == Success && count >= 1)
        name = list[0];
    if (list)
        XFreeStringList(list);
    XFree(text.value);
    return name;
}

std::vector<std::string> ReadClass(Display* display, Window window)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return {};
    std::vector<std::string> names = {hint.res_name, hint.res_class};
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

// Whether both names of the window read as `title`.
bool NamesRead(Display* display, Window window, const std::string& title)
{
    XSync(display, False);
    return ReadName(display, window, XA_WM_NAME) == title && ReadName(display, window, XA_WM_ICON_NAME) == title;
}

// Waits, without the toolkit's loop, for another program's top-level window whose WM_NAME (not
// its _NET_WM_NAME, which the X client finds by) reads `title`.
Window WaitForWindow(const testsupport::XClient& x, const std::string& title)
{
    Window found = 0;
    testsupport::WaitFor([&] {
        for (const Window window : x.TopLevels())
            if (ReadName(x.Connection(), window, XA_WM_NAME) == title)
                found = window;
        return found != 0;
    });
    return found;
}

TEST(WindowNames, ATitleReadsRightAsShownAndAsChangedLatin1OrNot)
{
    testsupport::XClient x;
    ASSERT_TRUE(x.Open());
    Display* const other = x.Connection();
    Fl_Window window(60, 60, 200, 100, "Generator Przebiegów");
    window.end();
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return window.shown() && window.visible(); }));
    const Window xid = fl_xid(&window);
    EXPECT_TRUE(WaitUntil([&] { return NamesRead(other, xid, "Generator Przebiegów"); }))
        << ReadName(other, xid, XA_WM_NAME).value_or("(none)");
    // The suite's program is /media/cdrom/Software/PLATFORM_TESTS.bin.
    EXPECT_EQ(ReadClass(other, xid), (std::vector<std::string>{"Platform_tests", "Platform_tests"}));

    // Letters that Latin-1 lacks go as compound text; the window's own title changes too.
    window.label("Łódź – zapis");
    EXPECT_TRUE(WaitUntil([&] { return NamesRead(other, xid, "Łódź – zapis"); }))
        << ReadName(other, xid, XA_WM_NAME).value_or("(none)");
    window.label("CD-ROM Content");
    EXPECT_TRUE(WaitUntil([&] { return NamesRead(other, xid, "CD-ROM Content"); }));
    XTextProperty plain{};
    ASSERT_TRUE(XGetTextProperty(other, xid, &plain, XA_WM_NAME));
    EXPECT_EQ(plain.encoding, XA_STRING) << "plain ASCII stays a STRING";
    XFree(plain.value);
}

// The real programs, each with its own class for all its windows; Trasownik's title and the
// title of its "Otwórz" dialog (Ctrl+O, by real keys) read right.
TEST(WindowNames, EachProgramHasItsOwnClassAndItsWindowsReadableTitles)
{
    testsupport::XClient x;
    ASSERT_TRUE(x.Open());
    Display* const other = x.Connection();
    const struct {
        const char* program;
        const char* title;
        std::vector<std::string> xclass;
    } cases[] = {
        {MENU_PROGRAM, "CD-ROM Content", {"cdmenu", "Cdmenu"}},
        {VIEWER_PROGRAM, "Lumidor", {"Zoraridaradav", "Zoraridaradav"}},
        {GENERATOR_PROGRAM, "Generator Przebiegów", {"Trasownik", "Trasownik"}},
    };
    for (const auto& c : cases) {
        testsupport::ChildOptions options;
        options.workingFolder = STAGED_CD;
        options.timeout = std::chrono::milliseconds(30000);
        testsupport::ChildProcess child = testsupport::StartProgram(c.program, {}, options);
        const Window window = WaitForWindow(x, c.title);
        ASSERT_NE(window, 0u) << c.program << ": no window reads \"" << c.title << "\"";
        // The program puts its readable names right after the toolkit wrote its own.
        EXPECT_TRUE(testsupport::WaitFor([&] { return ReadName(other, window, XA_WM_ICON_NAME) == c.title; }))
            << ReadName(other, window, XA_WM_ICON_NAME).value_or("(none)");
        EXPECT_EQ(ReadClass(other, window), c.xclass) << c.program;

        if (std::string(c.title) == "Generator Przebiegów") {
            const testsupport::XWindow place = x.Place(window);
            x.MoveMouse(place.x + place.width / 2, place.y + place.height / 2);
            XSetInputFocus(other, window, RevertToPointerRoot, CurrentTime);
            x.Key(XK_o, {XK_Control_L});
            const Window dialog = WaitForWindow(x, "Otwórz");
            ASSERT_NE(dialog, 0u) << "no dialog reads \"Otwórz\"";
            EXPECT_TRUE(testsupport::WaitFor([&] { return ReadName(other, dialog, XA_WM_ICON_NAME) == "Otwórz"; }))
                << ReadName(other, dialog, XA_WM_ICON_NAME).value_or("(none)");
            EXPECT_EQ(ReadClass(other, dialog), c.xclass);
        }
        kill(child.Pid(), SIGTERM);
        child.Wait();
    }
}

}  // namespace
