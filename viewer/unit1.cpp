#include "viewer/unit1.h"

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/fontfaces.h"
#include "platform/fltk/formcontrols.h"
#include "platform/renderingcontext.h"
#include "platform/savefile.h"
#include "platform/scale.h"
#include "viewer/camera.h"
#include "viewer/picture.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>
#include <memory>
#include <string>

using platform::Scaled;
using platform::TApplication;

TForm1::TForm1()
    : Fl_Double_Window(Scaled(222), Scaled(161), Scaled(862), Scaled(MenuHeight + 594), "Lumidor")
{
    const int top = Scaled(MenuHeight);
    // The form's families; the desktop's font system picks the face that stands in for one it
    // lacks.
    const Fl_Font formFont = platform::ToolkitFont("MS Sans Serif", false);
    const Fl_Font panelFont = platform::ToolkitFont("Verdana", false);

    MainMenu1 = new Fl_Menu_Bar(0, 0, w(), top);
    MainMenu1->box(FL_FLAT_BOX);
    MainMenu1->textfont(formFont);
    MainMenu1->textsize(Scaled(11));
    MainMenu1->add("&Zapisz/&Zapisz obraz", 0,
                   [](Fl_Widget*, void* form) {
                       auto* self = static_cast<TForm1*>(form);
                       TApplication::Guarded([self] { self->Zapiszobraz1Click(self->MainMenu1); });
                   },
                   this);
    Zapisz1 = MainMenu1->find_item("&Zapisz");
    Zapiszobraz1 = const_cast<Fl_Menu_Item*>(MainMenu1->find_item("&Zapisz/&Zapisz obraz"));

    OGLPanel1 = new TOGLPanel(this, 0, top, Scaled(672), Scaled(594));

    Panel1 = new Fl_Group(Scaled(672), top, Scaled(190), Scaled(594));
    Panel1->box(FL_THIN_UP_BOX);
    const int left = Panel1->x();
    auto label = [&](int x, int width, const char* caption) {
        auto* box = new Fl_Box(left + Scaled(x), top + Scaled(8), Scaled(width), Scaled(16), caption);
        box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        box->labelfont(panelFont);
        box->labelsize(Scaled(13));
        return box;
    };
    Label1 = label(8, 45, "Sensor");
    Label2 = label(128, 48, "Światlo");
    auto slider = [&](int x, int min, int max, int position) {
        auto* bar = new platform::TTrackBar(left + Scaled(x), top + Scaled(32), Scaled(25), Scaled(558));
        bar->SetRange(min, max);
        bar->SetPosition(position);
        // A slider moved shows in the next frame.
        bar->OnChange = [this] { OGLPanel1->PictureChanged(); };
        return bar;
    };
    TrackBar1 = slider(8, camera::MinTilt, camera::MaxTilt, 0);
    TrackBar2 = slider(40, camera::MinTurn, camera::MaxTurn, 0);
    TrackBar3 = slider(128, camera::MinTilt, camera::MaxTilt, 40);
    TrackBar4 = slider(160, camera::MinTurn, camera::MaxTurn, 0);
    // The sliders grow with the window's height; the labels above them keep their place.
    auto* grows = new Fl_Box(left, TrackBar1->y(), Scaled(1), TrackBar1->h());
    grows->hide();
    Panel1->resizable(grows);
    Panel1->end();

    end();
    resizable(OGLPanel1);
    // The picture area may shrink to nothing; the window grows no larger than the screen, and
    // asks the window manager to let it grow no larger.
    int screenX = 0, screenY = 0, screenW = 0, screenH = 0;
    Fl::screen_xywh(screenX, screenY, screenW, screenH, x(), y(), w(), h());
    size_range(Panel1->w(), top, std::max(screenW, Panel1->w()), std::max(screenH, top));
    resize(x(), y(), w(), h());
    platform::fltk::KeepOpenOnEscape(this);

    SaveDialog1.Filter = "Win32 Bitmap|*.bmp";
    SaveDialog1.DefaultExt = "bmp";
    // Saves never overlap: "Zapisz obraz" waits while one runs.
    Saving.Ended = [this] {
        Zapiszobraz1->activate();
        MainMenu1->redraw();
    };

    OGLPanel1->UstawienieRC = BindEvent(this, &TForm1::OGLPanel1UstawienieRC);
    OGLPanel1->Odrysowanie = BindEvent(this, &TForm1::OGLPanel1Odrysowanie);
    OGLPanel1->OnMouseDown = [this](Fl_Widget* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        FormMouseDown(Sender, Button, Shift, X, Y);
    };
    OGLPanel1->OnMouseMove = [this](Fl_Widget* Sender, TShiftState Shift, int X, int Y) {
        FormMouseMove(Sender, Shift, X, Y);
    };
    OGLPanel1->OnMouseUp = [this](Fl_Widget* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        FormMouseUp(Sender, Button, Shift, X, Y);
    };
    // Wheel turns over the panel reach the form's handler, as everywhere in the window.
    OGLPanel1->OnMouseWheel = [this](Fl_Widget*, TShiftState Shift, int WheelDelta, int X, int Y) {
        FormMouseWheel(this, Shift, WheelDelta, X, Y);
    };

    TApplication::Guarded([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(Fl_Widget*)
{
    CreateViewerModel(*this, OGLPanel1->DC());
    // From now on the panel paints with OpenGL: every list exists before the first paint.
    if (OGLPanel1->DC().Context)
        OGLPanel1->SetWriteME(true);
}

void TForm1::FormMouseDown(Fl_Widget*, TMouseButton, TShiftState, int X, int Y)
{
    Dragging = true;
    LastX = X;
    LastY = Y;
}

void TForm1::FormMouseMove(Fl_Widget*, TShiftState, int X, int Y)
{
    if (!Dragging)
        return;
    AngleZ = camera::DragAngle(AngleZ, LastX, X);
    AngleX = camera::DragAngle(AngleX, LastY, Y);
    LastX = X;
    LastY = Y;
    OGLPanel1->PictureChanged();
}

void TForm1::FormMouseUp(Fl_Widget*, TMouseButton, TShiftState, int, int)
{
    Dragging = false;
}

void TForm1::FormMouseWheel(Fl_Widget*, TShiftState, int WheelDelta, int, int)
{
    Distance = camera::WheelDistance(Distance, WheelDelta);
    OGLPanel1->PictureChanged();
}

void TForm1::OGLPanel1UstawienieRC(Fl_Widget*)
{
    SetUpScene();
    frames.Forget();
}

void TForm1::OGLPanel1Odrysowanie(Fl_Widget*)
{
    const TPixelSize client = OGLPanel1->ClientPixels(), drawable = OGLPanel1->DrawablePixels();
    frames.Draw(*this, SceneInputs(client.Width, client.Height), drawable.Width, drawable.Height);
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
    in.TrackBar1 = TrackBar1->Position();
    in.TrackBar2 = TrackBar2->Position();
    in.TrackBar3 = TrackBar3->Position();
    in.TrackBar4 = TrackBar4->Position();
    return in;
}

void TForm1::Zapiszobraz1Click(Fl_Widget*)
{
    const TPanelDC& dc = OGLPanel1->DC();
    if (!dc.Context)
        throw platform::Exception(TOGLPanelBase::NoContextMessage());
    if (Saving.Running())
        return;
    if (!SaveDialog1.Execute())
        return;
    const TPixelSize client = OGLPanel1->ClientPixels();
    // A picture without pixels, or larger than the part of the panel drawn on the screen, is
    // not saved.
    const std::string size = std::to_string(client.Width) + " x " + std::to_string(client.Height);
    if (client.Empty())
        throw platform::Exception("Obraz jest pusty: obszar rysunku ma " + size + " pikseli");
    if (!(client == OGLPanel1->DrawablePixels()))
        throw platform::Exception("Obraz " + size + " pikseli jest większy niż ekran");
    // The back buffer's content after a swap is not defined: the frame is drawn again.
    if (!dc.Context->MakeCurrent())
        throw platform::Exception(TOGLPanelBase::NoContextMessage());
    // The picture is taken here; the file is written beside the window, which goes on drawing.
    auto picture = std::make_shared<const std::string>(DrawPicture(frames, *this, SceneInputs(client.Width, client.Height)));
    if (Saving.StartSave(SaveDialog1.FileName, [picture](const platform::TWriteFunction& write) { write(*picture); })) {
        Zapiszobraz1->deactivate();
        MainMenu1->redraw();
    }
}

void TForm1::resize(int X, int Y, int W, int H)
{
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_xywh(sx, sy, sw, sh, X, Y, W, H);
    const int width = std::min(W, sw), height = std::min(H, sh);
    Fl_Double_Window::resize(X, Y, width, height);
    // Made larger from outside (a tool, a window manager that ignores the maximum): the window
    // itself goes back to the size it draws, so that all of its picture is on the screen.
    if (shown() && (width < W || height < H))
        XResizeWindow(fl_display, fl_xid(this), unsigned(width), unsigned(height));
}

void TForm1::hide()
{
    // The program ends once the save has given up and its box is gone with it.
    Saving.Cancel();
    Fl_Double_Window::hide();
}

int TForm1::handle(int event)
{
    const int handled = Fl_Double_Window::handle(event);
    if (event == FL_MOUSEWHEEL && !handled && Fl::event_dy() != 0) {
        // Over the slider panel the wheel zooms as well; left unhandled, as the window leaves it.
        TApplication::Guarded([&] {
            FormMouseWheel(this, 0, -120 * Fl::event_dy(), Fl::event_x(), Fl::event_y() - Scaled(MenuHeight));
        });
    }
    return handled;
}
