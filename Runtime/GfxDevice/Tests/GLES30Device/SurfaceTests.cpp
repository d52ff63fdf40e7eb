/*
 * Asks an ES 3 device for render targets and checks which surface object, GL storage and
 * framebuffer come back, and what is left after they are destroyed. Two creation routes are
 * covered: the device's own CreateRender...Surface calls, and the free ...GLES30 functions that
 * wrap objects a shell already owns. The fixture supplies the device and the pair backColor and
 * backDepth; a test that destroys or replaces one of them also reassigns the member, so that no
 * stale handle stays behind. Results are read from GL itself, from the recorded GL calls and from
 * the captured log, so the recorders are reset just before the step being measured.
 */
#include "Runtime/GfxDevice/Tests/GLES30Device/DeviceTestSupportGLES30.h"

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"

namespace
{
using GLES30Surfaces = GLES30DeviceTest;

// GL answers this query for the bound renderbuffer, so the call leaves the given name bound to
// GL_RENDERBUFFER.
GLint RenderbufferSamples(GLuint name)
{
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    // If GL refuses the query the value stays at -1, which fails the callers' lower bound instead
    // of comparing an uninitialised number.
    GLint samples = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    return samples;
}

TEST_F(GLES30Surfaces, WhichClassARequestGets)
{
    // The second row below expects a renderbuffer for a four-sample request that has a texture ID,
    // and that answer is tied to a driver without this extension.
    ASSERT_FALSE(GetGraphicsCaps().hasMultiSampleRTT)
        << "this host's driver was expected without the extension";
    const int maxSamples = GetGraphicsCaps().maxSamples;
    // One row asks for 4 samples and expects at least 4 back, which needs a host whose maximum is
    // no lower.
    ASSERT_GE(maxSamples, 4);
    struct Case
    {
        bool withID;
        int samples;
        int dim;
        uint32_t flags;
        int kind;      // -1: no surface
        int glSamples; // renderbuffers: at least this many
    };
    // The same 2D request changes class with its ID and sample count: an ID with 1 sample gives a
    // texture, an ID with 4 samples a renderbuffer, and no ID a renderbuffer at any count listed.
    // A count of 0 is accepted like 1, and 64 is expected to come back as the device's maximum.
    // Dimension 4 gives the cube classes, dimension 3 gives no surface with or without an ID, and
    // flag 0x40 gives a dummy even though an ID is passed.
    const Case cases[] = {
        {true, 1, 2, 0, RenderSurfaceGLES30::kTexture2D, 0},
        {true, 4, 2, 0, RenderSurfaceGLES30::kRenderBuffer, 4},
        {false, 1, 2, 0, RenderSurfaceGLES30::kRenderBuffer, 0},
        {false, 0, 2, 0, RenderSurfaceGLES30::kRenderBuffer, 0},
        {false, 3, 2, 0, RenderSurfaceGLES30::kRenderBuffer, 3},
        {false, 64, 2, 0, RenderSurfaceGLES30::kRenderBuffer, maxSamples},
        {true, 1, 4, 0, RenderSurfaceGLES30::kTextureCube, 0},
        {false, 1, 4, 0, RenderSurfaceGLES30::kRenderBufferCube, 0},
        {true, 1, 2, 0x40, RenderSurfaceGLES30::kDummy, 0},
        {true, 1, 3, 0, -1, 0},
        {false, 1, 3, 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "samples " << c.samples << " dim " << c.dim << " flags " << c.flags);
        const TextureID id = c.withID ? device->CreateTextureID() : 0;
        RenderSurfaceHandle surface =
            device->CreateRenderColorSurface(id, 16, 16, c.samples, 0, c.dim, 0, c.flags);
        if (c.kind < 0)
        {
            EXPECT_EQ(surface, nullptr);
            continue;
        }
        // Fatal on purpose, since the lines below dereference the surface.
        ASSERT_NE(surface, nullptr);
        RenderSurfaceGLES30* object = ToSurfaceGLES30(surface);
        EXPECT_EQ(object->GetKind(), c.kind);
        // Holds for each kind in the table, the dummy included.
        EXPECT_EQ(surface->colorSurface, 1);
        if (c.kind == RenderSurfaceGLES30::kRenderBuffer)
        {
            const GLint samples = RenderbufferSamples(static_cast<RenderBufferGLES30*>(object)->GetName());
            // GL may round a sample count up to one it supports, so a request for 3 can come back
            // as 4; hence a lower bound and not equality.
            EXPECT_GE(samples, c.glSamples);
            EXPECT_LE(samples, std::max(maxSamples, c.glSamples));
            // The surface's own count is kept within 1 and the maximum, even where the request was
            // 0 or 64.
            EXPECT_GE(surface->samples, 1);
            EXPECT_LE(surface->samples, maxSamples);
        }
        // Every made surface is a complete target on its own.
        if (c.kind != RenderSurfaceGLES30::kDummy)
        {
            RenderSurfaceHandle colors[1] = {surface};
            device->SetRenderTargets(1, colors, nullptr, 0, 1);
            // The status is that of the framebuffer bound right now, so this also needs
            // SetRenderTargets to bind at once and not wait for a draw.
            EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        }
        // Destroying takes the variable by reference and sets it to null. Copies, such as the one
        // in colors above, are not cleared and must not be used afterwards.
        device->DestroyRenderSurface(surface);
        EXPECT_EQ(surface, nullptr);
        // A second destroy of the cleared handle is nothing.
        device->DestroyRenderSurface(surface);
    }
    // sRGB asks for GL_SRGB8_ALPHA8 storage.
    RenderSurfaceHandle srgb =
        device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, 2, 0, 0x04);
    EXPECT_EQ(ToSurfaceGLES30(srgb)->GetFormat(), GLenum(GL_SRGB8_ALPHA8));
    device->DestroyRenderSurface(srgb);
}

