/*
 * Logs chosen GL calls for the ES 3.0 device tests and builds and tears down the device they run
 * on. Each __wrap_ function appends the call's name and integer arguments to one process-wide
 * list, then forwards the call to its __real_ partner. Tests clear that list, run device code and
 * read back what was added. The fixture half wraps the layer's two renderbuffers as the device's
 * back buffer, and its raw GL helpers draw and read pixels without going through the device's own
 * draw path.
 */
#include "Runtime/GfxDevice/Tests/GLES30Device/DeviceTestSupportGLES30.h"

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"
#include "Runtime/GfxDevice/Tests/Support/LayerDrawable.h"

namespace
{
// The list is a function-local static, so it is constructed on first use, even if a wrapped call
// comes before this unit's other statics are set up.
std::vector<FramebufferCallGLES30>& FramebufferCalls()
{
    static std::vector<FramebufferCallGLES30> s_Calls;
    return s_Calls;
}
template <class T> void RecordList(const char* name, GLsizei count, const T* values)
{
    FramebufferCallGLES30 call{name, {}};
    // A null pointer or a count of zero or less records the call with an empty value list, so the
    // call itself still counts.
    for (GLsizei i = 0; i < count && values != nullptr; ++i)
        call.values.push_back(int64_t(values[i]));
    FramebufferCalls().push_back(call);
}
} // namespace

// Returns the live list, not a snapshot: later wrapped calls extend it and a reset empties it, so
// copy whatever must survive either.
const std::vector<FramebufferCallGLES30>& GetFramebufferCallsGLES30()
{
    return FramebufferCalls();
}

// Copies the values of each call whose name matches by content, in call order. A call recorded
// without values still yields an empty entry, so the outer size is the number of calls.
std::vector<std::vector<int64_t>> FramebufferCallValuesGLES30(const char* name)
{
    std::vector<std::vector<int64_t>> out;
    for (const FramebufferCallGLES30& call : FramebufferCalls())
        if (call.name == name)
            out.push_back(call.values);
    return out;
}

void ResetFramebufferCallsGLES30()
{
    FramebufferCalls().clear();
}

// Widens the enums to the recorder's element type so the two compare directly:
// List({GL_COLOR_ATTACHMENT0}) gives {36064}.
std::vector<int64_t> List(std::initializer_list<GLenum> values)
{
    return std::vector<int64_t>(values.begin(), values.end());
}

// The linker's symbol wrapping sends references to glX to __wrap_glX and resolves __real_glX to
// the library's function. It matches plain symbol names, hence the C linkage. Recording comes
// before forwarding, so a call that GL rejects is listed too.
extern "C"
{
    void GL_APIENTRY __real_glInvalidateFramebuffer(GLenum, GLsizei, const GLenum*);
    void GL_APIENTRY __wrap_glInvalidateFramebuffer(GLenum target, GLsizei count, const GLenum* attachments)
    {
        RecordList("glInvalidateFramebuffer", count, attachments);
        __real_glInvalidateFramebuffer(target, count, attachments);
    }
    void GL_APIENTRY __real_glDrawBuffers(GLsizei, const GLenum*);
    void GL_APIENTRY __wrap_glDrawBuffers(GLsizei count, const GLenum* buffers)
    {
        RecordList("glDrawBuffers", count, buffers);
        __real_glDrawBuffers(count, buffers);
    }
    void GL_APIENTRY __real_glDeleteFramebuffers(GLsizei, const GLuint*);
    void GL_APIENTRY __wrap_glDeleteFramebuffers(GLsizei count, const GLuint* names)
    {
        RecordList("glDeleteFramebuffers", count, names);
        __real_glDeleteFramebuffers(count, names);
    }
    void GL_APIENTRY __real_glDeleteRenderbuffers(GLsizei, const GLuint*);
    void GL_APIENTRY __wrap_glDeleteRenderbuffers(GLsizei count, const GLuint* names)
    {
        RecordList("glDeleteRenderbuffers", count, names);
        __real_glDeleteRenderbuffers(count, names);
    }
    void GL_APIENTRY __real_glBindBufferBase(GLenum, GLuint, GLuint);
    void GL_APIENTRY __wrap_glBindBufferBase(GLenum target, GLuint index, GLuint buffer)
    {
        const int64_t values[3] = {target, index, buffer};
        RecordList("glBindBufferBase", 3, values);
        __real_glBindBufferBase(target, index, buffer);
    }
    void GL_APIENTRY __real_glBlitFramebuffer(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield,
                                              GLenum);
    void GL_APIENTRY __wrap_glBlitFramebuffer(GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g,
                                              GLint h, GLbitfield mask, GLenum filter)
    {
        // The filter is forwarded but not recorded, so the list cannot tell a nearest blit from a
        // linear one.
        const int64_t values[9] = {a, b, c, d, e, f, g, h, int64_t(mask)};
        RecordList("glBlitFramebuffer", 9, values);
        __real_glBlitFramebuffer(a, b, c, d, e, f, g, h, mask, filter);
    }
    void GL_APIENTRY __real_glTexImage3D(GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum,
                                         GLenum, const void*);
    void GL_APIENTRY __wrap_glTexImage3D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h,
                                         GLsizei d, GLint border, GLenum format, GLenum type,
                                         const void* data)
    {
        // Only the level, internal format and size are kept; target, border, format, type and data
        // are passed on unrecorded.
        const int64_t values[5] = {level, internal, w, h, d};
        RecordList("glTexImage3D", 5, values);
        __real_glTexImage3D(target, level, internal, w, h, d, border, format, type, data);
    }
}

