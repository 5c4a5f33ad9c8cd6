// The viewer window, driven as a user drives it: a real window under the display, real OpenGL
// (Mesa), real input through the X server (drags, the wheel, keys, the menu's Alt letters), the
// file dialog answered as a user would.

// Before any OpenGL header: glIsFramebuffer belongs to OpenGL 3.0.
#define GL_GLEXT_PROTOTYPES

#include "platform/application.h"
#include "platform/fltk/filedialog.h"
#include "platform/fltk/fontfaces.h"
#include "platform/fltk/trackbar.h"
#include "platform/fltk/windowhandle.h"
#include "platform/renderingcontext.h"
#include "platform/scale.h"
#include "viewer/bitmapfile.h"
#include "viewer/unit1.h"

#include "boxes.h"
#include "child.h"
#include "files.h"
#include "forms.h"
#include "outside.h"
#include "panelframes.h"
#include "screen.h"
#include "ui.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Menu_Bar.H>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <FL/x.H>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace testsupport;
using platform::fltk::TTrackBarWidget;

namespace {

// The GL state a frame leaves behind.
struct FrameEnd {
    GLint matrixMode = 0, modelViewDepth = 0, projectionDepth = 0, frontFace = 0;
    GLboolean lighting = false, blend = true, depthMask = false;
    GLfloat colour[4] = {}, light[4] = {};
    GLenum error = GL_NO_ERROR;
    bool reused = false;
};

FrameEnd ReadFrameEnd()
{
    FrameEnd end;
    glGetIntegerv(GL_MATRIX_MODE, &end.matrixMode);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &end.modelViewDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &end.projectionDepth);
    glGetIntegerv(GL_FRONT_FACE, &end.frontFace);
    end.lighting = glIsEnabled(GL_LIGHTING);
    end.blend = glIsEnabled(GL_BLEND);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &end.depthMask);
    glGetFloatv(GL_CURRENT_COLOR, end.colour);
    glGetLightfv(GL_LIGHT0, GL_POSITION, end.light);  // in eye coordinates
    end.error = glGetError();
    return end;
}

// A direction turned by `degrees` about the axis x, y or z (0, 1, 2).
std::array<double, 3> Turned(std::array<double, 3> v, double degrees, int axis)
{
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    std::array<double, 3> r = v;
    r[i] = c * v[i] - s * v[j];
    r[j] = s * v[i] + c * v[j];
    return r;
}

using Picture = ScreenImage;

int Red(std::uint32_t p) { return int(p >> 16 & 0xFF); }
int Green(std::uint32_t p) { return int(p >> 8 & 0xFF); }
int Blue(std::uint32_t p) { return int(p & 0xFF); }

// The largest difference of any colour channel between two pictures of one size.
int MaxChannelDifference(const Picture& a, const Picture& b)
{
    int most = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const std::uint32_t p = a.pixels[i], q = b.pixels[i];
        most = std::max({most, std::abs(Red(p) - Red(q)), std::abs(Green(p) - Green(q)), std::abs(Blue(p) - Blue(q))});
    }
    return most;
}

bool IsWhite(std::uint32_t c) { return c == 0xFFFFFF; }
bool IsBlack(std::uint32_t c) { return Red(c) < 40 && Green(c) < 40 && Blue(c) < 40; }
bool IsYellow(std::uint32_t c)
{
    return Red(c) > 90 && Green(c) > 90 && Blue(c) < 40 && std::abs(Red(c) - Green(c)) < 10;
}
bool IsBlue(std::uint32_t c) { return Blue(c) > 100 && Red(c) < 70 && Green(c) < 70; }

int Count(const Picture& image, int x0, int y0, int w, int h, bool (*is)(std::uint32_t))
{
    int count = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            count += is(image.Pixel(x, y));
    return count;
}
int Count(const Picture& image, bool (*is)(std::uint32_t))
{
    return Count(image, 0, 0, image.width, image.height, is);
}

// A picture file's pixels, top row first.
Picture FromFile(const std::string& file)
{
    Picture picture;
    if (file.size() < 54 || file.substr(0, 2) != "BM")
        return picture;
    picture.width = int(std::uint8_t(file[18]) | std::uint8_t(file[19]) << 8);
    picture.height = int(std::uint8_t(file[22]) | std::uint8_t(file[23]) << 8);
    if (file.size() != bitmapfile::FileBytes(picture.width, picture.height))
        return {};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at =
                54 + bitmapfile::RowBytes(picture.width) * std::size_t(picture.height - 1 - y) + 3 * std::size_t(x);
            picture.pixels.push_back(std::uint32_t(std::uint8_t(file[at + 2])) << 16 |
                                     std::uint32_t(std::uint8_t(file[at + 1])) << 8 | std::uint8_t(file[at]));
        }
    return picture;
}

