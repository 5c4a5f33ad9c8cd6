#pragma once
// What the viewer builds on its rendering context when its window is created (or its picture is
// drawn without one): the label font, the camera's starting place and the five display lists of
// the apparatus model.

#include "glpanel/contextobjects.h"
#include "glpanel/kroj.h"
#include "glpanel/oglpanel.h"
#include "viewer/model.h"

#include <GL/gl.h>

#include <memory>

// The viewer window's model fields. The font and the lists belong to the context they were made
// in: they are deleted with it current when the model goes, or go with the context if it ends
// first.
struct TViewerModel {
    std::unique_ptr<TKroj> LabelFont;
    float Distance = 0, AngleZ = 0, AngleX = 0;
    GLuint CylinderList = 0, SensorArcList = 0, LightArcList = 0, SurfaceList = 0, BeamList = 0;
    TContextObjects Lists;  // ties the five lists to the panel's context
};

// Creates the label font "Verdana" on the drawing target, sets the camera to its start
// (camera.h) and compiles the five lists. The target's context must be current. A target without
// a context gets the camera only: nothing to build on.
void CreateViewerModel(TViewerModel& Model, const TPanelDC& DC);

// Sends a shape's primitives to OpenGL (into the list being compiled, or straight to drawing).
void EmitShape(const viewer::TShape& shape);