namespace
{
GLuint LinkProgram(const char* vs, const char* fs)
{
    const GLuint v = glCreateShader(GL_VERTEX_SHADER);
    const GLuint f = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(v, 1, &vs, nullptr);
    glShaderSource(f, 1, &fs, nullptr);
    glCompileShader(v);
    glCompileShader(f);
    const GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    // Attribute locations take effect at link time, so this must precede glLinkProgram. Location 0
    // is the one DrawFullScreen feeds.
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    // A shader still attached is only flagged for deletion and goes away with the program, so the
    // caller has just the program to delete.
    glDeleteShader(v);
    glDeleteShader(f);
    return program;
}

void DrawFullScreen(GLuint program)
{
    static const float quad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glUseProgram(program);
    // With no array buffer bound, the pointer below is read as a client memory address; with one
    // bound it would be taken as an offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
}
} // namespace

void GLES30DeviceTest::SetUp()
{
    GLTest::SetUp();
    // The skip returns from this function only and leaves device null. A derived SetUp carries on
    // after it, and TearDown still runs, so both have to cope with a null device.
    if (IsES2())
        GTEST_SKIP() << "the ES 3.0 device runs on an ES 3 context";
    shell3.api = 3;
    SetGfxShellServices(&shell3);
    SetGfxImageServices(&images);
    m_RigColor = LayerRenderbuffer(GL_COLOR_ATTACHMENT0);
    m_RigDepth = LayerRenderbuffer(GL_DEPTH_ATTACHMENT);
    MakeDevice();
}

void GLES30DeviceTest::MakeDevice()
{
    ScopedLogCapture quiet;
    device = static_cast<GfxDeviceGLES30*>(CreateGfxDeviceGLES30());
    // A failed assertion leaves only MakeDevice, so callers continue with a null device.
    ASSERT_NE(device, nullptr);
    SetGfxDevice(device);
    backColor = CreateColorSurfaceGLES30(nullptr, 0, m_RigColor, EglTestContext::kWidth,
                                         EglTestContext::kHeight, true, 1, true);
    backDepth = CreateDepthSurfaceGLES30(nullptr, 0, m_RigDepth, EglTestContext::kWidth,
                                         EglTestContext::kHeight, true, 1, true);
    RegisterSurfaceFramebufferGLES30(backColor, backDepth, EglTestContext::Get().GetLayerFramebuffer());
    SetBackbufferSurfacesGLES30(backColor, backDepth);
    GfxRect whole;
    whole.width = EglTestContext::kWidth;
    whole.height = EglTestContext::kHeight;
    device->SetViewport(whole);
    // Cleared last, so the calls made while building the device do not show up in a test's counts.
    ResetRecordedGLCalls();
    ResetFramebufferCallsGLES30();
}

