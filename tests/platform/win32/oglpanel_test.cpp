// The OpenGL panel on a Win32 window: a panel in a plain top-level window of the test's own,
// drawing through WGL on Mesa under Wine. Frames are looked at through glReadPixels: under
// Wine 8 an OpenGL child window stays black on the screen although its frames are right.

#include "platform/win32/oglpanel.h"
#include "platform/win32/wglcontext.h"

#include "windows_win32.h"

#include <windows.h>

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using testsupport::PumpUntil;
using testsupport::TopWindow;

// A panel as its program has it: the viewer's with OpenGL painting on.
template <class Panel>
std::unique_ptr<Panel> MakePanel(HWND owner, int x, int y, int width, int height)
{
    auto panel = std::make_unique<Panel>(owner, x, y, width, height);
    // The branch is dropped at compile time for the other panel type, which therefore need not
    // have SetWriteME.
    if constexpr (std::is_same_v<Panel, TOGLPanel>)
        panel->SetWriteME(true);
    return panel;
}

// What a frame drew: the viewport, and one row across the panel's middle.
struct Frame {
    GLint viewport[4] = {};
    std::vector<unsigned char> row;  // RGB
    // Three bytes a pixel without gaps: the green of column 100 is at 100 * 3 + 1 = 301.
    unsigned char At(int x, int channel) const { return row[size_t(x) * 3 + size_t(channel)]; }
    // The limits 30 and 220 leave room for rounding in the colours read back.
    bool Green(int x) const { return At(x, 0) < 30 && At(x, 1) > 220 && At(x, 2) < 30; }
    bool Blue(int x) const { return At(x, 0) < 30 && At(x, 1) < 30 && At(x, 2) > 220; }
};

// Clears blue and fills the left half of the viewport green, then reads the middle row of the
// back buffer (under Wine 8 the front buffer of a child window reads black).
Frame DrawHalves()
{
    Frame frame;
    // The viewport is read and not set here, so the test sees the one the panel prepared for the
    // frame. The panel's context must be current, as it is inside the draw handler.
    glGetIntegerv(GL_VIEWPORT, frame.viewport);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    // With both matrices at identity the viewport spans -1 to 1, so the quad from -1 to 0 is its
    // left half: of 200 columns, 0 to 99 turn green and 100 to 199 stay blue.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(0, 1, 0);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(0, -1);
    glVertex2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glFinish();
    frame.row.resize(size_t(frame.viewport[2]) * 3);
    glReadBuffer(GL_BACK);
    // Rows are otherwise padded to a multiple of four bytes; 1 matches the buffer's layout of
    // three bytes a pixel.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, frame.viewport[3] / 2, frame.viewport[2], 1, GL_RGB, GL_UNSIGNED_BYTE, frame.row.data());
    return frame;
}

// Runs the message loop until `count` stays the same for 300 ms; false when it goes on changing
// for 10 s.
bool Quiet(const std::function<int()>& count)
{
    // A round ends at the first change, or after 300 ms without one, which is the quiet looked
    // for. Thirty rounds that each saw a change give up.
    for (int i = 0; i < 30; ++i) {
        const int before = count();
        if (!PumpUntil([&] { return count() != before; }, 300))
            return true;
    }
    return false;
}

template <class Panel>
class BothVariants : public ::testing::Test {};
using Variants = ::testing::Types<TOGLPanel, TOGLPanel_safe>;
// Each TYPED_TEST below runs once for either panel type, with TypeParam naming it.
TYPED_TEST_SUITE(BothVariants, Variants);

