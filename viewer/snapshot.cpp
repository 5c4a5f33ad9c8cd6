#include "viewer/snapshot.h"

#include "glpanel/oglpanel.h"
#include "platform/commandline.h"
#include "platform/errors.h"
#include "platform/offscreengl.h"
#include "platform/savefile.h"
#include "viewer/modellists.h"
#include "viewer/picture.h"
#include "viewer/scene.h"

#include <unistd.h>

int RunSnapshot(const TSnapshotRequest& Request, std::ostream& Errors)
{
    try {
        // The buffers the window's panel asks for, so that the picture is the window's.
        platform::TOffscreenFormat format;
        format.DepthBits = PanelPixelFormat.cDepthBits;
        format.StencilBits = PanelPixelFormat.cStencilBits;
        platform::TOffscreenGL context(Request.Width, Request.Height, format);
        TViewerModel model;
        CreateViewerModel(model, TPanelDC{nullptr, &context});
        model.Distance = Request.Distance;
        model.AngleZ = Request.AngleZ;
        model.AngleX = Request.AngleX;

        TSceneInputs in;
        in.Width = Request.Width;
        in.Height = Request.Height;
        in.Distance = model.Distance;
        in.AngleZ = model.AngleZ;
        in.AngleX = model.AngleX;
        in.TrackBar1 = Request.Sliders[0];
        in.TrackBar2 = Request.Sliders[1];
        in.TrackBar3 = Request.Sliders[2];
        in.TrackBar4 = Request.Sliders[3];

        SetUpScene();
        TSceneFrames frames;
        // The first frame lights the parts before the light arm from the set-up's direction; the
        // second one as every later frame on the screen.
        DrawPicture(frames, model, in);
        const std::string picture = DrawPicture(frames, model, in);
        if (Request.File == StandardOutput)
            platform::WriteToStream(STDOUT_FILENO, [&](const platform::TWriteFunction& write) { write(picture); });
        else
            platform::SaveToFile(Request.File, picture);
        return 0;
    } catch (const std::exception& error) {
        // The file's name comes from the command line: shown so that it cannot drive the terminal.
        platform::TellError(Errors, "Zoraridaradav", error, {Request.File});
        return 1;
    }
}
