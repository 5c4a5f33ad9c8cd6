// What the viewer window builds at creation, on a real Mesa context under Xvfb: the label font,
// the camera, the five lists with their names, the calls compiled into each list (recorded on
// their way to OpenGL), and that replaying a list leaves the state as it was.

#include "glrecorder.h"
#include "panelwindow.h"
#include "ui.h"

#include "platform/fltk/oglpanel.h"
#include "platform/offscreengl.h"
#include "viewer/model.h"
#include "viewer/modellists.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace viewer;

namespace {

// Runs CreateViewerModel on a real OpenGL context while glrecorder notes the calls, then compares
// the calls inside each display list with those its shape should make. SetUp builds the model in a
// window that is not yet shown, keeps the recording, then shows the window and makes its context
// current for the test bodies. Compiled cuts one list out of the recording, and Expected states
// the same calls from the plain geometry. Other tests replay the lists and read the OpenGL state
// back, or build the model without a window or without a context.
class ViewerModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<testsupport::PanelWindow<TOGLPanel>>(320, 240);
        panel = window->panel;
        // As in the window: the model is built before the window is first shown.
        glrecorder::Start();
        CreateViewerModel(model, panel->DC());
        recorded = glrecorder::Stop();
        window->Show();
        // A fatal assertion inside a called function ends only that function, so a failure in Show
        // has to be asked for here to stop SetUp.
        ASSERT_FALSE(HasFatalFailure());
        // The test bodies call OpenGL directly, and those calls act on whichever context is
        // current.
        ASSERT_TRUE(panel->DC().Context->MakeCurrent());
    }

    // Declared before the model and therefore destroyed after it, so the context still exists when
    // the model goes.
    std::unique_ptr<testsupport::PanelWindow<TOGLPanel>> window;
    TOGLPanel* panel = nullptr;
    TViewerModel model;
    std::vector<TGLCall> recorded;

    // The calls between glNewList(list, ...) and its glEndList.
    std::vector<TGLCall> Compiled(GLuint list) const
    {
        std::vector<TGLCall> inside;
        bool in = false;
        for (const TGLCall& c : recorded) {
            if (c.Name == "glNewList" && c.Args[0] == list) {
                // GL_COMPILE only stores the calls; GL_COMPILE_AND_EXECUTE would also draw while
                // the model is being built.
                EXPECT_EQ(c.Args[1], GL_COMPILE);
                in = true;
            } else if (c.Name == "glEndList") {
                in = false;
            } else if (in) {
                inside.push_back(c);
            }
        }
        return inside;
    }
};

// The calls a shape makes when compiled: its primitives' calls as they are stated.
std::vector<TGLCall> Expected(const TShape& shape)
{
    std::vector<TGLCall> calls;
    for (const TPrimitive& p : shape) {
        calls.push_back({"glBegin", {double(p.Mode == TPrimitive::TriangleFan ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP)}});
        for (const TCall& c : p.Calls) {
            // A float converts to double without loss, so the comparison with the recorded
            // arguments can be exact.
            const std::vector<double> v{c.Value.x, c.Value.y, c.Value.z};
            switch (c.Kind) {
            // ByArray selects the entry point that takes a pointer. The values are the same either
            // way, but the recorded name differs and is compared too.
            case TCall::Normal: calls.push_back({p.ByArray ? "glNormal3fv" : "glNormal3f", v}); break;
            case TCall::Colour: calls.push_back({"glColor3f", v}); break;
            case TCall::Vertex: calls.push_back({p.ByArray ? "glVertex3fv" : "glVertex3f", v}); break;
            }
        }
        calls.push_back({"glEnd", {}});
    }
    return calls;
}

int Count(const std::vector<TGLCall>& calls, const std::string& prefix)
{
    int n = 0;
    // rfind with position 0 matches only at the start of the name, so "glVertex" counts both
    // glVertex3f and glVertex3fv.
    for (const TGLCall& c : calls)
        n += c.Name.rfind(prefix, 0) == 0;
    return n;
}

// The state a list must not change.
struct TState {
    std::array<GLfloat, 4> colour{};
    std::array<GLfloat, 16> modelView{}, projection{};
    // One entry for each capability listed in Read; the two must stay the same length, since the
    // loop there runs over the list.
    std::array<GLboolean, 6> enabled{};
    std::array<GLfloat, 4> diffuse{};
    GLint listBase = 0, matrixMode = 0;

