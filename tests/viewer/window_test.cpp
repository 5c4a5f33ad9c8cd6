// The viewer window, driven as a user drives it: real window, real OpenGL (Mesa), real input.

#include "platform/appshell.h"
#include "viewer/bitmapfile.h"
#include "viewer/unit1.h"

#include "child.h"
#include "files.h"
#include "frames.h"
#include "grab.h"
#include "modal.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMatrix4x4>
#include <QMenuBar>
#include <QScreen>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <functional>
#include <cstdlib>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

namespace fs = std::filesystem;
using namespace testsupport;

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

// The largest difference of any colour channel between two pictures of one size.
int MaxChannelDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

bool IsWhite(QColor c) { return c == QColor(255, 255, 255); }
bool IsBlack(QColor c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; }
bool IsYellow(QColor c) { return c.red() > 90 && c.green() > 90 && c.blue() < 40 && std::abs(c.red() - c.green()) < 10; }
bool IsBlue(QColor c) { return c.blue() > 100 && c.red() < 70 && c.green() < 70; }

int Count(const QImage& image, QRect area, bool (*is)(QColor))
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += is(image.pixelColor(x, y));
    return count;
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
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        WaitSettled();
    }
    void TearDown() override { form.reset(); }

    void WaitFrames(int count) { ASSERT_TRUE(frames->Wait(count)) << "no frames"; }
    // Until the picture has settled, light direction included, and the panel rests.
    void WaitSettled() { ASSERT_TRUE(frames->WaitResting()) << "the picture did not settle"; }

    // The view still follows the sliders: a slider moved and back shows in the frames.
    void ExpectViewGoesOn()
    {
        form->TrackBar1->setValue(form->TrackBar1->value() + 1);
        WaitFrames(1);
        form->TrackBar1->setValue(form->TrackBar1->value() - 1);
        WaitSettled();
    }

    // The panel as it is on the screen, once the light direction has settled.
    QImage Picture()
    {
        WaitSettled();
        return GrabScreen(form->OGLPanel1);
    }

    QWindow* PanelWindow() const { return form->OGLPanel1->DC().Surface; }

    void Wheel(int delta)
    {
        const QPointF at(100, 100);
        QWheelEvent wheel(at, PanelWindow()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(PanelWindow(), &wheel);
    }

    // "Zapisz" > "Zapisz obraz" with the mouse.
    void ChooseSavePicture()
    {
        QMenuBar* bar = form->MainMenu1;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form->Zapisz1->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->Zapisz1->isVisible(); }));
        QTest::mouseClick(form->Zapisz1, Qt::LeftButton, {},
                          form->Zapisz1->actionGeometry(form->Zapiszobraz1).center());
    }

    void AnswerSaveDialog(const QString& typed, QString* offered = nullptr)
    {
        boxes.AnswerFileDialog(QFileDialog::AcceptSave, "Win32 Bitmap (*.bmp)", typed, offered);
    }

    // Saves the picture through the menu, waits until the save has ended and returns the file's
    // bytes.
    std::string SavePicture(const fs::path& typed, const fs::path& written, QString* offered = nullptr)
    {
        AnswerSaveDialog(QString::fromStdString(typed), offered);
        ChooseSavePicture();
        EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(written) && !form->Saving.Running(); })) << written;
        return ReadFile(written);
    }

    // Whether the box that shows a running save is on the screen.
    bool ProgressShown() const
    {
        return form->Saving.ProgressBox() && form->Saving.ProgressBox()->isVisible();
    }

    ModalWatcher boxes;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<FrameCounter> frames;
    FrameEnd lastEnd;
};

