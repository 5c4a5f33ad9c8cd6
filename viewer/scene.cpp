#include "viewer/scene.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

namespace {

const GLfloat Light0Ambient[4] = {0, 0, 0.1f, 1};
const GLfloat Light0Diffuse[4] = {0.5f, 0.5f, 0.5f, 1};
const GLfloat Light0Specular[4] = {1, 1, 1, 1};
// A directional light shining from +z of the coordinate system current when it is sent.
const GLfloat LightPosition[4] = {0, 0, 7, 0};
const GLfloat MaterialAmbientDiffuse[4] = {0.5f, 0.5f, 0.5f, 1};
const GLfloat MaterialSpecular[4] = {0.5f, 0.5f, 0.5f, 1};

void Label(const TViewerModel& Model, const char* Text)
{
    if (Model.LabelFont)
        Model.LabelFont->Draw(Text, false);
}

// The upright label of an arm, above its head or lamp.
void ArmLabel(const TViewerModel& Model, const char* Text)
{
    glPushMatrix();
    glColor3f(0, 0, 0);
    glTranslatef(0, 0, 1.5f);
    glRotatef(90, 1, 0, 0);
    glScalef(1.5f, 1.2f, 1);
    Label(Model, Text);
    glFrontFace(GL_CCW);
    glPopMatrix();
}

// An arm's hub under the sample, its cross rod along y and its two posts.
void ArmBase(GLuint Cylinder, float HubZ, float RodHalf, float PostY, float PostZ, float PostHalf)
{
    glPushMatrix();
    glTranslatef(0, 0, HubZ);
    glPushMatrix();
    glScalef(1, 1, 0.3f);
    glCallList(Cylinder);
    glPopMatrix();
    glRotatef(90, 1, 0, 0);
    glScalef(0.25f, 0.25f, RodHalf);
    glCallList(Cylinder);
    glPopMatrix();

    for (float y : {-PostY, PostY}) {
        glPushMatrix();
        glTranslatef(0, y, PostZ);
        glScalef(0.5f, 0.5f, PostHalf);
        glCallList(Cylinder);
        glPopMatrix();
    }
}

}  // namespace

void SetUpScene()
{
    glClearColor(1, 1, 1, 1);
    glLightfv(GL_LIGHT0, GL_AMBIENT, Light0Ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, Light0Diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, Light0Specular);
    glLightfv(GL_LIGHT0, GL_POSITION, LightPosition);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, MaterialAmbientDiffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, MaterialSpecular);
    glMaterialf(GL_FRONT, GL_SHININESS, 16);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_NORMALIZE);
    glFrontFace(GL_CCW);
}

void DrawScene(const TViewerModel& Model, const TSceneInputs& In)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (In.Width <= 0 || In.Height <= 0) {
        // No area to draw on and no aspect ratio: the cleared frame is all there is.
        glMatrixMode(GL_MODELVIEW);
        return;
    }

    // The camera distance lives on the projection matrix; the model-view matrix holds only the
    // rotations about the sample's centre.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, static_cast<double>(In.Width) / static_cast<double>(In.Height), 0.1, 40);
    glTranslatef(0, 0, -In.Distance);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(In.AngleX, 1, 0, 0);
    glRotatef(In.AngleZ, 0, 0, 1);

    // Label "(3)" standing on the sample.
    glPushMatrix();
    glColor3f(0, 0, 0);
    glTranslatef(0, -0.25f, 0.5f);
    glRotatef(90, 1, 0, 0);
    glScalef(1.2f, 1.2f, 1);
    Label(Model, "(3)");
    glFrontFace(GL_CCW);
    glPopMatrix();

    glColor3f(0.5f, 0.5f, 0.5f);

    // Sample: the yellow rough surface on the grey disk.
    glPushMatrix();
    glScalef(5, 5, 0.125f);
    glColor3f(1, 1, 0);
    glCallList(Model.SurfaceList);
    glColor3f(0.5f, 0.5f, 0.5f);
    glCallList(Model.CylinderList);
    glPopMatrix();

    // Stand: the post and its foot.
    glPushMatrix();
    glScalef(0.25f, 0.25f, 4);
    glTranslatef(0, 0, -1);
    glCallList(Model.CylinderList);
    glTranslatef(0, 0, -1);
    glScalef(8, 8, 0.125f);
    glCallList(Model.CylinderList);
    glPopMatrix();

    // Sensor arm.
    glPushMatrix();
    glRotatef(static_cast<float>(In.TrackBar2), 0, 0, 1);
    ArmBase(Model.CylinderList, -1, 6, 6.2f, -0.5f, 1);
    glRotatef(static_cast<float>(In.TrackBar1), 0, 1, 0);
    glCallList(Model.SensorArcList);
    glTranslatef(0, 0, 5.95f);
    glScalef(0.6f, 0.6f, 0.75f);
    glColor3f(0.3f, 0.3f, 1);
    glCallList(Model.CylinderList);
    glColor3f(0.5f, 0.5f, 0.5f);
    ArmLabel(Model, "(2)");
    glPopMatrix();

    // Light arm: drawn in the colour the sensor's label left, black, up to the lamp.
    glPushMatrix();
    glRotatef(static_cast<float>(In.TrackBar4), 0, 0, 1);
    ArmBase(Model.CylinderList, -2, 7, 7.25f, -1, 1.5f);
    glRotatef(static_cast<float>(In.TrackBar3), 0, 1, 0);
    // The light shines along the arm's axis from the lamp towards the sample's centre.
    glLightfv(GL_LIGHT0, GL_POSITION, LightPosition);
    glCallList(Model.LightArcList);
    glTranslatef(0, 0, 7.55f);
    glScalef(0.6f, 0.6f, 0.75f);
    glColor3f(1, 1, 1);
    glCallList(Model.CylinderList);
    ArmLabel(Model, "(1)");
    // The cone, unlit, multiplies what lies behind it by its colour and hides nothing.
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glDepthMask(GL_FALSE);
    glCallList(Model.BeamList);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glColor3f(0.5f, 0.5f, 0.5f);
    glPopMatrix();
}

void TSceneFrames::Draw(const TViewerModel& Model, const TSceneInputs& In, int KeepWidth, int KeepHeight)
{
    // The previous frame had the same inputs, so it sent the light as this frame uses it.
    const bool settled = hasPrevious && In == previous;
    const bool drawable = In.Width > 0 && In.Height > 0;
    previous = In;
    hasPrevious = true;
    lastReused = false;
    lastSettled = settled;

    GLint target = 0, source = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &source);
    if (settled && hasKept && In == keptInputs) {
        // Put the settled picture back: a copy of every pixel, nothing drawn after it.
        kept.CopyTo(GLuint(target));
        lastReused = true;
        return;
    }

    DrawScene(Model, In);
    if (settled && drawable && KeepWidth > 0 && KeepHeight > 0 && kept.Resize(KeepWidth, KeepHeight)) {
        kept.CopyFrom(GLuint(source));
        keptInputs = In;
        hasKept = true;
    } else if (!settled) {
        hasKept = false;
    }
}

void TSceneFrames::Forget()
{
    // A new context: the names of the old one mean nothing in it.
    hasPrevious = false;
    hasKept = false;
    kept.Forget();
}
