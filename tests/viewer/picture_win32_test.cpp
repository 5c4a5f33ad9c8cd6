// The viewer's picture drawn on Windows: the model's lists with the label font built in a Win32
// panel's context (WGL on Mesa under Wine), the scene drawn and read back as the picture file,
// and the settled frame put back from the picture kept in a framebuffer.

#include "platform/win32/oglpanel.h"
#include "viewer/commandline.h"
#include "viewer/modellists.h"
#include "viewer/picture.h"
#include "viewer/scene.h"

#include "windows_win32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ViewerPicture, TheStartViewDrawsInAWin32PanelAndItsSettledFrameIsPutBackUnchanged)
{
    const TSnapshotRequest view;  // the window's start: its panel's size, sliders and camera
    testsupport::TopWindow window(view.Width, view.Height);
    TOGLPanel panel(window.Handle(), 0, 0, view.Width, view.Height);
    ASSERT_FALSE(panel.ContextFailed()) << panel.ContextFailureText();
    TViewerModel model;
    CreateViewerModel(model, panel.DC());
    ASSERT_TRUE(model.LabelFont && model.LabelFont->Ready) << "no label glyphs";
    ASSERT_NE(model.CylinderList, 0u);

    TSceneInputs in;
    in.Width = view.Width;
    in.Height = view.Height;
    in.Distance = model.Distance;
    in.AngleZ = model.AngleZ;
    in.AngleX = model.AngleX;
    in.TrackBar1 = view.Sliders[0];
    in.TrackBar2 = view.Sliders[1];
    in.TrackBar3 = view.Sliders[2];
    in.TrackBar4 = view.Sliders[3];
    SetUpScene();
    TSceneFrames frames;
    DrawPicture(frames, model, in);
    const std::string second = DrawPicture(frames, model, in);
    ASSERT_EQ(second.size(), 54u + size_t(view.Width) * size_t(view.Height) * 3);

    // The apparatus on the white background.
    size_t drawn = 0;
    for (size_t i = 54; i + 2 < second.size(); i += 3)
        drawn += second.compare(i, 3, "\xff\xff\xff") != 0;
    const double share = double(drawn) / double(size_t(view.Width) * size_t(view.Height));
    EXPECT_GT(share, 0.1) << "drawn share " << share;
    EXPECT_LT(share, 0.9) << "drawn share " << share;

    const std::string third = DrawPicture(frames, model, in);
    EXPECT_TRUE(frames.LastReused()) << "the settled frame was drawn again, not kept";
    EXPECT_NE(frames.KeptFramebuffer(), 0u);
    EXPECT_TRUE(third == second) << "the kept picture differs from the frame it was kept from";
}

}  // namespace
