// Before any OpenGL header: the framebuffer object functions belong to OpenGL 3.0.
#define GL_GLEXT_PROTOTYPES
#include "viewer/snapshot.h"

#include "platform/errors.h"
#include "platform/savefile.h"
#include "platform/terminaltext.h"
#include "viewer/unit1.h"

#include <QOpenGLContext>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QWindow>

#include <GL/gl.h>
#include <GL/glext.h>

#include <stdexcept>
#include <memory>

namespace {

// A colour and depth target of the panel's formats, bound for drawing and reading while it lives.
class TTarget {
public:
    TTarget(int Width, int Height, int DepthBits)
    {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
        if (Width > largest || Height > largest)
            throw platform::Exception("picture larger than " + std::to_string(largest) +
                                      " pixels on a side is not supported here");
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(2, renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        // The same depth precision as the panel's window, so the picture is the same.
        glRenderbufferStorage(GL_RENDERBUFFER, DepthBits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8,
                              Width, Height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, DepthBits <= 16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                                  GL_RENDERBUFFER, renderbuffers[1]);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw platform::Exception("no off-screen drawing target of " + std::to_string(Width) + "x" +
                                      std::to_string(Height) + " pixels");
    }
    ~TTarget()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, renderbuffers);
        glDeleteFramebuffers(1, &framebuffer);
    }
    TTarget(const TTarget&) = delete;
    TTarget& operator=(const TTarget&) = delete;

private:
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {0, 0};
};

}  // namespace

int RunSnapshot(const TSnapshotRequest& Request, std::ostream& Errors)
{
    try {
        TForm1 form;
        const TPanelDC& dc = form.OGLPanel1->DC();
        if (!dc.Context || !dc.Context->isValid() || !dc.Context->makeCurrent(dc.Surface))
            throw platform::Exception("no OpenGL rendering context (is there a display? Xvfb will do)");

        form.TrackBar1->setValue(Request.Sliders[0]);
        form.TrackBar2->setValue(Request.Sliders[1]);
        form.TrackBar3->setValue(Request.Sliders[2]);
        form.TrackBar4->setValue(Request.Sliders[3]);
        form.Distance = Request.Distance;
        form.AngleZ = Request.AngleZ;
        form.AngleX = Request.AngleX;

        // Drawn where the window draws, so that the picture is the one on the screen to the last
        // bit: the back buffer of the panel's own window, laid out at the asked size but never
        // put on the screen. Where the platform gives that window no buffer of its own (Qt's
        // offscreen platform), an off-screen target of the panel's formats stands in.
        std::unique_ptr<TTarget> target;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            form.setAttribute(Qt::WA_DontShowOnScreen);
            form.show();
            form.resize(Request.Width + form.Panel1->width(),
                        Request.Height + form.height() - form.centralWidget()->height());
            form.centralWidget()->layout()->activate();
            QCoreApplication::processEvents();
        }
        dc.Context->makeCurrent(dc.Surface);
        if (form.OGLPanel1->DrawablePixels() != QSize(Request.Width, Request.Height)) {
            // Framebuffer objects belong to OpenGL 3.0.
            if (dc.Context->format().version() < qMakePair(3, 0) &&
                !dc.Context->hasExtension("GL_ARB_framebuffer_object"))
                throw platform::Exception("OpenGL without off-screen drawing targets");
            target = std::make_unique<TTarget>(Request.Width, Request.Height, dc.Context->format().depthBufferSize());
        }

        // A window's buffer holds its top row first, and OpenGL rasterises into it upside down;
        // the off-screen target is drawn the same way (upper left origin), so that every pixel
        // comes out as on the screen. Without that way of drawing, a few edge pixels may differ.
        const bool topRowFirst = target && (dc.Context->format().version() >= qMakePair(4, 5) ||
                                            dc.Context->hasExtension("GL_ARB_clip_control"));
        if (topRowFirst)
            glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);

        form.OGLPanel1UstawienieRC(form.OGLPanel1);
        // The first frame lights the parts before the light arm from the set-up's direction;
        // the second one as every later frame on the screen.
        form.DrawPicture(Request.Width, Request.Height, topRowFirst);
        const std::string picture = form.DrawPicture(Request.Width, Request.Height, topRowFirst);
        if (topRowFirst)
            glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        target.reset();
        platform::SaveToFile(Request.File, picture);
        return 0;
    } catch (const std::exception& error) {
        // The file's name comes from the command line: shown so that it cannot drive the terminal.
        const std::string message = platform::DisplayText(platform::ErrorMessage(error));
        Errors << "Zoraridaradav: " << platform::TerminalMessage(message, {Request.File}) << "\n";
        return 1;
    }
}