TEST_F(GLES30Surfaces, BadRequestsMakeNoSurface)
{
    const int limit = GetGraphicsCaps().maxRenderTextureSize;
    ASSERT_GT(limit, 0);
    // Each pair has one bad side and one good one, so width and height are tested separately:
    // zero, negative, one past the limit and twice the limit.
    const int sizes[][2] = {{0, 16}, {16, 0}, {-4, 16}, {limit + 1, 16}, {16, limit * 2}};
    for (const auto& size : sizes)
    {
        // A new capture for each size keeps the expected count at 2, one message for each refused
        // request.
        ScopedLogCapture log;
        EXPECT_EQ(device->CreateRenderColorSurface(0, size[0], size[1], 1, 0, 2, 0, 0), nullptr);
        EXPECT_EQ(device->CreateRenderDepthSurface(0, size[0], size[1], 1, 2, 2, 0), nullptr);
        EXPECT_EQ(log.Count(), 2u);
    }
    ScopedLogCapture log;
    // Formats without colour storage, and depth formats beyond 2.
    EXPECT_EQ(device->CreateRenderColorSurface(0, 8, 8, 1, 0, 2, 1, 0), nullptr);
    EXPECT_EQ(device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 7, 0), nullptr);
    EXPECT_EQ(log.Count(), 2u);
    // GL raises an error for a negative or oversized renderbuffer, so an empty error state shows
    // that the refused sizes did not get that far.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES30Surfaces, DepthRequests)
{
    // No depth: a dummy. 16- and 24-bit renderbuffers both carry stencil and attach it.
    RenderSurfaceHandle none = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 0, 0);
    EXPECT_TRUE(ToSurfaceGLES30(none)->IsDummy());
    EXPECT_EQ(none->colorSurface, 0);
    RenderSurfaceHandle color = device->CreateRenderColorSurface(0, 8, 8, 1, 0, 2, 0, 0);
    RenderSurfaceHandle colors[1] = {color};
    // Both depth formats end in the same GL storage, so a 16-bit request without the shadow flag
    // still gets 24-bit depth with stencil.
    for (int format : {1, 2})
    {
        RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, format, 0);
        EXPECT_EQ(ToSurfaceGLES30(depth)->GetFormat(), GLenum(GL_DEPTH24_STENCIL8));
        device->SetRenderTargets(1, colors, depth, 0, -1);
        // Starts at 0, the value of GL_NONE, so a failed query cannot pass for GL_RENDERBUFFER.
        GLint stencilType = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencilType);
        EXPECT_EQ(stencilType, GL_RENDERBUFFER);
        device->DestroyRenderSurface(depth);
    }
    // A 16-bit shadow map attaches depth only.
    RenderSurfaceHandle shadow =
        device->CreateRenderDepthSurface(device->CreateTextureID(), 8, 8, 1, 2, 1, 0x08);
    EXPECT_EQ(ToSurfaceGLES30(shadow)->GetFormat(), GLenum(GL_DEPTH_COMPONENT16));
    device->SetRenderTargets(1, colors, shadow, 0, -1);
    // Starts at -1 this time: the expected GL_NONE is 0, and a start of 0 would let a failed query
    // pass.
    GLint stencilType = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencilType);
    EXPECT_EQ(stencilType, GL_NONE);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // A depth texture without the shadow flag, and a multisampled one (a renderbuffer).
    RenderSurfaceHandle depthTexture =
        device->CreateRenderDepthSurface(device->CreateTextureID(), 8, 8, 1, 2, 2, 0);
    EXPECT_EQ(ToSurfaceGLES30(depthTexture)->GetKind(), RenderSurfaceGLES30::kTexture2D);
    RenderSurfaceHandle depthMSAA =
        device->CreateRenderDepthSurface(device->CreateTextureID(), 8, 8, 4, 2, 2, 0);
    EXPECT_EQ(ToSurfaceGLES30(depthMSAA)->GetKind(), RenderSurfaceGLES30::kRenderBuffer);
    // The list holds addresses because destroying must clear the variables themselves, not copies
    // of them.
    for (RenderSurfaceHandle* surface : {&none, &color, &shadow, &depthTexture, &depthMSAA})
        device->DestroyRenderSurface(*surface);
}

