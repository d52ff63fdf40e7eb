/*
 * Builds, registers, presents and tears down the OpenGL ES buffers of a display surface. When
 * s_HostGraphics is false, the surface steps go to their nullsurface counterparts instead. Set-up
 * has an order: the system buffers fix the colour format, the target buffers add the optional
 * scaled texture and multisample buffers and may lower the sample count, the depth buffer attaches
 * to whichever framebuffer the engine draws into, and registration hands the results to the
 * engine. At present time PreparePresentGLES resolves, blits and discards, then PresentSurfaceGLES
 * shows the colour renderbuffer. Context guards make the surface's context current and restore the
 * previous one.
 */
#include "Classes/Kavra/GlesHelper.h"

#include <cstdio>
#include <vector>

#include "Classes/Kavra/CVTextureCache.h"
#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/FrameCapture.h"
#include "Classes/Kavra/NullSurfaceSteps.h"
#include "Classes/KavraRendering.h"
#include "Classes/KavraShell.h"
#include "Platform/Host/Application.h"
#include "Platform/Host/GLContext.h"
#include "Platform/Host/HostWindow.h"
#include "Platform/Host/NullSurface.h"
#include "Platform/Host/View.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"
#include "Runtime/iOS/KavraEngineInterface.h"

// These three flags are filled by SetGLESCapabilityFlags and stay false until then, so buffers set
// up earlier would get neither multisampling nor a packed stencil.
bool hasDiscardFramebuffer = false;
bool hasMultisample = false;
bool hasPackedDepthStencil = false;

namespace
{
// The name every error line carries.
constexpr const char* kSourceFile = "Classes/Kavra/GlesHelper.cpp";
// The do/while form makes the macro a single statement, so it can stand in an if/else without
// braces. __LINE__ expands at the place of use, so the error line names the call that was checked.
#define GLES_CHK(call)                                                                                             \
    do                                                                                                             \
    {                                                                                                              \
        call;                                                                                                      \
        CheckGLESError(kSourceFile, __LINE__);                                                                     \
    } while (0)

bool s_HostGraphics = false;

constexpr GLenum kGL_RGBA8_OES = 0x8058;
constexpr GLenum kGL_RGB565 = 0x8D62;
constexpr GLenum kGL_DEPTH_COMPONENT16 = 0x81A5;
constexpr GLenum kGL_DEPTH_COMPONENT24_OES = 0x81A6;
constexpr GLenum kGL_DEPTH24_STENCIL8_OES = 0x88F0;

GLContext* AsContext(void* context)
{
    return static_cast<GLContext*>(context);
}

// A surface without a context answers 0, which takes the ES 2 side of the "api >= 3" tests.
int SurfaceAPI(const KavraDisplaySurfaceGLES* surface)
{
    return GetEAGLContextAPI(surface->context);
}

// The extension entry points of an ES 2 context: the GLES library exports only the core names.
PFNGLDISCARDFRAMEBUFFEREXTPROC DiscardFramebufferEXT()
{
    // The lookup runs once, on the first call, and its answer is kept for the rest of the process,
    // a null one included; callers test the pointer before they use it.
    static auto s_Function = reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(
        GLContext::GetProcAddress("glDiscardFramebufferEXT"));
    return s_Function;
}
PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC RenderbufferStorageMultisampleAPPLE()
{
    static auto s_Function = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC>(
        GLContext::GetProcAddress("glRenderbufferStorageMultisampleAPPLE"));
    return s_Function;
}
PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC ResolveMultisampleFramebufferAPPLE()
{
    static auto s_Function = reinterpret_cast<PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC>(
        GLContext::GetProcAddress("glResolveMultisampleFramebufferAPPLE"));
    return s_Function;
}

// Discards attachments of the framebuffer bound to target: invalidation on ES 3, the discard extension
// on ES 2.
void Discard(int api, GLenum target, GLsizei count, const GLenum* attachments)
{
    if (api >= 3)
        GLES_CHK(glInvalidateFramebuffer(target, count, attachments));
    else if (PFNGLDISCARDFRAMEBUFFEREXTPROC discard = DiscardFramebufferEXT())
        GLES_CHK(discard(target, count, attachments));
}

// Sets the storage of the renderbuffer bound at the moment, so the caller binds first. On ES 2
// without the extension function nothing is allocated.
void MultisampleStorage(int api, int samples, GLenum format, int width, int height)
{
    if (api >= 3)
        GLES_CHK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height));
    else if (PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC storage = RenderbufferStorageMultisampleAPPLE())
        GLES_CHK(storage(GL_RENDERBUFFER, samples, format, width, height));
}