std::string Text(float value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

class ViewerWindow : public testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        // Count the frames, and note the GL state each one leaves.
        frames = std::make_unique<FrameCounter>(*form->OGLPanel1, [this] {
            lastEnd = ReadFrameEnd();
            lastEnd.reused = form->Frames().LastReused();
        });
        form->Show();
        ASSERT_TRUE(WaitUntil([&] { return FormWindow(*form)->shown() && FormWindow(*form)->visible(); }));
        WaitSettled();
    }
    void TearDown() override
    {
        platform::fltk::AnswerFileDialogForTests = nullptr;
        frames.reset();
        form.reset();
        RunEventsFor(20);
    }

    TOGLPanelBase* Panel() const { return platform::fltk::PanelWidget(*form->OGLPanel1); }

    void WaitFrames(int count) { ASSERT_TRUE(frames->Wait(count)) << "no frames"; }
    // Until the picture has settled, light direction included, and the panel rests.
    void WaitSettled() { ASSERT_TRUE(frames->WaitResting()) << "the picture did not settle"; }

    // The view still follows the sliders: a slider moved and back shows in the frames.
    void ExpectViewGoesOn()
    {
        form->TrackBar1->SetPosition(form->TrackBar1->Position() + 1);
        WaitFrames(1);
        form->TrackBar1->SetPosition(form->TrackBar1->Position() - 1);
        WaitSettled();
    }

    // The panel as it is on the screen, once the light direction has settled.
    Picture OnScreen()
    {
        WaitSettled();
        WaitDrawn(*FormWindow(*form));
        return GrabScreen(Panel());
    }

    // A drag with a real mouse, from one point of the panel to the others, with `button`.
    void Drag(std::initializer_list<std::pair<int, int>> points, int button = 1)
    {
        auto point = points.begin();
        MoveMouseTo(Panel(), point->first, point->second);
        PressButton(button);
        for (++point; point != points.end(); ++point)
            MoveMouseTo(Panel(), point->first, point->second);
        ReleaseButton(button);
    }

    // The window resized as the desktop would (each caller waits for what it needs of it).
    void Resize(int width, int height) { FormWindow(*form)->resize(FormWindow(*form)->x(), FormWindow(*form)->y(), width, height); }

    // "Zapisz" > "Zapisz obraz" with the menu's Alt letters, the mouse resting on the menu bar
    // (the keys go to the window under it).
    void ChooseSavePicture()
    {
        MoveMouseTo(Widget(form->MainMenu1), Widget(form->MainMenu1)->w() - 20, 5);
        WhenMenuOpens([] { PressKey('z'); });
        PressKey('z', false, /*alt=*/true);
    }

    // Saves the picture through the menu, waits until the save has ended and returns the file's
    // bytes.
    std::string SavePicture(const fs::path& typed, const fs::path& written, std::string* offered = nullptr)
    {
        AnswerFileDialog(typed, offered);
        ChooseSavePicture();
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(written) && !form->Saving.Running(); })) << written;
        return ReadFile(written);
    }

    BoxWatcher boxes;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<FrameCounter> frames;
    FrameEnd lastEnd;
};

TEST_F(ViewerWindow, StartsAsDesigned)
{
    const int menu = TForm1::MenuHeight;
    EXPECT_STREQ(FormWindow(*form)->label(), "Lumidor");
    EXPECT_EQ(FormWindow(*form)->x(), 222);
    EXPECT_EQ(FormWindow(*form)->y(), 161);
    EXPECT_EQ(FormWindow(*form)->w(), 862);
    EXPECT_EQ(FormWindow(*form)->h(), menu + 594);
    const struct {
        const char* name;
        const Fl_Widget* widget;
        int x, y, w, h;
    } places[] = {
        {"MainMenu1", Widget(form->MainMenu1), 0, 0, 862, menu},
        {"OGLPanel1", Widget(form->OGLPanel1), 0, menu, 672, 594},
        {"Panel1", Widget(form->Panel1), 672, menu, 190, 594},
        {"Label1", Widget(form->Label1), 672 + 8, menu + 8, 45, 16},
        {"Label2", Widget(form->Label2), 672 + 128, menu + 8, 48, 16},
        {"TrackBar1", Widget(form->TrackBar1), 672 + 8, menu + 32, 25, 558},
        {"TrackBar2", Widget(form->TrackBar2), 672 + 40, menu + 32, 25, 558},
        {"TrackBar3", Widget(form->TrackBar3), 672 + 128, menu + 32, 25, 558},
        {"TrackBar4", Widget(form->TrackBar4), 672 + 160, menu + 32, 25, 558},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.name);
        // The panel is a window of its own: its place is within the form's.
        EXPECT_EQ(p.widget->x(), p.x);
        EXPECT_EQ(p.widget->y(), p.y);
        EXPECT_EQ(p.widget->w(), p.w);
        EXPECT_EQ(p.widget->h(), p.h);
    }
    EXPECT_STREQ(Widget(form->Label1)->label(), "Sensor");
    EXPECT_STREQ(Widget(form->Label2)->label(), "Światlo");
    EXPECT_EQ(Widget(form->Label1)->labelsize(), 13);
    EXPECT_STREQ(Fl::get_font_name(Widget(form->Label1)->labelfont()), "Verdana");
    EXPECT_EQ(Widget<Fl_Menu_Bar>(form->MainMenu1)->textsize(), 11);
    EXPECT_STREQ(form->Zapisz1->Caption.c_str(), "&Zapisz");
    EXPECT_STREQ(form->Zapiszobraz1->Caption.c_str(), "&Zapisz obraz");

    const struct {
        platform::TTrackBar* bar;
        int minimum, maximum, position;
    } sliders[] = {{form->TrackBar1, -90, 90, 0},
                   {form->TrackBar2, -360, 360, 0},
                   {form->TrackBar3, -90, 90, 40},
                   {form->TrackBar4, -360, 360, 0}};
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.bar->Name);
        EXPECT_EQ(s.bar->Min(), s.minimum);
        EXPECT_EQ(s.bar->Max(), s.maximum);
        EXPECT_EQ(s.bar->Position(), s.position);
        EXPECT_EQ(s.bar->Frequency, 10);
        // The minimum at the top.
        EXPECT_LT(Widget<TTrackBarWidget>(s.bar)->ThumbCentre(s.minimum), Widget<TTrackBarWidget>(s.bar)->ThumbCentre(s.maximum));
    }

    // The panel's painting is switched on by FormCreate; the camera at its start.
    EXPECT_TRUE(form->OGLPanel1->WriteME());
    EXPECT_EQ(form->Distance, 20.0f);
    EXPECT_EQ(form->AngleZ, -45.0f);
    EXPECT_EQ(form->AngleX, -45.0f);
    EXPECT_FALSE(form->Dragging);
}

