#pragma once
// The apparatus scene: the lasting OpenGL state set once per rendering context, and the frame
// that draws the model's lists under the arms' and the camera's transforms.

#include "glpanel/keptpicture.h"
#include "viewer/modellists.h"

// Everything a frame reads.
struct TSceneInputs {
    int Width = 0, Height = 0;  // the panel's client area in pixels
    float Distance = 0, AngleZ = 0, AngleX = 0;
    // Slider positions in degrees: sensor tilt, sensor turn, light tilt, light turn.
    int TrackBar1 = 0, TrackBar2 = 0, TrackBar3 = 0, TrackBar4 = 0;
    bool operator==(const TSceneInputs&) const = default;
};

// The set-up: white background, light 0 and the front material, colour material, lighting,
// depth test, back-face culling, normalised normals, counter-clockwise front faces.
void SetUpScene();

// One frame into the current draw buffer, whose viewport covers Width x Height. The light
// direction is sent after the light arm's tilt, so the parts drawn before the light arm are lit
// as the previous frame left the light. A panel without width or height gets a cleared frame
// and nothing else. Ends in model-view mode with lighting on, blending off, depth writes on,
// front faces counter-clockwise and the current colour grey.
void DrawScene(const TViewerModel& Model, const TSceneInputs& In);

// The frames of one rendering context. A frame whose inputs equal those of the two frames
// before it looks exactly like the previous one, light direction included: that settled picture
// is copied aside (into a colour buffer of the context) after it is drawn, and later frames with
// the same inputs copy its pixels back instead of drawing the scene again. Reads and draws the
// framebuffer bound for drawing, and leaves the bindings as it found them. The kept picture is
// the drawing target's pixels: KeepWidth x KeepHeight from its bottom left corner (the whole
// target, which may be smaller than the viewport when the panel is larger than the screen).
class TSceneFrames {
public:
    void Draw(const TViewerModel& Model, const TSceneInputs& In, int KeepWidth, int KeepHeight);
    // A new context, or its state changed behind the frames' back: draw everything again.
    void Forget();
    // Whether the last frame put back the kept picture.
    bool LastReused() const { return lastReused; }
    // Whether the last frame had the inputs of the frame before it: it shows the settled
    // picture, and frames with the same inputs after it look exactly like it.
    bool LastSettled() const { return lastSettled; }
    // The kept picture's framebuffer name (0 while there is none).
    unsigned KeptFramebuffer() const { return kept.Framebuffer(); }

private:
    TSceneInputs previous;
    bool hasPrevious = false;
    TSceneInputs keptInputs;
    bool hasKept = false;
    bool lastReused = false;
    bool lastSettled = false;
    TKeptPicture kept;  // the settled picture
};