    static TState Read()
    {
        TState s;
        glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelView.data());
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
        const GLenum caps[] = {GL_LIGHTING, GL_CULL_FACE, GL_BLEND, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_COLOR_MATERIAL};
        for (size_t i = 0; i < std::size(caps); ++i)
            s.enabled[i] = glIsEnabled(caps[i]);
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, s.diffuse.data());
        glGetIntegerv(GL_LIST_BASE, &s.listBase);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        return s;
    }
    // Compares member by member and exactly. No tolerance is needed, because a list that leaves a
    // value alone returns the same bits.
    bool operator==(const TState&) const = default;
};

}  // namespace

TEST_F(ViewerModelTest, SetsTheFontAndTheCamera)
{
    // Fatal, because the lines below dereference the font.
    ASSERT_TRUE(model.LabelFont);
    EXPECT_TRUE(model.LabelFont->Ready);
    EXPECT_EQ(platform::FontFamily(model.LabelFont->Font), "DejaVu Sans");
    EXPECT_FALSE(platform::FontBold(model.LabelFont->Font));
    EXPECT_EQ(model.Distance, 20.0f);
    EXPECT_EQ(model.AngleZ, -45.0f);
    EXPECT_EQ(model.AngleX, -45.0f);
}

TEST(ViewerModel, WithoutAContextOnlyTheCameraIsSet)
{
    TViewerModel model;
    glrecorder::Start();
    // An empty TPanelDC carries no context. The camera must still be set, while the list names
    // stay 0, which OpenGL never gives to a list.
    CreateViewerModel(model, TPanelDC{});
    EXPECT_TRUE(glrecorder::Stop().empty());
    EXPECT_FALSE(model.LabelFont);
    EXPECT_EQ(model.CylinderList, 0u);
    EXPECT_EQ(model.Distance, 20.0f);
    EXPECT_EQ(model.AngleZ, -45.0f);
}

TEST(ViewerModel, ContextWithoutADisplayHoldsTheSameListsAndLetsThemGoAtItsEnd)
{
    std::vector<TGLCall> offscreen;
    {
        // Held by pointer so that it can be ended while the model is still alive; as a plain local
        // declared first it would outlast the model.
        auto context = std::make_unique<platform::TOffscreenGL>(64, 48);
        TViewerModel model;
        glrecorder::Start();
        CreateViewerModel(model, TPanelDC{nullptr, context.get()});
        offscreen = glrecorder::Stop();
        ASSERT_TRUE(model.LabelFont && model.LabelFont->Ready);
        EXPECT_TRUE(glIsList(model.BeamList));
        // The context ends first: the model forgets its names instead of deleting them in
        // whatever context comes next.
        context.reset();
        EXPECT_EQ(model.BeamList, 0u);
        EXPECT_EQ(model.LabelFont->ListBase, 0u);
        EXPECT_FALSE(model.LabelFont->Ready);
    }
    testsupport::PanelWindow<TOGLPanel> window(64, 48);
    TViewerModel model;
    glrecorder::Start();
    CreateViewerModel(model, window.panel->DC());
    // The recordings contain the list names as arguments of glNewList, so equality also means that
    // both new contexts gave out the same names.
    EXPECT_TRUE(glrecorder::Stop() == offscreen);
}

TEST_F(ViewerModelTest, ListNamesFollowTheFontsListsInOrder)
{
    const GLuint lists[] = {model.CylinderList, model.SensorArcList, model.LightArcList,
                            model.SurfaceList, model.BeamList};
    // A fresh context: the font takes the first 255 names, the model the next five.
    EXPECT_EQ(model.CylinderList, model.LabelFont->ListBase + 255);
    EXPECT_EQ(model.LightArcList, model.SensorArcList + 1);
    for (size_t i = 0; i < std::size(lists); ++i) {
        EXPECT_TRUE(glIsList(lists[i])) << i;
        if (i > 0) {
            EXPECT_EQ(lists[i], lists[i - 1] + 1) << i;
        }
    }
}

