// The preview of a long scan grows over several frames: the finished picture is the one the
// whole scan gives when drawn at once, and the window answers input while it grows.

#include "generator/previewdraw.h"
#include "generator/previewpositions.h"
#include "generator/unit1.h"
#include "platform/fltk/filedialog.h"
#include "platform/fltk/oglpanel.h"
#include "platform/application.h"

#include "boxes.h"
#include "forms.h"
#include "panelframes.h"
#include "panelwindow.h"
#include "screen.h"
#include "ui.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>

using namespace testsupport;

namespace {

// A panel whose draw handler the test sets, alone in a window of the given size.
struct PanelForm : PanelWindow<TOGLPanel_safe> {
    std::function<void()> draw;

    PanelForm(int width, int height) : PanelWindow<TOGLPanel_safe>(width, height)
    {
        panel->UstawienieRC = [](Fl_Widget*) {
            glClearColor(1, 1, 1, 1);
            glPointSize(2);
        };
        panel->Odrysowanie = [this](Fl_Widget*) {
            if (draw)
                draw();
        };
        Show();
    }
};

// A picture read back from OpenGL: RGBA bytes, rows from the bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool Empty() const { return pixels.empty(); }
    std::uint32_t Pixel(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Picture BackBuffer(int width, int height)
{
    Picture picture{width, height, std::vector<std::uint32_t>(size_t(width) * height)};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.pixels.data());
    return picture;
}

// The picture of the whole scan drawn in one frame straight into the back buffer: the plot, then
// every position in a line strip and every position as a point, none left out, divided into
// calls as the preview divides them (where lines leave the picture, the division may change a
// few pixels).
void DrawWholeScan(const TLicz& scan, int width, int height)
{
    DrawPreviewPlot(width, height);
    const std::vector<float> p = PreviewPositions(scan);
    const size_t steps = p.size() / 2, chunk = TPreview::ChunkSteps;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, p.data());
    glColor3fv(preview::TraceColour);
    for (size_t first = 0; first < steps; first += chunk) {
        const size_t from = first == 0 ? 0 : first - 1;  // the strip goes on from the last vertex
        glDrawArrays(GL_LINE_STRIP, GLint(from), GLsizei(std::min(steps, first + chunk) - from));
    }
    glColor3fv(preview::PointColour);
    for (size_t first = 0; first < steps; first += chunk)
        glDrawArrays(GL_POINTS, GLint(first), GLsizei(std::min(steps, first + chunk) - first));
    glDisableClientState(GL_VERTEX_ARRAY);
}

// The same drawn into an off-screen picture of the panel's size and copied to the back buffer,
// as the preview does. Where lines and points leave the picture, the rasteriser's clipping
// depends on the size of the buffer drawn into, so a few pixels at those places differ from
// drawing straight into the window's buffer.
void DrawWholeScanOffScreen(const TLicz& scan, int width, int height)
{
    GLuint framebuffer = 0, colour = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    DrawWholeScan(scan, width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
}

// How many positions of the scan that lie well inside the picture show no black point; the
// count of positions checked goes to `checked`.
int PositionsWithoutAPoint(const TLicz& scan, const Picture& picture, int* checked)
{
    const std::vector<float> p = PreviewPositions(scan);
    const auto [scaleX, scaleY] = PreviewPixelScale(picture.width, picture.height);
    const std::uint32_t black = 0xFF000000;  // RGBA bytes read as a little-endian word
    int missing = 0;
    *checked = 0;
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
        const double x = picture.width / 2.0 + p[i] * scaleX, y = picture.height / 2.0 + p[i + 1] * scaleY;
        if (!(x >= 2 && x < picture.width - 2 && y >= 2 && y < picture.height - 2))
            continue;
        ++*checked;
        // A point of two pixels covers the pixel its centre lies in.
        missing += picture.Pixel(int(x), int(y)) != black;
    }
    return missing;
}

int DifferentPixels(const Picture& a, const Picture& b)
{
    int different = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        different += a.pixels[i] != b.pixels[i];
    return different;
}