// A count of 0 or 1 means no multisampling, and a larger one counts only when the context supports
// it.
bool UsesMultisample(const KavraDisplaySurfaceGLES* surface)
{
    return hasMultisample && surface->msaaSampleCount >= 2;
}

bool ReadBoundFramebuffer(int width, int height, unsigned char* rgba)
{
    // Alignment 1 packs the rows without padding, so the buffer holds exactly width * height * 4
    // bytes. The check also takes an error already pending, so the test after glReadPixels does
    // not blame the read for it.
    GLES_CHK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return glGetError() == GL_NO_ERROR;
}

// The framebuffer the engine draws into.
GLuint EngineFramebuffer(const KavraDisplaySurfaceGLES* surface)
{
    // The multisample framebuffer comes first because, when a target exists as well, the target
    // only receives the resolved image.
    return surface->msaaFB != 0 ? surface->msaaFB : surface->targetFB != 0 ? surface->targetFB : surface->systemFB;
}

// The comparison is by record address, so it must be made on the record the main connection holds
// at present, not on a copy.
bool IsMainDisplaySurface(const KavraDisplaySurfaceBase* surface)
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    return main != nullptr && main->surface() == surface;
}
} // namespace

void KavraSetHostGraphics(bool real)
{
    s_HostGraphics = real;
}

bool KavraUsesHostGraphics()
{
    return s_HostGraphics;
}

bool KavraSurfaceSupportsMSAA()
{
    return s_HostGraphics ? hasMultisample : nullsurface::KavraSurfaceSupportsMSAA();
}

void InitRenderingGLES()
{
    if (!s_HostGraphics)
        return nullsurface::InitRenderingGLES();
    const int api = KavraSelectedRenderingAPI();
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
        HandleAssertionFailure("InitRenderingGLES", __FILE__, __LINE__, "api == apiOpenGLES2 || api == apiOpenGLES3");
    SetGLESCapabilityFlags(api);
}

// ES 2 has to be asked for each extension; in ES 3 framebuffer invalidation, multisampled
// renderbuffers and packed depth-stencil formats are part of the core.
void SetGLESCapabilityFlags(int api)
{
    if (api == apiOpenGLES2)
    {
        hasDiscardFramebuffer = KavraHasGLESExtension("GL_EXT_discard_framebuffer");
        hasMultisample = KavraHasGLESExtension("GL_APPLE_framebuffer_multisample");
        hasPackedDepthStencil = KavraHasGLESExtension("GL_OES_packed_depth_stencil");
    }
    else
        hasDiscardFramebuffer = hasMultisample = hasPackedDepthStencil = true;
}

void* CreateSurfaceContext(void* sharedContext)
{
    if (!s_HostGraphics)
        return nullsurface::CreateSurfaceContext(sharedContext);
    // A sharing context takes the API level of the one it shares with, so the level search below
    // is skipped.
    if (sharedContext != nullptr)
        return GLContext::Create(AsContext(sharedContext)->API(), AsContext(sharedContext));
    const int levels[] = {3, 2};
    // Level 3 is tried before 2. If gOSVersion70 is false, only level 2 is left; if no level is
    // allowed or none can be created, the result is null. The caller keeps the context until it
    // passes it to DestroySurfaceContext.
    for (int level : levels)
    {
        if (level == 3 && !gOSVersion70)
            continue;
        if (!KavraIsGraphicsAPIAllowed(level))
            continue;
        if (GLContext* context = GLContext::Create(level))
            return context;
    }
    return nullptr;
}

