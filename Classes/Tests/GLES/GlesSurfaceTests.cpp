// The OpenGL ES surfaces on a real context of the host: the buffers each combination of formats,
// multisampling and target size makes, the present's resolve, discards and blit, the context guards, and
// the extension answers that follow the current context. Runs on ES 3 and on a real ES 2.0 context.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/Kavra/CMVideoSampling.h"
#include "Classes/Kavra/CameraCapture.h"
#include "Classes/Kavra/CVTextureCache.h"
#include "Classes/Kavra/DisplayManager.h"
#include "Platform/Host/Screen.h"
#include "Classes/Kavra/GlesHelper.h"
#include "Platform/Host/GLContext.h"
#include "Platform/Host/View.h"
#include "Runtime/iOS/WebCamFrames.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"
#include "Runtime/GfxDevice/OpenGLES/GLExtensions.h"
#include "Runtime/GfxDevice/Tests/Support/GLCallCounter.h"

// The framebuffer calls of the present, in order.
namespace
{
// A local static is built on first use, so the log is ready even for a wrapper that runs before
// the test body. It is shared by the wrappers and the present test, which empties it before it
// starts recording.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}
// Gates the log alone; the wrapped calls reach the driver either way. The present test raises it
// around the two present steps, so the binds, blits and discards of building the buffers stay out
// of the expected list.
bool s_Recording = false;
// Whatever is neither the read nor the draw target is written as "fb", which for a valid call is
// GL_FRAMEBUFFER.
std::string TargetName(GLenum target)
{
    return target == GL_READ_FRAMEBUFFER ? "read" : target == GL_DRAW_FRAMEBUFFER ? "draw" : "fb";
}
} // namespace

