/*
 * Turns the recorded shapes into OpenGL display lists. CreateViewerModel sets the camera, then,
 * given a context, makes the font and passes each shape through Compile, which replays it with
 * EmitShape between glNewList and glEndList.
 */
#include "viewer/modellists.h"

#include "viewer/camera.h"

using namespace viewer;

void EmitShape(const TShape& shape)
{
    for (const TPrimitive& p : shape) {
        glBegin(p.Mode == TPrimitive::TriangleFan ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP);
        for (const TCall& c : p.Calls) {
            const TVec3& v = c.Value;
            switch (c.Kind) {
            case TCall::Normal:
                // The array form reads three floats from v.x on, so x, y and z must stay adjacent
                // in TVec3.
                p.ByArray ? glNormal3fv(&v.x) : glNormal3f(v.x, v.y, v.z);
                break;
            case TCall::Colour:
                glColor3f(v.x, v.y, v.z);
                break;
            case TCall::Vertex:
                p.ByArray ? glVertex3fv(&v.x) : glVertex3f(v.x, v.y, v.z);
                break;
            }
        }
        glEnd();
    }
}

namespace {

void Compile(GLuint list, const TShape& shape)
{
    // The list takes over the values while it is compiled, so the shape may be a temporary.
    glNewList(list, GL_COMPILE);
    EmitShape(shape);
    glEndList();
}

}  // namespace

void CreateViewerModel(TViewerModel& Model, const TPanelDC& DC)
{
    Model.Distance = camera::StartDistance;
    Model.AngleZ = camera::StartAngleZ;
    Model.AngleX = camera::StartAngleX;
    if (!DC.Context)
        return;

    Model.LabelFont = std::make_unique<TKroj>("Verdana", DC, "");
    // The callback reads the list names when it runs, so it can be tied before they exist. It
    // holds Model by reference, so Model must stay in place. Without a current context it only
    // clears the names.
    Model.Lists.Tie(DC, [&Model](bool Current) {
        if (Current) {
            for (const GLuint list : {Model.CylinderList, Model.SurfaceList, Model.BeamList})
                if (list != 0)
                    glDeleteLists(list, 1);
            if (Model.SensorArcList != 0)
                glDeleteLists(Model.SensorArcList, 2);  // and LightArcList after it
        }
        Model.CylinderList = Model.SensorArcList = Model.LightArcList = Model.SurfaceList = Model.BeamList = 0;
    });

    Model.CylinderList = glGenLists(1);
    Compile(Model.CylinderList, UnitCylinder());

    // One call reserves two consecutive names, which the + 1 below and the paired deletion above
    // rely on.
    Model.SensorArcList = glGenLists(2);
    Model.LightArcList = Model.SensorArcList + 1;
    Compile(Model.SensorArcList, HalfRing(6.0f, 6.5f));
    Compile(Model.LightArcList, HalfRing(7.0f, 7.5f));

    Model.SurfaceList = glGenLists(1);
    {
        // The sample surface's random source starts at 0, so the sample is the same every run.
        TRandom random;
        const TSurfaceGrid grid(random);
        Compile(Model.SurfaceList, SurfaceWithRim(grid));
    }

    Model.BeamList = glGenLists(1);
    Compile(Model.BeamList, LightCone());
}