TEST_F(ViewerWindow, StartsAsDesigned)
{
    EXPECT_EQ(form->windowTitle(), "Lumidor");
    EXPECT_EQ(form->centralWidget()->size(), QSize(862, 594));
    EXPECT_EQ(form->pos(), QPoint(222, 161));
    EXPECT_EQ(form->OGLPanel1->geometry(), QRect(0, 0, 672, 594));
    EXPECT_EQ(form->Panel1->geometry(), QRect(672, 0, 190, 594));
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_EQ(form->Panel1->font().family(), "Verdana");
    EXPECT_EQ(form->Panel1->font().pixelSize(), 13);
    EXPECT_EQ(form->Label1->text(), "Sensor");
    EXPECT_EQ(form->Label2->text(), "Światlo");
    EXPECT_EQ(form->Label1->geometry(), QRect(8, 8, 45, 16));
    EXPECT_EQ(form->Zapisz1->title(), "Zapisz");
    EXPECT_EQ(form->Zapiszobraz1->text(), "Zapisz obraz");

    struct Slider {
        QSlider* slider;
        int left, minimum, maximum, position;
    } const sliders[] = {{form->TrackBar1, 8, -90, 90, 0},
                         {form->TrackBar2, 40, -360, 360, 0},
                         {form->TrackBar3, 128, -90, 90, 40},
                         {form->TrackBar4, 160, -360, 360, 0}};
    for (const Slider& s : sliders) {
        SCOPED_TRACE(s.slider->objectName().toStdString());
        EXPECT_EQ(s.slider->geometry(), QRect(s.left, 32, 25, 558));
        EXPECT_EQ(s.slider->orientation(), Qt::Vertical);
        EXPECT_TRUE(s.slider->invertedAppearance());  // minimum at the top
        EXPECT_EQ(s.slider->minimum(), s.minimum);
        EXPECT_EQ(s.slider->maximum(), s.maximum);
        EXPECT_EQ(s.slider->value(), s.position);
        EXPECT_EQ(s.slider->tickPosition(), QSlider::TicksRight);
        EXPECT_EQ(s.slider->tickInterval(), 10);
    }
    // Tab order 1 to 4.
    EXPECT_EQ(form->TrackBar1->nextInFocusChain(), form->TrackBar2);
    EXPECT_EQ(form->TrackBar2->nextInFocusChain(), form->TrackBar3);
    EXPECT_EQ(form->TrackBar3->nextInFocusChain(), form->TrackBar4);

    // The form description leaves the panel's painting off; FormCreate switches it on.
    QMainWindow plain;
    Ui::Form1 description;
    description.setupUi(&plain);
    EXPECT_FALSE(description.OGLPanel1->WriteME());
    EXPECT_TRUE(form->OGLPanel1->WriteME());
    EXPECT_EQ(form->Distance, 20.0f);
    EXPECT_EQ(form->AngleZ, -45.0f);
    EXPECT_EQ(form->AngleX, -45.0f);
    EXPECT_FALSE(form->Dragging);
}

TEST_F(ViewerWindow, SlidersAndPanelFollowTheWindowsSize)
{
    form->resize(form->width() + 101, form->height() + 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->centralWidget()->height() == 694; }));
    EXPECT_EQ(form->OGLPanel1->geometry(), QRect(0, 0, 773, 694));
    EXPECT_EQ(form->Panel1->geometry(), QRect(773, 0, 190, 694));
    EXPECT_EQ(form->TrackBar4->geometry(), QRect(160, 32, 25, 658));
    WaitSettled();
    EXPECT_EQ(form->OGLPanel1->ClientPixels(), QSize(773, 694));
}

TEST_F(ViewerWindow, StartViewShowsThePartsInTheirColours)
{
    const QImage image = Picture();
    ASSERT_EQ(image.size(), QSize(672, 594));
    for (QPoint corner : {QPoint(0, 0), QPoint(671, 0), QPoint(0, 593), QPoint(671, 593)})
        EXPECT_TRUE(IsWhite(image.pixelColor(corner))) << corner.x() << "," << corner.y();
    EXPECT_TRUE(IsYellow(image.pixelColor(269, 322)));            // the sample surface
    EXPECT_GT(Count(image, QRect(230, 230, 200, 130), IsYellow), 8000);
    EXPECT_TRUE(IsBlue(image.pixelColor(335, 160)));              // the sensor head
    EXPECT_GT(Count(image, QRect(317, 128, 40, 64), IsBlue), 1500);
    EXPECT_GT(Count(image, QRect(320, 95, 35, 32), IsBlack), 60);  // label "(2)" above it
    EXPECT_TRUE(IsBlack(image.pixelColor(330, 280)));             // label "(3)" on the sample
    EXPECT_TRUE(IsBlack(image.pixelColor(185, 437)));             // the light arm's post
}

