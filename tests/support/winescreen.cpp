/*
 * Answers this process's message boxes as a user would and records what their windows showed.
 * AnswerNextBox leads: it waits for a new entry in the program's list of open boxes, then for a
 * visible window with that caption, then for the same title on the X display. It reads the text
 * while the window still stands and hands the X place and the window to the answer, a closure made
 * by ClickOn or Key. WaitForXWindow asks xdotool through RunOnXSide, whose results come back as
 * files in a temporary folder.
 */
#include "winescreen.h"

#include "files.h"
#include "wait.h"
#include "windows_win32.h"

#include "platform/win32/widetext.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

namespace {

using platform::win32::Utf8;
using platform::win32::Wide;

// The Unix name of a file of the Wine prefix's drives.
std::string UnixName(const std::filesystem::path& path)
{
    using UnixNameFn = char*(CDECL*)(const wchar_t*);
    // Looked up at run time because Wine's kernel32 exports it and Windows' own does not; without
    // it the name is empty, and RunOnXSide then starts nothing.
    static const auto unixName =
        reinterpret_cast<UnixNameFn>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return {};
    char* const name = unixName(path.wstring().c_str());
    if (!name)
        return {};
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty string, not an error.
    text << in.rdbuf();
    return text.str();
}

// The box of this process captioned `caption`, once it is shown.
HWND ShownBox(const std::string& caption)
{
    const std::wstring title = Wide(caption);
    // Each search goes on after the window found before, since another process may have a window
    // with the same title.
    for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, nullptr, title.c_str()));) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window))
            return window;
    }
    return nullptr;
}

std::string WindowText(HWND window)
{
    // One more character for the terminating null that GetWindowTextW writes; the resize to the
    // count it returns drops it again.
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return Utf8(text);
}

std::string ClassName(HWND window)
{
    wchar_t name[64];
    return Utf8({name, size_t(GetClassNameW(window, name, 64))});
}

