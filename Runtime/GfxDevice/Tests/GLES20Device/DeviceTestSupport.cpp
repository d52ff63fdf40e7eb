/*
 * Puts a recording layer between the device under test and the GL driver, and builds the fixture
 * on which the device tests run. Each __wrap_ function appends a name and some integer arguments
 * to one of two process-wide lists, then forwards to its __real_ twin; state calls and draw-path
 * calls go to separate lists so tests can count them apart. The fixture installs the shell and
 * image services first, makes the device, registers the layer framebuffer as its back buffer and
 * ends with an empty state list. The readback helpers use the same wrapped GL functions, so pixels
 * belong outside any stretch whose calls are counted.
 */
#include "Runtime/GfxDevice/Tests/GLES20Device/DeviceTestSupport.h"

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureGLNameMap.h"

// The wrapped state calls: recorded with their integer arguments, then passed to the driver.
namespace
{
// The list is a function-local static, built on first use, so a wrapped call made during static
// initialisation elsewhere still finds a constructed vector.
std::vector<RecordedGLCall>& Calls()
{
    static std::vector<RecordedGLCall> s_Calls;
    return s_Calls;
}
// Kept apart from Calls() so a steady-state test can demand zero state calls and ten draw calls
// from the same stretch of code.
std::vector<RecordedGLCall>& DrawCalls()
{
    static std::vector<RecordedGLCall> s_Calls;
    return s_Calls;
}
// Takes four arguments at most, so slots 4 and 5 of a draw record are zero.
void RecordDraw(const char* name, int64_t a = 0, int64_t b = 0, int64_t c = 0, int64_t d = 0)
{
    DrawCalls().push_back(RecordedGLCall{name, {a, b, c, d, 0, 0}});
}
// Arguments not passed stay 0, so a 0 in a slot may be a real argument or an unused one; the
// wrapper of the call tells which.
void Record(const char* name, int64_t a = 0, int64_t b = 0, int64_t c = 0, int64_t d = 0, int64_t e = 0,
            int64_t f = 0)
{
    Calls().push_back(RecordedGLCall{name, {a, b, c, d, e, f}});
}
} // namespace

// Returns the live list, not a copy. A later wrapped call appends to it and may move its elements,
// so do not make GL calls while iterating over it.
const std::vector<RecordedGLCall>& GetRecordedGLCalls()
{
    return Calls();
}

// call.name is a std::string, so this compares text, not pointers. The name must be the whole GL
// name and must not be null.
int CountRecordedGLCalls(const char* name)
{
    int count = 0;
    for (const RecordedGLCall& call : Calls())
        count += call.name == name ? 1 : 0;
    return count;
}

// Clears the state list alone; draw records stay until ResetDrawGLCalls.
void ResetRecordedGLCalls()
{
    Calls().clear();
}

const std::vector<RecordedGLCall>& GetDrawGLCalls()
{
    return DrawCalls();
}

int CountDrawGLCalls(const char* name)
{
    int count = 0;
    for (const RecordedGLCall& call : DrawCalls())
        count += call.name == name ? 1 : 0;
    return count;
}

void ResetDrawGLCalls()
{
    DrawCalls().clear();
}

// GL leaves the variable alone when it rejects the name, so the answer is then 0. Ask only for
// names with a single value: GL_VIEWPORT, for one, writes four integers and would run past this
// variable.
GLint Integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Holds both stages in one text, picked by the VERTEX and FRAGMENT defines. _Color is its one
// ordinary parameter, which InstallColorProgram in the draw tests asserts. The scale multiplies
// alpha as well: _Color (1, 0.5, 0.25, 1) with w = 0.5 gives about (128, 64, 32, 128).
const char* const kColorScaleProgram =
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp vec4 _Color;\n"
    "uniform highp vec4 kavra_Scale;\n"
    "void main() { gl_FragColor = _Color * kavra_Scale.w; }\n"
    "#endif\n";