// Does nothing without a device, so a test may call it before TearDown does. The surfaces go while
// the device still exists, and the global pointer is cleared before the object is deleted.
void GLES30DeviceTest::DestroyDevice()
{
    if (device == nullptr)
        return;
    DestroySurfaceGLES30(backColor);
    DestroySurfaceGLES30(backDepth);
    backColor = backDepth = nullptr;
    SetGfxDevice(nullptr);
    delete device;
    device = nullptr;
}

// Wraps the same two renderbuffer names again in new surfaces. Copies of device, backColor or
// backDepth taken earlier are stale afterwards, and both call records start empty.
void GLES30DeviceTest::RemakeDevice()
{
    DestroyDevice();
    MakeDevice();
}

void GLES30DeviceTest::TearDown()
{
    DestroyDevice();
    for (GLuint* program : {&m_TextureProgram, &m_ColorProgram})
    {
        if (*program != 0)
            glDeleteProgram(*program);
        *program = 0;
    }
    // The fake image services are a member of this fixture, so the global pointer must not outlive
    // it.
    SetGfxImageServices(nullptr);
    SetGfxDeviceCapsOverrideForTests(nullptr);
    // The draw buffer list belongs to the bound framebuffer object, so the layer framebuffer has
    // to be bound before its list is set back to the colour attachment.
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    const GLenum color = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &color);
    GLTest::TearDown();
}

void GLES30DeviceTest::ReadBackBuffer(int x, int y, uint8_t rgba[4])
{
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    // One RGBA byte pixel fills exactly the four bytes of rgba. No pixel pack buffer may be bound,
    // or the pointer would be taken as an offset into it.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

void GLES30DeviceTest::ReadTexture(GLuint texture, GLenum target, int x, int y, uint8_t rgba[4])
{
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, 0);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Rebinding comes before the delete, because deleting a bound framebuffer resets the binding
    // to 0. The delete goes through the wrapper too, so a read inside a measured stretch adds to
    // the record.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
}

void GLES30DeviceTest::DrawTextureToBackBuffer(GLuint texture)
{
    // Linked on first use and kept until TearDown. The shader maps positions -1..1 to texture
    // coordinates 0..1, so the texture's first row lands at the bottom.
    if (m_TextureProgram == 0)
        m_TextureProgram = LinkProgram(
            "attribute vec2 p; varying vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, "
            "1.0); }",
            "precision mediump float; varying vec2 uv; uniform sampler2D t; void main() { gl_FragColor = "
            "texture2D(t, uv); }");
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    glViewport(0, 0, EglTestContext::kWidth, EglTestContext::kHeight);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Nearest filtering without mipmaps lets a texture that has only level 0 be sampled. These
    // parameters stay set on the caller's texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glUseProgram(m_TextureProgram);
    glUniform1i(glGetUniformLocation(m_TextureProgram, "t"), 0);
    DrawFullScreen(m_TextureProgram);
    device->InvalidateState();
}

// With w at 1 the depth is already a normalized device coordinate: under the default depth range,
// 0 is stored as 0.5. Framebuffer, viewport and tests stay as the caller set them, and unlike
// DrawTextureToBackBuffer this does not invalidate the device's state.
void GLES30DeviceTest::DrawQuad(float depth, const float rgba[4])
{
    if (m_ColorProgram == 0)
        m_ColorProgram =
            LinkProgram("attribute vec2 p; uniform float z; void main() { gl_Position = vec4(p, z, 1.0); }",
                        "precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }");
    // glUniform calls write to the program in use, so it has to be current before the depth and
    // colour are set.
    glUseProgram(m_ColorProgram);
    glUniform1f(glGetUniformLocation(m_ColorProgram, "z"), depth);
    glUniform4fv(glGetUniformLocation(m_ColorProgram, "c"), 1, rgba);
    DrawFullScreen(m_ColorProgram);
}
