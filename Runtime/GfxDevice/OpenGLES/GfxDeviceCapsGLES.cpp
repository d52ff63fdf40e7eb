/*
 * Fills a GfxDeviceCaps for the chosen back end: the two OpenGL ES versions ask the current
 * context, while Metal gets fixed values. An ES initialiser first resets the extension cache and
 * loads its entry points, then settles the multisample path, and only then reads the renderer
 * information, which depends on both. Texture and render-target formats and the workaround
 * switches follow, derived partly from the vendor flags found on the way. A test override runs
 * last in each initialiser, so it sees and can change the finished values. The ES paths need a
 * current GL context on the calling thread.
 */
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"

#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/SystemInfo.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/OpenGLES/GLExtensions.h"
#include "Runtime/GfxDevice/OpenGLES/ShaderBinaryCacheGLES.h"

namespace
{
// Holds across initialisations until it is replaced; null turns it off.
GfxDeviceCapsOverride s_Override = nullptr;

void RunOverride(GfxDeviceCaps& caps)
{
    if (s_Override != nullptr)
        s_Override(caps);
}

std::string GetGLText(GLenum name)
{
    // glGetString answers null on an error or without a context, and a std::string must not be
    // built from null.
    const GLubyte* text = glGetString(name);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string("<unknown>");
}

int GetGLInteger(GLenum name, int fallback = 0)
{
    // GL writes nothing when it rejects the enum, so the fallback survives as the answer. The
    // error it raises stays queued until someone reads it.
    GLint value = fallback;
    glGetIntegerv(name, &value);
    return value;
}

int PhysicalMemoryMB()
{
    // The shell's figure wins when a shell is installed; the system query serves runs without one.
    IGfxShellServices* shell = GetGfxShellServices();
    return shell != nullptr ? shell->GetPhysicalMemoryMB() : GetPhysicalMemoryMB();
}

bool Ext(const char* name)
{
    return QueryGLExtension(name);
}

// Whether an 8x8 texture of the format and type can be a complete colour attachment (with a 16-bit depth
// renderbuffer). The bindings in use are put back; a format the driver refuses answers false.
bool CanRenderToTextureFormat(GLenum format, GLenum type)
{
    GLint oldFramebuffer = 0;
    GLint oldTexture = 0;
    GLint oldRenderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderbuffer);
    // Errors left by earlier calls would be taken for a refusal of this format, so the queue is
    // emptied first. Those older errors are lost to later readers.
    while (glGetError() != GL_NO_ERROR)
    {
    }

    GLuint framebuffer = 0;
    GLuint texture = 0;
    GLuint depth = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenTextures(1, &texture);
    glGenRenderbuffers(1, &depth);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minification filter expects mipmaps. This texture has only level 0, so it needs
    // a filter that does without them to be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // ES 2.0 wants the internal format to equal the pixel format, hence the same value in both
    // places.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), 8, 8, 0, format, type, nullptr);
    bool complete = glGetError() == GL_NO_ERROR;
    // A format refused at upload skips the framebuffer part and leaves the answer false.
    if (complete)
    {
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    // The old bindings return before the test objects are deleted. Deleting a bound object resets
    // its binding to 0, so the other order would depend on what was bound at that moment.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFramebuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderbuffer));
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &texture);
    glDeleteFramebuffers(1, &framebuffer);
    // Clears the errors of a refused format, so that a later glGetError does not report them
    // against unrelated work.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    return complete;
}