// The name is used with # and ## and so is not macro-expanded: the recorded text is the name as
// written in the list below. The record is made before the call is forwarded, so the list keeps
// the order in which calls were issued.
#define KAVRA_WRAP0(name)                                                                                    \
    void GL_APIENTRY __real_##name();                                                                        \
    void GL_APIENTRY __wrap_##name()                                                                         \
    {                                                                                                        \
        Record(#name);                                                                                       \
        __real_##name();                                                                                     \
    }
// The 64-bit cast keeps unsigned values positive: a stencil mask of 0xFFFFFFFF is recorded as
// 4294967295, not as -1.
#define KAVRA_WRAP1(name, T1)                                                                                \
    void GL_APIENTRY __real_##name(T1);                                                                      \
    void GL_APIENTRY __wrap_##name(T1 a)                                                                     \
    {                                                                                                        \
        Record(#name, int64_t(a));                                                                           \
        __real_##name(a);                                                                                    \
    }
// Where T2 is a pointer, as for glGenFramebuffers and glDeleteTextures, the cast records the
// address and not the names stored there.
#define KAVRA_WRAP2(name, T1, T2)                                                                            \
    void GL_APIENTRY __real_##name(T1, T2);                                                                  \
    void GL_APIENTRY __wrap_##name(T1 a, T2 b)                                                               \
    {                                                                                                        \
        Record(#name, int64_t(a), int64_t(b));                                                               \
        __real_##name(a, b);                                                                                 \
    }
#define KAVRA_WRAP3(name, T1, T2, T3)                                                                        \
    void GL_APIENTRY __real_##name(T1, T2, T3);                                                              \
    void GL_APIENTRY __wrap_##name(T1 a, T2 b, T3 c)                                                         \
    {                                                                                                        \
        Record(#name, int64_t(a), int64_t(b), int64_t(c));                                                   \
        __real_##name(a, b, c);                                                                              \
    }
#define KAVRA_WRAP4(name, T1, T2, T3, T4)                                                                    \
    void GL_APIENTRY __real_##name(T1, T2, T3, T4);                                                          \
    void GL_APIENTRY __wrap_##name(T1 a, T2 b, T3 c, T4 d)                                                   \
    {                                                                                                        \
        Record(#name, int64_t(a), int64_t(b), int64_t(c), int64_t(d));                                       \
        __real_##name(a, b, c, d);                                                                           \
    }

// C linkage keeps the names unmangled, so that the linker can match __wrap_glEnable and
// __real_glEnable with the plain symbol glEnable.
extern "C"
{
    // Only functions listed here or written out below are recorded. glUseProgram and the uniform
    // uploads are not among them; tests count those through GetGLCallCount.
    KAVRA_WRAP1(glEnable, GLenum)
    KAVRA_WRAP1(glDisable, GLenum)
    KAVRA_WRAP4(glBlendFuncSeparate, GLenum, GLenum, GLenum, GLenum)
    KAVRA_WRAP2(glBlendEquationSeparate, GLenum, GLenum)
    KAVRA_WRAP4(glColorMask, GLboolean, GLboolean, GLboolean, GLboolean)
    KAVRA_WRAP1(glDepthFunc, GLenum)
    KAVRA_WRAP1(glDepthMask, GLboolean)
    KAVRA_WRAP3(glStencilFunc, GLenum, GLint, GLuint)
    KAVRA_WRAP4(glStencilFuncSeparate, GLenum, GLenum, GLint, GLuint)
    KAVRA_WRAP3(glStencilOp, GLenum, GLenum, GLenum)
    KAVRA_WRAP4(glStencilOpSeparate, GLenum, GLenum, GLenum, GLenum)
    KAVRA_WRAP1(glStencilMask, GLuint)
    KAVRA_WRAP1(glCullFace, GLenum)
    KAVRA_WRAP1(glFrontFace, GLenum)
    KAVRA_WRAP2(glBindFramebuffer, GLenum, GLuint)
    KAVRA_WRAP4(glViewport, GLint, GLint, GLsizei, GLsizei)
    KAVRA_WRAP4(glScissor, GLint, GLint, GLsizei, GLsizei)
    KAVRA_WRAP1(glClear, GLbitfield)
    KAVRA_WRAP1(glClearStencil, GLint)
    KAVRA_WRAP0(glFinish)
    KAVRA_WRAP2(glBindTexture, GLenum, GLuint)
    KAVRA_WRAP1(glActiveTexture, GLenum)
    KAVRA_WRAP2(glGenFramebuffers, GLsizei, GLuint*)
    KAVRA_WRAP4(glFramebufferRenderbuffer, GLenum, GLenum, GLenum, GLuint)
    KAVRA_WRAP2(glDeleteTextures, GLsizei, const GLuint*)
    KAVRA_WRAP3(glTexParameteri, GLenum, GLenum, GLint)
    KAVRA_WRAP2(glPixelStorei, GLenum, GLint)

    void GL_APIENTRY __real_glDrawElements(GLenum, GLsizei, GLenum, const void*);
    // Slots are mode, count, type. The index pointer is left out, so records do not tell a buffer
    // offset from a client array.
    void GL_APIENTRY __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
    {
        RecordDraw("glDrawElements", mode, count, type);
        __real_glDrawElements(mode, count, type, indices);
    }
    void GL_APIENTRY __real_glDrawArrays(GLenum, GLint, GLsizei);
    // The count sits in slot 2 here, but in slot 1 for glDrawElements.
    void GL_APIENTRY __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
    {
        RecordDraw("glDrawArrays", mode, first, count);
        __real_glDrawArrays(mode, first, count);
    }
    void GL_APIENTRY __real_glBindBuffer(GLenum, GLuint);
    // Binds of buffer objects count as draw-path calls, so a steady-state test that finds exactly
    // one record per draw also proves that no buffer was rebound.
    void GL_APIENTRY __wrap_glBindBuffer(GLenum target, GLuint buffer)
    {
        RecordDraw("glBindBuffer", target, buffer);
        __real_glBindBuffer(target, buffer);
    }
    void GL_APIENTRY __real_glEnableVertexAttribArray(GLuint);
    void GL_APIENTRY __wrap_glEnableVertexAttribArray(GLuint index)
    {
        RecordDraw("glEnableVertexAttribArray", index);
        __real_glEnableVertexAttribArray(index);
    }
    void GL_APIENTRY __real_glDisableVertexAttribArray(GLuint);
    void GL_APIENTRY __wrap_glDisableVertexAttribArray(GLuint index)
    {
        RecordDraw("glDisableVertexAttribArray", index);
        __real_glDisableVertexAttribArray(index);
    }
    void GL_APIENTRY __real_glVertexAttribPointer(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*);
    // Stride and pointer are not recorded: two calls that differ only in these look the same in
    // the list.
    void GL_APIENTRY __wrap_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                                  GLsizei stride, const void* pointer)
    {
        RecordDraw("glVertexAttribPointer", index, size, type, normalized);
        __real_glVertexAttribPointer(index, size, type, normalized, stride, pointer);
    }
    void GL_APIENTRY __real_glGenBuffers(GLsizei, GLuint*);
    void GL_APIENTRY __wrap_glGenBuffers(GLsizei n, GLuint* buffers)
    {
        RecordDraw("glGenBuffers", n);
        __real_glGenBuffers(n, buffers);
    }
    void GL_APIENTRY __real_glDeleteBuffers(GLsizei, const GLuint*);
    // Records how many names are deleted, not which. One record can cover several names, so
    // compare slot 0 as well as the number of calls.
    void GL_APIENTRY __wrap_glDeleteBuffers(GLsizei n, const GLuint* buffers)
    {
        RecordDraw("glDeleteBuffers", n);
        __real_glDeleteBuffers(n, buffers);
    }
    void GL_APIENTRY __real_glBufferData(GLenum, GLsizeiptr, const void*, GLenum);
    // The data pointer is left out, so an allocation with null data and a full upload of the same
    // size look alike.
    void GL_APIENTRY __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
    {
        RecordDraw("glBufferData", target, size, usage);
        __real_glBufferData(target, size, data, usage);
    }
    void GL_APIENTRY __real_glBufferSubData(GLenum, GLintptr, GLsizeiptr, const void*);
    void GL_APIENTRY __wrap_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
    {
        RecordDraw("glBufferSubData", target, offset, size);
        __real_glBufferSubData(target, offset, size, data);
    }
    void GL_APIENTRY __real_glPolygonOffset(GLfloat, GLfloat);
    // Stored in thousandths, cut toward zero: -1.5 becomes -1500, while 0.0004 becomes 0.
    void GL_APIENTRY __wrap_glPolygonOffset(GLfloat a, GLfloat b)
    {
        Record("glPolygonOffset", int64_t(a * 1000.0f), int64_t(b * 1000.0f));
        __real_glPolygonOffset(a, b);
    }
    void GL_APIENTRY __real_glClearColor(GLfloat, GLfloat, GLfloat, GLfloat);
    // Only the fact of the call is recorded; the colour slots stay 0 whatever was passed.
    // glClearDepthf below does the same.
    void GL_APIENTRY __wrap_glClearColor(GLfloat a, GLfloat b, GLfloat c, GLfloat d)
    {
        Record("glClearColor");
        __real_glClearColor(a, b, c, d);
    }
    void GL_APIENTRY __real_glClearDepthf(GLfloat);
    void GL_APIENTRY __wrap_glClearDepthf(GLfloat a)
    {
        Record("glClearDepthf");
        __real_glClearDepthf(a);
    }
    void GL_APIENTRY __real_glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                         const void*);
    // Six slots cannot hold nine arguments: border, format and data are dropped, and slot 5 is the
    // type.
    void GL_APIENTRY __wrap_glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h,
                                         GLint border, GLenum format, GLenum type, const void* data)
    {
        Record("glTexImage2D", target, level, internal, w, h, type);
        __real_glTexImage2D(target, level, internal, w, h, border, format, type, data);
    }
    void GL_APIENTRY __real_glCompressedTexImage2D(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei,
                                                   const void*);
    // Slot 5 is the byte size here, where glTexImage2D keeps the type.
    void GL_APIENTRY __wrap_glCompressedTexImage2D(GLenum target, GLint level, GLenum internal, GLsizei w,
                                                   GLsizei h, GLint border, GLsizei size, const void* data)
    {
        Record("glCompressedTexImage2D", target, level, internal, w, h, size);
        __real_glCompressedTexImage2D(target, level, internal, w, h, border, size, data);
    }
    void GL_APIENTRY __real_glTexSubImage2D(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                                            const void*);
    // The target is dropped, so slot 0 is the level and the faces of a cube map cannot be told
    // apart.
    void GL_APIENTRY __wrap_glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w,
                                            GLsizei h, GLenum format, GLenum type, const void* data)
    {
        Record("glTexSubImage2D", level, x, y, w, h, format);
        __real_glTexSubImage2D(target, level, x, y, w, h, format, type, data);
    }
    void GL_APIENTRY __real_glFramebufferTexture2D(GLenum, GLenum, GLenum, GLuint, GLint);
    void GL_APIENTRY __wrap_glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget,
                                                   GLuint texture, GLint level)
    {
        Record("glFramebufferTexture2D", attachment, textarget, texture, level);
        __real_glFramebufferTexture2D(target, attachment, textarget, texture, level);
    }
    void GL_APIENTRY __real_glCopyTexSubImage2D(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei);
    // Records the source rectangle in the framebuffer; target, level and destination offset are
    // dropped.
    void GL_APIENTRY __wrap_glCopyTexSubImage2D(GLenum target, GLint level, GLint xo, GLint yo, GLint x,
                                                GLint y, GLsizei w, GLsizei h)
    {
        Record("glCopyTexSubImage2D", x, y, w, h);
        __real_glCopyTexSubImage2D(target, level, xo, yo, x, y, w, h);
    }
    void GL_APIENTRY __real_glReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    void GL_APIENTRY __wrap_glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                                         void* data)
    {
        Record("glReadPixels", x, y, w, h, format, type);
        __real_glReadPixels(x, y, w, h, format, type, data);
    }
}

