#define GL_GLEXT_PROTOTYPES
#include "glpanel/keptpicture.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Copies a Width x Height area from one framebuffer to another, keeping the bindings.
void Blit(GLuint source, GLuint target, int width, int height)
{
    GLint drawn = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawn));
}

}  // namespace

bool TKeptPicture::Resize(int Width, int Height)
{
    if (failed)
        return false;
    if (framebuffer != 0 && width == Width && height == Height)
        return true;
    // A picture no framebuffer of the context could hold is not kept, and the old one is given
    // back rather than kept beside it.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (Width <= 0 || Height <= 0 || Width > largest || Height > largest) {
        buffers.Release();
        return false;
    }
    if (framebuffer == 0) {
        if (!buffers.TieToCurrent([this](bool Current) {
                if (Current) {
                    glDeleteFramebuffers(1, &framebuffer);
                    glDeleteRenderbuffers(1, &colour);
                }
                framebuffer = colour = 0;
                width = height = 0;
            }))
            return false;
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colour);
    }
    GLint drawn = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawn));
    if (!complete) {
        buffers.Release();
        failed = true;
        return false;
    }
    width = Width;
    height = Height;
    return true;
}

void TKeptPicture::CopyTo(unsigned Target) const
{
    Blit(framebuffer, Target, width, height);
}

void TKeptPicture::CopyFrom(unsigned Source)
{
    Blit(Source, framebuffer, width, height);
}

void TKeptPicture::Forget()
{
    buffers.Release();
    failed = false;
}
