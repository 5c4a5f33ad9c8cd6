#include "viewer/unit1.h"

#include "platform/errors.h"
#include "platform/renderingcontext.h"
#include "platform/savefile.h"
#include "viewer/camera.h"
#include "viewer/picture.h"

#include <memory>
#include <string>

TForm1::TForm1() : TForm("Form1", {222, 161, 862, 594}, "Lumidor")
{
    using platform::TBounds;
    // The form's families; the desktop's font system picks the face that stands in for one it
    // lacks.
    SetFont({{"MS Sans Serif"}, "", 11, false});
    const platform::TFont panelFont{{"Verdana"}, "", 13, false};

    MainMenu1 = Add<platform::TMainMenu>("MainMenu1", TBounds{0, 0, 862, MenuHeight});
    MainMenu1->Anchors = platform::akLeft | platform::akTop | platform::akRight;
    Menu = MainMenu1;
    Zapisz1 = MainMenu1->Add("Zapisz1", "&Zapisz");
    Zapiszobraz1 = Zapisz1->Add("Zapiszobraz1", "&Zapisz obraz");
    Zapiszobraz1->OnClick = [this](TObject* Sender) { Zapiszobraz1Click(Sender); };

    OGLPanel1 = Add<platform::TOGLPanel>("OGLPanel1", TBounds{0, 0, 672, 594});
    OGLPanel1->Anchors = platform::akLeft | platform::akTop | platform::akRight | platform::akBottom;

    Panel1 = Add<platform::TPanel>("Panel1", TBounds{672, 0, 190, 594});
    Panel1->Anchors = platform::akTop | platform::akRight | platform::akBottom;
    const auto label = [&](const char* name, int x, int width, const char* caption) {
        auto* made = Panel1->Add<platform::TLabel>(name, TBounds{x, 8, width, 16}, caption);
        made->Layout = platform::TLabel::TLayout::Center;
        made->SetFont(panelFont);
        return made;
    };
    Label1 = label("Label1", 8, 45, "Sensor");
    Label2 = label("Label2", 128, 48, "Światlo");
    const auto slider = [&](const char* name, int x, int min, int max, int position) {
        auto* bar = Panel1->Add<platform::TTrackBar>(name, TBounds{x, 32, 25, 558});
        // The sliders grow with the window's height; the labels above them keep their place.
        bar->Anchors = platform::akLeft | platform::akTop | platform::akBottom;
        bar->SetRange(min, max);
        bar->SetPosition(position);
        // A slider moved shows in the next frame.
        bar->OnChange = [this](TObject*) { OGLPanel1->PictureChanged(); };
        return bar;
    };
    TrackBar1 = slider("TrackBar1", 8, camera::MinTilt, camera::MaxTilt, 0);
    TrackBar2 = slider("TrackBar2", 40, camera::MinTurn, camera::MaxTurn, 0);
    TrackBar3 = slider("TrackBar3", 128, camera::MinTilt, camera::MaxTilt, 40);
    TrackBar4 = slider("TrackBar4", 160, camera::MinTurn, camera::MaxTurn, 0);

    // The picture area may shrink to nothing; the window grows no larger than the screen.
    MinWidth = Panel1->Bounds.Width;
    NoLargerThanScreen = true;

    SaveDialog1.Filter = "Win32 Bitmap|*.bmp";
    SaveDialog1.DefaultExt = "bmp";
    // Saves never overlap: "Zapisz obraz" waits while one runs.
    Saving.Ended = [this] { Zapiszobraz1->SetEnabled(true); };

    OGLPanel1->UstawienieRC = [this](TObject* Sender) { OGLPanel1UstawienieRC(Sender); };
    OGLPanel1->Odrysowanie = [this](TObject* Sender) { OGLPanel1Odrysowanie(Sender); };
    OGLPanel1->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        FormMouseDown(Sender, Button, Shift, X, Y);
    };
    OGLPanel1->OnMouseMove = [this](TObject* Sender, TShiftState Shift, int X, int Y) {
        FormMouseMove(Sender, Shift, X, Y);
    };
    OGLPanel1->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        FormMouseUp(Sender, Button, Shift, X, Y);
    };
    // The wheel zooms wherever it turns in the window: over the panel, and over the slider panel
    // (there left unhandled, as the window leaves it).
    OGLPanel1->OnMouseWheel = [this](TObject*, TShiftState Shift, int WheelDelta, int X, int Y) {
        FormMouseWheel(this, Shift, WheelDelta, X, Y);
    };
    OnMouseWheel = OGLPanel1->OnMouseWheel;
    OnClose = [this](TObject* Sender) { FormClose(Sender); };
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    Create();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(TObject*)
{
    CreateViewerModel(*this, OGLPanel1->DC());
    // From now on the panel paints with OpenGL: every list exists before the first paint.
    if (OGLPanel1->DC().Context)
        OGLPanel1->SetWriteME(true);
}

void TForm1::FormMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    Dragging = true;
    LastX = X;
    LastY = Y;
}

void TForm1::FormMouseMove(TObject*, TShiftState, int X, int Y)
{
    if (!Dragging)
        return;
    AngleZ = camera::DragAngle(AngleZ, LastX, X);
    AngleX = camera::DragAngle(AngleX, LastY, Y);
    LastX = X;
    LastY = Y;
    OGLPanel1->PictureChanged();
}

void TForm1::FormMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    Dragging = false;
}

void TForm1::FormMouseWheel(TObject*, TShiftState, int WheelDelta, int, int)
{
    Distance = camera::WheelDistance(Distance, WheelDelta);
    OGLPanel1->PictureChanged();
}

void TForm1::OGLPanel1UstawienieRC(TObject*)
{
    SetUpScene();
    frames.Forget();
}

void TForm1::OGLPanel1Odrysowanie(TObject*)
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

void TForm1::Zapiszobraz1Click(TObject*)
{
    const TPanelDC& dc = OGLPanel1->DC();
    if (!dc.Context)
        throw platform::Exception(TOGLPanelCycle::NoContextMessage());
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
        throw platform::Exception(TOGLPanelCycle::NoContextMessage());
    // The picture is taken here; the file is written beside the window, which goes on drawing.
    auto picture = std::make_shared<const std::string>(DrawPicture(frames, *this, SceneInputs(client.Width, client.Height)));
    if (Saving.StartSave(SaveDialog1.FileName, [picture](const platform::TWriteFunction& write) { write(*picture); })) {
        Zapiszobraz1->SetEnabled(false);
    }
}

void TForm1::FormClose(TObject*)
{
    // The program ends once the save has given up and its box is gone with it.
    Saving.Cancel();
}
