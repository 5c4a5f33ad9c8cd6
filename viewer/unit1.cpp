#include "viewer/unit1.h"

#include "platform/anchors.h"
#include "platform/appshell.h"
#include "platform/errors.h"
#include "platform/savefile.h"
#include "viewer/bitmapfile.h"
#include "viewer/camera.h"

#include <QFile>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>
#include <QWindow>

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The right-hand panel's size that its controls' places were designed for.
constexpr QSize DesignedPanel1(190, 594);

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    QFont panelFont(QStringLiteral("Verdana"));
    panelFont.setPixelSize(13);
    Panel1->setFont(panelFont);
    // The client area below the menu bar is 862 x 594.
    resize(862, 594 + MainMenu1->sizeHint().height());
    move(222, 161);
    platform::LimitToScreen(this);

    // The sliders grow with the window's height; a slider moved shows in the next frame.
    for (QSlider* slider : {TrackBar1, TrackBar2, TrackBar3, TrackBar4}) {
        platform::Anchor(slider, Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge, DesignedPanel1);
        connect(slider, &QSlider::valueChanged, OGLPanel1, [this] { OGLPanel1->PictureChanged(); });
    }

    using platform::TApplication;
    connect(Zapiszobraz1, &QAction::triggered, this,
            TApplication::Guard([this](bool) { Zapiszobraz1Click(Zapiszobraz1); }));
    SaveDialog1.Filter = QStringLiteral("Win32 Bitmap|*.bmp");
    SaveDialog1.DefaultExt = QStringLiteral("bmp");
    Saving.SaveItem = Zapiszobraz1;

    OGLPanel1->UstawienieRC = BindEvent(this, &TForm1::OGLPanel1UstawienieRC);
    OGLPanel1->Odrysowanie = BindEvent(this, &TForm1::OGLPanel1Odrysowanie);
    OGLPanel1->installEventFilter(this);
    // The slider panel and its labels take no mouse: presses there reach nothing.
    Panel1->installEventFilter(this);

    TApplication::Guarded([this] { FormCreate(this); });
}

void TForm1::FormCreate(QObject*)
{
    CreateViewerModel(*this, *OGLPanel1);
}

void TForm1::FormMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    Dragging = true;
    LastX = X;
    LastY = Y;
}

void TForm1::FormMouseMove(QObject*, Qt::KeyboardModifiers, int X, int Y)
{
    if (!Dragging)
        return;
    AngleZ = camera::DragAngle(AngleZ, LastX, X);
    AngleX = camera::DragAngle(AngleX, LastY, Y);
    LastX = X;
    LastY = Y;
    OGLPanel1->PictureChanged();
}

void TForm1::FormMouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    Dragging = false;
}

void TForm1::FormMouseWheel(QObject*, Qt::KeyboardModifiers, int WheelDelta, QPoint, bool&)
{
    Distance = camera::WheelDistance(Distance, WheelDelta);
    OGLPanel1->PictureChanged();
}

void TForm1::OGLPanel1UstawienieRC(QObject*)
{
    SetUpScene();
    frames.Forget();
}

void TForm1::OGLPanel1Odrysowanie(QObject*)
{
    const QSize client = OGLPanel1->ClientPixels();
    const QSize drawable = OGLPanel1->DrawablePixels();
    frames.Draw(*this, SceneInputs(client.width(), client.height()), drawable.width(), drawable.height());
    // Once the light has followed the arm, the frames to come would all look like this one.
    if (frames.LastSettled())
        OGLPanel1->PictureSettled();
}

TSceneInputs TForm1::SceneInputs(int Width, int Height) const
{
    TSceneInputs in;
    in.Width = Width;
    in.Height = Height;
    in.Distance = Distance;
    in.AngleZ = AngleZ;
    in.AngleX = AngleX;
    in.TrackBar1 = TrackBar1->value();
    in.TrackBar2 = TrackBar2->value();
    in.TrackBar3 = TrackBar3->value();
    in.TrackBar4 = TrackBar4->value();
    return in;
}