TEST_F(ViewerWindow, ConeTintsWhatLiesBehindItAndHidesNothing)
{
    const QImage with = Picture();
    // The same view without the cone: an empty list in its place. The sliders move and come
    // back so that the frame is drawn anew rather than put back.
    const GLuint cone = form->BeamList;
    form->BeamList = glGenLists(1);
    glNewList(form->BeamList, GL_COMPILE);
    glEndList();
    form->TrackBar2->setValue(1);
    WaitFrames(1);
    form->TrackBar2->setValue(0);
    const QImage without = Picture();
    form->BeamList = cone;

    int tinted = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const QColor a = with.pixelColor(x, y), b = without.pixelColor(x, y);
            // The cone only multiplies: no channel gets brighter.
            ASSERT_LE(a.red(), b.red() + 1) << x << "," << y;
            ASSERT_LE(a.green(), b.green() + 1) << x << "," << y;
            ASSERT_LE(a.blue(), b.blue() + 1) << x << "," << y;
            if (a == b || b.blue() < 60)
                continue;
            ++tinted;
            // Pale yellow: blue falls more than red and green, so whatever lay behind shows through.
            EXPECT_LT(double(a.blue()) / b.blue(), double(a.red() + 1) / (b.red() + 1)) << x << "," << y;
        }
    EXPECT_GT(tinted, 500);
}

TEST_F(ViewerWindow, SlidersTurnAndTiltTheArms)
{
    const QImage start = Picture();
    struct Case {
        QSlider* slider;
        int value;
        bool sameAsStart;
    } const cases[] = {
        {form->TrackBar2, 360, true}, {form->TrackBar2, -360, true}, {form->TrackBar4, 360, true},
        {form->TrackBar4, -360, true}, {form->TrackBar1, 90, false}, {form->TrackBar1, -90, false},
        {form->TrackBar3, 90, false},  {form->TrackBar3, -90, false}, {form->TrackBar2, 90, false},
    };
    for (const Case& c : cases) {
        const int before = c.slider->value();
        c.slider->setValue(c.value);
        const QImage image = Picture();
        c.slider->setValue(before);
        const int difference = MaxChannelDifference(image, start);
        std::printf("%s at %d: largest channel difference from the start view %d\n",
                    c.slider->objectName().toUtf8().constData(), c.value, difference);
        if (c.sameAsStart)
            EXPECT_LE(difference, 2) << c.slider->objectName().toStdString() << " " << c.value;
        else
            EXPECT_GT(difference, 100) << c.slider->objectName().toStdString() << " " << c.value;
    }
    // The sliders stop at their ends.
    form->TrackBar1->setValue(-1000);
    form->TrackBar4->setValue(1000);
    EXPECT_EQ(form->TrackBar1->value(), -90);
    EXPECT_EQ(form->TrackBar4->value(), 360);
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
        QMatrix4x4 toEye;
        toEye.rotate(form->AngleX, 1, 0, 0);
        toEye.rotate(form->AngleZ, 0, 0, 1);
        toEye.rotate(form->TrackBar4->value(), 0, 0, 1);
        toEye.rotate(form->TrackBar3->value(), 0, 1, 0);
        const QVector4D light = toEye.map(QVector4D(0, 0, 7, 0));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(lastEnd.light[i], light[i], 1e-4) << i;
    };
    form->TrackBar4->setValue(30);
    form->TrackBar3->setValue(-20);
    WaitFrames(1);
    EXPECT_FALSE(lastEnd.reused);
    check("a frame drawn whole");
    WaitSettled();
    // Woken with nothing changed (an expose, a mouse passing), the panel puts the picture back.
    form->OGLPanel1->PictureChanged();
    WaitFrames(1);
    EXPECT_TRUE(lastEnd.reused);
    check("a settled frame put back");
}

TEST_F(ViewerWindow, DraggingTurnsTheViewWithAnyButton)
{
    const QImage start = Picture();
    QWindow* panel = PanelWindow();
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(form->Dragging);
    EXPECT_EQ(form->AngleZ, -45.0f);  // a press alone turns nothing
    QTest::mouseMove(panel, QPoint(110, 105));
    EXPECT_FLOAT_EQ(form->AngleZ, -42);
    EXPECT_FLOAT_EQ(form->AngleX, -43.5f);
    // The drag goes on outside the panel, with negative coordinates, until the release.
    QTest::mouseMove(panel, QPoint(-50, -20));
    EXPECT_FLOAT_EQ(form->AngleZ, -90);
    EXPECT_FLOAT_EQ(form->AngleX, -81);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(-50, -20));
    EXPECT_FALSE(form->Dragging);
    EXPECT_GT(MaxChannelDifference(Picture(), start), 100);

    // The right button drags too, and the angles stop at 180.
    QTest::mousePress(panel, Qt::RightButton, {}, QPoint(300, 300));
    QTest::mouseMove(panel, QPoint(1300, 300));
    EXPECT_EQ(form->AngleZ, 180.0f);
    QTest::mouseMove(panel, QPoint(1290, 300));  // back from the limit at once
    EXPECT_FLOAT_EQ(form->AngleZ, 177);
    QTest::mouseRelease(panel, Qt::RightButton, {}, QPoint(1290, 300));

    // A move without a button pressed changes nothing.
    QTest::mouseMove(panel, QPoint(10, 10));
    EXPECT_FLOAT_EQ(form->AngleZ, 177);

}

