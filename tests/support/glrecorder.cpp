/*
 * Defines OpenGL functions that note their name and arguments and then pass the call on, so
 * drawing works the same whether recording is on or off. The functions generated by FORWARD feed
 * one shared list through Record; Start empties it and opens it, Stop closes it and hands it to
 * the caller.
 */
#include "glrecorder.h"

#include <GL/gl.h>
#include <dlfcn.h>

namespace {

// Plain globals without a lock: Start, Stop and the recorded OpenGL calls belong on one thread.
bool recording = false;
std::vector<TGLCall> calls;

template <class F>
F Real(const char* name)
{
    // RTLD_NEXT searches only the objects loaded after this one. An ordinary lookup could find the
    // function defined here, which would then call itself without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Record(const char* name, std::vector<double> args)
{
    if (recording)
        calls.push_back({name, std::move(args)});
}

}  // namespace

namespace glrecorder {
void Start()
{
    // Stop moves the list away, which leaves it in an unspecified state; clearing it here makes
    // each recording start empty.
    calls.clear();
    recording = true;
}
std::vector<TGLCall> Stop()
{
    recording = false;
    return std::move(calls);
}
}  // namespace glrecorder

// Each function records itself, then calls the library's function of the same name.
#define FORWARD(name, params, args, ...)                                  \
    extern "C" void name params                                          \
    {                                                                    \
        Record(#name, {__VA_ARGS__});                                    \
        static const auto real = Real<void(*) params>(#name);            \
        real args;                                                       \
    }

// glBegin(GL_TRIANGLES) is recorded as "glBegin" with {4}. Integer arguments need the explicit
// double(), as braces refuse a narrowing conversion, while GLfloat widens by itself. The vector
// forms copy the values, not the pointer, so a recorded call stays valid after the caller's array
// is gone. glMaterialfv and glLightfv record only their enums, because the length of the array
// depends on the parameter; calls that differ only in those values compare equal.
FORWARD(glBegin, (GLenum m), (m), double(m))
FORWARD(glEnd, (), ())
FORWARD(glNormal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)
FORWARD(glNormal3fv, (const GLfloat* v), (v), v[0], v[1], v[2])
FORWARD(glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)
FORWARD(glVertex3fv, (const GLfloat* v), (v), v[0], v[1], v[2])
FORWARD(glColor3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b), r, g, b)
FORWARD(glColor3fv, (const GLfloat* v), (v), v[0], v[1], v[2])
FORWARD(glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), r, g, b, a)
FORWARD(glColor4fv, (const GLfloat* v), (v), v[0], v[1], v[2], v[3])
FORWARD(glColor3ub, (GLubyte r, GLubyte g, GLubyte b), (r, g, b), double(r), double(g), double(b))
FORWARD(glNewList, (GLuint list, GLenum mode), (list, mode), double(list), double(mode))
FORWARD(glEndList, (), ())
FORWARD(glEnable, (GLenum c), (c), double(c))
FORWARD(glDisable, (GLenum c), (c), double(c))
FORWARD(glMaterialf, (GLenum f, GLenum p, GLfloat v), (f, p, v), double(f), double(p), v)
FORWARD(glMaterialfv, (GLenum f, GLenum p, const GLfloat* v), (f, p, v), double(f), double(p))
FORWARD(glLightfv, (GLenum l, GLenum p, const GLfloat* v), (l, p, v), double(l), double(p))
FORWARD(glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)
FORWARD(glRotatef, (GLfloat a, GLfloat x, GLfloat y, GLfloat z), (a, x, y, z), a, x, y, z)
FORWARD(glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)
FORWARD(glPushMatrix, (), ())
FORWARD(glPopMatrix, (), ())
FORWARD(glLoadIdentity, (), ())
FORWARD(glMatrixMode, (GLenum m), (m), double(m))
FORWARD(glShadeModel, (GLenum m), (m), double(m))
FORWARD(glBlendFunc, (GLenum s, GLenum d), (s, d), double(s), double(d))
FORWARD(glCullFace, (GLenum m), (m), double(m))
FORWARD(glFrontFace, (GLenum m), (m), double(m))
FORWARD(glDepthMask, (GLboolean f), (f), double(f))
FORWARD(glTexCoord2f, (GLfloat s, GLfloat t), (s, t), s, t)
FORWARD(glCallList, (GLuint l), (l), double(l))
FORWARD(glListBase, (GLuint b), (b), double(b))
FORWARD(glCallLists, (GLsizei n, GLenum type, const GLvoid* lists), (n, type, lists), double(n), double(type))