void DestroySurfaceContext(void* context)
{
    if (!s_HostGraphics)
        return NullSurfaceDestroyContext(context);
    delete AsContext(context);
}

void SetCurrentEAGLContext(void* context)
{
    if (!s_HostGraphics)
        return NullSurfaceSetCurrentContext(context);
    GLContext::SetCurrent(AsContext(context));
}

void* GetCurrentEAGLContext()
{
    return s_HostGraphics ? static_cast<void*>(GLContext::Current()) : NullSurfaceCurrentContext();
}

int GetEAGLContextAPI(void* context)
{
    if (context == nullptr)
        return 0;
    // The null contexts answer the selected level.
    if (!s_HostGraphics)
        return KavraSelectedRenderingAPI() == apiOpenGLES2 ? 2 : 3;
    return AsContext(context)->API();
}

// Guards nest: when the wanted context is already current, made equals previous and neither Begin
// nor End switches. That is how the set-up functions can call their tear-down counterparts inside
// their own guard.
void BeginEAGLContextGuard(EAGLContextGuard& guard, void* context)
{
    guard.previous = GetCurrentEAGLContext();
    guard.made = context;
    if (guard.made != guard.previous)
        SetCurrentEAGLContext(guard.made);
}

void BeginSurfaceContextGuard(EAGLContextGuard& guard, KavraDisplaySurfaceBase* surface)
{
    if (surface == nullptr || surface->api == apiMetal)
    {
        // Equal null values make EndEAGLContextGuard do nothing, so a null or Metal surface leaves
        // the current context as it was.
        guard.previous = guard.made = nullptr;
        return;
    }
    BeginEAGLContextGuard(guard, static_cast<KavraDisplaySurfaceGLES*>(surface)->context);
}

void EndEAGLContextGuard(EAGLContextGuard& guard)
{
    if (guard.made != guard.previous)
        SetCurrentEAGLContext(guard.previous);
}

// The layer's storage goes to the renderbuffer the caller has bound. There is no s_HostGraphics
// test here, so context must be a real GLContext or null.
void AttachLayerStorageGLES(void* context, void* layer)
{
    if (context != nullptr)
        AsContext(context)->RenderbufferStorageFromDrawable(static_cast<HostLayer*>(layer));
}

void DetachLayerStorageGLES(void* context)
{
    if (context != nullptr)
        AsContext(context)->RenderbufferStorageFromDrawable(nullptr);
}

namespace
{
int s_GLESErrors = 0;
} // namespace

int GetGLESErrorCount()
{
    return s_GLESErrors;
}

// glGetError clears the error it returns, so each error is counted and printed at the first check
// after it happened, which need not be the call that raised it if unchecked calls lie between.
void CheckGLESError(const char* file, int line)
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR && ++s_GLESErrors > 0)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", unsigned(error), file, line);
}

void SetUpSystemBuffersGLES(KavraDisplaySurfaceGLES* surface)
{
    if (!s_HostGraphics)
        return nullsurface::SetUpSystemBuffersGLES(surface);
    EAGLContextGuard guard;
    BeginSurfaceContextGuard(guard, surface);
    // Existing buffers go first, so the function can be called again on a live surface without
    // leaking names.
    TearDownSystemBuffersGLES(surface);
    if (HostLayer* layer = static_cast<HostLayer*>(surface->layer))
    {
        layer->opaque = true;
        layer->retainedBacking = false;
        // The layer's properties are set before AttachLayerStorageGLES takes storage from it, so
        // the storage can follow the chosen format: RGB 565 when use32BitColor is 0.
        layer->colorFormatRGB565 = surface->use32BitColor == 0;
    }
    // SetUpTargetBuffersGLES reuses this format for the multisample colour buffer, so it has to be
    // set first. ES 3 refuses a multisample resolve between buffers of different formats.
    surface->colorFormat = surface->use32BitColor ? kGL_RGBA8_OES : kGL_RGB565;
    GLES_CHK(glGenRenderbuffers(1, &surface->systemColorRB));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
    AttachLayerStorageGLES(surface->context, surface->layer);
    CheckGLESError(kSourceFile, __LINE__);
    GLES_CHK(glGenFramebuffers(1, &surface->systemFB));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->systemColorRB));
    EndEAGLContextGuard(guard);
}

