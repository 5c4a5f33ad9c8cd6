#pragma once
// The viewer window "Lumidor": the apparatus drawn continuously in the OpenGL panel on the left,
// the arms' four sliders on the right, the view turned by dragging and zoomed by the wheel, and
// "Zapisz" > "Zapisz obraz" for the picture.

#include "platform/backgroundsave.h"
#include "platform/savedialog.h"
#include "ui_unit1.h"
#include "viewer/modellists.h"
#include "viewer/scene.h"

#include <QMainWindow>

#include <string>

class TForm1 : public QMainWindow, public Ui::Form1, public TViewerModel {
    Q_OBJECT
public:
    // Creates the controls from the form description, then runs FormCreate: the model is built
    // and the panel's painting switched on before the window is first shown.
    explicit TForm1(QWidget* parent = nullptr);

    // Mouse X and Y at the last press or move of a drag, and whether a drag is in progress.
    int LastX = 0;
    int LastY = 0;
    bool Dragging = false;

    platform::TSaveDialog SaveDialog1{this};
    // The picture being written beside the window ("Zapisz obraz").
    platform::TBackgroundSave Saving{this};

    void FormCreate(QObject* Sender);
    void FormMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void FormMouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void FormMouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void FormMouseWheel(QObject* Sender, Qt::KeyboardModifiers Shift, int WheelDelta, QPoint MousePos,
                        bool& Handled);
    void OGLPanel1UstawienieRC(QObject* Sender);
    void OGLPanel1Odrysowanie(QObject* Sender);
    void Zapiszobraz1Click(QObject* Sender);

    // What the next frame draws, for a drawing area of Width x Height pixels.
    TSceneInputs SceneInputs(int Width, int Height) const;

    // Draws the frame again into the current draw buffer, Width x Height pixels, and returns it
    // as the bytes of a picture file. The panel's context (or a target made in it) is current.
    // TopRowFirst: the buffer holds the picture's top row first (it is drawn with the upper
    // left origin), as a window's buffer does.
    std::string DrawPicture(int Width, int Height, bool TopRowFirst = false);

    // The frames drawn so far, and whether the last one put back the settled picture.
    const TSceneFrames& Frames() const { return frames; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // A mouse event of the form or of the panel, in the coordinates of the client area.
    bool MouseEvent(QObject* sender, QMouseEvent* event, QPoint client);

    TSceneFrames frames;
};