namespace
{
// Copies the bytes because p may lie at an odd address, where a direct 16-bit read is undefined.
// The value is in the host's byte order, as in Store16.
uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void Store16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}
// Repeats the four bits in both halves of the byte, so 0 stays 0, 8 becomes 136 and 15 becomes
// 255. The input must be at most 15: 16 would wrap back to 16.
uint8_t Expand4(unsigned v)
{
    return uint8_t(v * 17);
}
// Clamps first, then rounds to nearest: 0.5 gives 127.5 and so 128. A NaN comes out of fmax as 0.
uint8_t FloatToByte(float f)
{
    return uint8_t(std::lround(std::fmin(std::fmax(f, 0.0f), 1.0f) * 255.0f));
}

// Unpacks one pixel to RGBA bytes, or returns false with out untouched for a format it does not
// know. The set differs from that of WriteRGBA: 2, 6, 8 and 14 can only be read, 7 can only be
// written.
bool ReadRGBA(uint32_t format, const uint8_t* p, uint8_t out[4])
{
    switch (format)
    {
    case 1:
        out[0] = out[1] = out[2] = 255;
        out[3] = p[0];
        return true;
    case 2:
    {
        // Alpha is in the top four bits: 0xF84C reads as A 255, R 136, G 68, B 204.
        const uint16_t v = Load16(p);
        out[3] = Expand4(v >> 12);
        out[0] = Expand4((v >> 8) & 15);
        out[1] = Expand4((v >> 4) & 15);
        out[2] = Expand4(v & 15);
        return true;
    }
    case 3:
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
        return true;
    case 4:
        std::memcpy(out, p, 4);
        return true;
    case 5:
        out[3] = p[0], out[0] = p[1], out[1] = p[2], out[2] = p[3];
        return true;
    case 6:
    {
        // Four floats in the order A, R, G, B, copied out because the pixel pointer need not be
        // aligned for float.
        float f[4];
        std::memcpy(f, p, 16);
        out[3] = FloatToByte(f[0]), out[0] = FloatToByte(f[1]), out[1] = FloatToByte(f[2]),
        out[2] = FloatToByte(f[3]);
        return true;
    }
    case 8:
        out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 255;
        return true;
    case 13:
    {
        const uint16_t v = Load16(p);
        // Same packing width as format 2, but with alpha in the lowest bits: 0xF84C reads as R
        // 255, G 136, B 68, A 204.
        out[0] = Expand4(v >> 12);
        out[1] = Expand4((v >> 8) & 15);
        out[2] = Expand4((v >> 4) & 15);
        out[3] = Expand4(v & 15);
        return true;
    }
    case 14:
        out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
        return true;
    default:
        return false;
    }
}