void TearDownSystemBuffersGLES(KavraDisplaySurfaceGLES* surface)
{
    if (!s_HostGraphics)
        return nullsurface::TearDownSystemBuffersGLES(surface);
    EAGLContextGuard guard;
    BeginSurfaceContextGuard(guard, surface);
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    if (surface->systemColorRB != 0)
    {
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
        // The colour renderbuffer was bound just above so that the layer is detached from the
        // right one; it is deleted only after that.
        DetachLayerStorageGLES(surface->context);
        CheckGLESError(kSourceFile, __LINE__);
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
        GLES_CHK(glDeleteRenderbuffers(1, &surface->systemColorRB));
        surface->systemColorRB = 0;
    }
    // Without target or multisample buffers the depth buffer belonged to the screen's framebuffer.
    if (surface->targetFB == 0 && surface->msaaFB == 0 && surface->depthRB != 0)
    {
        GLES_CHK(glDeleteRenderbuffers(1, &surface->depthRB));
        // Zeroing the name makes a later TearDownDepthBufferGLES return early instead of deleting
        // it a second time.
        surface->depthRB = 0;
    }
    if (surface->systemFB != 0)
    {
        GLES_CHK(glDeleteFramebuffers(1, &surface->systemFB));
        surface->systemFB = 0;
    }
    EndEAGLContextGuard(guard);
}

void SetUpTargetBuffersGLES(KavraDisplaySurfaceGLES* surface)
{
    if (!s_HostGraphics)
        return nullsurface::SetUpTargetBuffersGLES(surface);
    EAGLContextGuard guard;
    BeginSurfaceContextGuard(guard, surface);
    TearDownTargetBuffersGLES(surface);
    const int api = SurfaceAPI(surface);
    // A count the context cannot make (8 where it offers 4) would leave incomplete buffers: the most it
    // offers is used instead, for the depth buffer and the engine's surfaces as well.
    if (UsesMultisample(surface) && api >= 3)
    {
        // It starts at 0 so that a failed query leaves the requested count alone. The query is
        // made on ES 3 only, since GL_MAX_SAMPLES is not in core ES 2. The lowered count is stored
        // in the surface, which is how the depth buffer gets the same one.
        GLint maxSamples = 0;
        GLES_CHK(glGetIntegerv(GL_MAX_SAMPLES, &maxSamples));
        if (maxSamples >= 2 && surface->msaaSampleCount > maxSamples)
            surface->msaaSampleCount = maxSamples;
    }
    const int width = int(surface->targetWidth);
    const int height = int(surface->targetHeight);
    // A 640x480 target on a 1280x960 screen gets its own texture. With equal sizes and no texture
    // cache targetFB stays 0, and the engine draws or resolves straight into the screen's
    // framebuffer.
    if (surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight ||
        surface->useCVTextureCache)
    {
        if (surface->useCVTextureCache)
            surface->cvTextureCache = NewVideoTextureCache();
        // When no cache could be made, the plain texture is used even though useCVTextureCache is
        // set; the later steps test the cache pointer rather than the flag.
        if (surface->cvTextureCache != nullptr)
        {
            surface->cvTextureCacheTexture =
                NewCacheBackedTarget(surface->cvTextureCache, width, height, &surface->cvPixelBuffer);
            surface->targetRT = GetGLTextureFromCVTextureCache(surface->cvTextureCacheTexture);
        }
        else
            GLES_CHK(glGenTextures(1, &surface->targetRT));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, surface->targetRT));
        // The texture has no mipmaps, and the default minifying filter would leave it incomplete.
        // On ES 2 a size that is not a power of two also needs clamping to the edge.
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        // A cache-backed texture already has its storage from the cache, so only a plain one is
        // allocated here. The texture is still bound at this point.
        if (surface->cvTextureCache == nullptr)
        {
            const GLenum format = surface->use32BitColor ? GL_RGBA : GL_RGB;
            const GLenum type = surface->use32BitColor ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_5_6_5;
            GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, type, nullptr));
        }
        GLES_CHK(glGenFramebuffers(1, &surface->targetFB));
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFB));
        GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetRT, 0));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, 0));
    }
    if (UsesMultisample(surface))
    {
        GLES_CHK(glGenRenderbuffers(1, &surface->msaaColorRB));
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRB));
        GLES_CHK(glGenFramebuffers(1, &surface->msaaFB));
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->msaaFB));
        // Width and height are the target's, so this buffer matches the depth buffer and the
        // resolve destination pixel for pixel.
        MultisampleStorage(api, surface->msaaSampleCount, surface->colorFormat, width, height);
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->msaaColorRB));
    }
    EndEAGLContextGuard(guard);
}