TEST(PreviewProgress, FinishedPictureIsTheWholeScanDrawnAtOnce)
{
    struct Case {
        const char* what;
        TScanTexts grid;
        int width, height;
        bool offScreenReference;
    } cases[] = {
        {"starting grid", {"20", "-80", "80", "10", "0", "180"}, 404, 387, false},
        {"many points to a pixel, odd size", {"300", "-90", "90", "300", "0", "360"}, 403, 385, false},
        {"positions beyond the rim and off the picture", {"150", "-200", "200", "150", "-45", "700"}, 300, 420, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLicz scan;
        GenerateScan(scan, c.grid, '.');
        PanelForm form(c.width, c.height);
        ASSERT_EQ(form.panel->ClientPixels(), (TPixelSize{c.width, c.height}));

        Picture whole, atOnce, grown;
        int grownFrames = 0;
        TPreview preview, once;
        once.PieceTime = {};
        preview.PieceTime = std::chrono::nanoseconds(1);  // one chunk of steps a frame
        form.draw = [&] {
            if (whole.Empty()) {
                if (c.offScreenReference)
                    DrawWholeScanOffScreen(scan, c.width, c.height);
                else
                    DrawWholeScan(scan, c.width, c.height);
                whole = BackBuffer(c.width, c.height);
            } else if (atOnce.Empty()) {
                once.Draw(scan, 1, c.width, c.height);
                EXPECT_TRUE(once.Complete());
                atOnce = BackBuffer(c.width, c.height);
            } else if (grown.Empty()) {
                preview.Draw(scan, 1, c.width, c.height);
                ++grownFrames;
                if (preview.Complete())
                    grown = BackBuffer(c.width, c.height);
            }
        };
        ASSERT_TRUE(WaitUntil([&] { return !grown.Empty(); }, 30000));
        if (scan.size() > 2 * TPreview::ChunkSteps) {
            EXPECT_GT(grownFrames, 4) << "drawn in one piece";
        }
        EXPECT_EQ(DifferentPixels(whole, atOnce), 0);
        EXPECT_EQ(DifferentPixels(whole, grown), 0);
        // The scan is there: a black point at every position inside the picture.
        int checked = 0;
        EXPECT_EQ(PositionsWithoutAPoint(scan, grown, &checked), 0);
        EXPECT_GT(checked, 100);
    }
}

TEST(PreviewProgress, FinishedPictureIsKept)
{
    TLicz scan;
    GenerateScan(scan, {"200", "-90", "90", "200", "0", "360"}, '.');
    PanelForm form(300, 300);
    TPreview preview;
    preview.PieceTime = std::chrono::nanoseconds(1);
    std::uint64_t version = 1;
    int framesToFinish = 0, framesAfter = 0;
    Picture first, kept;
    form.draw = [&] {
        const bool wasComplete = preview.Complete() && framesToFinish > 0;
        preview.Draw(scan, version, 300, 300);
        if (!wasComplete) {
            ++framesToFinish;
            if (preview.Complete())
                first = BackBuffer(300, 300);
        } else if (++framesAfter == 3) {
            kept = BackBuffer(300, 300);
        }
    };
    ASSERT_TRUE(WaitUntil([&] { return !kept.Empty(); }, 30000));
    EXPECT_GT(framesToFinish, 4);
    EXPECT_EQ(DifferentPixels(first, kept), 0);

    // A new version of the scan starts a new picture.
    version = 2;
    form.draw = [&] {
        preview.Draw(scan, version, 300, 300);
        ++framesAfter;
    };
    const int before = framesAfter;
    ASSERT_TRUE(WaitUntil([&] { return framesAfter > before; }, 10000));
    EXPECT_FALSE(preview.Complete());
}

class BigPreview : public testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        frames = std::make_unique<FrameCounter>(*form->OGLPanel_safe1);
        form->Show();
        ASSERT_TRUE(WaitUntil([&] { return FormWindow(*form)->visible(); }));
        ASSERT_TRUE(frames->WaitResting());
    }
    void TearDown() override
    {
        form.reset();
        frames.reset();
    }
    void Grid(platform::TEdit* tilts, const char* tiltCount, platform::TEdit* turns, const char* turnCount)
    {
        tilts->SetText(tiltCount);
        turns->SetText(turnCount);
    }
    BoxWatcher boxes;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<FrameCounter> frames;
};

// A timer that should run every 10 ms: its longest gap is the longest time the window did not
// get to its input.
struct Responsiveness {
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    Clock::duration longest{};
    Responsiveness() { Fl::add_timeout(0.01, Tick, this); }
    ~Responsiveness() { Fl::remove_timeout(Tick, this); }
    static void Tick(void* self)
    {
        auto* r = static_cast<Responsiveness*>(self);
        const Clock::time_point now = Clock::now();
        r->longest = std::max(r->longest, now - r->last);
        r->last = now;
        Fl::repeat_timeout(0.01, Tick, self);
    }
    double LongestMs() const { return std::chrono::duration<double, std::milli>(longest).count(); }
};

TEST_F(BigPreview, WindowAnswersInputWhileTheScanIsBuiltAndDrawn)
{
    form->Edit10->SetText("-90");
    form->Edit11->SetText("90");
    form->Edit14->SetText("360");
    Grid(form->Edit9, "3000", form->Edit12, "3000");
    // The keys go into the edit of the other arm's first turn while the scan is built and drawn.
    ClickAt(Widget<Fl_Input>(form->Edit13), 50, 5);
    PressKey(FL_End);
    Fl::focus(Widget<Fl_Input>(form->Edit13));
    Responsiveness answers;
    Widget(form->Button2)->do_callback();
    EXPECT_TRUE(form->Building());
    int typedWhileBuilding = 0, typedWhileDrawing = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((form->Building() || !form->PreviewComplete()) && std::chrono::steady_clock::now() < end) {
        (form->Building() ? typedWhileBuilding : typedWhileDrawing)++;
        SendKeyNow('7');
        RunEventsFor(30);
    }
    EXPECT_EQ(form->SunScan->size(), 9000000u);
    EXPECT_GT(typedWhileBuilding, 0);
    EXPECT_GT(typedWhileDrawing, 0);
    const std::string allTyped = "0" + std::string(typedWhileBuilding + typedWhileDrawing, '7');
    EXPECT_TRUE(WaitUntil([&] { return std::string(Widget<Fl_Input>(form->Edit13)->value()) == allTyped; })) << Widget<Fl_Input>(form->Edit13)->value();
    EXPECT_LT(answers.LongestMs(), 250) << "ms without input handled";
}