// The IMG and EXT render-to-texture multisample functions share their types.
void FindMultisamplePathsGLES20(GfxDeviceCaps& caps, GLESEntryPoints& table)
{
    // Runs before DetectGLRendererInfo, which uses the enum and the multisample flag chosen here
    // to read the sample limit.
    caps.hasAppleMSAA = false;
    caps.hasImgMSAA = false;
    if (Ext("GL_APPLE_framebuffer_multisample"))
    {
        table.renderbufferStorageMultisample = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC>(
            GetGLProcAddress("glRenderbufferStorageMultisampleAPPLE"));
        table.resolveMultisampleFramebufferAPPLE = reinterpret_cast<PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC>(
            GetGLProcAddress("glResolveMultisampleFramebufferAPPLE"));
        // A path counts only with both of its functions. Half a pair is set back to null, so that
        // code testing one pointer does not take the path for usable.
        if (table.renderbufferStorageMultisample != nullptr && table.resolveMultisampleFramebufferAPPLE != nullptr)
        {
            caps.hasAppleMSAA = true;
            caps.samplesQueryEnum = 0x8D57;
        }
        else
        {
            table.renderbufferStorageMultisample = nullptr;
            table.resolveMultisampleFramebufferAPPLE = nullptr;
        }
    }
    // When both extensions are listed, the IMG names are used for both functions and for the
    // sample query enum.
    const bool img = Ext("GL_IMG_multisampled_render_to_texture");
    if (img || Ext("GL_EXT_multisampled_render_to_texture"))
    {
        table.renderbufferStorageMultisample = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC>(
            GetGLProcAddress(img ? "glRenderbufferStorageMultisampleIMG" : "glRenderbufferStorageMultisampleEXT"));
        table.framebufferTexture2DMultisample = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC>(
            GetGLProcAddress(img ? "glFramebufferTexture2DMultisampleIMG" : "glFramebufferTexture2DMultisampleEXT"));
        if (table.renderbufferStorageMultisample != nullptr && table.framebufferTexture2DMultisample != nullptr)
        {
            caps.hasImgMSAA = true;
            caps.samplesQueryEnum = img ? 0x9135 : 0x8D57;
        }
        else
        {
            table.renderbufferStorageMultisample = nullptr;
            table.framebufferTexture2DMultisample = nullptr;
        }
    }
    // Only the IMG/EXT path renders multisampled straight into a texture; the APPLE path resolves
    // in a separate step, so it counts for plain multisampling alone.
    caps.hasMultiSampleRTT = caps.hasImgMSAA;
    caps.hasMultiSample = caps.hasAppleMSAA || caps.hasImgMSAA;
}

// Reads caps.rendererString, which must be filled before. The flags do not exclude each other: a
// renderer text with "Mali" gives both isMaliGpu and isPvrGpu, so code that tests the PowerVR flag
// first takes that branch.
void DetectVendorFlags(GfxDeviceCaps& caps)
{
    caps.isPvrGpu = FindInRendererText(caps, "PowerVR") >= 0;
    caps.isMaliGpu = FindInRendererText(caps, "Mali") >= 0;
    caps.isAdrenoGpu = FindInRendererText(caps, "Adreno") >= 0;
    caps.isTegraGpu = FindInRendererText(caps, "Tegra") >= 0;
    caps.isIntelGpu = FindInRendererText(caps, "Intel") >= 0;
    caps.isVivanteGpu = FindInRendererText(caps, "Vivante") >= 0;
    // Every GPU of the target platform is a PowerVR one: its workarounds hold whatever the text says.
    caps.isPvrGpu = true;
    caps.clearTargetsWhenBound = true;
}

// The texture limits both ES versions read the same way.
void ReadTextureLimits(GfxDeviceCaps& caps)
{
    caps.hasAnisoFilter = Ext("GL_EXT_texture_filter_anisotropic");
    // The limit is an extension enum, so it is queried only when the extension is there; 1 means
    // no anisotropy.
    caps.maxAnisoLevel = caps.hasAnisoFilter ? GetGLInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    // The clamp gives 1 to 32 units: a driver reporting 80 yields 32, and one reporting 0 yields
    // 1. The coordinate and unit counts below take the same clamped number.
    caps.maxTexImageUnits = ClampTextureImageUnits(GetGLInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32));
    caps.maxTexCoords = caps.maxTexImageUnits;
    caps.maxTexUnits = caps.maxTexImageUnits;
    caps.maxTextureSize = GetGLInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = GetGLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderTextureSize = GetGLInteger(GL_MAX_RENDERBUFFER_SIZE);
}

// Compressed and BGRA texture formats both ES versions decide by extension.
void ReadSharedTextureFormats(GfxDeviceCaps& caps)
{
    bool* formats = caps.supportsTextureFormat;
    formats[2] = false;
    // The S3TC extension brings all three formats at once. Without it each one depends on narrower
    // extensions, so a driver may offer format 10 and neither of the others.
    if (Ext("GL_EXT_texture_compression_s3tc"))
        formats[10] = formats[11] = formats[12] = true;
    else
    {
        formats[10] = Ext("GL_EXT_texture_compression_dxt1");
        formats[11] = Ext("GL_CHROMIUM_texture_compression_dxt3") || Ext("GL_ANGLE_texture_compression_dxt3");
        formats[12] = Ext("GL_CHROMIUM_texture_compression_dxt5") || Ext("GL_ANGLE_texture_compression_dxt5");
    }
    formats[14] = Ext("GL_APPLE_texture_format_BGRA8888") || Ext("GL_EXT_texture_format_BGRA8888") ||
                  Ext("GL_IMG_texture_format_BGRA8888");
    const bool pvrtc = Ext("GL_IMG_texture_compression_pvrtc");
    // The four PVRTC entries stand or fall together with one extension.
    for (int format = 30; format <= 33; ++format)
        formats[format] = pvrtc;
    formats[35] = formats[36] = Ext("GL_AMD_compressed_ATC_texture") || Ext("GL_ATI_texture_compression_atitc");
}
} // namespace