void TearDownTargetBuffersGLES(KavraDisplaySurfaceGLES* surface)
{
    if (!s_HostGraphics)
        return nullsurface::TearDownTargetBuffersGLES(surface);
    EAGLContextGuard guard;
    BeginSurfaceContextGuard(guard, surface);
    // A cache texture's name belongs to the cache.
    if (surface->targetRT != 0 && surface->cvTextureCacheTexture == nullptr)
        GLES_CHK(glDeleteTextures(1, &surface->targetRT));
    // The name is forgotten in both cases: deleted just above when it was plain, left to the cache
    // when it came from there.
    surface->targetRT = 0;
    // The texture is released before the pixel buffer and the cache it was made from.
    ReleaseCacheObject(surface->cvTextureCacheTexture);
    ReleaseCacheObject(surface->cvPixelBuffer);
    ReleaseCacheObject(surface->cvTextureCache);
    surface->cvTextureCacheTexture = surface->cvPixelBuffer = surface->cvTextureCache = nullptr;
    if (surface->targetFB != 0)
        GLES_CHK(glDeleteFramebuffers(1, &surface->targetFB));
    if (surface->msaaColorRB != 0)
        GLES_CHK(glDeleteRenderbuffers(1, &surface->msaaColorRB));
    if (surface->msaaFB != 0)
        GLES_CHK(glDeleteFramebuffers(1, &surface->msaaFB));
    surface->targetFB = surface->msaaColorRB = surface->msaaFB = 0;
    EndEAGLContextGuard(guard);
}

void SetUpDepthBufferGLES(KavraDisplaySurfaceGLES* surface)
{
    if (!s_HostGraphics)
        return nullsurface::SetUpDepthBufferGLES(surface);
    EAGLContextGuard guard;
    BeginSurfaceContextGuard(guard, surface);
    // Run this after the system and target buffers are in place: the sample count may be lowered
    // there, and EngineFramebuffer depends on which framebuffers exist.
    TearDownDepthBufferGLES(surface);
    // With use24BitDepth at 0 the format is 0x81A5; otherwise it is 0x88F0 where packed
    // depth-stencil is supported and 0x81A6 where it is not.
    surface->depthFormat = !surface->use24BitDepth       ? kGL_DEPTH_COMPONENT16
                           : hasPackedDepthStencil ? kGL_DEPTH24_STENCIL8_OES
                                                   : kGL_DEPTH_COMPONENT24_OES;
    const int width = int(surface->targetWidth);
    const int height = int(surface->targetHeight);
    GLES_CHK(glGenRenderbuffers(1, &surface->depthRB));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRB));
    // The samples must match those of the colour buffer, or the framebuffer is incomplete.
    if (UsesMultisample(surface))
        MultisampleStorage(SurfaceAPI(surface), surface->msaaSampleCount, surface->depthFormat, width, height);
    else
        GLES_CHK(glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, width, height));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, EngineFramebuffer(surface)));
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB));
    // The packed format carries the stencil bits in the same renderbuffer, so it is attached a
    // second time. The other two formats have no stencil, and the surface then gets none.
    if (hasPackedDepthStencil && surface->use24BitDepth)
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB));
    EndEAGLContextGuard(guard);
}

