// Pixel formats: what an OpenGL context made from a descriptor really has.

#include "platform/pixelformat.h"

#include <QOpenGLContext>
#include <QWindow>

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

// The descriptor the OpenGL panels use, with the buffers changed per case.
platform::PixelFormatDescriptor Descriptor(bool doubleBuffered, std::uint8_t depth, std::uint8_t stencil)
{
    platform::PixelFormatDescriptor pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = platform::PFD_DRAW_TO_WINDOW | platform::PFD_SUPPORT_OPENGL |
                  (doubleBuffered ? platform::PFD_DOUBLEBUFFER : 0);
    pfd.iPixelType = platform::PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cRedBits = pfd.cGreenBits = pfd.cBlueBits = pfd.cAlphaBits = 8;
    pfd.cDepthBits = depth;
    pfd.cStencilBits = stencil;
    pfd.iLayerType = platform::PFD_MAIN_PLANE;
    return pfd;
}

TEST(PixelFormat, ContextGetsTheBuffersTheDescriptorAsksFor)
{
    const struct {
        bool doubleBuffered;
        std::uint8_t depth, stencil;
    } cases[] = {
        {true, 16, 1},  // the panels' own
        {true, 24, 8},
        {false, 24, 0},
        {false, 16, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "double " << c.doubleBuffered << ", depth "
                                        << int(c.depth) << ", stencil " << int(c.stencil));
        const QSurfaceFormat format = platform::ToSurfaceFormat(Descriptor(c.doubleBuffered, c.depth, c.stencil));
        QWindow window;
        window.setSurfaceType(QSurface::OpenGLSurface);
        window.setFormat(format);
        window.resize(32, 32);
        window.create();
        QOpenGLContext context;
        context.setFormat(format);
        ASSERT_TRUE(context.create());
        ASSERT_TRUE(context.makeCurrent(&window));

        GLint depth = -1, stencil = -1, red = -1;
        GLboolean doubleBuffered = GL_FALSE;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        glGetIntegerv(GL_RED_BITS, &red);
        glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));  // compatibility profile: these exist
        EXPECT_GE(depth, c.depth);
        EXPECT_GE(stencil, c.stencil);
        EXPECT_GE(red, 8);
        EXPECT_EQ(doubleBuffered == GL_TRUE, c.doubleBuffered);

        // The fixed pipeline is there: immediate mode and display lists work.
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glBegin(GL_POINTS);
        glVertex2f(0, 0);
        glEnd();
        glEndList();
        EXPECT_TRUE(glIsList(list));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        context.doneCurrent();
    }
}

}  // namespace
