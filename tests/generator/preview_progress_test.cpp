// The preview of a long scan grows over several frames: the finished picture is the one the
// whole scan gives when drawn at once, and the window answers input while it grows.

#include "generator/previewdraw.h"
#include "generator/previewpositions.h"
#include "generator/unit1.h"
#include "glpanel/oglpanel.h"
#include "platform/appshell.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A panel whose draw handler the test sets, and a way to run frames until a condition holds.
struct PanelForm {
    QWidget owner;
    TOGLPanel_safe* panel;
    std::function<void()> draw;

    explicit PanelForm(QSize size)
    {
        auto* layout = new QVBoxLayout(&owner);
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new TOGLPanel_safe(&owner);
        layout->addWidget(panel);
        owner.resize(size);
        panel->UstawienieRC = [](QObject*) {
            glClearColor(1, 1, 1, 1);
            glPointSize(2);
        };
        panel->Odrysowanie = [this](QObject*) {
            if (draw)
                draw();
        };
        owner.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }

    QSize Pixels() const { return panel->ClientPixels(); }
};

QImage BackBuffer(QSize size)
{
    QImage image(size, QImage::Format_RGBA8888);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    return image;
}

// The picture of the whole scan drawn in one frame straight into the back buffer: every
// position in a line strip, then every position as a point, divided into calls as the preview
// divides them (where lines leave the picture, the division may change a few pixels).
void DrawWholeScan(const TLicz& scan, QSize size)
{
    glClear(GL_COLOR_BUFFER_BIT);
    SetPreviewProjection(size.width(), size.height());
    glColor3f(0.95f, 0.95f, 1.0f);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(0, 0);
    for (int i = 0; i <= 100; ++i) {
        const double angle = i * 2 * M_PI / 100;
        glVertex2f(float(std::cos(angle)), float(std::sin(angle)));
    }
    glEnd();
    glLineWidth(2);
    glColor3f(0.5f, 0.2f, 0.2f);
    glBegin(GL_LINES);
    glVertex2f(0, 0);
    glVertex2f(0, -1);
    glEnd();
    glLineWidth(1);
    const std::vector<float> p = PreviewPositions(scan);
    const size_t steps = p.size() / 2, chunk = TPreview::ChunkSteps;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, p.data());
    glColor3f(0.6f, 0.4f, 0.4f);
    for (size_t first = 0; first < steps; first += chunk) {
        const size_t from = first == 0 ? 0 : first - 1;  // the strip goes on from the last vertex
        glDrawArrays(GL_LINE_STRIP, GLint(from), GLsizei(std::min(steps, first + chunk) - from));
    }
    glColor3f(0, 0, 0);
    for (size_t first = 0; first < steps; first += chunk)
        glDrawArrays(GL_POINTS, GLint(first), GLsizei(std::min(steps, first + chunk) - first));
    glDisableClientState(GL_VERTEX_ARRAY);
}

// The same drawn into an off-screen picture of the panel's size and copied to the back buffer,
// as the preview does. Where lines and points leave the picture, the rasteriser's clipping
// depends on the size of the buffer drawn into, so a few pixels at those places differ from
// drawing straight into the window's buffer.
void DrawWholeScanOffScreen(const TLicz& scan, QSize size)
{
    GLuint framebuffer = 0, colour = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.width(), size.height());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    DrawWholeScan(scan, size);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
}

// Whether every position of the scan that lies well inside the picture shows a black point
// (the image read from OpenGL: rows from the bottom); the count of positions checked.
int PositionsWithoutAPoint(const TLicz& scan, const QImage& picture, int* checked)
{
    const std::vector<float> p = PreviewPositions(scan);
    const auto [scaleX, scaleY] = PreviewPixelScale(picture.width(), picture.height());
    int missing = 0;
    *checked = 0;
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
        const double x = picture.width() / 2.0 + p[i] * scaleX, y = picture.height() / 2.0 + p[i + 1] * scaleY;
        if (!(x >= 2 && x < picture.width() - 2 && y >= 2 && y < picture.height() - 2))
            continue;
        ++*checked;
        // A point of two pixels covers the pixel its centre lies in.
        missing += picture.pixel(int(x), int(y)) != qRgba(0, 0, 0, 255);
    }
    return missing;
}