TEST_F(ViewerWindow, SliderPanelAndItsLabelsTakeNoMouse)
{
    // Presses on the panel's empty area and on its labels, with any button, and drags from
    // there, reach nothing: no drag starts and the view stays as it is.
    struct Case {
        QWidget* widget;
        QPoint at;
        Qt::MouseButton button;
    } const cases[] = {
        {form->Panel1, QPoint(100, 300), Qt::LeftButton},
        {form->Panel1, QPoint(100, 10), Qt::RightButton},
        {form->Label1, QPoint(10, 8), Qt::LeftButton},
        {form->Label2, QPoint(10, 8), Qt::MiddleButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        QTest::mousePress(c.widget, c.button, {}, c.at);
        EXPECT_FALSE(form->Dragging);
        QTest::mouseMove(c.widget, c.at + QPoint(-40, 25));
        QTest::mouseRelease(c.widget, c.button, {}, c.at + QPoint(-40, 25));
        EXPECT_EQ(form->AngleZ, -45.0f);
        EXPECT_EQ(form->AngleX, -45.0f);
        EXPECT_FALSE(form->Dragging);
    }
}

TEST_F(ViewerWindow, UntouchedWindowRestsAndEachChangeShowsInTheNextFrame)
{
    // What each frame drew with: the slider, the camera and the size it read.
    std::vector<TSceneInputs> drawn;
    FrameCounter seen(*form->OGLPanel1, [&] {
        const QSize client = form->OGLPanel1->ClientPixels();
        drawn.push_back(form->SceneInputs(client.width(), client.height()));
    });
    ASSERT_TRUE(frames->WaitQuiet()) << "an untouched window goes on drawing";
    EXPECT_TRUE(frames->NoFrameFor(1500)) << "an untouched window goes on drawing";

    QWindow* panel = PanelWindow();
    struct Change {
        const char* what;
        std::function<void()> make;
        std::function<bool(const TSceneInputs&)> shown;
        std::function<void()> before = [] {}, after = [] {};
    } const changes[] = {
        {"a key press on a slider",
         [&] {
             form->TrackBar3->setFocus();
             QTest::keyClick(form->TrackBar3, Qt::Key_Down);
         },
         [&](const TSceneInputs& in) { return in.TrackBar3 == form->TrackBar3->value() && in.TrackBar3 != 40; }},
        {"a drag", [&] { QTest::mouseMove(panel, QPoint(120, 100)); },
         [&](const TSceneInputs& in) { return in.AngleZ == form->AngleZ && in.AngleZ != -45.0f; },
         [&] { QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(100, 100)); },
         [&] { QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(120, 100)); }},
        {"a slider moved", [&] { form->TrackBar2->setValue(100); },
         [&](const TSceneInputs& in) { return in.TrackBar2 == 100; }},
        {"a resize", [&] { form->resize(form->width() - 50, form->height() - 40); },
         [&](const TSceneInputs& in) { return in.Width == 622 && in.Height == 554; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.before();
        ASSERT_TRUE(frames->WaitQuiet());
        const size_t before = drawn.size();
        change.make();
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.size() > before; }, 10000)) << "no frame";
        EXPECT_TRUE(change.shown(drawn[before])) << "the next frame did not show it";
        change.after();
        ASSERT_TRUE(frames->WaitQuiet()) << "the window goes on drawing after the change";
        EXPECT_TRUE(frames->NoFrameFor(500)) << "the window goes on drawing after the change";
    }
}

TEST_F(ViewerWindow, WheelZoomsByNotches)
{
    const QImage start = Picture();
    Wheel(29);
    EXPECT_EQ(form->Distance, 20.0f);
    for (float expected : {24.0f, 28.0f, 30.0f, 30.0f}) {
        Wheel(120);
        EXPECT_EQ(form->Distance, expected);
    }
    const QImage far = Picture();
    EXPECT_GT(Count(far, far.rect(), IsWhite), Count(start, start.rect(), IsWhite));
    for (float expected : {26.0f, 22.0f, 18.0f, 14.0f, 10.0f, 6.0f, 5.0f}) {
        Wheel(-120);
        EXPECT_EQ(form->Distance, expected);
    }
    EXPECT_LT(Count(Picture(), start.rect(), IsWhite), Count(start, start.rect(), IsWhite));
}

