// The menu's page view on Windows, the system's web browser control in a real window under Wine:
// what it is asked to load and what it lets load, its plain pages, its size with its window, its
// end, and the window around it answering real input. Wine has no HTML engine for the control,
// so what it draws is not looked at here: the control's own announcements before each load are.

#include "files.h"
#include "wininput.h"

#include "platform/errors.h"
#include "platform/win32/webbrowser.h"

#include <gtest/gtest.h>

#include <exdisp.h>
#include <shlwapi.h>
#include <windows.h>

#include <memory>

namespace fs = std::filesystem;
using platform::win32::TWebBrowserView;
using testsupport::PumpUntil;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string FileUrl(const fs::path& path)
{
    wchar_t url[4096];
    DWORD length = 4096;
    UrlCreateFromPathW(path.wstring().c_str(), url, &length, 0);
    return Utf8(fs::path(url));
}

// A window as the menu's: a button on the left, the page view filling the rest, which follows the
// window's size.
class PageWindow : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(disc / "Software" / "Trasownik");
        WriteFile(disc / "Software" / "main.html", "<html><head><title>Start</title></head><body>Start</body></html>");
        WriteFile(disc / "Software" / "Trasownik" / "main.html", "<html><body>Schematy</body></html>");
        WriteFile(disc / "Software" / "dane.bin", std::string("\x01\x00\x02\x03", 4));
        WriteFile(beside / "obca.html", "<html><body>Obca</body></html>");

        WNDCLASSW description{};
        description.lpfnWndProc = Procedure;
        description.hInstance = GetModuleHandleW(nullptr);
        description.lpszClassName = L"PageWindowTest";
        RegisterClassW(&description);
        window = CreateWindowW(L"PageWindowTest", L"Page window test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 673,
                               439, nullptr, nullptr, GetModuleHandleW(nullptr), this);
        ASSERT_NE(window, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        button = CreateWindowW(L"BUTTON", L"Zasada", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8, 8, 217, 57, window,
                               reinterpret_cast<HMENU>(1), GetModuleHandleW(nullptr), nullptr);
        view = std::make_unique<TWebBrowserView>(window, ViewArea());
        view->SetHomeFolder(Utf8(disc));
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window) && view->ControlWindow(); }));
    }

    void TearDown() override
    {
        view.reset();
        if (window)
            DestroyWindow(window);
    }

    RECT ViewArea() const
    {
        RECT client;
        GetClientRect(window, &client);
        return {233, 0, client.right, client.bottom};
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<PageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == WM_SIZE && self->view)
            self->view->Resize(self->ViewArea());
        if (self && message == WM_COMMAND && LOWORD(wParam) == 1)
            ++self->clicks;
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // What a link in the page does: asks the control itself for the address.
    void FollowLink(const std::string& address)
    {
        VARIANT empty;
        VariantInit(&empty);
        const std::wstring wide(address.begin(), address.end());
        BSTR url = SysAllocString(wide.c_str());
        view->Browser()->Navigate(url, &empty, &empty, &empty, &empty);
        SysFreeString(url);
    }

    // Waits until the control announced `count` loads in all.
    bool Announced(size_t count)
    {
        return PumpUntil([&] { return view->Requests().size() >= count; });
    }

    TempFolder root;
    fs::path disc = root / "Płyta CD";
    fs::path beside = root / "obok";
    HWND window = nullptr;
    HWND button = nullptr;
    int clicks = 0;
    std::unique_ptr<TWebBrowserView> view;
};

TEST_F(PageWindow, LoadsThePageAskedForAsItsFileUrl)
{
    const fs::path page = disc / "Software" / "main.html";
    view->Navigate(Utf8(page));
    ASSERT_TRUE(Announced(1));
    EXPECT_EQ(view->Requests()[0].file, Utf8(page));
    EXPECT_TRUE(view->Requests()[0].loaded);
    EXPECT_EQ(view->PageFile(), Utf8(page));
    EXPECT_FALSE(view->ShowsUnreadablePage());
    EXPECT_EQ(view->PagesShown(), 1);

    // A link to another page of the disc is followed.
    FollowLink(FileUrl(disc / "Software" / "Trasownik" / "main.html"));
    ASSERT_TRUE(Announced(2));
    EXPECT_TRUE(view->Requests()[1].loaded);
    EXPECT_EQ(view->PageFile(), Utf8(disc / "Software" / "Trasownik" / "main.html"));
    EXPECT_EQ(view->PagesShown(), 2);
}

TEST_F(PageWindow, RefusesWhatLeadsOffTheDiscBeforeItLoads)
{
    const fs::path page = disc / "Software" / "main.html";
    view->Navigate(Utf8(page));
    ASSERT_TRUE(Announced(1));

    const std::string refused[] = {
        "http://example.com/",
        "https://example.com/main.html",
        "javascript:alert(1)",
        FileUrl(beside / "obca.html"),
        FileUrl(disc / "Software") + "/../../obok/obca.html",
        "file://example.com/share/main.html",
        "about:blank",
    };
    size_t count = 1;
    for (const std::string& address : refused) {
        FollowLink(address);
        ASSERT_TRUE(Announced(++count)) << address;
        EXPECT_FALSE(view->Requests().back().loaded) << view->Requests().back().address;
    }
    // The page stays: nothing was shown in its place.
    EXPECT_EQ(view->PageFile(), Utf8(page));
    EXPECT_EQ(view->PagesShown(), 1);
    EXPECT_FALSE(view->ShowsUnreadablePage());
}

