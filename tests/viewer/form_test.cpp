// The viewer's form and its handlers on their own: no application, no window, no display, no
// OpenGL context.

#include "platform/errors.h"
#include "viewer/camera.h"
#include "viewer/unit1.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Drives a TForm1 directly by calling its handlers, moving its sliders and reading its public
// state, with a new form for each test. The camera values in the form change through the wheel and
// drag handlers, and SceneInputs gathers them with the slider positions for the next frame.
class ViewerForm : public testing::Test {
protected:
    // Changes the environment of the whole process, so a test body cannot reach the shared display
    // by way of DISPLAY.
    void SetUp() override { unsetenv("DISPLAY"); }
    TForm1 form;
};

TEST_F(ViewerForm, CreationPutsTheCameraAtItsStartAndTheSlidersAtTheirs)
{
    EXPECT_EQ(form.Distance, camera::StartDistance);
    EXPECT_EQ(form.AngleZ, camera::StartAngleZ);
    EXPECT_EQ(form.AngleX, camera::StartAngleX);
    EXPECT_FALSE(form.Dragging);
    const struct {
        const platform::TTrackBar* bar;
        int min, max, position;
    } sliders[] = {{form.TrackBar1, -90, 90, 0}, {form.TrackBar2, -360, 360, 0},
                   {form.TrackBar3, -90, 90, 40}, {form.TrackBar4, -360, 360, 0}};
    for (const auto& s : sliders) {
        EXPECT_EQ(s.bar->Min(), s.min) << s.bar->Name;
        EXPECT_EQ(s.bar->Max(), s.max) << s.bar->Name;
        EXPECT_EQ(s.bar->Position(), s.position) << s.bar->Name;
    }
    // Without a context the panel's painting stays off.
    EXPECT_FALSE(form.OGLPanel1->WriteME());
    EXPECT_TRUE(form.Zapiszobraz1->Enabled());
}

TEST_F(ViewerForm, TheNextFrameDrawsTheSlidersAndTheCameraAsTheyAre)
{
    form.TrackBar2->SetPosition(100);
    form.TrackBar3->SetPosition(-1000);  // held at its end
    form.FormMouseWheel(&form, 0, 120, 0, 0);
    // The wheel's 120 is four steps of 30, which takes the distance from 20 to 24. Fields not set
    // here keep their defaults, and the sliders left alone must match those.
    TSceneInputs expected;
    expected.Width = 640;
    expected.Height = 480;
    expected.Distance = 24;  // a notch nearer
    expected.AngleZ = camera::StartAngleZ;
    expected.AngleX = camera::StartAngleX;
    expected.TrackBar2 = 100;
    expected.TrackBar3 = -90;
    EXPECT_EQ(form.SceneInputs(640, 480), expected);
}

TEST_F(ViewerForm, OnlyAMoveBetweenPressAndReleaseTurnsTheView)
{
    form.FormMouseMove(form.OGLPanel1, 0, 150, 130);
    EXPECT_EQ(form.AngleZ, camera::StartAngleZ);
    form.FormMouseDown(form.OGLPanel1, TMouseButton::mbLeft, ssLeft, 100, 100);
    EXPECT_TRUE(form.Dragging);
    EXPECT_EQ(form.AngleZ, camera::StartAngleZ);  // a press alone turns nothing
    form.FormMouseMove(form.OGLPanel1, ssLeft, 120, 110);
    // Horizontal movement turns AngleZ and vertical movement AngleX, at 0.3 degrees a pixel: 20
    // pixels give -45 + 6 = -39, and 10 pixels give -45 + 3 = -42.
    const float z = camera::DragAngle(camera::StartAngleZ, 100, 120), x = camera::DragAngle(camera::StartAngleX, 100, 110);
    EXPECT_EQ(form.AngleZ, z);
    EXPECT_EQ(form.AngleX, x);
    form.FormMouseUp(form.OGLPanel1, TMouseButton::mbLeft, 0, 120, 110);
    EXPECT_FALSE(form.Dragging);
    // A move of 180 pixels or more after the release must leave both angles where the drag ended.
    form.FormMouseMove(form.OGLPanel1, 0, 300, 300);
    EXPECT_EQ(form.AngleZ, z);
    EXPECT_EQ(form.AngleX, x);
}

TEST_F(ViewerForm, SavingThePictureWithoutAContextSaysThatThereIsNone)
{
    try {
        // The handler's exception passes through Click to the caller. Saving must not be left
        // running nor the menu item disabled, or no further attempt could be made.
        form.Zapiszobraz1->Click();
        FAIL() << "no error";
    } catch (const platform::Exception& error) {
        EXPECT_EQ(error.what(), TOGLPanelCycle::NoContextMessage());
    }
    EXPECT_FALSE(form.Saving.Running());
    EXPECT_TRUE(form.Zapiszobraz1->Enabled());
}

}  // namespace