// Packs by cutting off low bits, without rounding, and returns false with p untouched for a format
// it does not know.
bool WriteRGBA(uint32_t format, const uint8_t in[4], uint8_t* p)
{
    switch (format)
    {
    case 1:
        p[0] = in[3];
        return true;
    case 3:
        p[0] = in[0], p[1] = in[1], p[2] = in[2];
        return true;
    case 4:
        std::memcpy(p, in, 4);
        return true;
    case 5:
        p[0] = in[3], p[1] = in[0], p[2] = in[1], p[3] = in[2];
        return true;
    case 7:
        // Five, six and five bits: (255, 128, 64) becomes 31, 32 and 8, packed as 0xFC08.
        Store16(p, uint16_t(((in[0] >> 3) << 11) | ((in[1] >> 2) << 5) | (in[2] >> 3)));
        return true;
    case 13:
        // Exact inverse of Expand4 for bytes it made: 136 >> 4 is 8 again, so a round trip through
        // format 13 loses nothing.
        Store16(p, uint16_t(((in[0] >> 4) << 12) | ((in[1] >> 4) << 8) | ((in[2] >> 4) << 4) | (in[3] >> 4)));
        return true;
    default:
        return false;
    }
}
} // namespace

// Converts pixel by pixel through RGBA bytes, without scaling: it walks the source size, so the
// destination must be at least as large. An unsupported format fails on the first pixel, before
// anything is written; a source without pixels succeeds whatever its format.
bool FakeImageServices::BlitImage(const ImageReference& destination, const ImageReference& source)
{
    // Recorded before the checks, so refused blits show up in the requests too.
    requests.push_back(
        Request{"blit", source.GetFormat(), destination.GetFormat(), source.GetWidth(), source.GetHeight()});
    if (!destination.IsValid() || !source.IsValid())
        return false;
    const int sourceBytes = TextureFormatBytesPerPixel(source.GetFormat());
    const int destinationBytes = TextureFormatBytesPerPixel(destination.GetFormat());
    for (int y = 0; y < source.GetHeight(); ++y)
        for (int x = 0; x < source.GetWidth(); ++x)
        {
            uint8_t rgba[4];
            if (!ReadRGBA(source.GetFormat(), source.GetRowPtr(y) + x * sourceBytes, rgba) ||
                !WriteRGBA(destination.GetFormat(), rgba, destination.GetRowPtr(y) + x * destinationBytes))
                return false;
        }
    return true;
}

