#pragma once
// The viewer window "Lumidor": the apparatus drawn in the OpenGL panel on the left, the arms' four
// sliders on the right, the view turned by dragging and zoomed by the wheel, and "Zapisz" >
// "Zapisz obraz" for the picture.

#include "glpanel/panelcontrol.h"
#include "platform/besidework.h"
#include "platform/controls.h"
#include "platform/filedialog.h"
#include "viewer/modellists.h"
#include "viewer/scene.h"

using platform::TObject;

class TForm1 : public platform::TForm, public TViewerModel {
public:
    // Makes the controls as the form lays them out, creates the window, then runs FormCreate:
    // the model is built and the panel's painting switched on before the window is first shown.
    TForm1();
    ~TForm1() override;

    // The controls.
    platform::TMainMenu* MainMenu1;
    platform::TMenuItem* Zapisz1;       // "Zapisz"
    platform::TMenuItem* Zapiszobraz1;  // "Zapisz obraz"
    platform::TOGLPanel* OGLPanel1;
    platform::TPanel* Panel1;
    platform::TLabel* Label1;
    platform::TLabel* Label2;
    platform::TTrackBar* TrackBar1;  // sensor tilt
    platform::TTrackBar* TrackBar2;  // sensor turn
    platform::TTrackBar* TrackBar3;  // light tilt
    platform::TTrackBar* TrackBar4;  // light turn

    // Mouse X and Y at the last press or move of a drag, and whether a drag is in progress.
    int LastX = 0;
    int LastY = 0;
    bool Dragging = false;

    platform::TSaveDialog SaveDialog1;
    // The picture being written beside the window ("Zapisz obraz").
    platform::TBesideWork Saving{this};

    void FormCreate(TObject* Sender);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, int X, int Y);
    // Closing the window, however it comes, stops a running save as "Anuluj" does.
    void FormClose(TObject* Sender);
    void OGLPanel1UstawienieRC(TObject* Sender);
    void OGLPanel1Odrysowanie(TObject* Sender);
    void Zapiszobraz1Click(TObject* Sender);

    // What the next frame draws, for a drawing area of Width x Height pixels.
    TSceneInputs SceneInputs(int Width, int Height) const;

    // The frames drawn so far, and whether the last one put back the settled picture.
    const TSceneFrames& Frames() const { return frames; }

    // The menu bar's height in the form, at 96 dots per inch.
    static constexpr int MenuHeight = 24;

private:
    TSceneFrames frames;
};