TEST_F(BigPreview, ScansAreReplacedInTheOrderAsked)
{
    // A long scan on "Światło", then a short one: the short one waits for the long one.
    Grid(form->Edit9, "2000", form->Edit12, "2000");
    Widget(form->Button2)->do_callback();
    Grid(form->Edit9, "3", form->Edit12, "20");
    Widget(form->Button2)->do_callback();
    ASSERT_TRUE(WaitUntil([&] { return !form->Building(); }, 30000));
    EXPECT_EQ(form->SunScan->size(), 60u);

    // A long one on "Światło", then the sensor's, then "Zapisz": each waits for the one before.
    Grid(form->Edit9, "2000", form->Edit12, "2000");
    Widget(form->Button2)->do_callback();
    Widget(form->Button1)->do_callback();
    std::size_t sunAtSave = 0, sensorAtSave = 0;
    platform::fltk::AnswerFileDialogForTests = [&](Fl_File_Chooser& chooser) {
        sunAtSave = form->SunScan->size();
        sensorAtSave = form->SensorScan->size();
        chooser.hide();
    };
    MenuItem(form->Zapisz1)->do_callback(Widget(form->MainMenu1));
    ASSERT_TRUE(WaitUntil([&] { return !form->Building(); }, 30000));
    platform::fltk::AnswerFileDialogForTests = nullptr;
    EXPECT_EQ(form->SunScan->size(), 4000000u);
    EXPECT_EQ(form->SensorScan->size(), 200u);
    EXPECT_EQ(sunAtSave, 4000000u);
    EXPECT_EQ(sensorAtSave, 200u);
}

TEST_F(BigPreview, EachTabsFinishedPictureIsShownAgainAtOnce)
{
    // The first frame that shows the finished picture of the tab in front (counted after the
    // counter of the fixture).
    int finishedAt = -1;
    FrameCounter watch(*form->OGLPanel_safe1, [&] {
        if (finishedAt < 0 && !form->Building() && form->PreviewComplete())
            finishedAt = frames->Count();
    });
    // Frames until the finished picture, and the picture on the screen.
    const auto finish = [&](const std::function<void()>& change) {
        const int from = frames->Count();
        finishedAt = -1;
        change();
        EXPECT_TRUE(WaitUntil([&] { return finishedAt > from; }, 30000));
        const int took = finishedAt - from;
        EXPECT_TRUE(frames->WaitResting());
        return std::make_pair(took, GrabScreen(Widget(form->OGLPanel_safe1)));
    };
    Grid(form->Edit9, "20000", form->Edit12, "100");
    const auto [lightFrames, light] = finish([&] { Widget(form->Button2)->do_callback(); });
    EXPECT_GT(lightFrames, 2);
    Widget<Fl_Tabs>(form->PageControl1)->value(Widget(form->TabSheet2));
    Widget<Fl_Tabs>(form->PageControl1)->do_callback();
    Grid(form->Edit2, "20000", form->Edit5, "7");
    const ScreenImage sensor = finish([&] { Widget(form->Button1)->do_callback(); }).second;
    int different = 0;
    for (size_t i = 0; i < light.pixels.size(); ++i)
        different += light.pixels[i] != sensor.pixels[i];
    EXPECT_GT(different, 1000);

    for (Fl_Widget* tab : {Widget(form->TabSheet1), Widget(form->TabSheet2), Widget(form->TabSheet1)}) {
        const auto [took, again] = finish([&] {
            Widget<Fl_Tabs>(form->PageControl1)->value(tab);
            Widget<Fl_Tabs>(form->PageControl1)->do_callback();
        });
        EXPECT_EQ(took, 1) << tab->label() << " drawn anew";
        EXPECT_TRUE(again.pixels == (tab == Widget(form->TabSheet1) ? light : sensor).pixels) << tab->label();
    }
}

TEST_F(BigPreview, ScanTooLargeForTheMemoryIsRefusedAndTheScanKept)
{
    Widget(form->Button2)->do_callback();
    ASSERT_EQ(form->SunScan->size(), 200u);
    // 2147483520 x 4 steps of 8 bytes: more than this machine can give.
    Grid(form->Edit9, "2147483520", form->Edit12, "4");
    const int unguarded = platform::TApplication::Instance()->UnguardedErrors();
    Widget(form->Button2)->do_callback();
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "Out of memory.");
    // Shown by the guard of the call that takes the result back, not after crossing the loop.
    EXPECT_EQ(platform::TApplication::Instance()->UnguardedErrors(), unguarded);
    ASSERT_TRUE(WaitUntil([&] { return !form->Building(); }));
    EXPECT_EQ(form->SunScan->size(), 200u);
}

}  // namespace