TEST_F(GLES30Surfaces, TheShellPathsWrapTheRigsRenderbuffers)
{
    RenderBufferGLES30* color = static_cast<RenderBufferGLES30*>(ToSurfaceGLES30(backColor));
    RenderBufferGLES30* depth = static_cast<RenderBufferGLES30*>(ToSurfaceGLES30(backDepth));
    EXPECT_EQ(color->GetKind(), RenderSurfaceGLES30::kRenderBuffer);
    EXPECT_EQ(color->GetName(), GetRigColorRenderbuffer());
    EXPECT_EQ(color->GetFormat(), GLenum(GL_RGBA8));
    EXPECT_EQ(depth->GetName(), GetRigDepthRenderbuffer());
    EXPECT_EQ(depth->GetFormat(), GLenum(GL_DEPTH24_STENCIL8));
    // The renderbuffers belong to the rig, so destroying this surface has to leave them alive.
    EXPECT_FALSE(color->OwnsStorage());
    EXPECT_EQ(backColor->backBuffer, 1);
    EXPECT_EQ(backDepth->colorSurface, 0);
    ASSERT_NE(device->GetBackbufferFramebuffer(), nullptr);
    // The back buffer uses the layer's own framebuffer, not one generated for the pair.
    EXPECT_EQ(device->GetBackbufferFramebuffer()->GetName(), EglTestContext::Get().GetLayerFramebuffer());
    EXPECT_EQ(GetBackbufferFramebufferGLES30(), device->GetBackbufferFramebuffer());
    // A 16-bit colour request is RGB565.
    RenderSurfaceHandle small = CreateColorSurfaceGLES30(nullptr, 0, 0, 4, 4, false, 1, false);
    // Both object names passed above are 0, so there was nothing to wrap and the format follows
    // from the request alone.
    EXPECT_EQ(ToSurfaceGLES30(small)->GetFormat(), GLenum(GL_RGB565));
    DestroySurfaceGLES30(small);

    // Clearing through the device reaches the layer drawable.
    RenderSurfaceHandle back[1] = {device->GetBackBufferColorSurface()};
    // These handles are the device's placeholders for the back buffer, so the clear must find its
    // way from them to the layer's framebuffer.
    device->SetRenderTargets(1, back, device->GetBackBufferDepthSurface(), 0, -1);
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    uint8_t rgba[4];
    ReadBackBuffer(10, 10, rgba);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[0], 0);
}