// Only notes the request; the pixels stay as they were. A test that reaches this path checks that
// a flip was asked for, not its result.
void FakeImageServices::FlipImageY(const ImageReference& image)
{
    requests.push_back(
        Request{"flip", image.GetFormat(), image.GetFormat(), image.GetWidth(), image.GetHeight()});
}

void FakeImageServices::Pattern(int x, int y, uint8_t rgba[4])
{
    // Wraps at 16 pixels: x = 3 gives 48, x = 17 gives 272 and so 16 again.
    rgba[0] = uint8_t(16 * x);
    rgba[1] = uint8_t(16 * y);
    rgba[2] = 0xA5;
    rgba[3] = 0xFF;
}

bool FakeImageServices::DecompressImage(uint32_t format, int width, int height, const uint8_t*, int,
                                        int destinationWidth, int destinationHeight, uint8_t* destination)
{
    // The destination format slot carries the destination width for this kind of request, while
    // width and height are those of the source.
    requests.push_back(Request{"decompress", format, uint32_t(destinationWidth), width, height});
    for (uint32_t refused : undecodable)
        if (refused == format)
            return false;
    // Fills the destination as tightly packed RGBA and does not read the source. For a width of 8,
    // pixel (3, 2) starts at byte (2 * 8 + 3) * 4 = 76.
    for (int y = 0; y < destinationHeight; ++y)
        for (int x = 0; x < destinationWidth; ++x)
            Pattern(x, y, destination + (size_t(y) * size_t(destinationWidth) + size_t(x)) * 4);
    return true;
}

