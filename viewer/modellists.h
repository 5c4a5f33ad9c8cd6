#pragma once
// What the viewer window builds when it is created, on its panel's current context: the label
// font, the camera's starting place and the five display lists of the apparatus model.

#include "glpanel/kroj.h"
#include "glpanel/oglpanel.h"
#include "viewer/model.h"

#include <GL/gl.h>

#include <memory>

// The viewer window's model fields.
struct TViewerModel {
    std::unique_ptr<TKroj> LabelFont;
    float Distance = 0, AngleZ = 0, AngleX = 0;
    GLuint CylinderList = 0, SensorArcList = 0, LightArcList = 0, SurfaceList = 0, BeamList = 0;
};

// Creates the label font "Verdana" on the panel's drawing target, switches the panel's OpenGL
// painting on, sets the camera to 20 / -45 / -45 and compiles the five lists. The panel's
// context must be current.
void CreateViewerModel(TViewerModel& Model, TOGLPanel& Panel);

// Sends a shape's primitives to OpenGL (into the list being compiled, or straight to drawing).
void EmitShape(const viewer::TShape& shape);