TEST_F(ViewerWindow, PanelWithoutHeightKeepsDrawing)
{
    form->OGLPanel1->setMaximumHeight(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->OGLPanel1->ClientPixels().height() == 0; }));
    WaitSettled();
    EXPECT_EQ(boxes.seen.size(), 0u);
    EXPECT_EQ(lastEnd.error, GLenum(GL_NO_ERROR));
    EXPECT_EQ(lastEnd.matrixMode, GL_MODELVIEW);
    EXPECT_EQ(lastEnd.modelViewDepth, 1);

    form->OGLPanel1->setMaximumHeight(QWIDGETSIZE_MAX);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->OGLPanel1->height() == 594; }));
    const QImage image = Picture();
    EXPECT_TRUE(IsBlue(image.pixelColor(335, 160)));
    EXPECT_TRUE(IsYellow(image.pixelColor(269, 322)));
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
        AnswerSaveDialog(QString::fromStdString(pipe));
        ChooseSavePicture();
        EXPECT_TRUE(QTest::qWaitFor([&] { return reader->Waiting() > 0; })) << "nothing was written";
        EXPECT_FALSE(reader->Rescued()) << "the window stood still while the reader took nothing";
        return reader;
    }

    TempFolder folder;
};

// The names a window made in its panel's context: the five lists, the font's 255 and the kept
// picture's framebuffer.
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
        if (!QOpenGLContext::currentContext())
            return -1;
        int existing = 0;
        for (const GLuint list : lists)
            existing += glIsList(list) == GL_TRUE;
        return existing + (QOpenGLContext::currentContext()->functions()->glIsFramebuffer(framebuffer) == GL_TRUE);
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
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return form->OGLPanel1->Resting() && form->Frames().KeptFramebuffer() != 0; }, 10000))
            << "never settled";
        names.emplace(*form);
        const TPanelDC dc = form->OGLPanel1->DC();
        QObject::connect(
            dc.Context, &QOpenGLContext::aboutToBeDestroyed, dc.Context,
            [this, dc] {
                // The window is on its way out: the context is looked into on a surface of its own.
                QOpenGLContext* const previous = QOpenGLContext::currentContext();
                QSurface* const previousSurface = previous ? previous->surface() : nullptr;
                QOffscreenSurface surface;
                surface.setFormat(dc.Context->format());
                surface.create();
                leftAtTheEnd = dc.Context->makeCurrent(&surface) ? names->Existing() : -2;
                if (previous && previous != dc.Context)
                    previous->makeCurrent(previousSurface);
                else
                    dc.Context->doneCurrent();
            },
            Qt::DirectConnection);
    }
    void MakeCurrent() const { form->OGLPanel1->DC().Context->makeCurrent(form->OGLPanel1->DC().Surface); }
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
    EXPECT_EQ(QOpenGLContext::currentContext(), second.form->OGLPanel1->DC().Context);
    EXPECT_EQ(second.names->Existing(), 261) << "the other window's objects were deleted";

    // The second one draws on and goes the same way.
    FrameCounter frames(*second.form->OGLPanel1);
    second.form->TrackBar1->setValue(20);
    ASSERT_TRUE(frames.Wait(2));
    second.form.reset();
    EXPECT_EQ(second.leftAtTheEnd, 0) << "objects outlived their window";
}

TEST_F(ViewerExport, FileShowsThePanelRightWayUpAtItsCurrentSize)
{
    // A panel 673 pixels wide: rows of 2019 bytes, padded to 2020 in the file.
    form->resize(form->width() + 1, form->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->OGLPanel1->width() == 673; }));
    const QImage screen = Picture();

    const std::string file = SavePicture(folder / "obraz", folder / "obraz.bmp");
    ASSERT_EQ(file.size(), bitmapfile::FileBytes(673, 594));
    ASSERT_EQ(file.size(), 54u + 2020u * 594u);
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(file.data()), int(file.size()), "BMP"));
    EXPECT_EQ(picture.size(), QSize(673, 594));
    EXPECT_EQ(MaxChannelDifference(picture.convertToFormat(QImage::Format_RGB32), screen), 0);
    // The top row of the picture is white background; the sample lies below the middle.
    EXPECT_TRUE(IsWhite(picture.pixelColor(336, 0)));

    // The name is offered again, and the file replaced without a question.
    form->TrackBar3->setValue(-40);
    QString offered;
    const std::string second = SavePicture(folder / "obraz.bmp", folder / "obraz.bmp", &offered);
    EXPECT_EQ(offered, QString::fromStdString(folder / "obraz.bmp"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(folder / "obraz.bmp") != file; }));
    EXPECT_EQ(boxes.seen.size(), 0u);
}