std::string TForm1::DrawPicture(int Width, int Height, bool TopRowFirst)
{
    glViewport(0, 0, Width, Height);
    frames.Draw(*this, SceneInputs(Width, Height), Width, Height);
    // Rows tightly packed, whatever the width.
    std::vector<std::uint8_t> pixels(std::size_t(Width) * std::size_t(Height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    if (TopRowFirst) {
        const std::size_t row = std::size_t(Width) * 3;
        for (std::size_t top = 0, bottom = std::size_t(Height) - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(pixels.begin() + std::ptrdiff_t(top * row), pixels.begin() + std::ptrdiff_t((top + 1) * row),
                             pixels.begin() + std::ptrdiff_t(bottom * row));
    }
    return bitmapfile::FromGLRows(Width, Height, pixels.data());
}

void TForm1::Zapiszobraz1Click(QObject*)
{
    const TPanelDC& dc = OGLPanel1->DC();
    if (!dc.Context)
        throw platform::Exception(TOGLPanelBase::NoContextMessage().toStdString());
    if (!SaveDialog1.Execute())
        return;
    // The back buffer's content after a swap is not defined: draw the frame on the screen again.
    dc.Context->makeCurrent(dc.Surface);
    const QSize client = OGLPanel1->ClientPixels();
    // A picture without pixels, or larger than the part of the panel drawn on the screen, is
    // not saved.
    const QString size = QStringLiteral("%1 x %2").arg(client.width()).arg(client.height());
    if (client.isEmpty())
        throw platform::Exception(QStringLiteral("Obraz jest pusty: obszar rysunku ma %1 pikseli").arg(size).toStdString());
    if (client != OGLPanel1->DrawablePixels())
        throw platform::Exception(
            QStringLiteral("Obraz %1 pikseli jest większy niż ekran").arg(size).toStdString());
    // The picture is taken here; the file is written beside the window, which goes on drawing.
    auto picture = std::make_shared<const std::string>(DrawPicture(client.width(), client.height()));
    Saving.Start(QFile::encodeName(SaveDialog1.FileName).toStdString(),
                 [picture](const platform::TWriteFunction& write) { write(*picture); });
}

bool TForm1::MouseEvent(QObject* sender, QMouseEvent* event, QPoint client)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        FormMouseDown(sender, event->button(), event->modifiers(), client.x(), client.y());
        return true;
    case QEvent::MouseMove:
        FormMouseMove(sender, event->modifiers(), client.x(), client.y());
        return true;
    case QEvent::MouseButtonRelease:
        FormMouseUp(sender, event->button(), event->modifiers(), client.x(), client.y());
        return true;
    default:
        return false;
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel1) {
        // The toolkit hands on to the panel what its labels leave; the panel keeps it from the
        // window's handlers. The wheel still zooms.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            event->accept();
            return true;
        default:
            return QMainWindow::eventFilter(watched, event);
        }
    }
    if (watched == OGLPanel1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            bool handled = false;
            platform::TApplication::Guarded(
                [&] { handled = MouseEvent(OGLPanel1, mouse, mouse->position().toPoint()); });
            return handled;
        }
        case QEvent::Wheel: {
            // Wheel turns over the panel reach the form's handler, as everywhere in the window.
            auto* wheel = static_cast<QWheelEvent*>(event);
            bool handled = false;
            platform::TApplication::Guarded([&] {
                FormMouseWheel(this, wheel->modifiers(), wheel->angleDelta().y(), wheel->position().toPoint(),
                               handled);
            });
            return true;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The form's own mouse events (outside the panel), in client-area coordinates.
void TForm1::mousePressEvent(QMouseEvent* event)
{
    platform::TApplication::Guarded(
        [&] { MouseEvent(this, event, centralWidget()->mapFrom(this, event->position().toPoint())); });
}

void TForm1::mouseMoveEvent(QMouseEvent* event)
{
    platform::TApplication::Guarded(
        [&] { MouseEvent(this, event, centralWidget()->mapFrom(this, event->position().toPoint())); });
}

void TForm1::mouseReleaseEvent(QMouseEvent* event)
{
    platform::TApplication::Guarded(
        [&] { MouseEvent(this, event, centralWidget()->mapFrom(this, event->position().toPoint())); });
}

void TForm1::wheelEvent(QWheelEvent* event)
{
    bool handled = false;
    platform::TApplication::Guarded([&] {
        FormMouseWheel(this, event->modifiers(), event->angleDelta().y(),
                       centralWidget()->mapFrom(this, event->position().toPoint()), handled);
    });
    // Left unhandled, as the window leaves it.
    event->setAccepted(handled);
}