// Gives the position of the first match, so a hit at the start is 0 and callers test for >= 0. The
// search is case-sensitive, and a null text is searched as an empty one, which matches at 0.
int FindInRendererText(const GfxDeviceCaps& caps, const char* text)
{
    const size_t position = caps.rendererString.find(text != nullptr ? text : "");
    return position == std::string::npos ? -1 : static_cast<int>(position);
}

// Returns what follows the version number. "OpenGL ES 3.0 build 1.4" passes the words "OpenGL",
// "ES" and "3.0" and yields "build 1.4". "OpenGL ES 3.0" alone has no blank after its third word
// and yields "n/a".
std::string ParseGLDriverVersion(const char* version)
{
    if (version == nullptr)
        return "n/a";
    // Three words, each ended by a single blank: "OpenGL", "ES..." and a version starting with a digit.
    const char* word = version;
    const char* prefixes[] = {"OpenGL", "ES", nullptr};
    for (int index = 0; index < 3; ++index)
    {
        const char* blank = std::strchr(word, ' ');
        if (blank == nullptr)
            return "n/a";
        // The first two words are compared by prefix only, so "ES-CM" passes as well as "ES". The
        // third is checked just for a leading digit.
        if (prefixes[index] != nullptr ? std::strncmp(word, prefixes[index], std::strlen(prefixes[index])) != 0
                                       : !(word[0] >= '0' && word[0] <= '9'))
            return "n/a";
        if (blank == word)
            return "n/a";
        word = blank + 1;
    }
    // A text that ends right after the third blank has nothing left to report.
    return word[0] != '\0' ? std::string(word) : std::string("n/a");
}

// Rounds the physical memory up to a power of two and takes a quarter. 1000 MB becomes 1024 and
// gives 256; 1025 MB becomes 2048 and gives 512. An unknown size, zero or negative, gives 16.
float VideoMemoryFromPhysicalMB(int physicalMB)
{
    if (physicalMB <= 0)
        return 16.0f;
    unsigned power = 1;
    while (power < static_cast<unsigned>(physicalMB) && power < 0x80000000u)
        power <<= 1;
    return static_cast<float>(power) / 4.0f;
}

int ClampTextureImageUnits(int units)
{
    return units < 1 ? 1 : units > 32 ? 32 : units;
}

void SetGfxDeviceCapsOverrideForTests(GfxDeviceCapsOverride override)
{
    s_Override = override;
}

// Expects the active entry-point table and the multisample fields to be set already, since both
// are read here. Everything else comes from the current context.
void DetectGLRendererInfo(GfxDeviceCaps& caps)
{
    caps.vendorID = 0;
    caps.rendererString = GetGLText(GL_RENDERER);
    caps.vendorString = GetGLText(GL_VENDOR);
    caps.versionString = GetGLText(GL_VERSION);
    caps.driverVersionString = ParseGLDriverVersion(caps.versionString.c_str());
    caps.displayVersionString = caps.versionString;

    caps.videoMemoryMB = VideoMemoryFromPhysicalMB(PhysicalMemoryMB());

    caps.maxAttributes = GetGLInteger(GL_MAX_VERTEX_ATTRIBS);
    caps.maxVaryings = GetGLInteger(GL_MAX_VARYING_VECTORS);
    caps.maxVertexTextureUnits = GetGLInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    // Zero means that no multisample path chose an enum. The sample limit itself is read only when
    // multisampling exists; otherwise maxSamples keeps the value it came with.
    if (caps.samplesQueryEnum == 0)
        caps.samplesQueryEnum = 0x8D57;
    if (caps.hasMultiSample)
        caps.maxSamples = GetGLInteger(caps.samplesQueryEnum);

    // Has to follow the renderer text above, and precede the callers' choices that depend on the
    // GPU flags.
    DetectVendorFlags(caps);

    const GLESEntryPoints* table = g_GLESEntryPoints;
    // Each of these three needs its extension as well as its functions, because a non-null address
    // alone does not show support.
    caps.hasDebugMarkers = Ext("GL_EXT_debug_marker") && table != nullptr && table->pushGroupMarker != nullptr &&
                           table->popGroupMarker != nullptr;
    caps.hasAlphaTestQCOM = Ext("GL_QCOM_alpha_test") && table != nullptr && table->alphaFuncQCOM != nullptr;
    caps.hasDebugOutput = Ext("GL_KHR_debug") && table != nullptr && table->debugMessageControl != nullptr &&
                          table->debugMessageCallback != nullptr;
    caps.bufferUpdateFlag = false;
    caps.dynamicBufferFlag = false;

    PrintfConsole("Renderer: %s\n", caps.rendererString.c_str());
    PrintfConsole("Vendor:   %s\n", caps.vendorString.c_str());
    PrintfConsole("Version:  %s\n", caps.versionString.c_str());
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    if (extensions != nullptr)
        PrintLongTextToConsole(reinterpret_cast<const char*>(extensions));
    else
        PrintfConsole("glGetString(GL_EXTENSIONS) - failure\n");
}