TEST_F(ViewerExport, PictureWithoutPixelsIsRefused)
{
    struct Case {
        const char* what;
        void (QWidget::*limit)(int);
        const char* message;
    } const cases[] = {
        {"no width", &QWidget::setMaximumWidth, "Obraz jest pusty: obszar rysunku ma 0 x 594 pikseli."},
        {"no height", &QWidget::setMaximumHeight, "Obraz jest pusty: obszar rysunku ma 672 x 0 pikseli."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (form->OGLPanel1->*c.limit)(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->OGLPanel1->ClientPixels().isEmpty(); }));
        const size_t shown = boxes.seen.size();
        AnswerSaveDialog(QString::fromStdString(folder / "pusty.bmp"));
        ChooseSavePicture();
        ASSERT_TRUE(boxes.WaitForBoxes(int(shown) + 1));
        EXPECT_EQ(boxes.seen[shown].text, c.message);
        EXPECT_EQ(boxes.seen[shown].icon, QMessageBox::Critical);
        EXPECT_TRUE(folder.Entries().empty());
        (form->OGLPanel1->*c.limit)(QWIDGETSIZE_MAX);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->OGLPanel1->ClientPixels() == QSize(672, 594); }));
    }
}

TEST_F(ViewerWindow, WindowGrowsNoLargerThanTheScreenAndComesBack)
{
    const QImage start = Picture();
    const QSize normal = form->size();
    const QSize screen = form->screen()->virtualSize();
    form->resize(16000, 16000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->width() > normal.width() * 1.2; }));
    WaitSettled();
    // The window, and so every buffer of its frames and of the kept picture, is a screenful at
    // most.
    EXPECT_LE(form->width(), screen.width());
    EXPECT_LE(form->height(), screen.height());
    const QSize surface = PanelWindow()->size() * PanelWindow()->devicePixelRatio();
    EXPECT_LE(surface.width(), screen.width());
    EXPECT_LE(surface.height(), screen.height());
    EXPECT_EQ(form->OGLPanel1->DrawablePixels(), form->OGLPanel1->ClientPixels());

    form->resize(normal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->OGLPanel1->width() == 672; }));
    EXPECT_EQ(MaxChannelDifference(Picture(), start), 0);
}

TEST_F(ViewerExport, FileThatCannotBeCreatedIsReported)
{
    AnswerSaveDialog("/proc/lumidor.bmp");
    ChooseSavePicture();
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.seen[0].text, "Cannot create file /proc/lumidor.bmp.");
    EXPECT_EQ(boxes.seen[0].caption, "Zoraridaradav");
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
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
    AnswerSaveDialog(QString::fromStdString(pipe));
    ChooseSavePicture();
    const bool boxShown = boxes.WaitForBoxes(1);
    done = true;
    reader.join();
    EXPECT_FALSE(rescued) << "the window stood still waiting for a reader";
    ASSERT_TRUE(boxShown);
    EXPECT_EQ(boxes.seen[0].text, QString::fromStdString("Cannot create file " + pipe.string() + "."));
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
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
    QTest::mousePress(PanelWindow(), Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(PanelWindow(), QPoint(240, 200));
    QTest::mouseRelease(PanelWindow(), Qt::LeftButton, {}, QPoint(240, 200));
    EXPECT_NE(form->AngleZ, angle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames->Count() > before; }, 10000))
        << "the drag drew no frame";
    WaitSettled();

    // After a moment a box shows the save with "Anuluj", the cursor is busy, and a second save
    // has to wait until this one ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ProgressShown(); }));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_FALSE(form->Zapiszobraz1->isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // "Anuluj" stops it: no message, nothing left behind, the window as before.
    QPushButton* cancel = nullptr;
    for (QPushButton* button : form->Saving.ProgressBox()->findChildren<QPushButton*>())
        if (button->text() == "Anuluj")
            cancel = button;
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Saving.Running(); })) << "the save goes on";
    EXPECT_FALSE(ProgressShown());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form->Zapiszobraz1->isEnabled());
    EXPECT_LT(reader->ReadAll().size(), bitmapfile::FileBytes(672, 594));
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"pipe.bmp"});
    ExpectViewGoesOn();
}