TYPED_TEST(BothVariants, FramesFollowEachOtherWithOneSetUpAndRestOnceSettled)
{
    TopWindow window(320, 240);
    auto panel = MakePanel<TypeParam>(window.Handle(), 10, 10, 200, 150);
    // The -1 tells a set-up that never ran from one that ran before the first frame, which leaves
    // 0.
    int setUps = 0, frames = 0, framesBeforeSetUp = -1;
    bool settle = false;
    panel->UstawienieRC = [&](TOGLPanelBase* sender) {
        EXPECT_EQ(sender, panel.get());
        ++setUps;
        framesBeforeSetUp = frames;
    };
    panel->Odrysowanie = [&](TOGLPanelBase* sender) {
        EXPECT_EQ(sender, panel.get());
        ++frames;
        glClear(GL_COLOR_BUFFER_BIT);
        // Rest is asked for from inside a frame and only once `settle` is set; until then the
        // panel must keep drawing by itself.
        if (settle)
            panel->PictureSettled();
    };

    ASSERT_TRUE(PumpUntil([&] { return frames >= 20; })) << "frames: " << frames;
    EXPECT_EQ(setUps, 1);
    EXPECT_EQ(framesBeforeSetUp, 0);
    EXPECT_EQ(panel->Swaps(), frames);

    settle = true;
    ASSERT_TRUE(PumpUntil([&] { return panel->Resting(); }));
    const int rested = frames;
    EXPECT_FALSE(PumpUntil([&] { return frames > rested; }, 500)) << "a resting panel drew";

    // A change wakes it; it settles again.
    panel->PictureChanged();
    // `settle` is still true, so the first frame after the wake asks for rest again. The count of
    // set-ups must stay at 1 through all of this.
    ASSERT_TRUE(PumpUntil([&] { return frames > rested; }));
    EXPECT_TRUE(PumpUntil([&] { return panel->Resting(); }));
    EXPECT_EQ(setUps, 1);
}

TYPED_TEST(BothVariants, AFrameCoversTheClientAreaIsSwappedAndFollowsAResize)
{
    TopWindow window(320, 240);
    auto panel = MakePanel<TypeParam>(window.Handle(), 10, 10, 200, 150);
    Frame drawn;
    int frames = 0;
    panel->Odrysowanie = [&](TOGLPanelBase*) {
        drawn = DrawHalves();
        ++frames;
    };
    ASSERT_TRUE(PumpUntil([&] { return frames >= 3; }));
    EXPECT_EQ(panel->Swaps(), frames);
    EXPECT_EQ(std::vector<GLint>(drawn.viewport, drawn.viewport + 4), (std::vector<GLint>{0, 0, 200, 150}));
    ASSERT_EQ(drawn.row.size(), 200u * 3);
    EXPECT_TRUE(drawn.Green(0) && drawn.Green(99));
    EXPECT_TRUE(drawn.Blue(100) && drawn.Blue(199));

    panel->SetBounds(10, 10, 260, 120);
    // Waits for a frame of the new width, not for a number of frames, since one of the old size
    // may still come first.
    ASSERT_TRUE(PumpUntil([&] { return drawn.viewport[2] == 260; }));
    EXPECT_EQ(drawn.viewport[3], 120);
    // Half of 260 is 130, so column 129 is the last green one and 130 the first blue one.
    EXPECT_TRUE(drawn.Green(129) && drawn.Blue(130) && drawn.Blue(259));
}

TYPED_TEST(BothVariants, TheWindowHoldsItsOwnDeviceContextWithThePanelsPixelFormat)
{
    TopWindow window(320, 240);
    auto panel = MakePanel<TypeParam>(window.Handle(), 10, 10, 200, 150);
    ASSERT_FALSE(panel->ContextFailed()) << panel->ContextFailureText();
    ASSERT_NE(panel->DC().Context, nullptr);
    EXPECT_TRUE(panel->DC().Context->IsCurrent()) << "the context is current once the panel is made";
    HDC dc = static_cast<platform::TWGLContext*>(panel->DC().Context)->DC();

    // A window class with CS_OWNDC gives its window one device context for life. GetDC must
    // therefore hand back the very one the OpenGL context was made on, with its pixel format.
    EXPECT_TRUE(GetClassLongPtrW(panel->Handle(), GCL_STYLE) & CS_OWNDC);
    HDC again = GetDC(panel->Handle());
    EXPECT_EQ(again, dc) << "the window's own device context";
    ReleaseDC(panel->Handle(), again);

    PIXELFORMATDESCRIPTOR format{};
    ASSERT_NE(DescribePixelFormat(dc, GetPixelFormat(dc), sizeof format, &format), 0);
    const DWORD flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    // Masked, because the format may carry further flags besides the three required.
    EXPECT_EQ(format.dwFlags & flags, flags);
    EXPECT_EQ(format.iPixelType, PFD_TYPE_RGBA);
    // These are lower bounds: the system picks the nearest format it has, which may hold more bits
    // than were asked for.
    EXPECT_GE(format.cRedBits, 8);
    EXPECT_GE(format.cGreenBits, 8);
    EXPECT_GE(format.cBlueBits, 8);
    EXPECT_GE(format.cDepthBits, 16);
    EXPECT_GE(format.cStencilBits, 1);
}