void InitGfxDeviceCapsGLES20(GfxDeviceCaps& caps)
{
    // The cache recognises a context by its handle. A new context may receive the handle of a
    // destroyed one, and the old text would then be taken for the new context's.
    ResetGLExtensionCache();
    LoadGLES20EntryPoints();
    GLESEntryPoints& table = g_GLESEntryPoints20;

    // Comes after the loader, which empties the table, and before the renderer information, which
    // reads the sample limit through the enum set here.
    FindMultisamplePathsGLES20(caps, table);
    DetectGLRendererInfo(caps);

    // The OES enum has a different value from the core GL_HALF_FLOAT used on ES 3.0. The
    // render-target tests further down read it from this field, so it must be set before them.
    caps.halfFloatPixelType = GL_HALF_FLOAT_OES;
    // Without the extension the cache is not even initialised. With it, the result of the
    // initialisation decides.
    caps.hasBinaryShaderCache = Ext("GL_OES_get_program_binary") && InitShaderBinaryCache(caps);
    caps.useUniformBuffers = false;
    caps.useHighpDefaultFSPrec = caps.isTegraGpu || caps.isAdrenoGpu;

    caps.shaderLevel = 30;
    caps.maxLights = 4;
    ReadTextureLimits(caps);
    // The limit is read only when both extensions and the function exist, then held between 1 and
    // 4: a driver reporting 8 gives 4. Otherwise maxMRTs is left as it was.
    if (Ext("GL_NV_draw_buffers") && Ext("GL_NV_fbo_color_attachments") && table.drawBuffers != nullptr)
    {
        const int buffers = GetGLInteger(GL_MAX_DRAW_BUFFERS_NV, 1);
        caps.maxMRTs = buffers < 1 ? 1 : buffers > 4 ? 4 : buffers;
        caps.hasNVDrawBuffers = true;
    }
    caps.hasMipLevelBias = Ext("GL_EXT_texture_lod_bias");
    caps.hasMipMaxLevel = Ext("GL_APPLE_texture_max_level");
    caps.shaderFlags[0] = caps.shaderFlags[1] = caps.shaderFlags[2] = true;
    caps.hasBlendMinMax = Ext("GL_EXT_blend_minmax");
    caps.imageFlag = false;
    caps.fontTexturesReadable = false;
    caps.renderTextureFlag = true;

    bool* formats = caps.supportsTextureFormat;
    ReadSharedTextureFormats(caps);
    formats[5] = formats[8] = formats[9] = false;
    formats[34] = Ext("GL_OES_compressed_ETC1_RGB8_texture");

    const bool depthTextures = Ext("GL_OES_depth_texture") || Ext("GL_GOOGLE_depth_texture");
    const bool packedDepthStencil = Ext("GL_OES_packed_depth_stencil");
    bool* rt = caps.supportsRenderTextureFormat;
    rt[0] = true;
    rt[1] = depthTextures;
    rt[3] = Ext("GL_EXT_shadow_samplers");
    // The packed 16-bit formats have no extension to ask about here, so each is decided by
    // building a small framebuffer.
    rt[4] = CanRenderToTextureFormat(GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    rt[5] = CanRenderToTextureFormat(GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    rt[6] = CanRenderToTextureFormat(GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    rt[8] = false;
    rt[10] = false;
    // The float formats need the texture and the colour-buffer extension and must also pass the
    // framebuffer test. The extension flags stand first in each condition, so the driver is not
    // asked about formats it does not list.
    const bool floatTests = Ext("GL_OES_texture_float") && Ext("GL_EXT_color_buffer_float");
    const bool halfTests = Ext("GL_OES_texture_half_float") && Ext("GL_EXT_color_buffer_half_float");
    const bool rg = Ext("GL_EXT_texture_rg");
    const GLenum half = caps.halfFloatPixelType;
    rt[2] = halfTests && CanRenderToTextureFormat(GL_RGBA, half);
    rt[11] = floatTests && CanRenderToTextureFormat(GL_RGBA, GL_FLOAT);
    rt[12] = rg && floatTests && CanRenderToTextureFormat(GL_RG_EXT, GL_FLOAT);
    rt[13] = rg && halfTests && CanRenderToTextureFormat(GL_RG_EXT, half);
    rt[14] = rg && floatTests && CanRenderToTextureFormat(GL_RED_EXT, GL_FLOAT);
    rt[15] = rg && halfTests && CanRenderToTextureFormat(GL_RED_EXT, half);
    rt[16] = rg;

    caps.has3DTexture = false;
    // 2 stands for a driver that lists one of the non-power-of-two extensions, 1 for one that does
    // not. Render textures follow the same level.
    caps.npotSupport = Ext("GL_OES_texture_npot") || Ext("GL_ARB_texture_non_power_of_two") ? 2 : 1;
    caps.npotRenderTextureSupport = caps.npotSupport;
    caps.hasSRGBReadWrite = false;
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.hasStencilInDepthTexture = packedDepthStencil;
    caps.hasRenderTargetStencil = packedDepthStencil;
    // This correction must precede hasStencilWithDepthTextures, which is derived from
    // hasRenderTargetStencil. On an Adreno GPU without cube depth textures both end up false,
    // while the two-sided stencil flag still follows the packed depth-stencil extension.
    if (caps.isAdrenoGpu && !Ext("GL_OES_depth_texture_cube_map"))
        caps.hasRenderTargetStencil = false;
    caps.hasNativeDepthTexture = depthTextures;
    caps.hasStencilWithDepthTextures = caps.hasRenderTargetStencil ? depthTextures : false;
    caps.hasNativeShadowMap = Ext("GL_EXT_shadow_samplers");
    caps.hasScreenSpaceShadowPass = false;
    caps.clearTargetsWhenBound = true;
    caps.hasTwoSidedStencil = packedDepthStencil;
    caps.renderLoopFlag = false;
    caps.has16BitFloatVertex = Ext("GL_OES_vertex_half_float");
    caps.meshFlag0 = false;
    caps.shadowFlag = true;
    caps.flag8 = false;
    // These choices use the vendor flags, so DetectGLRendererInfo has to have run.
    caps.skipTrivialAlphaTest = caps.isPvrGpu || caps.isAdrenoGpu;
    caps.useClientSideVertexArrays = caps.isPvrGpu || caps.isAdrenoGpu ? true : caps.isMaliGpu;
    caps.useClientSideIndexArrays = true;
    caps.has24BitDepth = Ext("GL_OES_depth24");
    // Both mapping paths share the unmap entry, so each checks it next to its own map function.
    caps.hasMapBuffer = Ext("GL_OES_mapbuffer") && table.mapBuffer != nullptr && table.unmapBuffer != nullptr;
    caps.hasMapBufferRange =
        Ext("GL_EXT_map_buffer_range") && table.mapBufferRange != nullptr && table.unmapBuffer != nullptr;
    caps.hasDiscardFramebuffer = Ext("GL_EXT_discard_framebuffer") && table.discardFramebuffer != nullptr;
    caps.hasHalfLinearFilter = Ext("GL_OES_texture_half_float_linear");
    IGfxShellServices* shell = GetGfxShellServices();
    // The workaround needs a shell to tell the device generation and the OS version; without one
    // it stays off.
    caps.buggyPartialColorMaskWithMSAA =
        shell != nullptr && shell->GetDeviceGeneration() == 10 && shell->IsOSVersionInRange("4.3", "5.0");
    caps.maliCopy = caps.isMaliGpu;
    caps.flag9 = false;
    // Tests the version text as well as the GPU: an Adreno context that reports "OpenGL ES 3.0"
    // does not match and skips the extra finish.
    caps.finishBeforeTextureUpdate =
        caps.isAdrenoGpu && caps.versionString.find("OpenGL ES 2") != std::string::npos;
    caps.emulateEmptyColorMask = false;
    caps.hasNonLinearDepth = Ext("GL_NV_depth_nonlinear");

    // Kept last so that no detection step overwrites what the override sets.
    RunOverride(caps);
}

void InitGfxDeviceCapsGLES30(GfxDeviceCaps& caps)
{
    ResetGLExtensionCache();
    LoadGLES30EntryPoints();
    GLESEntryPoints& table = g_GLESEntryPoints30;

    // The ES 3.0 multisample path: core renderbuffer storage, and render-to-texture multisampling where
    // the extension gives it.
    table.renderbufferStorageMultisample = glRenderbufferStorageMultisample;
    // Loading cleared this entry, so it stays null without the extension, and hasMultiSampleRTT
    // below simply follows the pointer.
    if (Ext("GL_EXT_multisampled_render_to_texture"))
        table.framebufferTexture2DMultisample = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC>(
            GetGLProcAddress("glFramebufferTexture2DMultisampleEXT"));
    // Multisampling is core in ES 3.0. The flag and the enum are set before DetectGLRendererInfo,
    // which reads maxSamples only when the flag is on.
    caps.hasMultiSample = true;
    caps.hasMultiSampleRTT = table.framebufferTexture2DMultisample != nullptr;
    caps.samplesQueryEnum = 0x8D57;

    DetectGLRendererInfo(caps);

    caps.halfFloatPixelType = GL_HALF_FLOAT;
    // Program binaries are core here, so no extension is tested as on ES 2.0; the cache's own
    // initialisation decides.
    caps.hasBinaryShaderCache = InitShaderBinaryCache(caps);
    caps.useUniformBuffers = true;
    caps.useHighpDefaultFSPrec = true;

    caps.shaderLevel = 30;
    caps.maxLights = 4;
    ReadTextureLimits(caps);
    const int attachments = GetGLInteger(GL_MAX_COLOR_ATTACHMENTS, 1);
    // Held between 1 and 4, so 8 reported attachments still give 4.
    caps.maxMRTs = attachments < 1 ? 1 : attachments > 4 ? 4 : attachments;
    caps.hasMipLevelBias = true;
    caps.hasMipMaxLevel = true;
    caps.shaderFlags[0] = caps.shaderFlags[1] = caps.shaderFlags[2] = true;
    caps.hasBlendMinMax = true;
    caps.imageFlag = false;
    caps.fontTexturesReadable = false;
    caps.renderTextureFlag = false;

    bool* formats = caps.supportsTextureFormat;
    ReadSharedTextureFormats(caps);
    formats[34] = true;
    // These seven formats are set without asking the driver, while the twelve after them depend
    // together on the ASTC extension.
    for (int format = 41; format <= 47; ++format)
        formats[format] = true;
    const bool astc = Ext("GL_KHR_texture_compression_astc_ldr");
    for (int format = 48; format <= 59; ++format)
        formats[format] = astc;

    bool* rt = caps.supportsRenderTextureFormat;
    // Unlike on ES 2.0, no framebuffer is built to test a format: this list is taken as given, and
    // the float formats below rest on their extensions.
    for (int format : {0, 1, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19})
        rt[format] = true;
    rt[10] = false;
    // The full float extension enables seven more formats. With only the half-float one, just 2,
    // 13 and 15 are added, and the remaining entries keep the values they had on entry.
    if (Ext("GL_EXT_color_buffer_float"))
    {
        for (int format : {2, 9, 11, 12, 13, 14, 15})
            rt[format] = true;
    }
    else if (Ext("GL_EXT_color_buffer_half_float"))
    {
        for (int format : {2, 13, 15})
            rt[format] = true;
    }

    caps.has3DTexture = true;
    caps.npotSupport = 2;
    caps.npotRenderTextureSupport = 2;
    caps.hasSRGBReadWrite = false;
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.hasStencilInDepthTexture = true;
    caps.hasRenderTargetStencil = true;
    caps.hasNativeDepthTexture = true;
    caps.hasStencilWithDepthTextures = true;
    caps.hasNativeShadowMap = true;
    caps.hasScreenSpaceShadowPass = false;
    caps.clearTargetsWhenBound = true;
    caps.hasTwoSidedStencil = true;
    caps.renderLoopFlag = false;
    caps.has16BitFloatVertex = true;
    caps.meshFlag0 = false;
    caps.shadowFlag = false;
    caps.renderLoopFlag1 = false;
    // Lowers the count DetectGLRendererInfo read, so it must come after that call: 16 attributes
    // become 11, while 8 would stay 8. The ES 2.0 path keeps the driver's number.
    caps.maxAttributes = caps.maxAttributes > 11 ? 11 : caps.maxAttributes;
    caps.maxUniformBlockSize = GetGLInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
    caps.maxVertexUniformComponents = GetGLInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    // A longer text than the plain "Mali" of the vendor flags, so the emulator can be told from a
    // real Mali GPU.
    const bool emulator = FindInRendererText(caps, "Mali OpenGL ES Emulator") >= 0;
    // False only on the emulator when the binary shader cache could not be set up.
    caps.transformFeedbackFlags[0] = caps.hasBinaryShaderCache || !emulator;
    caps.transformFeedbackFlags[1] = !caps.isAdrenoGpu;
    caps.transformFeedbackFlags[2] = true;
    caps.transformFeedbackFlags[3] = !caps.isAdrenoGpu;
    caps.transformFeedbackFlags[4] = false;
    caps.transformFeedbackFlags[5] = false;
    caps.transformFeedbackFlags[6] = emulator;

    RunOverride(caps);
}

// Asks no device and makes no GL call: apart from the name, the values are constants. Fields not
// assigned here, such as maxSamples and maxAttributes, keep what the caller put in, so the
// structure should arrive initialised.
void InitGfxDeviceCapsMetal(GfxDeviceCaps& caps, const char* deviceName)
{
    // A null name gets the same placeholder that GetGLText uses for a missing GL string.
    caps.rendererString = deviceName != nullptr ? deviceName : "<unknown>";
    caps.vendorString = "Apple";
    caps.versionString = "Metal";
    caps.displayVersionString = "Metal";
    caps.driverVersionString = "Metal";
    caps.vendorID = 0;
    caps.shaderLevel = 30;
    caps.videoMemoryMB = 128.0f;
    caps.flag0 = true;
    caps.maxLights = 8;
    caps.maxAnisoLevel = 16;
    caps.maxTexImageUnits = 16;
    caps.maxTexCoords = 16;
    caps.maxTexUnits = 16;
    caps.maxTextureSize = 4096;
    caps.maxCubeMapSize = 4096;
    caps.maxRenderTextureSize = 4096;
    caps.maxMRTs = 4;
    caps.hasAnisoFilter = true;
    caps.hasMipLevelBias = true;
    caps.hasMipMaxLevel = true;
    caps.hasMultiSample = true;
    caps.shaderFlags[0] = caps.shaderFlags[1] = caps.shaderFlags[2] = true;
    caps.hasBlendMinMax = true;
    caps.fontTexturesReadable = false;
    caps.renderTextureFlag = true;
    // Only the entries named here are written; the other texture formats keep their incoming
    // values.
    bool* formats = caps.supportsTextureFormat;
    formats[9] = false;
    formats[14] = true;
    for (int format = 30; format <= 33; ++format)
        formats[format] = true;
    for (int format = 41; format <= 47; ++format)
        formats[format] = true;
    // Covers indices 0 to 19 and leaves out 10, which is off in both ES paths too.
    for (int format = 0; format < 20; ++format)
        caps.supportsRenderTextureFormat[format] = format != 10;
    caps.has3DTexture = true;
    caps.npotSupport = 2;
    caps.npotRenderTextureSupport = 2;
    caps.hasSRGBReadWrite = true;
    caps.flag4 = false;
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.hasStencilInDepthTexture = true;
    caps.hasRenderTargetStencil = true;
    caps.hasNativeDepthTexture = true;
    caps.hasStencilWithDepthTextures = true;
    caps.hasNativeShadowMap = true;
    caps.hasScreenSpaceShadowPass = false;
    caps.clearTargetsWhenBound = true;
    caps.hasTwoSidedStencil = true;
    caps.renderLoopFlag = false;
    caps.has16BitFloatVertex = true;
    caps.meshFlag0 = false;
    caps.shadowFlag = false;
    // As in the ES paths, the override comes after the last assignment.
    RunOverride(caps);
}