TEST_F(ViewerExport, ClosingTheWindowStopsAStalledSave)
{
    const std::unique_ptr<StalledReader> reader = StallASave();
    ASSERT_TRUE(form->Saving.Running());
    // Closing ends the window at once: the save is cancelled and its thread ended.
    form->close();
    form.reset();
    EXPECT_LT(reader->ReadAll().size(), bitmapfile::FileBytes(672, 594));
    EXPECT_FALSE(reader->Rescued());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"pipe.bmp"});
}

TEST_F(ViewerExport, SnapshotWritesTheSameFileAsTheMenu)
{
    form->resize(form->width() - 61, form->height() - 33);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->OGLPanel1->width() == 611; }));
    form->TrackBar1->setValue(25);
    form->TrackBar2->setValue(-70);
    form->TrackBar3->setValue(60);
    form->TrackBar4->setValue(135);
    QTest::mousePress(PanelWindow(), Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(PanelWindow(), QPoint(237, 181));
    QTest::mouseRelease(PanelWindow(), Qt::LeftButton, {}, QPoint(237, 181));
    Wheel(-120);
    WaitSettled();
    const std::string menu = SavePicture(folder / "menu.bmp", folder / "menu.bmp");

    const QSize size = form->OGLPanel1->ClientPixels();
    // Drawn in a window laid out at the size, and under Qt's offscreen platform, where an
    // off-screen target stands in for the window.
    for (const char* platform : {"", "offscreen"}) {
        SCOPED_TRACE(*platform ? platform : "the display's own platform");
        ChildOptions options;
        if (*platform) {
            for (char** variable = environ; *variable; ++variable)
                if (std::string_view(*variable).substr(0, 16) != "QT_QPA_PLATFORM=")
                    options.environment.push_back(*variable);
            options.environment.push_back(std::string("QT_QPA_PLATFORM=") + platform);
        }
        const fs::path written = folder / (std::string("snapshot") + platform + ".bmp");
        const ChildResult snapshot = RunProgram(
            ZORARIDARADAV_PATH,
            {"--snapshot", written, "--size", std::to_string(size.width()) + "x" + std::to_string(size.height()),
             "--sliders", "25", "-70", "60", "135", "--camera", Text(form->Distance), Text(form->AngleZ),
             Text(form->AngleX)},
            options);
        ASSERT_TRUE(snapshot.Exited(0)) << snapshot.Describe();
        EXPECT_EQ(snapshot.out, "");
        const std::string file = ReadFile(written);
        EXPECT_EQ(file.size(), menu.size());
        EXPECT_TRUE(file == menu) << "the snapshot differs from the menu's picture";
    }
}

// The program itself, run as a child: what a script sees.
class ViewerProgram : public testing::Test {
protected:
    ChildResult Run(const std::vector<std::string>& args, const ChildOptions& options = {})
    {
        return RunProgram(ZORARIDARADAV_PATH, args, options);
    }
    TempFolder folder;
};