// The child windows of a box whose class is `className`.
std::vector<HWND> Children(HWND box, const char* className)
{
    struct TSearch {
        const char* className;
        std::vector<HWND> found;
    } search{className, {}};
    // A lambda that captures nothing can serve as the system's callback, so the search travels
    // through the LPARAM; TRUE keeps the enumeration going.
    EnumChildWindows(
        box,
        [](HWND child, LPARAM self) -> BOOL {
            auto& search = *reinterpret_cast<TSearch*>(self);
            if (_stricmp(ClassName(child).c_str(), search.className) == 0)
                search.found.push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The box's text: its one static control with words in it.
HWND TextControl(HWND box)
{
    for (HWND child : Children(box, "Static"))
        if (GetWindowTextLengthW(child) > 0)
            return child;
    return nullptr;
}

// The width of the widest word of a control's text, in the control's font.
int WidestWord(HWND control)
{
    std::wistringstream words(Wide(WindowText(control)));
    const HDC dc = GetDC(control);
    // A fresh device context measures in the system font, so the control's own is selected first.
    // A control without one answers null, the selection fails and the system font rightly stays.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (std::wstring word; words >> word;) {
        SIZE size{};
        GetTextExtentPoint32W(dc, word.c_str(), int(word.size()), &size);
        widest = std::max<int>(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return widest;
}

std::string Number(int value)
{
    return std::to_string(value);
}

}  // namespace

XSideResult RunOnXSide(const std::string& command, int timeoutMs)
{
    const TempFolder folder;
    const std::string place = UnixName(folder.Path());
    // Wine hands a Unix program no process to wait for: it says it has ended with a file.
    const std::string script = "{ " + command + "; } >" + place + "/output 2>&1; echo $? >" + place +
                               "/status.part; mv " + place + "/status.part " + place + "/status";
    // The exit code is written to status.part and then renamed, so once "status" exists it is
    // complete and the output is finished. The script stands between double quotes, which is why
    // the command may hold none.
    std::wstring line = L"/bin/sh -c \"" + Wide(script) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    XSideResult result;
    if (place.empty() || !CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                         &startup, &started))
        return result;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    if (!WaitFor([&] { return std::filesystem::exists(folder / "status"); }, std::chrono::milliseconds(timeoutMs)))
        return result;
    // The number is read up to the newline that echo adds.
    result.status = std::stoi(ReadWhole(folder / "status"));
    result.output = ReadWhole(folder / "output");
    return result;
}

bool WaitForXWindow(const std::string& title, XPlace& place, int timeoutMs)
{
    // The timeout program gets whole seconds, rounded up: 1500 ms gives 2499 / 1000 = 2.
    const int seconds = (timeoutMs + 999) / 1000;
    // With --sync xdotool waits for a match without end, so timeout bounds it; the 2000 ms on top
    // leave the shell time to report that. The title is part of a regular expression, anchored to
    // match as a whole.
    const XSideResult found = RunOnXSide("timeout " + Number(seconds) + " xdotool search --sync --onlyvisible --name '^" +
                                             title + "$' getwindowgeometry --shell %1",
                                         timeoutMs + 2000);
    if (found.status != 0)
        return false;
    std::istringstream lines(found.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = line.substr(0, equals);
        // In "WIDTH=420" the sign is at 5, so the number is read from index 6.
        const int value = std::atoi(line.c_str() + equals + 1);
        if (name == "X")
            place.x = value;
        else if (name == "Y")
            place.y = value;
        else if (name == "WIDTH")
            place.width = value;
        else if (name == "HEIGHT")
            place.height = value;
    }
    return place.width > 0;
}

BoxAnswer ClickOn(const std::string& label)
{
    return [label](const XPlace& place, void* window) {
        const HWND box = static_cast<HWND>(window);
        for (HWND button : Children(box, "Button")) {
            std::string text = WindowText(button);
            // The ampersand marks the access key: "&Yes" is matched by the label "Yes".
            text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
            if (text != label)
                continue;
            // The button's middle, from the start of the box's X window: its client area where
            // the desktop draws the frame, the whole window where Wine draws it.
            RECT rect, client, whole;
            GetWindowRect(button, &rect);
            GetWindowRect(box, &whole);
            GetClientRect(box, &client);
            // The button's place is in Windows' screen coordinates and must become an offset in
            // the X window. With a button's middle at 230 and an origin of 105, the click goes to
            // place.x + 125.
            POINT origin{0, 0};
            if (client.right != place.width)
                origin = {whole.left, whole.top};
            else
                ClientToScreen(box, &origin);
            RealInput(Wide("mousemove " + Number(place.x + (rect.left + rect.right) / 2 - origin.x) + " " +
                           Number(place.y + (rect.top + rect.bottom) / 2 - origin.y) + " click 1"));
            return;
        }
    };
}

BoxAnswer Key(const std::string& keys)
{
    // The pointer goes to the box first, as X sends keys to the window under it when no window has
    // been given the focus.
    return [keys](const XPlace& place, void*) {
        RealInput(Wide("mousemove " + Number(place.x + place.width / 2) + " " + Number(place.y + place.height / 2) +
                       " key " + keys));
    };
}

// Every wait has the full timeoutMs, so the call can last about four times as long. On a wait that
// fails before the answer, what was found so far is returned with `answered` false.
SeenBox AnswerNextBox(const BoxAnswer& answer, int afterSerial, int timeoutMs)
{
    SeenBox seen;
    const auto next = [&] {
        for (const platform::TOpenBox& box : platform::OpenMessageBoxes())
            if (box.serial > afterSerial) {
                seen.box = box;
                return true;
            }
        return false;
    };
    HWND window = nullptr;
    XPlace place;
    const std::chrono::milliseconds timeout(timeoutMs);
    // The order matters: the caption searched for is filled in by the first wait.
    if (!WaitFor(next, timeout) || !WaitFor([&] { return (window = ShownBox(seen.box.caption)) != nullptr; }, timeout) ||
        !WaitForXWindow(seen.box.caption, place, timeoutMs))
        return seen;
    if (const HWND text = TextControl(window)) {
        seen.onScreen = WindowText(text);
        RECT client;
        GetClientRect(text, &client);
        seen.textWidth = client.right;
        seen.widestWord = WidestWord(text);
    }
    answer(place, window);
    // The box is followed by its serial, as another with the same caption may open once it closes.
    const int serial = seen.box.serial;
    seen.answered = WaitFor(
        [&] {
            const auto open = platform::OpenMessageBoxes();
            return std::none_of(open.begin(), open.end(), [&](const platform::TOpenBox& box) { return box.serial == serial; });
        },
        timeout);
    return seen;
}

}  // namespace testsupport