TEST(ViewerWindowScaled, TwiceTheDesktopsScaleDoublesEveryPlaceSizeAndFont)
{
    platform::SetDesktopScale(2);
    auto form = std::make_unique<TForm1>();
    platform::SetDesktopScale(1);
    form->Show();
    ASSERT_TRUE(WaitUntil([&] { return FormWindow(*form)->shown() && FormWindow(*form)->visible(); }));
    const int menu = 2 * TForm1::MenuHeight;
    // Larger than this screen: the window keeps to the screen, the picture area gives way.
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_xywh(sx, sy, sw, sh, FormWindow(*form)->x(), FormWindow(*form)->y(), FormWindow(*form)->w(), FormWindow(*form)->h());
    EXPECT_EQ(FormWindow(*form)->w(), std::min(2 * 862, sw));
    EXPECT_EQ(Widget(form->MainMenu1)->h(), menu);
    EXPECT_EQ(Widget<Fl_Menu_Bar>(form->MainMenu1)->textsize(), 22);
    EXPECT_EQ(Widget(form->Panel1)->w(), 380);
    EXPECT_EQ(Widget(form->Panel1)->x() + Widget(form->Panel1)->w(), FormWindow(*form)->w());
    EXPECT_EQ(Widget(form->OGLPanel1)->w(), FormWindow(*form)->w() - 380);
    EXPECT_EQ(Widget(form->Label2)->x() - Widget(form->Panel1)->x(), 256);
    EXPECT_EQ(Widget(form->Label2)->y(), menu + 16);
    EXPECT_EQ(Widget(form->Label2)->w(), 96);
    EXPECT_EQ(Widget(form->Label2)->labelsize(), 26);
    EXPECT_EQ(Widget(form->TrackBar4)->x() - Widget(form->Panel1)->x(), 320);
    EXPECT_EQ(Widget(form->TrackBar4)->y(), menu + 64);
    EXPECT_EQ(Widget(form->TrackBar4)->w(), 50);
    EXPECT_EQ(Widget(form->TrackBar4)->y() + Widget(form->TrackBar4)->h(), FormWindow(*form)->h() - 8);
}

// Made larger than the screen from outside (a tool resizing it, as `xdotool windowsize` does, on a
// desktop whose window manager ignores the hint): the window asks for the screen at most, and
// goes back to it, so that the picture it saves is the one on the screen.
TEST_F(ViewerWindow, CannotBeMadeLargerThanTheScreenFromOutside)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const Window xid = fl_xid(FormWindow(*form));
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_xywh(sx, sy, sw, sh, FormWindow(*form)->x(), FormWindow(*form)->y(), FormWindow(*form)->w(), FormWindow(*form)->h());
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(other, xid, &hints, &supplied));
    ASSERT_TRUE(hints.flags & PMaxSize);
    EXPECT_EQ(std::make_pair(hints.max_width, hints.max_height), std::make_pair(sw, sh));

    XResizeWindow(other, xid, unsigned(sw + 300), unsigned(sh + 200));
    XSync(other, False);
    const auto geometry = [&] {
        XSync(other, False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(other, xid, &attributes);
        return std::make_pair(attributes.width, attributes.height);
    };
    EXPECT_TRUE(WaitUntil([&] { return geometry() == std::make_pair(sw, sh) && FormWindow(*form)->w() == sw && FormWindow(*form)->h() == sh; }))
        << geometry().first << " x " << geometry().second << " on the screen, " << FormWindow(*form)->w() << " x " << FormWindow(*form)->h()
        << " drawn";
    // The picture area is all on the screen, as "Zapisz obraz" takes it.
    EXPECT_EQ(Panel()->ClientPixels(), Panel()->DrawablePixels());
    XCloseDisplay(other);
}

TEST_F(ViewerWindow, TabGoesFromSliderToSliderAndTheKeysMoveThem)
{
    ClickAt(Widget(form->TrackBar1), 6, Widget<TTrackBarWidget>(form->TrackBar1)->ThumbCentre(0) - Widget(form->TrackBar1)->y());
    ASSERT_EQ(Fl::focus(), Widget(form->TrackBar1));
    for (const platform::TTrackBar* next : {form->TrackBar2, form->TrackBar3, form->TrackBar4, form->TrackBar1,
                                            form->TrackBar2, form->TrackBar3, form->TrackBar4}) {
        PressKey(FL_Tab);
        EXPECT_EQ(Fl::focus(), Widget(next));
    }
    // On TrackBar4 (turn, -360..360, at 0): down by one, a page down, the ends.
    const struct {
        int key, position;
    } keys[] = {{FL_Down, 1}, {FL_Page_Down, 3}, {FL_Up, 2}, {FL_Page_Up, 0}, {FL_End, 360}, {FL_Down, 360},
                {FL_Home, -360}, {FL_Up, -360}};
    for (const auto& k : keys) {
        PressKey(k.key);
        EXPECT_EQ(form->TrackBar4->Position(), k.position) << "key " << k.key;
    }
    // Escape is no close, on a slider or in the picture.
    PressKey(FL_Escape);
    ClickAt(Panel(), 50, 50);
    PressKey(FL_Escape);
    EXPECT_TRUE(FormWindow(*form)->visible()) << "Escape closed the window";
}

TEST_F(ViewerWindow, SlidersAndPanelFollowTheWindowsSize)
{
    const int menu = TForm1::MenuHeight;
    Resize(FormWindow(*form)->w() + 101, FormWindow(*form)->h() + 100);
    ASSERT_TRUE(WaitUntil([&] { return Panel()->h() == 694; }));
    EXPECT_EQ(Panel()->w(), 773);
    EXPECT_EQ(Widget(form->Panel1)->x(), 773);
    EXPECT_EQ(Widget(form->Panel1)->w(), 190);
    EXPECT_EQ(Widget(form->Panel1)->h(), 694);
    EXPECT_EQ(Widget(form->Label2)->y(), menu + 8);
    EXPECT_EQ(Widget(form->TrackBar4)->x(), 773 + 160);
    EXPECT_EQ(Widget(form->TrackBar4)->y(), menu + 32);
    EXPECT_EQ(Widget(form->TrackBar4)->h(), 658);
    WaitSettled();
    EXPECT_EQ(Panel()->ClientWidth(), 773);
    EXPECT_EQ(Panel()->ClientHeight(), 694);
}

TEST_F(ViewerWindow, StartViewShowsThePartsInTheirColours)
{
    const Picture image = OnScreen();
    ASSERT_EQ(image.width, 672);
    ASSERT_EQ(image.height, 594);
    for (const auto& [x, y] : {std::pair{0, 0}, {671, 0}, {0, 593}, {671, 593}})
        EXPECT_TRUE(IsWhite(image.Pixel(x, y))) << x << "," << y;
    EXPECT_TRUE(IsYellow(image.Pixel(269, 322)));               // the sample surface
    EXPECT_GT(Count(image, 230, 230, 200, 130, IsYellow), 8000);
    EXPECT_TRUE(IsBlue(image.Pixel(335, 160)));                 // the sensor head
    EXPECT_GT(Count(image, 317, 128, 40, 64, IsBlue), 1500);
    EXPECT_GT(Count(image, 320, 95, 35, 32, IsBlack), 60);     // label "(2)" above it
    EXPECT_TRUE(IsBlack(image.Pixel(330, 280)));                // label "(3)" on the sample
    EXPECT_TRUE(IsBlack(image.Pixel(185, 437)));                // the light arm's post
}