int DifferentPixels(const QImage& a, const QImage& b)
{
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            different += a.pixel(x, y) != b.pixel(x, y);
    return different;
}

TEST(PreviewProgress, FinishedPictureIsTheWholeScanDrawnAtOnce)
{
    struct Case {
        const char* what;
        TScanTexts grid;
        QSize size;
        bool offScreenReference;
    } cases[] = {
        {"starting grid", {"20", "-80", "80", "10", "0", "180"}, {404, 387}, false},
        {"many points to a pixel, odd size", {"300", "-90", "90", "300", "0", "360"}, {403, 385}, false},
        {"positions beyond the rim and off the picture", {"150", "-200", "200", "150", "-45", "700"}, {300, 420}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLicz scan;
        GenerateScan(scan, c.grid, '.');
        PanelForm form(c.size);
        const QSize size = form.Pixels();
        ASSERT_EQ(size, c.size);

        QImage whole, atOnce, grown;
        int frames = 0, grownFrames = 0;
        TPreview preview, once;
        once.PieceTime = {};
        preview.PieceTime = std::chrono::nanoseconds(1);  // one chunk of steps a frame
        form.draw = [&] {
            ++frames;
            if (whole.isNull()) {
                if (c.offScreenReference)
                    DrawWholeScanOffScreen(scan, size);
                else
                    DrawWholeScan(scan, size);
                whole = BackBuffer(size);
            } else if (atOnce.isNull()) {
                once.Draw(scan, 1, size.width(), size.height());
                EXPECT_TRUE(once.Complete());
                atOnce = BackBuffer(size);
            } else if (grown.isNull()) {
                preview.Draw(scan, 1, size.width(), size.height());
                ++grownFrames;
                if (preview.Complete())
                    grown = BackBuffer(size);
            }
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grown.isNull(); }, 30000));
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
    PanelForm form({300, 300});
    const QSize size = form.Pixels();
    TPreview preview;
    preview.PieceTime = std::chrono::nanoseconds(1);
    std::uint64_t version = 1;
    int framesToFinish = 0, framesAfter = 0;
    QImage first, kept;
    form.draw = [&] {
        const bool wasComplete = preview.Complete() && framesToFinish > 0;
        preview.Draw(scan, version, size.width(), size.height());
        if (!wasComplete) {
            ++framesToFinish;
            if (preview.Complete())
                first = BackBuffer(size);
        } else if (++framesAfter == 3) {
            kept = BackBuffer(size);
        }
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !kept.isNull(); }, 30000));
    EXPECT_GT(framesToFinish, 4);
    EXPECT_EQ(DifferentPixels(first, kept), 0);

    // A new version of the scan starts a new picture.
    version = 2;
    form.draw = [&] {
        preview.Draw(scan, version, size.width(), size.height());
        ++framesAfter;
    };
    const int before = framesAfter;
    ASSERT_TRUE(QTest::qWaitFor([&] { return framesAfter > before; }, 10000));
    EXPECT_FALSE(preview.Complete());
}

class BigPreview : public testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    std::unique_ptr<TForm1> form;
};

// A timer that should fire every 10 ms: its longest gap is the longest time the window did
// not get to its input.
struct Responsiveness {
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer tick;
    Responsiveness()
    {
        clock.start();
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        tick.start(10);
    }
};

TEST_F(BigPreview, WindowAnswersInputWhileTheScanIsBuiltAndDrawn)
{
    form->Edit9->setText("3000");
    form->Edit10->setText("-90");
    form->Edit11->setText("90");
    form->Edit12->setText("3000");
    form->Edit14->setText("360");
    QTest::qWait(50);
    Responsiveness answers;
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_TRUE(form->Building());
    // Typing goes into the edit while the scan is built and while the preview grows.
    int typedWhileBuilding = 0, typedWhileDrawing = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        if (form->PreviewComplete() && !form->Building())
            return;
        (form->Building() ? typedWhileBuilding : typedWhileDrawing)++;
        QCoreApplication::postEvent(form->Edit8, new QKeyEvent(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7"));
    });
    typing.start(30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Building() && form->PreviewComplete(); }, 60000));
    typing.stop();
    QTest::qWait(50);
    EXPECT_EQ(form->SunScan.size(), 9000000u);
    EXPECT_GT(typedWhileBuilding, 0);
    EXPECT_GT(typedWhileDrawing, 0);
    EXPECT_EQ(form->Edit8->text(), "200" + QString(typedWhileBuilding + typedWhileDrawing, '7'));
    EXPECT_LT(answers.longest, 250) << "ms without input handled";
}