TEST_F(ViewerModelTest, ListsHoldOnlyTheirPrimitivesCalls)
{
    // A new generator repeats the draws the model's surface was made from, so the surface can be
    // compared point by point.
    TRandom random;
    const TSurfaceGrid grid(random);
    const struct {
        const char* name;
        GLuint list;
        TShape shape;
        int vertices, colours;
    } cases[] = {
        {"cylinder", model.CylinderList, UnitCylinder(), 262, 0},
        {"sensor arc", model.SensorArcList, HalfRing(6.0f, 6.5f), 520, 0},
        {"light arc", model.LightArcList, HalfRing(7.0f, 7.5f), 520, 0},
        {"surface", model.SurfaceList, SurfaceWithRim(grid), 10172, 0},
        {"beam", model.BeamList, LightCone(), 3900, 3900},
    };
    const std::set<std::string> allowed{"glBegin", "glEnd", "glNormal3f", "glNormal3fv",
                                        "glVertex3f", "glVertex3fv", "glColor3f"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TGLCall> inside = Compiled(c.list);
        for (const TGLCall& call : inside)
            ASSERT_TRUE(allowed.count(call.Name)) << call.Name;
        EXPECT_EQ(Count(inside, "glVertex"), c.vertices);
        EXPECT_EQ(Count(inside, "glColor"), c.colours);
        EXPECT_EQ(Count(inside, "glBegin"), static_cast<int>(c.shape.size()));
        // Compares names, order and values of the whole sequence; the counts above only help to
        // see what kind of difference there is. EXPECT_TRUE keeps a failure from printing
        // thousands of calls.
        EXPECT_TRUE(inside == Expected(c.shape));
    }
    // Nothing is drawn outside the lists while the model is built.
    bool in = false;
    // Follows the recording from start to end: between lists, no recorded call other than
    // glNewList and glEndList may appear.
    for (const TGLCall& call : recorded) {
        in = call.Name == "glNewList" ? true : call.Name == "glEndList" ? false : in;
        EXPECT_TRUE(in || call.Name == "glNewList" || call.Name == "glEndList") << call.Name;
    }
}

TEST_F(ViewerModelTest, ReplayingAListChangesNoState)
{
    const GLuint lists[] = {model.CylinderList, model.SensorArcList, model.LightArcList,
                            model.SurfaceList, model.BeamList};
    for (const GLuint list : lists) {
        // A colour other than the beam's white, so that a list which sets the colour is noticed.
        // The state is read again for each list, which keeps one list's effect out of the next
        // comparison.
        glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
        const TState before = TState::Read();
        glCallList(list);
        TState after = TState::Read();
        // The beam leaves the colour of its last vertex, white.
        if (list == model.BeamList) {
            EXPECT_EQ(after.colour, (std::array<GLfloat, 4>{1, 1, 1, 1}));
            // The expected change is taken out, so the comparison below still covers the matrices,
            // capabilities, material and list settings for the beam. The alpha checked above is 1
            // because glColor3f sets it so.
            after.colour = before.colour;
        }
        EXPECT_TRUE(after == before) << list;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(ViewerModelTest, ListsEndWithTheLastNormalOfTheirShape)
{
    // The normals are compiled into the lists: after replaying one, the current normal is
    // the last normal its shape sends.
    const struct {
        GLuint list;
        TShape shape;
    } cases[] = {{model.CylinderList, UnitCylinder()}, {model.SensorArcList, HalfRing(6.0f, 6.5f)},
                 {model.BeamList, LightCone()}};
    for (const auto& c : cases) {
        // A normal put in place beforehand, so that a list which sends none leaves this one behind
        // and fails the comparison.
        glNormal3f(0.1f, 0.2f, 0.3f);
        glCallList(c.list);
        // Overwritten by each normal in turn, so after the loops it holds the last one in sending
        // order, across all primitives of the shape.
        TVec3 last;
        for (const TPrimitive& p : c.shape)
            for (const TCall& call : p.Calls)
                if (call.Kind == TCall::Normal)
                    last = call.Value;
        GLfloat n[3];
        glGetFloatv(GL_CURRENT_NORMAL, n);
        EXPECT_EQ((TVec3{n[0], n[1], n[2]}), last) << c.list;
    }
}