TEST_F(ViewerWindow, ConeTintsWhatLiesBehindItAndHidesNothing)
{
    const Picture with = OnScreen();
    // The same view without the cone: an empty list in its place. The slider moves and comes
    // back so that the frame is drawn anew rather than put back.
    ASSERT_TRUE(Panel()->DC().Context->MakeCurrent());
    const GLuint cone = form->BeamList;
    form->BeamList = glGenLists(1);
    glNewList(form->BeamList, GL_COMPILE);
    glEndList();
    form->TrackBar2->SetPosition(1);
    WaitFrames(1);
    form->TrackBar2->SetPosition(0);
    const Picture without = OnScreen();
    form->BeamList = cone;

    int tinted = 0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x) {
            const std::uint32_t a = with.Pixel(x, y), b = without.Pixel(x, y);
            // The cone only multiplies: no channel gets brighter.
            ASSERT_LE(Red(a), Red(b) + 1) << x << "," << y;
            ASSERT_LE(Green(a), Green(b) + 1) << x << "," << y;
            ASSERT_LE(Blue(a), Blue(b) + 1) << x << "," << y;
            if (a == b || Blue(b) < 60)
                continue;
            ++tinted;
            // Pale yellow: blue falls more than red and green, so whatever lay behind shows through.
            EXPECT_LT(double(Blue(a)) / Blue(b), double(Red(a) + 1) / (Red(b) + 1)) << x << "," << y;
        }
    EXPECT_GT(tinted, 500);
}

TEST_F(ViewerWindow, SlidersTurnAndTiltTheArms)
{
    const Picture start = OnScreen();
    const struct {
        platform::TTrackBar* bar;
        int value;
        bool sameAsStart;
    } cases[] = {
        {form->TrackBar2, 360, true}, {form->TrackBar2, -360, true}, {form->TrackBar4, 360, true},
        {form->TrackBar4, -360, true}, {form->TrackBar1, 90, false}, {form->TrackBar1, -90, false},
        {form->TrackBar3, 90, false},  {form->TrackBar3, -90, false}, {form->TrackBar2, 90, false},
    };
    for (const auto& c : cases) {
        const int before = c.bar->Position();
        c.bar->SetPosition(c.value);
        const Picture image = OnScreen();
        c.bar->SetPosition(before);
        const int difference = MaxChannelDifference(image, start);
        if (c.sameAsStart)
            EXPECT_LE(difference, 2) << c.bar->Name << " at " << c.value;
        else
            EXPECT_GT(difference, 100) << c.bar->Name << " at " << c.value;
    }
    // The sliders stop at their ends.
    form->TrackBar1->SetPosition(-1000);
    form->TrackBar4->SetPosition(1000);
    EXPECT_EQ(form->TrackBar1->Position(), -90);
    EXPECT_EQ(form->TrackBar4->Position(), 360);
}

TEST_F(ViewerWindow, DraggingASliderWithTheMouseShowsInTheView)
{
    const Picture start = OnScreen();
    platform::TTrackBar* bar = form->TrackBar3;
    const auto* widget = Widget<TTrackBarWidget>(bar);
    const int x = 6, from = widget->ThumbCentre(40) - widget->y();
    MoveMouseTo(widget, x, from);
    PressButton();
    MoveMouseTo(widget, x, from + 60);
    ReleaseButton();
    EXPECT_GT(bar->Position(), 50);
    EXPECT_GT(MaxChannelDifference(OnScreen(), start), 100);
}

TEST_F(ViewerWindow, FrameLeavesTheStateAsFound)
{
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(lastEnd.matrixMode, GL_MODELVIEW);
        EXPECT_EQ(lastEnd.modelViewDepth, 1);
        EXPECT_EQ(lastEnd.projectionDepth, 1);
        EXPECT_TRUE(lastEnd.lighting);
        EXPECT_FALSE(lastEnd.blend);
        EXPECT_TRUE(lastEnd.depthMask);
        EXPECT_EQ(lastEnd.frontFace, GL_CCW);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(lastEnd.colour[i], 0.5f);
        EXPECT_EQ(lastEnd.error, GLenum(GL_NO_ERROR));
        // The light shines along the light arm's axis: its direction as sent after the arm's
        // turn and tilt, under the camera's rotations.
        std::array<double, 3> light{0, 0, 7};
        light = Turned(light, form->TrackBar3->Position(), 1);
        light = Turned(light, form->TrackBar4->Position(), 2);
        light = Turned(light, form->AngleZ, 2);
        light = Turned(light, form->AngleX, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(lastEnd.light[i], light[i], 1e-4) << i;
        EXPECT_EQ(lastEnd.light[3], 0.0f);
    };
    form->TrackBar4->SetPosition(30);
    form->TrackBar3->SetPosition(-20);
    WaitFrames(1);
    EXPECT_FALSE(lastEnd.reused);
    check("a frame drawn whole");
    WaitSettled();
    // Woken with nothing changed (an expose, a mouse passing), the panel puts the picture back.
    Panel()->PictureChanged();
    WaitFrames(1);
    EXPECT_TRUE(lastEnd.reused);
    check("a settled frame put back");
}