void TearDownDepthBufferGLES(KavraDisplaySurfaceGLES* surface)
{
    if (!s_HostGraphics)
        return nullsurface::TearDownDepthBufferGLES(surface);
    if (surface->depthRB == 0)
        return;
    EAGLContextGuard guard;
    BeginSurfaceContextGuard(guard, surface);
    GLES_CHK(glDeleteRenderbuffers(1, &surface->depthRB));
    surface->depthRB = 0;
    EndEAGLContextGuard(guard);
}

void RegisterEngineSurfacesGLES(KavraDisplaySurfaceGLES* surface)
{
    if (!s_HostGraphics)
        return nullsurface::RegisterEngineSurfacesGLES(surface);
    EAGLContextGuard guard;
    BeginSurfaceContextGuard(guard, surface);
    const int api = SurfaceAPI(surface);
    // The defaults describe an engine drawing straight into the screen's buffer; the branches
    // below replace them in the same order of preference as EngineFramebuffer. With both
    // multisample and target buffers, texture stays 0 because the engine does not draw into the
    // target texture itself.
    GLuint framebuffer = surface->systemFB;
    GLuint texture = 0;
    GLuint renderbuffer = surface->systemColorRB;
    if (surface->msaaFB != 0)
    {
        framebuffer = surface->msaaFB;
        renderbuffer = surface->msaaColorRB;
    }
    else if (surface->targetFB != 0)
    {
        framebuffer = surface->targetFB;
        texture = surface->targetRT;
        renderbuffer = 0;
    }
    const int width = int(surface->targetWidth);
    const int height = int(surface->targetHeight);
    // The present handle is passed in and replaced by the returned one, so the step can be
    // repeated after the buffers were rebuilt.
    surface->engineColorBuffer =
        KavraCreateColorSurfaceGLES(api, surface->engineColorBuffer, texture, renderbuffer, width, height,
                                    surface->use32BitColor != 0, surface->msaaSampleCount, true);
    surface->engineDepthBuffer =
        KavraCreateDepthSurfaceGLES(api, surface->engineDepthBuffer, 0, surface->depthRB, width, height,
                                    surface->use24BitDepth != 0, surface->msaaSampleCount, true);
    KavraRegisterSurfaceFramebuffer(api, surface->engineColorBuffer, surface->engineDepthBuffer, framebuffer);
    // The screen needs surfaces of its own only when the engine draws somewhere else. Its depth
    // surface has neither texture nor renderbuffer, as the real depth buffer belongs to the
    // engine's framebuffer.
    if (surface->msaaFB != 0 || surface->targetFB != 0)
    {
        const int systemWidth = int(surface->systemWidth);
        const int systemHeight = int(surface->systemHeight);
        surface->systemColorBuffer =
            KavraCreateColorSurfaceGLES(api, surface->systemColorBuffer, 0, surface->systemColorRB, systemWidth,
                                        systemHeight, surface->use32BitColor != 0, 1, true);
        surface->systemDepthBuffer = KavraCreateDepthSurfaceGLES(api, surface->systemDepthBuffer, 0, 0, systemWidth,
                                                                 systemHeight, surface->use24BitDepth != 0, 1, true);
        KavraRegisterSurfaceFramebuffer(api, surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFB);
    }
    else
    {
        // A surface that had a target or multisample buffers earlier may still hold these handles,
        // so they are given up when the engine draws into the screen's buffer.
        KavraDestroyColorSurfaceGLES(api, surface->systemColorBuffer);
        KavraDestroyDepthSurfaceGLES(api, surface->systemDepthBuffer);
        surface->systemColorBuffer = surface->systemDepthBuffer = nullptr;
    }
    EndEAGLContextGuard(guard);
}