void GLES20DeviceTest::SetUp()
{
    GLTest::SetUp();
    // The skip returns from here with device still null. GoogleTest runs TearDown even then, so
    // DestroyDevice and SetUp of derived fixtures must cope with a null device.
    if (!IsES2())
        GTEST_SKIP() << "the ES 2.0 device runs on an ES 2.0 context";
    // The services are in place before MakeDevice, so device creation already runs with them.
    lossShell.api = 2;
    SetGfxShellServices(&lossShell);
    SetGfxImageServices(&images);
    MakeDevice();
}

// Shared by SetUp and RemakeDevice. ASSERT_NE leaves only this method, not its caller, so a failed
// creation is seen by others as a null device.
void GLES20DeviceTest::MakeDevice()
{
    ScopedLogCapture quiet;
    device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
    ASSERT_NE(device, nullptr);
    // The surface functions below take no device argument, so the new device is made the global
    // one first.
    SetGfxDevice(device);
    const GLuint layer = EglTestContext::Get().GetLayerFramebuffer();
    backColor = CreateColorSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight, true,
                                        1, true);
    backDepth = CreateDepthSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight, true,
                                        1, true);
    // Ties both surface records to the layer framebuffer before they are handed over as the back
    // buffer.
    RegisterSurfaceFramebufferGLES2(backColor, backDepth, layer);
    SetBackbufferSurfacesGLES2(backColor, backDepth);
    GfxRect whole;
    whole.width = EglTestContext::kWidth;
    whole.height = EglTestContext::kHeight;
    device->SetViewport(whole);
    // The hand-over's clear request is consumed by the first bind, before any test draws.
    device->BeforeDrawCall(false);
    // Makes set-up calls invisible to the test. The draw list is not cleared here and may hold
    // records of earlier tests, so a test that counts draws resets it itself.
    ResetRecordedGLCalls();
}