TEST_F(ViewerWindow, DraggingTurnsTheViewWithAnyButton)
{
    const Picture start = OnScreen();
    MoveMouseTo(Panel(), 100, 100);
    PressButton(1);
    EXPECT_TRUE(form->Dragging);
    EXPECT_EQ(form->AngleZ, -45.0f);  // a press alone turns nothing
    MoveMouseTo(Panel(), 110, 105);
    EXPECT_FLOAT_EQ(form->AngleZ, -42);
    EXPECT_FLOAT_EQ(form->AngleX, -43.5f);
    // The drag goes on outside the panel, with negative coordinates, until the release.
    MoveMouseTo(Panel(), -50, -20);
    EXPECT_FLOAT_EQ(form->AngleZ, -90);
    EXPECT_FLOAT_EQ(form->AngleX, -81);
    ReleaseButton(1);
    EXPECT_FALSE(form->Dragging);
    EXPECT_GT(MaxChannelDifference(OnScreen(), start), 100);

    // The right button drags too, and the angles stop at 180.
    MoveMouseTo(Panel(), 10, 300);
    PressButton(3);
    MoveMouseTo(Panel(), 1000, 300);
    EXPECT_EQ(form->AngleZ, 180.0f);
    MoveMouseTo(Panel(), 990, 300);  // back from the limit at once
    EXPECT_FLOAT_EQ(form->AngleZ, 177);
    ReleaseButton(3);

    // And the middle one; a move without a button pressed changes nothing.
    Drag({{300, 300}, {300, 310}}, 2);
    EXPECT_FLOAT_EQ(form->AngleX, -78);
    MoveMouseTo(Panel(), 10, 10);
    EXPECT_FLOAT_EQ(form->AngleZ, 177);
    EXPECT_FALSE(form->Dragging);
}