void ReleaseEngineSurfacesGLES(KavraDisplaySurfaceGLES* surface)
{
    if (!s_HostGraphics)
        return nullsurface::ReleaseEngineSurfacesGLES(surface);
    EAGLContextGuard guard;
    BeginSurfaceContextGuard(guard, surface);
    const int api = SurfaceAPI(surface);
    KavraDestroyColorSurfaceGLES(api, surface->engineColorBuffer);
    KavraDestroyDepthSurfaceGLES(api, surface->engineDepthBuffer);
    KavraDestroyColorSurfaceGLES(api, surface->systemColorBuffer);
    KavraDestroyDepthSurfaceGLES(api, surface->systemDepthBuffer);
    // The handles are cleared so that a later RegisterEngineSurfacesGLES passes null instead of
    // destroyed surfaces.
    surface->engineColorBuffer = surface->engineDepthBuffer = nullptr;
    surface->systemColorBuffer = surface->systemDepthBuffer = nullptr;
    EndEAGLContextGuard(guard);
}

void PrepareMainFrameGLES()
{
    if (!s_HostGraphics)
        return nullsurface::PrepareMainFrameGLES();
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    if (main == nullptr || main->surface() == nullptr || main->surface()->api == apiMetal)
        return;
    KavraDisplaySurfaceGLES* surface = main->surfaceGLES();
    // This points the back buffer at the engine's surfaces at the start of a frame; for a scaled
    // display PreparePresentGLES had moved it to the screen's surfaces for the blit.
    KavraSetBackbufferSurfacesGLES(SurfaceAPI(surface), surface->engineColorBuffer, surface->engineDepthBuffer);
}

// With a real context the begin, end and finish steps have no work; the null surface alone acts on
// them.
void BeginDisplayFrameGLES(KavraDisplaySurfaceGLES* surface)
{
    if (!s_HostGraphics)
        return nullsurface::BeginDisplayFrameGLES(surface);
}

void EndDisplayFrameGLES(KavraDisplaySurfaceGLES* surface)
{
    if (!s_HostGraphics)
        return nullsurface::EndDisplayFrameGLES(surface);
}

void FinishMainFrameGLES()
{
    if (!s_HostGraphics)
        return nullsurface::FinishMainFrameGLES();
}