TEST_F(GLES30Surfaces, DestroyingShellSurfacesDeletesNoShellObject)
{
    // A shell texture surface too: the shell's own texture.
    GLuint shellTexture = 0;
    glGenTextures(1, &shellTexture);
    glBindTexture(GL_TEXTURE_2D, shellTexture);
    // The texture was bound with direct GL calls, which the device's cached state knows nothing
    // about; without this it could skip a bind it still needs.
    device->InvalidateState();
    RenderSurfaceHandle textureSurface =
        CreateColorSurfaceGLES30(nullptr, shellTexture, 0, 8, 8, true, 1, false);
    ASSERT_NE(textureSurface, nullptr);
    // Copied now because the surface is gone when the ID is looked up again below.
    const TextureID textureID = TextureID(textureSurface->textureID);
    EXPECT_EQ(GetGLTextureName(textureID), shellTexture);
    // Reset after the creation, so both recorders hold only what the three destroys do. Texture
    // calls and framebuffer object calls are kept in separate records.
    ResetRecordedGLCalls();
    ResetFramebufferCallsGLES30();
    const GLuint layer = EglTestContext::Get().GetLayerFramebuffer();
    DestroySurfaceGLES30(textureSurface);
    DestroySurfaceGLES30(backColor);
    DestroySurfaceGLES30(backDepth);
    backColor = backDepth = nullptr;
    EXPECT_EQ(CountRecordedGLCalls("glDeleteTextures"), 0);
    EXPECT_TRUE(FramebufferCallValuesGLES30("glDeleteRenderbuffers").empty());
    EXPECT_TRUE(FramebufferCallValuesGLES30("glDeleteFramebuffers").empty());
    EXPECT_TRUE(glIsTexture(shellTexture));
    EXPECT_TRUE(glIsRenderbuffer(GetRigColorRenderbuffer()));
    EXPECT_TRUE(glIsFramebuffer(layer));
    // The ID no longer leads to the texture, although the GL object itself is still alive.
    EXPECT_EQ(GetGLTextureName(textureID), 0u);
    // The framebuffers keyed by them went with them.
    EXPECT_EQ(device->GetBackbufferFramebuffer(), nullptr);
    EXPECT_EQ(device->GetFramebufferCacheGLES30().GetFramebufferCount(), 0u);
    // The test generated this texture and so deletes it, after the count of delete calls was
    // checked.
    glDeleteTextures(1, &shellTexture);
}