TEST_F(ViewerWindow, SliderPanelAndItsLabelsTakeNoMouse)
{
    // Presses on the panel's empty area and on its labels, with any button, and drags from
    // there, reach nothing: no drag starts and the view stays as it is.
    const struct {
        const char* what;
        Fl_Widget* widget;
        int x, y, button;
    } cases[] = {
        {"Panel1", Widget(form->Panel1), 100, 300, 1},
        {"Panel1's top", Widget(form->Panel1), 100, 10, 3},
        {"Label1", Widget(form->Label1), 10, 8, 1},
        {"Label2", Widget(form->Label2), 10, 8, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MoveMouseTo(c.widget, c.x, c.y);
        PressButton(c.button);
        EXPECT_FALSE(form->Dragging);
        MoveMouseTo(c.widget, c.x - 40, c.y + 25);
        ReleaseButton(c.button);
        EXPECT_EQ(form->AngleZ, -45.0f);
        EXPECT_EQ(form->AngleX, -45.0f);
        EXPECT_FALSE(form->Dragging);
    }
}

TEST_F(ViewerWindow, UntouchedWindowRestsAndEachChangeShowsInTheNextFrame)
{
    // What each frame drew with: the slider, the camera and the size it read.
    std::vector<TSceneInputs> drawn;
    FrameCounter seen(*form->OGLPanel1, [&] { drawn.push_back(form->SceneInputs(Panel()->ClientWidth(), Panel()->ClientHeight())); });
    ASSERT_TRUE(frames->WaitQuiet()) << "an untouched window goes on drawing";

    // Each change shows in the next frame and the panel rests again; a redraw that comes back
    // at intervals, from the start or from any change, shows in the quiet at the end.
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<bool(const TSceneInputs&)> shown;
        std::function<void()> before = [] {}, after = [] {};
    } changes[] = {
        {"a key press on a slider",
         [&] {
             PressKey(FL_Down);
         },
         [&](const TSceneInputs& in) { return in.TrackBar3 == form->TrackBar3->Position() && in.TrackBar3 != 40; },
         [&] { ClickAt(Widget(form->TrackBar3), 22, 5); }},
        {"a drag", [&] { MoveMouseTo(Panel(), 120, 100); },
         [&](const TSceneInputs& in) { return in.AngleZ == form->AngleZ && in.AngleZ != -45.0f; },
         [&] {
             MoveMouseTo(Panel(), 100, 100);
             PressButton();
         },
         [&] { ReleaseButton(); }},
        {"the wheel", [&] { TurnWheel(1); }, [&](const TSceneInputs& in) { return in.Distance == 24.0f; },
         [&] { MoveMouseTo(Panel(), 100, 100); }},
        {"a slider moved", [&] { form->TrackBar2->SetPosition(100); },
         [&](const TSceneInputs& in) { return in.TrackBar2 == 100; }},
        {"a resize", [&] { Resize(FormWindow(*form)->w() - 50, FormWindow(*form)->h() - 40); },
         [&](const TSceneInputs& in) { return in.Width == 622 && in.Height == 554; }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        change.before();
        ASSERT_TRUE(frames->WaitResting());
        const size_t before = drawn.size();
        change.make();
        ASSERT_TRUE(WaitUntil([&] { return drawn.size() > before; })) << "no frame";
        EXPECT_TRUE(change.shown(drawn[before])) << "the next frame did not show it";
        change.after();
        ASSERT_TRUE(frames->WaitQuiet()) << "the window goes on drawing after the change";
    }
    EXPECT_TRUE(frames->NoFrameFor(1500)) << "the window left alone goes on drawing";
}

TEST_F(ViewerWindow, WheelZoomsByNotches)
{
    const Picture start = OnScreen();
    // Less than a quarter of a notch (a fine wheel) moves nothing.
    form->FormMouseWheel(form.get(), 0, 29, 100, 100);
    EXPECT_EQ(form->Distance, 20.0f);
    MoveMouseTo(Panel(), 200, 200);
    for (const float expected : {24.0f, 28.0f, 30.0f, 30.0f}) {
        TurnWheel(1);
        EXPECT_EQ(form->Distance, expected);
    }
    const Picture far = OnScreen();
    EXPECT_GT(Count(far, IsWhite), Count(start, IsWhite));
    // Over the slider panel it zooms too.
    MoveMouseTo(Widget(form->Panel1), 100, 300);
    for (const float expected : {26.0f, 22.0f, 18.0f, 14.0f, 10.0f, 6.0f, 5.0f}) {
        TurnWheel(-1);
        EXPECT_EQ(form->Distance, expected);
    }
    EXPECT_EQ(form->TrackBar1->Position(), 0);
    EXPECT_LT(Count(OnScreen(), IsWhite), Count(start, IsWhite));
}

TEST_F(ViewerWindow, PanelWithoutHeightKeepsDrawing)
{
    Resize(FormWindow(*form)->w(), TForm1::MenuHeight);
    ASSERT_TRUE(WaitUntil([&] { return Panel()->ClientHeight() == 0; }));
    ASSERT_TRUE(frames->WaitResting()) << "no frame at the new size";
    EXPECT_EQ(boxes.seen.size(), 0u);
    EXPECT_EQ(lastEnd.error, GLenum(GL_NO_ERROR));
    EXPECT_EQ(lastEnd.matrixMode, GL_MODELVIEW);
    EXPECT_EQ(lastEnd.modelViewDepth, 1);

    Resize(FormWindow(*form)->w(), TForm1::MenuHeight + 594);
    ASSERT_TRUE(WaitUntil([&] { return Panel()->ClientHeight() == 594; }));
    const Picture image = OnScreen();
    EXPECT_TRUE(IsBlue(image.Pixel(335, 160)));
    EXPECT_TRUE(IsYellow(image.Pixel(269, 322)));
}

TEST_F(ViewerWindow, WindowGrowsNoLargerThanTheScreenAndComesBack)
{
    const Picture start = OnScreen();
    const int width = FormWindow(*form)->w(), height = FormWindow(*form)->h();
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_xywh(sx, sy, sw, sh, FormWindow(*form)->x(), FormWindow(*form)->y(), FormWindow(*form)->w(), FormWindow(*form)->h());
    Resize(16000, 16000);
    ASSERT_TRUE(WaitUntil([&] { return FormWindow(*form)->w() > width; }));
    WaitSettled();
    // The window, and so every buffer of its frames and of the kept picture, is a screenful at
    // most.
    EXPECT_LE(FormWindow(*form)->w(), sw);
    EXPECT_LE(FormWindow(*form)->h(), sh);
    EXPECT_TRUE(Panel()->DrawablePixels() == Panel()->ClientPixels());

    Resize(width, height);
    ASSERT_TRUE(WaitUntil([&] { return Panel()->w() == 672; }));
    EXPECT_EQ(MaxChannelDifference(OnScreen(), start), 0);
}

// The names a window made in its panel's context: the five lists, the font's 255 and the kept
// picture's framebuffer.
TEST_F(ViewerWindow, FacesOfTheFormKeepTheirFontsWhenOtherPartsAskForFonts)
{
    // Every part of the program takes its toolkit fonts from the one registry, so a face asked
    // for later (a dialog's, a page's) gets a number of its own.
    const Fl_Font menu = Widget<Fl_Menu_Bar>(form->MainMenu1)->textfont(), label = Widget(form->Label1)->labelfont();
    const Fl_Font later[] = {platform::ToolkitFont("DejaVu Serif", true), platform::ToolkitFont("DejaVu Sans Mono", false)};
    for (Fl_Font font : later) {
        EXPECT_NE(font, menu);
        EXPECT_NE(font, label);
    }
    EXPECT_STREQ(Fl::get_font(menu), " MS Sans Serif");
    EXPECT_STREQ(Fl::get_font(label), " Verdana");
    EXPECT_EQ(platform::ToolkitFont("MS Sans Serif", false), menu);
}

struct ViewerNames {
    std::vector<GLuint> lists;
    GLuint framebuffer = 0;

    explicit ViewerNames(const TForm1& form)
    {
        for (const GLuint list : {form.CylinderList, form.SensorArcList, form.LightArcList, form.SurfaceList,
                                  form.BeamList})
            lists.push_back(list);
        for (GLuint c = 0; c < 255; ++c)
            lists.push_back(form.LabelFont->ListBase + c);
        framebuffer = form.Frames().KeptFramebuffer();
    }
    // How many of them name something in the current context.
    int Existing() const
    {
        int existing = 0;
        for (const GLuint list : lists)
            existing += glIsList(list) == GL_TRUE;
        return existing + (glIsFramebuffer(framebuffer) == GL_TRUE);
    }
};

// A window shown until its picture has settled (the kept picture exists); its names, and how
// many of them are left in its context when that context ends.
struct SettledWindow {
    std::unique_ptr<TForm1> form = std::make_unique<TForm1>();
    std::optional<ViewerNames> names;
    int leftAtTheEnd = -1;

    SettledWindow()
    {
        form->Show();
        EXPECT_TRUE(WaitUntil([&] {
            return form->OGLPanel1->Cycle()->Resting() && form->Frames().KeptFramebuffer() != 0;
        })) << "never settled";
        names.emplace(*form);
        platform::TRenderingContext* context = form->OGLPanel1->DC().Context;
        context->OnEnd([this, context] {
            // The window is on its way out: its context is looked into once more.
            platform::TRenderingContext* previous = platform::TRenderingContext::Current();
            leftAtTheEnd = context->MakeCurrent() ? names->Existing() : -2;
            if (previous && previous != context)
                previous->MakeCurrent();
        });
    }
    void MakeCurrent() const { form->OGLPanel1->DC().Context->MakeCurrent(); }
};

TEST(ViewerWindows, EachWindowsObjectsLiveAndDieInItsOwnContext)
{
    auto first = std::make_unique<SettledWindow>();
    SettledWindow second;
    ASSERT_NE(first->names->framebuffer, 0u);
    ASSERT_NE(second.names->framebuffer, 0u);
    first->MakeCurrent();
    EXPECT_EQ(first->names->Existing(), 261);

    // The first window goes while the second's context is current: its objects go in its own
    // context, the second's stay, and the second's context is current again.
    second.MakeCurrent();
    first->form.reset();
    EXPECT_EQ(first->leftAtTheEnd, 0) << "objects outlived their window";
    EXPECT_EQ(platform::TRenderingContext::Current(), second.form->OGLPanel1->DC().Context);
    EXPECT_EQ(second.names->Existing(), 261) << "the other window's objects were deleted";

    // The second one draws on and goes the same way.
    FrameCounter frames(*second.form->OGLPanel1);
    second.form->TrackBar1->SetPosition(20);
    ASSERT_TRUE(frames.Wait(2));
    second.form.reset();
    EXPECT_EQ(second.leftAtTheEnd, 0) << "objects outlived their window";
}

class ViewerExport : public ViewerWindow {
protected:
    // "Zapisz obraz" into a named pipe whose reader takes nothing: returns the reader once the
    // picture has filled the pipe and its writer waits for room.
    std::unique_ptr<StalledReader> StallASave()
    {
        const fs::path pipe = folder / "pipe.bmp";
        EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        auto reader = std::make_unique<StalledReader>(pipe);
        AnswerFileDialog(pipe);
        ChooseSavePicture();
        EXPECT_TRUE(WaitUntil([&] { return reader->Waiting() > 0; })) << "nothing was written";
        EXPECT_FALSE(reader->Rescued()) << "the window stood still while the reader took nothing";
        return reader;
    }

    TempFolder folder;
};

TEST_F(ViewerExport, FileShowsThePanelRightWayUpAtItsCurrentSize)
{
    // A panel 673 pixels wide: rows of 2019 bytes, padded to 2020 in the file.
    Resize(FormWindow(*form)->w() + 1, FormWindow(*form)->h());
    ASSERT_TRUE(WaitUntil([&] { return Panel()->w() == 673; }));
    const Picture screen = OnScreen();

    std::string offered, filter;
    AnswerFileDialog(folder / "obraz", &offered, &filter);
    ChooseSavePicture();
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(folder / "obraz.bmp") && !form->Saving.Running(); }));
    EXPECT_EQ(offered.substr(offered.rfind('/') + 1), "") << "no name the first time";
    EXPECT_NE(filter.find("*.bmp"), std::string::npos) << filter;
    const std::string file = ReadFile(folder / "obraz.bmp");
    ASSERT_EQ(file.size(), bitmapfile::FileBytes(673, 594));
    ASSERT_EQ(file.size(), 54u + 2020u * 594u);
    const Picture picture = FromFile(file);
    ASSERT_EQ(picture.width, 673);
    ASSERT_EQ(picture.height, 594);
    EXPECT_EQ(MaxChannelDifference(picture, screen), 0);
    // The top row of the picture is white background; the sample lies below the middle.
    EXPECT_TRUE(IsWhite(picture.Pixel(336, 0)));

    // The name is offered again, and the file replaced without a question.
    form->TrackBar3->SetPosition(-40);
    WaitSettled();
    const std::string second = SavePicture(folder / "obraz.bmp", folder / "obraz.bmp", &offered);
    EXPECT_EQ(offered, (folder / "obraz.bmp").string());
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(folder / "obraz.bmp") != file; }));
    EXPECT_EQ(boxes.seen.size(), 0u);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"obraz.bmp"});
}