TYPED_TEST(BothVariants, AnErrorOfTheDrawHandlerIsShownAndTheFramesGoOn)
{
    std::vector<std::string> shown;
    // ErrorDisplay is shared by all panels and this handler refers to a local vector, so it is
    // taken off again before the test can return.
    TOGLPanelBase::ErrorDisplay = [&](const std::string& text) { shown.push_back(text); };
    TopWindow window(320, 240);
    auto panel = MakePanel<TypeParam>(window.Handle(), 10, 10, 200, 150);
    int frames = 0;
    panel->Odrysowanie = [&](TOGLPanelBase*) {
        if (++frames == 3)
            throw std::runtime_error("Nie można narysować klatki");
    };
    // Kept in a variable so that ErrorDisplay is reset before the ASSERT, which may leave the
    // test.
    const bool goesOn = PumpUntil([&] { return frames >= 10; });
    TOGLPanelBase::ErrorDisplay = nullptr;
    ASSERT_TRUE(goesOn);
    EXPECT_EQ(shown, std::vector<std::string>{"Nie można narysować klatki"});
    // Only the third frame throws, and it does so before its swap: after 10 frames there are 9
    // swaps.
    EXPECT_EQ(panel->Swaps(), frames - 1) << "the failed frame is not swapped";
}

// What the panel's window puts in the background when the window system asks for it to be
// erased: a black bitmap handed over as its device context.
COLORREF ErasedBackground(HWND panel)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen, because a new memory context holds a one-bit bitmap and would
    // yield a monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ before = SelectObject(memory, bitmap);
    RECT all{0, 0, 8, 8};
    // Black is the mark of an untouched background: if the panel fills nothing, the pixel read
    // below is still black.
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SendMessageW(panel, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
    const COLORREF colour = GetPixel(memory, 4, 4);
    // The bitmap has to be out of the context before it can be deleted.
    SelectObject(memory, before);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return colour;
}

TEST(ViewerPanel, IsDoubleBufferedAndLeavesTheBackgroundUnfilledWhereTheGeneratorsIsFilled)
{
    TopWindow window(320, 240);
    TOGLPanel viewer(window.Handle(), 10, 10, 100, 100);
    TOGLPanel_safe generator(window.Handle(), 120, 10, 100, 100);
    EXPECT_TRUE(viewer.DoubleBuffered());
    EXPECT_FALSE(generator.DoubleBuffered());
    EXPECT_EQ(ErasedBackground(viewer.Handle()), RGB(0, 0, 0));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF filled = ErasedBackground(generator.Handle());
    EXPECT_EQ(filled, face) << std::hex << filled;
}

TEST(ViewerPanel, WriteMEOffPaintsTheOrdinaryPanelAndSwitchingItOnWaitsForAPaint)
{
    TopWindow window(320, 240);
    // Made directly and not through MakePanel, which would already have switched OpenGL painting
    // on.
    TOGLPanel panel(window.Handle(), 10, 10, 200, 150);
    int frames = 0;
    panel.Odrysowanie = [&](TOGLPanelBase*) { ++frames; };
    // The window system's exposes of a new window are answered with the ordinary look, and no
    // paint follows by itself.
    ASSERT_TRUE(PumpUntil([&] { return panel.OrdinaryPaints() >= 1; }));
    // The ordinary paints must have died down first; one still to come after the switch would
    // start the OpenGL painting that the next check expects to be absent.
    ASSERT_TRUE(Quiet([&] { return panel.OrdinaryPaints(); })) << "an ordinary panel keeps painting";
    EXPECT_EQ(frames, 0);

    panel.SetWriteME(true);
    EXPECT_FALSE(PumpUntil([&] { return frames > 0; }, 300)) << "WriteME painted by itself";
    // The window system asks for a paint: OpenGL painting goes on from there.
    InvalidateRect(panel.Handle(), nullptr, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return frames >= 5; }));

    // Off again: the frame under way is the last.
    panel.SetWriteME(false);
    // `last` is taken only once the panel's count of OpenGL paints has caught up with the
    // handler's, so a frame already begun does not pass for a new one.
    ASSERT_TRUE(PumpUntil([&] { return panel.GLPaints() == frames; }));
    const int last = frames;
    EXPECT_FALSE(PumpUntil([&] { return frames > last; }, 300));
}