TEST_F(ViewerProgram, HelpAndWrongCommandLines)
{
    const ChildResult help = Run({"--help"});
    EXPECT_TRUE(help.Exited(0)) << help.Describe();
    EXPECT_NE(help.out.find("--snapshot FILE.bmp"), std::string::npos);

    const std::vector<std::vector<std::string>> wrong = {
        {"--snapshot", folder / "a.bmp", "--size", "0x5"},
        {"--snapshot", folder / "a.bmp", "--camera", "20"},
        {"--sliders", "1", "2", "3", "4"},
        {"--snapshot", folder / "a.bmp", "extra"},
    };
    for (const auto& args : wrong) {
        const ChildResult result = Run(args);
        EXPECT_TRUE(result.Exited(2)) << args.back() << ": " << result.Describe();
        EXPECT_NE(result.err.find("Usage:"), std::string::npos);
    }
    EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(ViewerProgram, TextsOfTheCommandLineCannotDriveTheTerminal)
{
    // A wrong value and a file that cannot be created, each carrying terminal controls.
    const ChildResult wrong = Run({"--snapshot", folder / "a.bmp", "--size", "\x1b[2J5x5"});
    EXPECT_TRUE(wrong.Exited(2)) << wrong.Describe();
    EXPECT_NE(wrong.err.find("\"\\x1b[2J5\""), std::string::npos) << wrong.err;

    const std::string name = (folder / "missing").string() + "/\x1b]0;title\a" + std::string(300, 'n');
    const ChildResult uncreatable = Run({"--snapshot", name});
    EXPECT_TRUE(uncreatable.Exited(1)) << uncreatable.Describe();
    const std::string shown = (folder / "missing").string() + "/\\x1b]0;title\\x07";
    EXPECT_NE(uncreatable.err.find("Cannot create file " + shown + "nnn"), std::string::npos) << uncreatable.err;
    EXPECT_NE(uncreatable.err.find("n…"), std::string::npos) << "a long name is cut";

    for (const ChildResult* result : {&wrong, &uncreatable})
        EXPECT_EQ(std::count_if(result->err.begin(), result->err.end(),
                                [](char c) { return (c >= 0 && c < 0x20 && c != '\n') || c == 0x7F; }),
                  0)
            << result->err;
    EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(ViewerProgram, SnapshotSizesAndRanges)
{
    const ChildResult small = Run({"--snapshot", folder / "small.bmp", "--size", "5x3"});
    ASSERT_TRUE(small.Exited(0)) << small.Describe();
    EXPECT_EQ(ReadFile(folder / "small.bmp").size(), bitmapfile::FileBytes(5, 3));

    // Values beyond the ranges are limited as the window limits them.
    const ChildResult limited = Run({"--snapshot", folder / "limited.bmp", "--sliders", "0", "720", "40", "0",
                                     "--camera", "100", "-45", "-45"});
    const ChildResult edge = Run({"--snapshot", folder / "edge.bmp", "--sliders", "0", "360", "40", "0",
                                  "--camera", "30", "-45", "-45"});
    ASSERT_TRUE(limited.Exited(0)) << limited.Describe();
    ASSERT_TRUE(edge.Exited(0)) << edge.Describe();
    EXPECT_TRUE(ReadFile(folder / "limited.bmp") == ReadFile(folder / "edge.bmp"));
}

TEST_F(ViewerProgram, NamesUpToTheSystemsLimitAreWritten)
{
    std::string polish;
    for (int i = 0; i < 125; ++i)
        polish += "ś";
    for (const std::string& name : {std::string(251, 'b') + ".bmp", polish + ".bmp"}) {
        SCOPED_TRACE(testing::Message() << name.size() << " bytes");
        for (const char* size : {"5x3", "7x2"}) {  // created, then replaced
            const ChildResult result = Run({"--snapshot", folder / name, "--size", size});
            EXPECT_TRUE(result.Exited(0)) << result.Describe();
        }
        EXPECT_EQ(ReadFile(folder / name).size(), bitmapfile::FileBytes(7, 2));
    }
    EXPECT_EQ(folder.Entries().size(), 2u);
}

TEST_F(ViewerProgram, ReadOnlyFolderKeepsTheOldFile)
{
    const fs::path sealed = folder / "sealed", old = sealed / "old.bmp";
    fs::create_directory(sealed);
    WriteFile(old, "the old picture");
    fs::permissions(old, fs::perms(0644));
    fs::permissions(sealed, fs::perms(0555));
    fs::permissions(folder.Path(), fs::perms(0755));

    // The unprivileged child reaches the display through a copy of its key that it may read.
    ChildOptions options;
    options.unprivileged = true;
    if (const char* key = std::getenv("XAUTHORITY")) {
        const fs::path copy = folder / "Xauthority";
        fs::copy_file(key, copy);
        fs::permissions(copy, fs::perms(0644));
        for (char** variable = environ; *variable; ++variable)
            if (std::string_view(*variable).substr(0, 11) != "XAUTHORITY=")
                options.environment.push_back(*variable);
        options.environment.push_back("XAUTHORITY=" + copy.string());
    }
    const ChildResult result = Run({"--snapshot", old}, options);
    EXPECT_TRUE(result.Exited(1)) << result.Describe();
    EXPECT_NE(result.err.find("Zoraridaradav: Cannot create file " + old.string() + ".\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(old), "the old picture");
    EXPECT_EQ(std::distance(fs::directory_iterator(sealed), fs::directory_iterator()), 1);
}

}  // namespace
