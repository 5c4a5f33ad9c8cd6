#pragma once
// The viewer window "Lumidor": the apparatus drawn in the OpenGL panel on the left, the arms' four
// sliders on the right, the view turned by dragging and zoomed by the wheel, and "Zapisz" >
// "Zapisz obraz" for the picture.

#include "platform/fltk/oglpanel.h"
#include "platform/besidework.h"
#include "platform/filedialog.h"
#include "platform/trackbar.h"
#include "viewer/modellists.h"
#include "viewer/scene.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>

class TForm1 : public Fl_Double_Window, public TViewerModel {
public:
    // Creates the controls as the form lays them out, then runs FormCreate: the model is built
    // and the panel's painting switched on before the window is first shown.
    TForm1();
    ~TForm1() override;

    // The controls.
    Fl_Menu_Bar* MainMenu1;
    const Fl_Menu_Item* Zapisz1;       // "Zapisz"
    Fl_Menu_Item* Zapiszobraz1;        // "Zapisz obraz"
    TOGLPanel* OGLPanel1;
    Fl_Group* Panel1;
    Fl_Box* Label1;
    Fl_Box* Label2;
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

    void FormCreate(Fl_Widget* Sender);
    void FormMouseDown(Fl_Widget* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(Fl_Widget* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(Fl_Widget* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseWheel(Fl_Widget* Sender, TShiftState Shift, int WheelDelta, int X, int Y);
    void OGLPanel1UstawienieRC(Fl_Widget* Sender);
    void OGLPanel1Odrysowanie(Fl_Widget* Sender);
    void Zapiszobraz1Click(Fl_Widget* Sender);

    // What the next frame draws, for a drawing area of Width x Height pixels.
    TSceneInputs SceneInputs(int Width, int Height) const;

    // The frames drawn so far, and whether the last one put back the settled picture.
    const TSceneFrames& Frames() const { return frames; }

    // The menu bar's height in the form, at 96 dots per inch.
    static constexpr int MenuHeight = 24;

    // The window never grows larger than the screen, so that its frames cost a screenful at most.
    void resize(int X, int Y, int W, int H) override;
    int handle(int event) override;
    // Closing the window, however it comes, stops a running save as "Anuluj" does.
    void hide() override;

private:
    TSceneFrames frames;
};