void PreparePresentGLES(KavraDisplaySurfaceGLES* surface)
{
    if (!s_HostGraphics)
        return nullsurface::PreparePresentGLES(surface);
    const int api = SurfaceAPI(surface);
    // The resolve goes to the target texture's framebuffer if there is one, since the scaling blit
    // reads from it, and otherwise directly to the screen's.
    const GLuint resolvedFB = surface->targetFB != 0 ? surface->targetFB : surface->systemFB;
    {
        EAGLContextGuard guard;
        BeginSurfaceContextGuard(guard, surface);
        if (surface->msaaSampleCount >= 2 && hasMultisample)
        {
            GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFB));
            GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolvedFB));
            // Depth and stencil are given up before the resolve because only colour is copied. The
            // multisample framebuffer is bound for reading, so the discard names the read target.
            const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            if (api >= 3)
                Discard(api, GL_READ_FRAMEBUFFER, 2, depthStencil);
            else if (hasDiscardFramebuffer)
                Discard(api, GL_READ_FRAMEBUFFER_APPLE, 2, depthStencil);
            const int width = int(surface->targetWidth);
            const int height = int(surface->targetHeight);
            // ES 3 requires equal rectangles when it resolves a multisampled source, so the image
            // is copied at target size here and scaled later. The ES 2 function takes no arguments
            // and works from the two bindings made above.
            if (api >= 3)
                GLES_CHK(glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST));
            else if (PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC resolve = ResolveMultisampleFramebufferAPPLE())
                GLES_CHK(resolve());
        }
        // The screenshot reads the resolved framebuffer, as glReadPixels cannot read a
        // multisampled one. It comes before the scaling blit, so with a target it has the target's
        // size.
        if (surface->allowScreenshot && KavraIsScreenshotPending())
        {
            GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, resolvedFB));
            KavraCapturePendingScreenshot();
        }
        EndEAGLContextGuard(guard);
    }
    // The delegate runs after the guard has ended, so the caller's context is current again, and
    // before the blit to the screen.
    KavraCallRenderDelegate("onFrameResolved");
    if (surface->targetRT != 0)
    {
        EAGLContextGuard guard;
        // The main display's context is current for the blit, whichever display the surface
        // belongs to.
        BeginEAGLContextGuard(guard, KavraGetMainDisplayEAGLContext());
        if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
            HandleAssertionFailure("PreparePresentGLES", __FILE__, __LINE__,
                                   "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        KavraSetBackbufferSurfacesGLES(api, surface->systemColorBuffer, surface->systemDepthBuffer);
        KavraBlitToBackbufferGLES(surface->targetRT, int(surface->targetWidth), int(surface->targetHeight),
                                  int(surface->systemWidth), int(surface->systemHeight));
        EndEAGLContextGuard(guard);
    }
    if (hasDiscardFramebuffer)
    {
        EAGLContextGuard guard;
        BeginSurfaceContextGuard(guard, surface);
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFB != 0)
        {
            GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->msaaFB));
            Discard(api, GL_FRAMEBUFFER, 3, all);
        }
        if (surface->targetFB != 0)
        {
            GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFB));
            Discard(api, GL_FRAMEBUFFER, 3, all);
        }
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
        // Starting at all + 1 with a count of 2 drops depth and stencil but keeps colour, which
        // the capture below and the present still need.
        Discard(api, GL_FRAMEBUFFER, 2, all + 1);
        EndEAGLContextGuard(guard);
    }
    // The surface test comes first, so frames of other displays do not advance the capture's frame
    // count.
    if (IsMainDisplaySurface(surface) && KavraFrameCaptureWanted())
    {
        EAGLContextGuard guard;
        BeginSurfaceContextGuard(guard, surface);
        // The screen's framebuffer holds the frame about to be shown (resolved and blitted above). It is read
        // as it stands: handing it to the device as its back buffer would request the clear that binding a
        // back buffer brings on the ES 2.0 device. The binding the device left is put back after the read.
        GLint bound = 0;
        GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound));
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
        KavraCaptureFrame(int(surface->systemWidth), int(surface->systemHeight), &ReadBoundFramebuffer);
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound)));
        EndEAGLContextGuard(guard);
    }
}

void PresentSurfaceGLES(KavraDisplaySurfaceGLES* surface)
{
    if (!s_HostGraphics)
        return nullsurface::PresentSurfaceGLES(surface);
    // Without a context or a colour renderbuffer there is nothing to show; this also covers a
    // surface whose system buffers were torn down.
    if (surface->context == nullptr || surface->systemColorRB == 0)
        return;
    EAGLContextGuard guard;
    BeginSurfaceContextGuard(guard, surface);
    if (HostWindowIsOpen() && IsMainDisplaySurface(surface))
    {
        // The desktop window shows what the screen would: the screen's framebuffer, read back as the
        // captures read it, with the device's binding put back after.
        static std::vector<unsigned char> s_WindowFrame;
        const int width = int(surface->systemWidth);
        const int height = int(surface->systemHeight);
        // The static buffer is reused from frame to frame. A size of 1280x720 needs 3,686,400
        // bytes; a width or height of 0 or less gives an empty buffer and no read. Widening to
        // size_t before multiplying keeps large sizes from overflowing an int.
        s_WindowFrame.resize(size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 4u);
        GLint bound = 0;
        GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound));
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
        if (!s_WindowFrame.empty() && ReadBoundFramebuffer(width, height, s_WindowFrame.data()))
            HostWindowShowFrame(width, height, s_WindowFrame.data());
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound)));
    }
    // PresentRenderbuffer is given no buffer name, so the screen's colour renderbuffer is bound
    // for it first.
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
    AsContext(surface->context)->PresentRenderbuffer();
    CheckGLESError(kSourceFile, __LINE__);
    EndEAGLContextGuard(guard);
}