TEST_F(BigPreview, ScansAreReplacedInTheOrderAsked)
{
    // A long scan on "Światło", then a short one, then the sensor's: each waits for the one
    // before, and a save waits for all of them.
    form->Edit9->setText("2000");
    form->Edit12->setText("2000");
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    form->Edit9->setText("3");
    form->Edit12->setText("20");
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_FALSE(form->Building());
    EXPECT_EQ(form->SunScan.size(), 60u);

    form->Edit9->setText("2000");
    form->Edit12->setText("2000");
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    form->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(form->SunScan.size(), 4000000u);
    EXPECT_EQ(form->SensorScan.size(), 200u);
}

TEST_F(BigPreview, EachTabsFinishedPictureIsShownAgainAtOnce)
{
    // Frames counted, and the first one that shows the finished picture of the tab in front.
    int frames = 0, finishedAt = -1;
    auto draw = form->OGLPanel_safe1->Odrysowanie;
    form->OGLPanel_safe1->Odrysowanie = [&](QObject* sender) {
        draw(sender);
        ++frames;
        if (finishedAt < 0 && !form->Building() && form->PreviewComplete())
            finishedAt = frames;
    };
    // Frames until the finished picture, and the picture on the screen.
    const auto finish = [&](const std::function<void()>& change) {
        const int from = frames;
        finishedAt = -1;
        change();
        EXPECT_TRUE(QTest::qWaitFor([&] { return finishedAt > from; }, 30000));
        const int took = finishedAt - from;
        QTest::qWait(50);
        TOGLPanel_safe* panel = form->OGLPanel_safe1;
        const QPoint at = panel->mapToGlobal(QPoint(0, 0));
        return std::make_pair(took, panel->screen()->grabWindow(0, at.x(), at.y(), panel->width(), panel->height()).toImage());
    };
    form->Edit9->setText("20000");
    form->Edit12->setText("100");
    const auto [lightFrames, light] = finish([&] { QTest::mouseClick(form->Button2, Qt::LeftButton); });
    EXPECT_GT(lightFrames, 2);
    form->PageControl1->setCurrentIndex(1);
    form->Edit2->setText("20000");
    form->Edit5->setText("7");
    const QImage sensor = finish([&] { QTest::mouseClick(form->Button1, Qt::LeftButton); }).second;
    EXPECT_GT(DifferentPixels(light, sensor), 1000);

    for (int tab : {0, 1, 0}) {
        const auto [took, again] = finish([&] { form->PageControl1->setCurrentIndex(tab); });
        EXPECT_EQ(took, 1) << "tab " << tab << " drawn anew";
        EXPECT_EQ(DifferentPixels(again, tab == 0 ? light : sensor), 0) << "tab " << tab;
    }
}

TEST_F(BigPreview, ScanTooLargeForTheMemoryIsRefusedAndTheScanKept)
{
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    ASSERT_EQ(form->SunScan.size(), 200u);
    // 2147483520 x 4 steps of 8 bytes: more than this machine can give.
    form->Edit9->setText("2147483520");
    form->Edit12->setText("4");
    QString text;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(10);
    const int unguarded = platform::TApplication::Instance()->UnguardedErrors();
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 10000));
    EXPECT_EQ(text, "Out of memory.");
    // Shown by the guard of the call that takes the result back, not after crossing the loop.
    EXPECT_EQ(platform::TApplication::Instance()->UnguardedErrors(), unguarded);
    EXPECT_FALSE(form->Building());
    EXPECT_EQ(form->SunScan.size(), 200u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