TEST_F(PageWindow, AFileOffTheDiscIsNotReadButSaysWhy)
{
    const fs::path page = beside / "obca.html";
    try {
        view->Navigate(Utf8(page));
        FAIL() << "no error";
    } catch (const platform::Exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The page lies outside the folder of the pages (" + Utf8(disc) + "): " + Utf8(page));
    }
    // Its plain page, written into a blank document, takes the old page's place.
    EXPECT_TRUE(view->ShowsUnreadablePage());
    EXPECT_EQ(view->PageFile(), Utf8(page));
    ASSERT_TRUE(Announced(1));
    EXPECT_EQ(view->Requests()[0].address, "about:blank");
    EXPECT_TRUE(view->Requests()[0].loaded);
}

TEST_F(PageWindow, WhatCannotBeShownGivesThePlainPageWithoutLoadingIt)
{
    const struct {
        fs::path file;
        const char* title;
    } cases[] = {
        {disc / "Software" / "brak.html", "The page cannot be read"},
        {disc / "Software", "The page cannot be read"},
        {disc / "Software" / "dane.bin", "This file cannot be shown here"},
    };
    int shown = 0;
    for (const auto& test : cases) {
        view->Navigate(Utf8(test.file));
        EXPECT_TRUE(view->ShowsUnreadablePage()) << test.file;
        EXPECT_EQ(view->Title(), test.title) << test.file;
        EXPECT_EQ(view->PagesShown(), ++shown);
    }
    // Only the blank documents of the plain pages were asked for, no file.
    ASSERT_TRUE(Announced(1));
    PumpUntil([] { return false; }, 300);
    for (const auto& request : view->Requests())
        EXPECT_EQ(request.address, "about:blank");

    // A link to a missing page of the disc is cancelled and shows the plain page too.
    view->Navigate(Utf8(disc / "Software" / "main.html"));
    ASSERT_TRUE(PumpUntil([&] { return !view->ShowsUnreadablePage() && view->PageFile().ends_with("main.html"); }));
    FollowLink(FileUrl(disc / "Software" / "brak.html"));
    ASSERT_TRUE(PumpUntil([&] { return view->ShowsUnreadablePage(); }));
    EXPECT_EQ(view->PageFile(), Utf8(disc / "Software" / "brak.html"));
}

TEST_F(PageWindow, APathThatIsNotFullLeavesThePageShown)
{
    view->Navigate(Utf8(disc / "Software" / "main.html"));
    ASSERT_TRUE(Announced(1));
    for (const char* path : {"Software\\main.html", "\\Software\\main.html", "", "C:main.html"})
        EXPECT_THROW(view->Navigate(path), platform::Exception) << path;
    EXPECT_EQ(view->PageFile(), Utf8(disc / "Software" / "main.html"));
    EXPECT_EQ(view->PagesShown(), 1);
}

TEST_F(PageWindow, FollowsItsWindowsSize)
{
    RECT control;
    GetWindowRect(view->ControlWindow(), &control);
    EXPECT_EQ(control.right - control.left, ViewArea().right - 233);

    // The window given a client area of 900 x 600, as the program's own layout or the desktop's
    // would (Wine's windows here have no window manager to drag them).
    RECT wanted{0, 0, 900, 600};
    AdjustWindowRectEx(&wanted, DWORD(GetWindowLongW(window, GWL_STYLE)), FALSE, DWORD(GetWindowLongW(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, wanted.right - wanted.left, wanted.bottom - wanted.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] {
        RECT client;
        GetClientRect(window, &client);
        GetWindowRect(view->ControlWindow(), &control);
        return client.right == 900 && control.right - control.left == 900 - 233 &&
               control.bottom - control.top == client.bottom;
    }));
}

TEST_F(PageWindow, GoesWholeAndLeavesItsWindowAnsweringRealInput)
{
    view->Navigate(Utf8(disc / "Software" / "main.html"));
    ASSERT_TRUE(Announced(1));
    testsupport::ClickAt(button, 20, 20);
    ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));

    view.reset();
    // The control let go of its host, and its windows went with it.
    EXPECT_EQ(TWebBrowserView::HostsAlive(), 0);
    int children = 0;
    EnumChildWindows(
        window, [](HWND, LPARAM count) { return ++*reinterpret_cast<int*>(count), TRUE; },
        reinterpret_cast<LPARAM>(&children));
    EXPECT_EQ(children, 1);  // the button

    testsupport::ClickAt(button, 20, 20);
    EXPECT_TRUE(PumpUntil([&] { return clicks == 2; }));
}

TEST_F(PageWindow, MadeAndEndedAgainLeavesNothingBehind)
{
    for (int round = 0; round < 5; ++round) {
        view = std::make_unique<TWebBrowserView>(window, ViewArea());
        view->SetHomeFolder(Utf8(disc));
        view->Navigate(Utf8(disc / "Software" / "main.html"));
        ASSERT_TRUE(Announced(1));
        view.reset();
        EXPECT_EQ(TWebBrowserView::HostsAlive(), 0);
    }
}

}  // namespace