// C linkage keeps these names unmangled, which the linker's --wrap option needs: a call to glX
// from other objects then lands in __wrap_glX, and __real_glX reaches the driver's function.
extern "C"
{
void __real_glBlitFramebuffer(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
void __real_glInvalidateFramebuffer(GLenum, GLsizei, const GLenum*);
void __real_glBindFramebuffer(GLenum, GLuint);

// The log takes the upper source corner as the size, which holds while the source rectangle starts
// at 0,0. A whole-screen resolve is written as "blit 64x48".
void __wrap_glBlitFramebuffer(GLint x0, GLint y0, GLint x1, GLint y1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                              GLbitfield mask, GLenum filter)
{
    if (s_Recording)
        Calls().push_back("blit " + std::to_string(x1) + "x" + std::to_string(y1));
    __real_glBlitFramebuffer(x0, y0, x1, y1, dx0, dy0, dx1, dy1, mask, filter);
}
// Records the target and the number of attachments, not which ones they are, so a test on this log
// pins the count and the order of discards.
void __wrap_glInvalidateFramebuffer(GLenum target, GLsizei count, const GLenum* attachments)
{
    if (s_Recording)
        Calls().push_back("invalidate " + TargetName(target) + " " + std::to_string(count));
    __real_glInvalidateFramebuffer(target, count, attachments);
}
// Binds pass straight through and are not logged, so the expected lists hold blits and discards
// without the binds between them.
void __wrap_glBindFramebuffer(GLenum target, GLuint name)
{
    __real_glBindFramebuffer(target, name);
}
}

namespace
{
// 3, or 2 under the ES 2.0 override.
int Level()
{
    // The first character alone decides: "2.0" gives 2, while "3.1" or an unset variable gives 3.
    // The result picks the context's version, the surface's api field and the expectations that
    // differ between the two levels.
    const char* value = std::getenv("MESA_GLES_VERSION_OVERRIDE");
    return value != nullptr && value[0] == '2' ? 2 : 3;
}

// Reads one property by binding the renderbuffer. The binding is left at 0 rather than restored,
// and a failed query leaves the answer 0.
GLint RenderbufferParameter(GLuint renderbuffer, GLenum name)
{
    GLint value = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return value;
}

// Returns the object name on an attachment point, or 0 when nothing is attached; 0 is not a name
// GL hands out, so the two cases can't be confused. The framebuffer stays bound afterwards.
GLint AttachedName(GLuint framebuffer, GLenum attachment)
{
    GLint type = GL_NONE;
    GLint value = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // ES 2 answers only the type of an empty attachment.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // In ES 2, asking an empty attachment for its name is an INVALID_ENUM error, so the type is
    // looked at first and the name keeps its 0.
    if (type != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &value);
    return value;
}

// Leaves the framebuffer bound, as AttachedName and ReadPixel do. Code that draws after one of
// these helpers has to bind its own target again.
GLenum Status(GLuint framebuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

// GL_RGBA with GL_UNSIGNED_BYTE is a pair ES accepts for normalised colour buffers. The
// framebuffer must be single-sampled, since glReadPixels on a multisampled one is an error; the
// tests therefore read the resolved screen buffer.
void ReadPixel(GLuint framebuffer, int x, int y, unsigned char rgba[4])
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// Gives each test a fresh layer and surface on one long-lived context. A test picks formats and
// sizes through Build, or fills the surface itself, and TearDown checks that no GL error line was
// printed meanwhile.
class GlesSurfaces : public ::testing::Test
{
protected:
    // Runs once for this suite and again for the derived VideoCaches suite, which inherits it. The
    // static context is found on the second run and used again, so both suites work on the same GL
    // objects and state.
    static void SetUpTestSuite()
    {
        KavraSetHostGraphics(true);
        // One context for every suite of the process.
        if (s_Context == nullptr)
            s_Context = GLContext::Create(Level());
        ASSERT_NE(s_Context, nullptr);
        // The context has to be current before the capability flags are set and before a test
        // issues its first GL call.
        ASSERT_TRUE(GLContext::SetCurrent(s_Context));
        SetGLESCapabilityFlags(Level());
    }

    // A layer of 32 x 24 points at scale 2.0 makes a drawable of 64 x 48 pixels, the same numbers
    // as systemWidth and systemHeight. Change one of them and the others have to follow.
    void SetUp() override
    {
        ASSERT_NE(s_Context, nullptr);
        layer = HostLayer();
        layer.className = "CAEAGLLayer";
        layer.boundsWidth = 32;
        layer.boundsHeight = 24;
        layer.contentsScale = 2.0;
        surface = KavraDisplaySurfaceGLES();
        surface.api = Level();
        surface.layer = &layer;
        surface.context = s_Context;
        surface.systemWidth = 64;
        surface.systemHeight = 48;
        // Taken as a baseline, so TearDown judges this test alone and not errors counted earlier
        // in the process.
        errorsBefore = GetGLESErrorCount();
    }

    // The order of the four steps matters: depth is attached to the framebuffer the engine draws
    // into, which may be the multisampled or the target one, so these come first, and the engine
    // surfaces are registered over finished buffers. With half set the target is 32 x 24;
    // otherwise it equals the 64 x 48 screen and no target framebuffer is expected.
    void Build(bool color32, bool depth24, int samples, bool half)
    {
        surface.use32BitColor = color32;
        surface.use24BitDepth = depth24;
        // Without multisampling support the request drops to 0, so the same test body also runs on
        // ES 2.
        surface.msaaSampleCount = hasMultisample ? samples : 0;
        surface.targetWidth = half ? 32 : 64;
        surface.targetHeight = half ? 24 : 48;
        SetUpSystemBuffersGLES(&surface);
        SetUpTargetBuffersGLES(&surface);
        SetUpDepthBufferGLES(&surface);
        RegisterEngineSurfacesGLES(&surface);
    }

    // Also runs after tests that already tore their buffers down, so the tear-down calls must
    // accept a surface whose names are 0.
    void TearDown() override
    {
        TearDownTargetBuffersGLES(&surface);
        TearDownDepthBufferGLES(&surface);
        TearDownSystemBuffersGLES(&surface);
        ReleaseEngineSurfacesGLES(&surface);
        EXPECT_EQ(GetGLESErrorCount(), errorsBefore) << "an OpenGLES error line was printed";
        // A test may leave another context current; the next one relies on finding the suite's
        // context here.
        GLContext::SetCurrent(s_Context);
    }

    static GLContext* s_Context;
    HostLayer layer;
    KavraDisplaySurfaceGLES surface{};
    int errorsBefore = 0;
};
// Static in the base fixture, so GlesSurfaces and VideoCaches see the same pointer.
GLContext* GlesSurfaces::s_Context = nullptr;

// Walks the 16 combinations of two colour formats, two depth formats, two sample counts and two
// target sizes. One surface is used throughout, so each round must leave it empty for the next.
TEST_F(GlesSurfaces, EveryCombinationMakesCompleteBuffersOfItsFormats)
{
    // ES 2 on Mesa has packed depth-stencil and discards, and no multisample extension.
    EXPECT_EQ(hasMultisample, Level() == 3);
    EXPECT_TRUE(hasPackedDepthStencil);
    EXPECT_TRUE(hasDiscardFramebuffer);
    for (bool color32 : {true, false})
        for (bool depth24 : {true, false})
            for (int samples : {0, 4})
                for (bool half : {false, true})
                {
                    SCOPED_TRACE(testing::Message() << "color32 " << color32 << " depth24 " << depth24 << " samples "
                                                    << samples << " half " << half);
                    Build(color32, depth24, samples, half);
                    // On ES 2 the rounds that ask for 4 samples are built with 0, and are expected
                    // to look like the plain ones.
                    const bool multisampled = samples == 4 && Level() == 3;
                    EXPECT_EQ(surface.msaaFB != 0, multisampled);
                    EXPECT_EQ(surface.targetFB != 0, half);
                    EXPECT_EQ(surface.targetRT != 0, half);
                    // The engine draws into the first that exists of the multisampled, target and
                    // screen framebuffers. With 4 samples and a half-size target on ES 3 the three
                    // exist together and the multisampled one is chosen.
                    const GLuint engineFB = multisampled ? surface.msaaFB : half ? surface.targetFB : surface.systemFB;
                    EXPECT_EQ(Status(engineFB), GLenum(GL_FRAMEBUFFER_COMPLETE));
                    EXPECT_EQ(Status(surface.systemFB), GLenum(GL_FRAMEBUFFER_COMPLETE));
                    // The screen's buffer: the layer's drawable, bounds x scale, in the colour format.
                    EXPECT_EQ(RenderbufferParameter(surface.systemColorRB, GL_RENDERBUFFER_INTERNAL_FORMAT),
                              GLint(color32 ? 0x8058 : 0x8D62));
                    // 32 points x 2.0 = 64 and 24 x 2.0 = 48. The screen buffer keeps this size
                    // even when the target is half as large.
                    EXPECT_EQ(RenderbufferParameter(surface.systemColorRB, GL_RENDERBUFFER_WIDTH), 64);
                    EXPECT_EQ(RenderbufferParameter(surface.systemColorRB, GL_RENDERBUFFER_HEIGHT), 48);
                    EXPECT_EQ(layer.colorFormatRGB565, !color32);
                    EXPECT_TRUE(layer.opaque);
                    // Depth at the target size, on the framebuffer the engine draws into; stencil only packed.
                    EXPECT_EQ(RenderbufferParameter(surface.depthRB, GL_RENDERBUFFER_INTERNAL_FORMAT),
                              GLint(depth24 ? 0x88F0 : 0x81A5));
                    EXPECT_EQ(RenderbufferParameter(surface.depthRB, GL_RENDERBUFFER_WIDTH), half ? 32 : 64);
                    EXPECT_EQ(AttachedName(engineFB, GL_DEPTH_ATTACHMENT), GLint(surface.depthRB));
                    // With 24-bit depth one renderbuffer sits on both the depth and the stencil
                    // point; the other depth format leaves the stencil point empty.
                    EXPECT_EQ(AttachedName(engineFB, GL_STENCIL_ATTACHMENT), depth24 ? GLint(surface.depthRB) : 0);
                    // When the engine draws elsewhere, the screen framebuffer just receives the
                    // picture, so it carries no depth.
                    if (engineFB != surface.systemFB)
                    {
                        EXPECT_EQ(AttachedName(surface.systemFB, GL_DEPTH_ATTACHMENT), 0);
                    }
                    if (multisampled)
                    {
                        // Colour and depth need the same sample count, or the framebuffer is
                        // incomplete.
                        EXPECT_EQ(RenderbufferParameter(surface.msaaColorRB, GL_RENDERBUFFER_SAMPLES), 4);
                        EXPECT_EQ(RenderbufferParameter(surface.depthRB, GL_RENDERBUFFER_SAMPLES), 4);
                    }
                    // The engine's surfaces: separate screen surfaces only when it draws elsewhere.
                    EXPECT_NE(surface.engineColorBuffer, nullptr);
                    EXPECT_EQ(surface.systemColorBuffer != nullptr, engineFB != surface.systemFB);
                    // The names are copied first, because the tear-down sets the surface's fields
                    // to 0 and they could not be checked afterwards.
                    const GLuint made[] = {surface.systemColorRB, surface.depthRB, surface.msaaColorRB};
                    TearDownTargetBuffersGLES(&surface);
                    TearDownDepthBufferGLES(&surface);
                    TearDownSystemBuffersGLES(&surface);
                    // msaaColorRB is 0 in rounds without multisampling, and 0 names no object, so
                    // it is skipped.
                    for (GLuint name : made)
                        if (name != 0)
                        {
                            EXPECT_FALSE(glIsRenderbuffer(name)) << name;
                        }
                    // The OR is 0 just when each of the four names is 0.
                    EXPECT_EQ(surface.systemFB | surface.targetFB | surface.msaaFB | surface.depthRB, 0u);
                }
}

// Takes the same path as Build, but by hand, because these sample counts, target sizes and the
// missing packed format are outside what Build offers. Each case is also presented once, so a GL
// error there shows up in TearDown.
TEST_F(GlesSurfaces, OddInputsStillMakeCompleteBuffers)
{
    struct Case
    {
        int samples;
        int targetWidth;
        int targetHeight;
        bool packed;
    };
    // Three and eight samples; a target larger than the screen; 24-bit depth without packed stencil.
    const Case cases[] = {{3, 64, 48, true}, {8, 64, 48, true}, {0, 128, 96, true}, {0, 64, 48, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "samples " << c.samples << " target " << c.targetWidth << " packed "
                                        << c.packed);
        // This flag is global and outlives the test, so it is set back at the end of each round.
        // The checks in the loop are EXPECTs, which don't leave the loop before that reset.
        hasPackedDepthStencil = c.packed;
        surface.use32BitColor = true;
        surface.use24BitDepth = true;
        // On ES 2 the first two cases both become 0 samples and differ in nothing else.
        surface.msaaSampleCount = hasMultisample ? c.samples : 0;
        surface.targetWidth = uint32_t(c.targetWidth);
        surface.targetHeight = uint32_t(c.targetHeight);
        SetUpSystemBuffersGLES(&surface);
        SetUpTargetBuffersGLES(&surface);
        SetUpDepthBufferGLES(&surface);
        RegisterEngineSurfacesGLES(&surface);
        const GLuint engineFB =
            surface.msaaFB != 0 ? surface.msaaFB : surface.targetFB != 0 ? surface.targetFB : surface.systemFB;
        EXPECT_EQ(Status(engineFB), GLenum(GL_FRAMEBUFFER_COMPLETE));
        if (surface.msaaFB != 0)
        {
            // At most what the context offers.
            GLint maxSamples = 0;
            // GL_MAX_SAMPLES is no ES 2 query; it is asked inside the branch that has a
            // multisampled framebuffer. If 8 samples are requested and the context offers 4, the
            // surface's own count must have been lowered to 4 or less.
            glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
            EXPECT_LE(surface.msaaSampleCount, maxSamples);
            // GL may allocate more samples than requested, for instance 4 for a request of 3, so
            // this is a lower bound. Depth must have ended up with the same real count as colour.
            EXPECT_GE(RenderbufferParameter(surface.msaaColorRB, GL_RENDERBUFFER_SAMPLES), surface.msaaSampleCount);
            EXPECT_EQ(RenderbufferParameter(surface.depthRB, GL_RENDERBUFFER_SAMPLES),
                      RenderbufferParameter(surface.msaaColorRB, GL_RENDERBUFFER_SAMPLES));
        }
        EXPECT_EQ(RenderbufferParameter(surface.depthRB, GL_RENDERBUFFER_INTERNAL_FORMAT),
                  GLint(c.packed ? 0x88F0 : 0x81A6));
        // Without the packed format depth stays 24-bit but stands alone, so the stencil point must
        // be empty.
        EXPECT_EQ(AttachedName(engineFB, GL_STENCIL_ATTACHMENT), c.packed ? GLint(surface.depthRB) : 0);
        PreparePresentGLES(&surface);
        PresentSurfaceGLES(&surface);
        TearDownTargetBuffersGLES(&surface);
        TearDownDepthBufferGLES(&surface);
        TearDownSystemBuffersGLES(&surface);
        hasPackedDepthStencil = true;
    }
}

// Clears the engine's framebuffer to red, presents it, then checks the order of the calls and that
// the red arrived in the screen buffer.
TEST_F(GlesSurfaces, PresentResolvesDiscardsInOrderAndShowsTheScreenBuffer)
{
    Build(true, true, 4, false);
    // The frame the engine drew: a clear of the framebuffer it draws into.
    const GLuint engineFB = surface.msaaFB != 0 ? surface.msaaFB : surface.systemFB;
    glBindFramebuffer(GL_FRAMEBUFFER, engineFB);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Emptied here because the log outlives a test, and recording starts after the clear so that
    // just the present is seen.
    Calls().clear();
    s_Recording = true;
    PreparePresentGLES(&surface);
    PresentSurfaceGLES(&surface);
    s_Recording = false;
    if (Level() == 3)
    {
        // A discard leaves the contents undefined, so the multisampled colour must survive until
        // the blit has resolved it. The log pins one discard on the read framebuffer before the
        // blit and two on the combined target after it.
        EXPECT_EQ(Calls(), (std::vector<std::string>{"invalidate read 2", "blit 64x48", "invalidate fb 3",
                                                     "invalidate fb 2"}));
    }
    else
    {
        EXPECT_TRUE(Calls().empty()) << "ES 2 discards through the extension";
    }
    unsigned char rgba[4] = {};
    // The pixel is read after the present, so the discards must have spared the colour of the
    // screen buffer. Red 255 with green 0 tells the clear colour from white or an untouched
    // buffer.
    ReadPixel(surface.systemFB, 10, 10, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(layer.presentedFrames, 1);
}

// Draws a white triangle on black with 4 samples and looks for grey along its edge. Without a real
// resolve the screen buffer would hold just 0 and 255.
TEST_F(GlesSurfaces, AMultisampledEdgeResolvesToIntermediateValues)
{
    if (Level() != 3)
        GTEST_SKIP() << "no multisampling on ES 2";
    Build(true, false, 4, false);
    // A triangle covering the lower-left half: its diagonal edge crosses pixel centres partly.
    const char* vs = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    GLuint program = glCreateProgram();
    for (auto [type, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}})
    {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // A shader deleted while attached is merely marked; it goes away with the program below.
        glDeleteShader(shader);
    }
    // An attribute location takes effect at the next link, so it is bound before glLinkProgram.
    // The draw then relies on "p" being 0.
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    glUseProgram(program);
    const float triangle[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
    // With no buffer bound, the pointer below is read as an address in client memory. The array
    // has to stay alive until the draw call.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, triangle);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.msaaFB);
    glViewport(0, 0, 64, 48);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The context is shared with later tests, so the attribute array and the program are switched
    // off again.
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    // The resolve is part of the prepare step, so the screen buffer can be read without
    // presenting.
    PreparePresentGLES(&surface);
    std::vector<unsigned char> pixels(64 * 48 * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.systemFB);
    glReadPixels(0, 0, 64, 48, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int partial = 0;
    // Looks at the red byte of each pixel. The diagonal of a 64 x 48 grid passes through 64 + 48 -
    // 16 = 96 pixels, so more than 10 partly covered ones is a loose bound that doesn't depend on
    // the sample positions.
    for (size_t i = 0; i < pixels.size(); i += 4)
        partial += pixels[i] > 0 && pixels[i] < 255;
    EXPECT_GT(partial, 10);
    EXPECT_EQ(pixels[0], 255);                    // inside
    // Row 0 is the bottom row, so index 0 is the lower left corner; (47 * 64 + 63) * 4 = 12284 is
    // the upper right one, across the diagonal.
    EXPECT_EQ(pixels[(47 * 64 + 63) * 4], 0);     // outside
}

// Builds and presents while a different context is current than the one stored in the surface. The
// surface functions may switch for their own work, but the caller must find its context again.
TEST_F(GlesSurfaces, GuardsKeepTheCallersContext)
{
    GLContext* other = GLContext::Create(Level(), s_Context);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->sharegroup(), s_Context->sharegroup());
    ASSERT_TRUE(GLContext::SetCurrent(other));
    Build(true, true, 0, true);
    PreparePresentGLES(&surface);
    PresentSurfaceGLES(&surface);
    EXPECT_EQ(GLContext::Current(), other);
    // The surface's objects live in its own context, shared with the other one (one sharegroup).
    EXPECT_TRUE(glIsRenderbuffer(surface.systemColorRB));
    // The other context is made non-current before it is deleted.
    GLContext::SetCurrent(s_Context);
    delete other;
}

// Gives two contexts different extension strings and asks in each. An answer remembered from the
// first context and not refreshed on the switch would make the GL_FIRST_one check in the second
// fail.
TEST_F(GlesSurfaces, ExtensionAnswersFollowTheCurrentContext)
{
    GLContext* first = GLContext::Create(Level(), s_Context);
    GLContext* second = GLContext::Create(Level(), s_Context);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(GLContext::SetCurrent(first));
    SetGLStringAnswer(GL_EXTENSIONS, "GL_FIRST_one");
    EXPECT_TRUE(QueryGLExtension("GL_FIRST_one"));
    ASSERT_TRUE(GLContext::SetCurrent(second));
    SetGLStringAnswer(GL_EXTENSIONS, "GL_SECOND_one");
    EXPECT_TRUE(QueryGLExtension("GL_SECOND_one"));
    EXPECT_FALSE(QueryGLExtension("GL_FIRST_one"));
    // Removes the planted strings, so the checks below see the driver's own list again.
    ClearGLAnswers();
    GLContext::SetCurrent(s_Context);
    delete first;
    delete second;
    // The driver's own answer again in the first context.
    EXPECT_EQ(QueryGLExtension("GL_APPLE_framebuffer_multisample"), false);
    EXPECT_TRUE(QueryGLExtension("GL_EXT_discard_framebuffer"));
}

// The video texture caches over the main display's context.
class VideoCaches : public GlesSurfaces
{
protected:
    // The base set-up comes first, because it makes the shared context and turns host graphics on.
    // The display manager is dropped and the screens reset before a new 32 x 24 screen at scale 2
    // is connected, so the main display is built for that screen.
    void SetUp() override
    {
        GlesSurfaces::SetUp();
        DisplayManager::Release();
        Screen::ResetScreens();
        Screen::Connect(1, 32, 24, 2.0f);
        main = DisplayManager::Instance()->mainDisplay();
        ASSERT_NE(main, nullptr);
        main->initRendering();
        ASSERT_NE(main->surface(), nullptr);
        // The main display draws with the suite's context.
        madeContext = main->surfaceGLES()->context;
        main->surfaceGLES()->context = s_Context;
    }
    // The display gets its own context back before it is released, so that the suite's context is
    // not released with it. The null checks cover a SetUp that stopped at one of its ASSERTs.
    void TearDown() override
    {
        if (main != nullptr && main->surface() != nullptr)
            main->surfaceGLES()->context = madeContext;
        DisplayManager::Release();
        Screen::ResetScreens();
        // A failure code planted by a test stays in force until it is reset here.
        SetCacheTextureFailureForTests(0);
        GlesSurfaces::TearDown();
    }
    DisplayConnection* main = nullptr;
    void* madeContext = nullptr;
};

// Follows one frame from a pixel buffer through the texture cache to a read-back, with an odd size
// that forces row padding. The live object count at both ends shows that the record gave up each
// object it took.
TEST_F(VideoCaches, ABGRAFrameReadsBackAsRGBAWithPaddedRowsAndIsNotFlipped)
{
    const int live = LiveCacheObjectCount();
    CMVideoSampling sampling;
    StartVideoSampling(&sampling);
    ASSERT_NE(sampling.cvTextureCache, nullptr);
    // 3 x 2 pixels: rows padded to 64 bytes; the top row blue-green, the bottom row red.
    void* image = NewCacheCompatiblePixelBuffer(3, 2);
    CVPixelBuffer* pixels = GetPixelBuffer(image);
    ASSERT_NE(pixels, nullptr);
    // Three pixels take 3 x 4 = 12 bytes, but a row occupies 64, so the second row starts at byte
    // 64. Code that assumed tight rows would read padding for the bottom row.
    EXPECT_EQ(pixels->bytesPerRow, 64u);
    for (int x = 0; x < 3; ++x)
    {
        uint8_t* top = pixels->bytes + x * 4;
        uint8_t* bottom = pixels->bytes + pixels->bytesPerRow + x * 4;
        // The bytes are in B, G, R, A order, so 200, 100, 0 here has to read back as R 0, G 100, B
        // 200.
        const uint8_t bgraTop[4] = {200, 100, 0, 255};
        const uint8_t bgraBottom[4] = {0, 0, 250, 255};
        std::copy(bgraTop, bgraTop + 4, top);
        std::copy(bgraBottom, bgraBottom + 4, bottom);
    }
    CMSampleBuffer sample{image};
    int width = 0;
    int height = 0;
    const uintptr_t handle = SampleVideoFrame(&sampling, &sample, &width, &height);
    ReleaseCacheObject(image); // the record keeps its own reference
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(LastVideoFrameTexture(&sampling), handle);
    EXPECT_FALSE(CacheTextureIsFlipped(sampling.cvTextureCacheTexture));
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, GLuint(handle));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &filter);
    EXPECT_EQ(filter, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Read back through a framebuffer: row 0 is the buffer's first row.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(handle), 0);
    unsigned char rgba[8] = {};
    // ES need not let a BGRA texture be drawn into; where the framebuffer is incomplete, the
    // colours are left unchecked.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glReadPixels(0, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba + 4);
        EXPECT_EQ((std::vector<int>(rgba, rgba + 8)), (std::vector<int>{0, 100, 200, 255, 250, 0, 0, 255}));
    }
    glDeleteFramebuffers(1, &framebuffer);
    glGetError();
    // The caller's reference to the image is already gone, so this must drop the record's last one
    // along with the texture and the cache.
    StopVideoSampling(&sampling);
    EXPECT_EQ(sampling.cvTextureCache, nullptr);
    EXPECT_EQ(LiveCacheObjectCount(), live);
}

// The frames of the engine's camera: (texture, record) of the last one.
uintptr_t s_CameraTexture = 0;
void* s_CameraRecord = nullptr;
// Runs as the engine's frame handler and keeps the latest pair, which the camera test reads after
// turning the session.
void RecordCameraFrame(uintptr_t texture, WebCamFrameRecord* record)
{
    s_CameraTexture = texture;
    s_CameraRecord = record;
}

// Runs a capture session by hand, turn by turn, and compares each pixel of the delivered texture
// with the generator's picture for frame 1.
TEST_F(VideoCaches, ACameraFrameReadsBackAsTheSyntheticPicture)
{
    ResetCaptureDevices();
    SetWebCamFrameArrivedHandler(&RecordCameraFrame);
    const int live = LiveCacheObjectCount();
    WebCamFrameRecord* record = reinterpret_cast<WebCamFrameRecord*>(uintptr_t(0x40));
    void* controller = KavraCameraCaptureInit(0, 352, 288, 30, record);
    ASSERT_NE(controller, nullptr);
    KavraCameraCaptureStart(controller);
    // The test drives the session itself, so the number of the delivered frame is known and
    // doesn't depend on real time.
    CaptureSession& session = *static_cast<CameraCaptureController*>(controller)->captureSession();
    // Frame 0 made in the first turn, frame 1 in the third, handed over in the fourth.
    for (int64_t turn = 0; turn < 4; ++turn)
        session.Turn(turn);
    ASSERT_NE(s_CameraTexture, 0u);
    EXPECT_EQ(s_CameraRecord, record);
    EXPECT_FALSE(KavraCameraCaptureIsFlipped(controller));
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(s_CameraTexture), 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    std::vector<unsigned char> rgba(352u * 288u * 4u);
    glReadPixels(0, 0, 352, 288, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    // The texture's row 0 is the buffer's first (top) row; BGRA reads back as RGBA.
    int wrong = 0;
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 352; ++x)
        {
            const CameraPixel expected = SyntheticCameraPixel(352, 288, 1, x, y);
            const unsigned char* got = &rgba[(size_t(y) * 352 + size_t(x)) * 4];
            // Mismatches are counted and checked once, so a swapped channel gives one failure
            // instead of up to 101376.
            wrong += got[0] != expected.r || got[1] != expected.g || got[2] != expected.b || got[3] != expected.a;
        }
    EXPECT_EQ(wrong, 0);
    // Frame 1: the first block of the bits is white, the second black.
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[(size_t(0) * 352 + 20) * 4], 0);
    KavraCameraCaptureStop(controller);
    // Stopping must give back the frame's texture and buffer as well as the cache.
    EXPECT_EQ(LiveCacheObjectCount(), live);
    SetWebCamFrameArrivedHandler(nullptr);
    ResetCaptureDevices();
}

// A good frame comes first, so the failed one has an old image and texture to replace. The record
// must then hold the new image and no texture, and report handle 0 rather than the stale one.
TEST_F(VideoCaches, AFailedTextureGivesHandleZeroAndKeepsTheNewImage)
{
    CMVideoSampling sampling;
    StartVideoSampling(&sampling);
    void* image = NewCacheCompatiblePixelBuffer(4, 4);
    CMSampleBuffer sample{image};
    ASSERT_NE(SampleVideoFrame(&sampling, &sample, nullptr, nullptr), 0u);
    void* next = NewCacheCompatiblePixelBuffer(4, 4);
    CMSampleBuffer nextSample{next};
    SetCacheTextureFailureForTests(-6661);
    testing::internal::CaptureStdout();
    EXPECT_EQ(SampleVideoFrame(&sampling, &nextSample, nullptr, nullptr), 0u);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661"), std::string::npos);
    EXPECT_EQ(sampling.cvImageBuffer, next);
    EXPECT_EQ(sampling.cvTextureCacheTexture, nullptr);
    EXPECT_EQ(LastVideoFrameTexture(&sampling), 0u);
    ReleaseCacheObject(image);
    ReleaseCacheObject(next);
    // Stopping a record that was never sampled releases only the cache.
    CMVideoSampling unused;
    StartVideoSampling(&unused);
    StopVideoSampling(&unused);
    StopVideoSampling(&sampling);
}

TEST_F(VideoCaches, TheMetalAccessorUnderOpenGLESIsAnAssertionFailure)
{
    // This style starts the test program anew for the child instead of continuing from a bare
    // fork, which matters when a graphics driver may have threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(GetMetalTextureFromCVTextureCache(nullptr), "KavraSelectedRenderingAPI\\(\\) == apiMetal");
}

// A missing main context must give a null cache and a printed error, not a crash.
TEST_F(VideoCaches, WithoutAMainContextTheCacheIsNotMade)
{
    main->surfaceGLES()->context = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(NewVideoTextureCache(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error at CVOpenGLESTextureCacheCreate: "), std::string::npos);
    main->surfaceGLES()->context = s_Context;
}
} // namespace