TEST_F(ViewerExport, PictureWithoutPixelsIsRefused)
{
    const struct {
        const char* what;
        int width, height;
        const char* message;
    } cases[] = {
        {"no width", 190, TForm1::MenuHeight + 594, "Obraz jest pusty: obszar rysunku ma 0 x 594 pikseli."},
        {"no height", 862, TForm1::MenuHeight, "Obraz jest pusty: obszar rysunku ma 672 x 0 pikseli."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Resize(c.width, c.height);
        ASSERT_TRUE(WaitUntil([&] { return Panel()->ClientWidth() == 0 || Panel()->ClientHeight() == 0; }));
        const size_t shown = boxes.seen.size();
        AnswerFileDialog(folder / "pusty.bmp");
        ChooseSavePicture();
        ASSERT_TRUE(boxes.WaitForBoxes(shown + 1));
        EXPECT_EQ(boxes.seen[shown].text, c.message);
        EXPECT_EQ(boxes.seen[shown].icon, platform::TBoxIcon::Error);
        EXPECT_TRUE(folder.Entries().empty());
        Resize(862, TForm1::MenuHeight + 594);
        ASSERT_TRUE(WaitUntil([&] { return Panel()->ClientWidth() == 672 && Panel()->ClientHeight() == 594; }));
    }
}

TEST_F(ViewerExport, FileThatCannotBeCreatedIsReported)
{
    AnswerFileDialog("/proc/lumidor.bmp");
    ChooseSavePicture();
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "Cannot create file /proc/lumidor.bmp.");
    EXPECT_EQ(boxes.seen[0].caption, "Zoraridaradav");
    EXPECT_EQ(boxes.seen[0].icon, platform::TBoxIcon::Error);
    ExpectViewGoesOn();
}

TEST_F(ViewerExport, PipeWithoutAReaderIsRefusedAndTheWindowGoesOn)
{
    const fs::path pipe = folder / "pipe.bmp";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Should the window wait for a reader, one comes after five seconds, so that the test ends.
    std::atomic<bool> done{false}, rescued{false};
    std::thread reader([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done)
            return;
        rescued = true;
        const int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        char buffer[65536];
        while (!done)
            if (read(fd, buffer, sizeof buffer) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        close(fd);
    });
    AnswerFileDialog(pipe);
    ChooseSavePicture();
    const bool boxShown = boxes.WaitForBoxes(1);
    done = true;
    reader.join();
    EXPECT_FALSE(rescued) << "the window stood still waiting for a reader";
    ASSERT_TRUE(boxShown);
    EXPECT_EQ(boxes.seen[0].text, "Cannot create file " + pipe.string() + ".");
    EXPECT_EQ(boxes.seen[0].icon, platform::TBoxIcon::Error);
    ExpectViewGoesOn();
    EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(ViewerExport, StalledReaderNeitherStopsTheWindowNorHoldsTheSave)
{
    const std::unique_ptr<StalledReader> reader = StallASave();
    ASSERT_TRUE(form->Saving.Running());

    // The window goes on drawing and answering: a drag turns the view.
    ExpectViewGoesOn();
    const double angle = form->AngleZ;
    // The drag's frames may already be drawn while the input is handled: count from before it.
    const int before = frames->Count();
    Drag({{200, 200}, {240, 200}});
    EXPECT_NE(form->AngleZ, angle);
    ASSERT_TRUE(WaitUntil([&] { return frames->Count() > before; })) << "the drag drew no frame";
    WaitSettled();

    // After a moment a box shows the save with "Anuluj", and a second save has to wait until
    // this one ends.
    ASSERT_TRUE(WaitUntil([&] { return form->Saving.ProgressBox() != nullptr; }));
    EXPECT_FALSE(form->Zapiszobraz1->Enabled());
    EXPECT_EQ(Fl::modal(), nullptr);

    // "Anuluj" stops it: no message, nothing left behind, the window as before.
    Fl_Window* box = platform::fltk::WindowOf(form->Saving.ProgressBox());
    Fl_Widget* cancel = nullptr;
    for (int i = 0; i < box->children(); ++i)
        if (box->child(i)->label() && std::string(box->child(i)->label()) == "Anuluj")
            cancel = box->child(i);
    ASSERT_NE(cancel, nullptr);
    ClickAt(cancel, cancel->w() / 2, cancel->h() / 2);
    ASSERT_TRUE(WaitUntil([&] { return !form->Saving.Running(); })) << "the save goes on";
    EXPECT_TRUE(WaitUntil([&] { return form->Saving.ProgressBox() == nullptr; })) << "the box stays";
    EXPECT_TRUE(form->Zapiszobraz1->Enabled());
    EXPECT_LT(reader->ReadAll().size(), bitmapfile::FileBytes(672, 594));
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"pipe.bmp"});
    ExpectViewGoesOn();
}