TEST(SafePanel, APaintArrivingDuringAPaintGetsTheOrdinaryLookAndTheFrameStillCompletes)
{
    TopWindow window(320, 240);
    TOGLPanel_safe panel(window.Handle(), 10, 10, 200, 150);
    int frames = 0;
    bool nestedAnswered = false, paintingInside = false;
    int swapsBefore = -1;
    panel.Odrysowanie = [&](TOGLPanelBase*) {
        // Only the third frame runs the nested loop; the others return at once, which also keeps
        // the nested case from repeating.
        if (++frames != 3)
            return;
        // The generator's draw handler runs the message loop; an expose comes meanwhile.
        paintingInside = panel.Painting();
        swapsBefore = panel.Swaps();
        const int ordinary = panel.OrdinaryPaints();
        InvalidateRect(panel.Handle(), nullptr, TRUE);
        // Messages are dispatched here while the panel is still inside its own paint. The expose
        // must be answered by an ordinary paint, and `frames` must stay at 3.
        nestedAnswered = PumpUntil([&] { return panel.OrdinaryPaints() > ordinary; }, 2000);
        EXPECT_EQ(frames, 3) << "a nested OpenGL paint";
    };
    // Waiting for Painting() to end lets the third frame finish its swap: if 2 swaps were counted
    // inside the handler, 3 are expected here.
    ASSERT_TRUE(PumpUntil([&] { return frames >= 3 && !panel.Painting(); }));
    EXPECT_TRUE(paintingInside);
    EXPECT_TRUE(nestedAnswered);
    EXPECT_EQ(panel.Swaps(), swapsBefore + 1) << "the frame in progress is swapped";
    EXPECT_TRUE(PumpUntil([&] { return frames >= 10; })) << "the continuous redraw goes on";
}

TEST(ViewerPanel, TheMouseOnThePanelReachesItsEventsInItsOwnCoordinatesAndWakesItsRest)
{
    std::vector<std::string> shown;
    TOGLPanelBase::ErrorDisplay = [&](const std::string& text) { shown.push_back(text); };
    TopWindow window(320, 240);
    TOGLPanel panel(window.Handle(), 20, 30, 200, 150);
    panel.SetWriteME(true);
    int frames = 0;
    panel.Odrysowanie = [&](TOGLPanelBase*) {
        ++frames;
        // Each frame asks for rest at once, so any frame after the panel has come to rest must
        // have been caused by the input.
        panel.PictureSettled();
    };
    struct Event {
        std::string kind;
        TMouseButton button;
        TShiftState shift;
        int x, y;
    };
    std::vector<Event> events;
    panel.OnMouseDown = [&](TOGLPanelBase* sender, TMouseButton button, TShiftState shift, int x, int y) {
        EXPECT_EQ(sender, &panel);
        events.push_back({"down", button, shift, x, y});
    };
    panel.OnMouseMove = [&](TOGLPanelBase*, TShiftState shift, int x, int y) {
        // A move has no button of its own. The mbLeft only fills the field, and `first` below
        // ignores it for moves.
        events.push_back({"move", TMouseButton::mbLeft, shift, x, y});
    };
    panel.OnMouseUp = [&](TOGLPanelBase*, TMouseButton button, TShiftState shift, int x, int y) {
        events.push_back({"up", button, shift, x, y});
        // Thrown to see that an error of a mouse handler reaches ErrorDisplay too. The two
        // releases, left and right, give two texts, and the second marks the end of the input.
        throw std::runtime_error("Puszczony przycisk");
    };
    ASSERT_TRUE(PumpUntil([&] { return panel.Resting(); }));
    const int rested = frames;

    // A drag from (50, 40) of the panel to (90, 60), then a right click at (10, 10).
    POINT at{50, 40};
    ClientToScreen(panel.Handle(), &at);
    // The moves are in screen coordinates, as offsets from the start: (50 + 40, 40 + 20) is (90,
    // 60) in the panel, and (50 - 40, 40 - 30) is (10, 10).
    const std::wstring drag = L"mousemove " + std::to_wstring(at.x) + L" " + std::to_wstring(at.y) +
                              L" mousedown 1 mousemove " + std::to_wstring(at.x + 40) + L" " +
                              std::to_wstring(at.y + 20) + L" mouseup 1 mousemove " + std::to_wstring(at.x - 40) +
                              L" " + std::to_wstring(at.y - 30) + L" click 3";
    ASSERT_TRUE(testsupport::RealInput(drag));
    const bool arrived = PumpUntil([&] { return shown.size() == 2; });
    TOGLPanelBase::ErrorDisplay = nullptr;
    ASSERT_TRUE(arrived) << events.size() << " events";

    const auto first = [&](const std::string& kind, TMouseButton button) {
        for (const Event& event : events)
            if (event.kind == kind && (kind == "move" || event.button == button))
                return event;
        // Records the failure without stopping the test; the empty event returned lets the
        // remaining checks run.
        ADD_FAILURE() << "no " << kind;
        return Event{};
    };
    const Event down = first("down", TMouseButton::mbLeft);
    EXPECT_EQ(down.x, 50);
    EXPECT_EQ(down.y, 40);
    EXPECT_TRUE(down.shift & ssLeft);
    const Event up = first("up", TMouseButton::mbLeft);
    EXPECT_EQ(up.x, 90);
    EXPECT_EQ(up.y, 60);
    bool dragged = false;
    // Several moves may arrive on the way, so it is enough that one of them has the end point with
    // the left button held.
    for (const Event& event : events)
        dragged |= event.kind == "move" && event.x == 90 && event.y == 60 && (event.shift & ssLeft);
    EXPECT_TRUE(dragged) << "no move with the button held";
    const Event right = first("down", TMouseButton::mbRight);
    EXPECT_EQ(right.x, 10);
    EXPECT_EQ(right.y, 10);
    EXPECT_EQ(shown, (std::vector<std::string>{"Puszczony przycisk", "Puszczony przycisk"}));
    EXPECT_TRUE(PumpUntil([&] { return frames > rested; })) << "input did not wake the resting panel";
}