TEST_F(GLES30Surfaces, AShellRecreationReleasesThePreviousSurface)
{
    const TextureID id = TextureID(backColor->textureID);
    ASSERT_NE(id, 0u);
    const size_t before = device->GetFramebufferCacheGLES30().GetFramebufferCount();
    ASSERT_EQ(before, 1u);
    // Passing the old surface as first argument replaces it: the result is a new object that takes
    // over the old texture ID, so users of that ID need no update. From here on backColor is only
    // compared, not dereferenced, until it is reassigned.
    RenderSurfaceHandle color =
        CreateColorSurfaceGLES30(backColor, 0, GetRigColorRenderbuffer(), EglTestContext::kWidth,
                                 EglTestContext::kHeight, true, 1, true);
    ASSERT_NE(color, nullptr);
    EXPECT_NE(color, backColor);
    EXPECT_EQ(TextureID(color->textureID), id);
    // The framebuffer keyed by the previous surface is gone; the shell registers the new pair.
    EXPECT_EQ(device->GetFramebufferCacheGLES30().GetFramebufferCount(), 0u);
    EXPECT_EQ(device->GetBackbufferFramebuffer(), nullptr);
    EXPECT_TRUE(glIsRenderbuffer(GetRigColorRenderbuffer()));
    backColor = color;
    // The new pair is tied to the layer's framebuffer first and then named as the back buffer;
    // until then the device reports no back-buffer framebuffer.
    RegisterSurfaceFramebufferGLES30(backColor, backDepth, EglTestContext::Get().GetLayerFramebuffer());
    SetBackbufferSurfacesGLES30(backColor, backDepth);
    EXPECT_EQ(device->GetBackbufferFramebuffer()->GetName(), EglTestContext::Get().GetLayerFramebuffer());
    // The device moves its current target to the new pair without a SetRenderTargets call.
    EXPECT_EQ(device->GetCurrentFramebuffer(), device->GetBackbufferFramebuffer());
    // Shell paths refuse a negative size and names that are not what they claim to be.
    ScopedLogCapture log;
    EXPECT_EQ(CreateDepthSurfaceGLES30(nullptr, 0, 0, -1, 4, true, 1, false), nullptr);
    EXPECT_EQ(CreateColorSurfaceGLES30(nullptr, 0, 987654, 4, 4, true, 1, false), nullptr);
    EXPECT_EQ(CreateColorSurfaceGLES30(nullptr, 987654, 0, 4, 4, true, 1, false), nullptr);
    EXPECT_EQ(CreateDepthSurfaceGLES30(nullptr, 0, EglTestContext::Get().GetLayerFramebuffer() + 1000, 4, 4,
                                       true, 1, false),
              nullptr);
    // Each of the four refusals logs exactly one message.
    EXPECT_EQ(log.Count(), 4u) << log.All();
    EXPECT_NE(log.All().find("names renderbuffer 987654, which is not one"), std::string::npos) << log.All();
}

TEST_F(GLES30Surfaces, DestroyingTheActiveTargetSwitchesToTheBackBuffer)
{
    const TextureID cubeID = device->CreateTextureID();
    RenderSurfaceHandle cube = device->CreateRenderColorSurface(cubeID, 8, 8, 1, 0, 4, 0, 0);
    RenderSurfaceHandle colors[1] = {cube};
    device->SetRenderTargets(1, colors, nullptr, 0, 3);
    EXPECT_NE(device->GetCurrentFramebuffer(), device->GetBackbufferFramebuffer());
    // Makes sure there is a name to lose, or the check for 0 at the end would prove nothing.
    ASSERT_NE(GetGLTextureName(cubeID), 0u);
    device->DestroyRenderSurface(cube);
    EXPECT_EQ(device->GetCurrentFramebuffer(), device->GetBackbufferFramebuffer());
    // Asks GL as well, since the device's own record could change without the binding following
    // it.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), EglTestContext::Get().GetLayerFramebuffer());
    // The cube's texture is released with it.
    EXPECT_EQ(GetGLTextureName(cubeID), 0u);
    // The back-buffer placeholders are the device's: not destroyed through it.
    RenderSurfaceHandle placeholder = device->GetBackBufferColorSurface();
    // An accepted destroy would set this local copy to null, so an unchanged copy shows that the
    // request was ignored.
    device->DestroyRenderSurface(placeholder);
    EXPECT_EQ(placeholder, device->GetBackBufferColorSurface());
}
} // namespace