TEST_F(ViewerExport, EveryBoxAndDialogAnswersToTheMouseAndTheKeys)
{
    // The error box of a file that cannot be made: the window and its view go on.
    for (const Answer& way : {AnswerByClick("OK"), AnswerByKey("Enter", FL_Enter), AnswerByKey("Space", ' '),
                              AnswerByKey("Escape", FL_Escape)}) {
        SCOPED_TRACE(way.name);
        boxes.answer = [&](const platform::TOpenBox& box) { way.give(platform::fltk::WindowOf(box.window)); };
        const size_t before = boxes.seen.size();
        AnswerFileDialog("/proc/lumidor.bmp");
        ChooseSavePicture();
        ASSERT_TRUE(boxes.WaitForBoxes(before + 1));
        ASSERT_TRUE(WaitUntil([] { return BoxWatcher::VisibleBoxes() == 0; }));
        EXPECT_EQ(boxes.seen.back().text, "Cannot create file /proc/lumidor.bmp.");
        ExpectViewGoesOn();
    }
    const size_t errors = boxes.seen.size();

    // The progress box of a save that waits for its reader: each answer stops the save quietly.
    // (The box leaves the keyboard focus in the window, so Space goes there, not to "Anuluj".)
    for (const Answer& way : {AnswerByClick("Anuluj"), AnswerByKey("Escape", FL_Escape)}) {
        SCOPED_TRACE(way.name);
        const std::unique_ptr<StalledReader> reader = StallASave();
        ASSERT_TRUE(WaitUntil([&] { return form->Saving.ProgressBox() != nullptr; }));
        way.give(platform::fltk::WindowOf(form->Saving.ProgressBox()));
        ASSERT_TRUE(WaitUntil([&] { return !form->Saving.Running(); })) << "the save goes on";
        EXPECT_LT(reader->ReadAll().size(), bitmapfile::FileBytes(672, 594));
        fs::remove(folder / "pipe.bmp");
    }
    EXPECT_EQ(boxes.seen.size(), errors) << "a cancel in time says nothing";

    // The save dialog: a name typed, then Enter or "OK", saves the picture; Escape or "Anuluj"
    // writes nothing.
    const struct {
        Answer way;
        bool takes;
    } dialogWays[] = {{AnswerByKey("Enter", FL_Enter), true},
                      {AnswerByClick("OK"), true},
                      {AnswerByKey("Escape", FL_Escape), false},
                      {AnswerByClick("Anuluj"), false}};
    std::vector<std::string> saved;
    for (const auto& [way, takes] : dialogWays) {
        SCOPED_TRACE(way.name);
        const fs::path path = folder / ("obraz " + way.name + ".bmp");
        AnswerFileDialog(way, takes ? path.string() : std::string());
        ChooseSavePicture();
        ASSERT_TRUE(WaitUntil([&] { return !form->Saving.Running(); }));
        if (takes) {
            EXPECT_EQ(ReadFile(path).size(), bitmapfile::FileBytes(672, 594));
            saved.push_back(path.filename());
        }
        EXPECT_EQ(folder.Entries(), saved);
        ExpectViewGoesOn();
    }
    EXPECT_EQ(boxes.seen.size(), errors);
}

TEST_F(ViewerExport, ClosingTheWindowStopsAStalledSave)
{
    const std::unique_ptr<StalledReader> reader = StallASave();
    ASSERT_TRUE(WaitUntil([&] { return form->Saving.ProgressBox() != nullptr; }));
    // The window manager's close, from outside: the save is cancelled, its box goes with it,
    // and with no window left the program ends.
    CloseFromOutside(FormWindow(*form));
    EXPECT_FALSE(FormWindow(*form)->shown());
    ASSERT_TRUE(WaitUntil([&] { return Fl::first_window() == nullptr; }));
    EXPECT_FALSE(form->Saving.Running());
    frames.reset();
    form.reset();
    EXPECT_LT(reader->ReadAll().size(), bitmapfile::FileBytes(672, 594));
    EXPECT_FALSE(reader->Rescued());
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"pipe.bmp"});
}

TEST_F(ViewerExport, SnapshotWithoutADisplayWritesTheSameFileAsTheMenu)
{
    Resize(FormWindow(*form)->w() - 61, FormWindow(*form)->h() - 33);
    ASSERT_TRUE(WaitUntil([&] { return Panel()->w() == 611; }));
    form->TrackBar1->SetPosition(25);
    form->TrackBar2->SetPosition(-70);
    form->TrackBar3->SetPosition(60);
    form->TrackBar4->SetPosition(135);
    Drag({{200, 200}, {237, 181}});
    MoveMouseTo(Panel(), 300, 300);
    TurnWheel(-1);
    WaitSettled();
    const std::string menu = SavePicture(folder / "menu.bmp", folder / "menu.bmp");

    // The program run as a script runs it, on a machine without any display.
    ChildOptions options;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view v(*variable);
        if (v.substr(0, 8) != "DISPLAY=" && v.substr(0, 11) != "XAUTHORITY=")
            options.environment.emplace_back(v);
    }
    const ChildResult snapshot = RunProgram(
        ZORARIDARADAV_PATH,
        {"--snapshot", folder / "snapshot.bmp", "--size",
         std::to_string(Panel()->ClientWidth()) + "x" + std::to_string(Panel()->ClientHeight()), "--sliders", "25",
         "-70", "60", "135", "--camera", Text(form->Distance), Text(form->AngleZ), Text(form->AngleX)},
        options);
    ASSERT_TRUE(snapshot.Exited(0)) << snapshot.Describe();
    EXPECT_EQ(snapshot.out, "");
    const std::string file = ReadFile(folder / "snapshot.bmp");
    EXPECT_EQ(file.size(), menu.size());
    EXPECT_TRUE(file == menu) << "the snapshot differs from the menu's picture";
}

}  // namespace