// A panel asking for a format no display has: colour index.
class TImpossiblePanel : public TOGLPanelBase {
public:
    explicit TImpossiblePanel(HWND owner) : TOGLPanelBase(owner, 10, 10, 200, 150, false, TVariant::Safe, Format()) {}
    // Static, because it is called for the base constructor's arguments, before the object exists.
    // It changes only the pixel type and colour bits of the usual format, so the colour index is
    // what makes the context fail.
    static platform::PixelFormatDescriptor Format()
    {
        platform::PixelFormatDescriptor format = PanelPixelFormat;
        format.iPixelType = PFD_TYPE_COLORINDEX;
        format.cColorBits = 8;
        return format;
    }
};

TEST(NoContext, PanelSaysSoInPlainWordsOnceAndTheWindowStaysUsable)
{
    std::vector<std::string> shown;
    // Set before the panel is made, because the context already fails in the constructor.
    TOGLPanelBase::ErrorDisplay = [&](const std::string& text) { shown.push_back(text); };
    TopWindow window(320, 240);
    TImpossiblePanel panel(window.Handle());
    // Counts both handlers together: without a context neither the set-up nor the drawing may be
    // called.
    int calls = 0;
    panel.UstawienieRC = [&](TOGLPanelBase*) { ++calls; };
    panel.Odrysowanie = [&](TOGLPanelBase*) { ++calls; };
    EXPECT_TRUE(panel.ContextFailed());
    EXPECT_EQ(panel.DC().Context, nullptr);
    EXPECT_EQ(panel.ContextFailureText(),
              TOGLPanelCycle::NoContextMessage() + ": sterownik grafiki nie ma formatu pikseli dla OpenGL");

    // Its area says it, and the error display once, after the window has appeared.
    const bool said = PumpUntil([&] { return panel.OrdinaryPaints() >= 1 && !shown.empty(); });
    // A second paint is forced to show that the area is painted again while the error display is
    // not called a second time.
    InvalidateRect(panel.Handle(), nullptr, TRUE);
    const bool paintsAgain = PumpUntil([&] { return panel.OrdinaryPaints() >= 2; });
    const bool once = !PumpUntil([&] { return shown.size() > 1; }, 300);
    // The outcomes are held in variables up to here, so the shared handler is gone before an
    // ASSERT can leave the test.
    TOGLPanelBase::ErrorDisplay = nullptr;
    ASSERT_TRUE(said);
    EXPECT_EQ(shown.front(), panel.ContextFailureText());
    EXPECT_TRUE(paintsAgain);
    EXPECT_TRUE(once);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(panel.GLPaints(), 0);
}

}  // namespace