// Does nothing without a device, and clears its pointers, so it may run twice. The surface records
// go before the device they were made under.
void GLES20DeviceTest::DestroyDevice()
{
    if (device == nullptr)
        return;
    SetGfxDevice(nullptr);
    DestroySurfaceRecordGLES2(backColor);
    DestroySurfaceRecordGLES2(backDepth);
    backColor = backDepth = nullptr;
    delete device;
    device = nullptr;
}

// Replaces device, backColor and backDepth: copies of the old pointers dangle afterwards. State
// that a derived SetUp gave the old device, such as matrices, is not set again.
void GLES20DeviceTest::RemakeDevice()
{
    DestroyDevice();
    MakeDevice();
}

void GLES20DeviceTest::TearDown()
{
    // The device goes first, while the GL context still exists; the base class is torn down last.
    DestroyDevice();
    if (m_Program != 0)
        glDeleteProgram(m_Program);
    m_Program = 0;
    // images is a member of this fixture, so the global pointer must not outlast the test.
    SetGfxImageServices(nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    GLTest::TearDown();
}

void GLES20DeviceTest::ReadPixel(int x, int y, uint8_t rgba[4])
{
    // RGBA with unsigned bytes is the pair that ES 2.0 accepts for any normalised colour buffer.
    // Row 0 is the bottom row.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void GLES20DeviceTest::ReadBackBuffer(int x, int y, uint8_t rgba[4])
{
    // The binding is changed behind the device's back, so it must be put back: otherwise the
    // device would go on drawing into the layer while believing another framebuffer is bound.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

void GLES20DeviceTest::ReadTexture(GLuint texture, GLenum target, int x, int y, uint8_t rgba[4])
{
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // For a cube map, target is one face. The texture must be usable as a colour attachment, since
    // an incomplete framebuffer makes glReadPixels fail and leaves rgba unwritten.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, 0);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
}

// Builds its program on the first call and keeps it in m_Program until TearDown. The sampling
// parameters it sets stay on the texture afterwards.
void GLES20DeviceTest::DrawTextureToBackBuffer(GLuint texture)
{
    if (m_Program == 0)
    {
        // Turns clip positions into texture coordinates: -1 becomes 0 and 1 becomes 1, so the
        // picture fills the target once.
        const char* vs =
            "attribute vec2 p; varying vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, "
            "0.0, 1.0); }";
        const char* fs =
            "precision mediump float; varying vec2 uv; uniform sampler2D t; void main() { gl_FragColor = "
            "texture2D(t, uv); }";
        const GLuint v = glCreateShader(GL_VERTEX_SHADER);
        const GLuint f = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(v, 1, &vs, nullptr);
        glShaderSource(f, 1, &fs, nullptr);
        glCompileShader(v);
        glCompileShader(f);
        m_Program = glCreateProgram();
        glAttachShader(m_Program, v);
        glAttachShader(m_Program, f);
        // Takes effect only at link time, so it must come before glLinkProgram; the quad is fed
        // through attribute 0.
        glBindAttribLocation(m_Program, 0, "p");
        glLinkProgram(m_Program);
        // The shaders are still attached, so GL only marks them and frees them together with the
        // program.
        glDeleteShader(v);
        glDeleteShader(f);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    glViewport(0, 0, EglTestContext::kWidth, EglTestContext::kHeight);
    // Whatever the device left enabled could drop or blend pixels of the copy, so these tests and
    // the colour mask are set outright.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(m_Program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Makes textures without mip maps complete, since the default minification filter needs them.
    // Clamping does the same for sizes that are not powers of two, which ES 2.0 cannot repeat.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glUniform1i(glGetUniformLocation(m_Program, "t"), 0);
    static const float quad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    // With a buffer bound, GL would take the address of quad as an offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    // GL state changed under the device.
    device->InvalidateState();
    // Unit 0 now holds the texture bound above. Its record is reset too, so that a later
    // SetTexture is not skipped as unchanged.
    device->GetState().units[0].Reset();
}
