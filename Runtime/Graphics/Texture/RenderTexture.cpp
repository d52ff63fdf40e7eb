/*
 * Manages textures that the GPU draws into: it checks and adjusts their settings, creates colour,
 * depth and resolve surfaces on the device, and makes them the current render targets. Settings
 * come from the stored form through Transfer and OnAfterLoad, or from setters that refuse a change
 * once surfaces exist; Create then turns them into surfaces and Release destroys those again.
 * SetActive creates surfaces on demand, resolves multisampled targets being left, and keeps the
 * device's record, viewport and projection in step. File-wide state links these steps: a list of
 * loaded textures for ReleaseAll, a running memory total, and a capability override that nearly
 * every decision consults.
 */
#include "Runtime/Graphics/Texture/RenderTexture.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CameraServices.h"

namespace
{
// Borrowed pointer, null outside tests. The pointed-to object must stay alive until another
// pointer or null replaces it.
const RenderTextureCaps* s_CapsOverride = nullptr;
const RenderTextureShaderHooks* s_ShaderHooks = nullptr;
// Head of an intrusive doubly linked list; the links live in the textures themselves. A texture
// joins in OnAfterLoad, not in the constructor, and leaves in the destructor.
RenderTexture* s_ListHead = nullptr;
// Sum of m_MemorySize over textures that have surfaces. Create adds and DestroySurfaces subtracts
// the same stored amount, which keeps the total balanced.
int64_t s_MemoryStatistic = 0;
uint32_t s_GrabCount = 0;

// Bytes per pixel of each colour format; the native depth formats are handled by the caller.
constexpr int kBytesPerPixel[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4};

// Surface creation flags.
enum : uint32_t
{
    // Shares the value 2 with kSurfaceNoRestore without a clash: this one goes into the surface
    // creation calls, the other into SetSurfaceFlags.
    kSurfaceMipMaps = 2,
    kSurfaceSRGB = 4,
    kSurfaceDepthPoolFlag = 32,
    kSurfaceShadowMap = 8,
    kSurfaceNoTexture = 64,
    kSurfaceGenerateMips = 128,
    // The device's no-restore mark and what SetSurfaceFlags keeps beside it.
    kSurfaceNoRestore = 2,
    // Mask with the two lowest bits clear, so every other bit of a surface's flags is kept when
    // the no-restore mark is set.
    kSurfaceNoRestoreKeep = ~3u
};

bool IsPowerOfTwo(int value)
{
    // A power of two has a single set bit, which subtracting one clears: 8 & 7 is 0, while 12 & 11
    // leaves 8. Zero would pass the bit test as well, hence the check for a positive value.
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}

int DeviceDefaultFormat()
{
    return IsGfxDevicePresent() ? GetGfxDevice().GetDefaultRTFormat() : kRTFormatARGB32;
}

int DeviceDefaultHDRFormat()
{
    return IsGfxDevicePresent() ? GetGfxDevice().GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
}

// Three sources are asked in order: the function in the capabilities, then the device, then the
// plain limit maxSize. The device's answer depends on width and height alone; the formats matter
// just to the capability function.
bool IsSizeSupported(const RenderTextureCaps& caps, int width, int height, int colorFormat, int depthFormat)
{
    if (caps.sizeSupported != nullptr)
        return caps.sizeSupported(width, height, colorFormat, depthFormat);
    if (IsGfxDevicePresent())
        return GetGfxDevice().IsRenderTargetSizeSupported(width, height);
    return width >= 1 && height >= 1 && width <= caps.maxSize && height <= caps.maxSize;
}

bool IsNativeDepth(const RenderTextureCaps& caps, int colorFormat)
{
    // True when the depth surface itself is the texture to be sampled, so no colour pixels are
    // needed. Without the matching capability a depth format is treated like a colour format and
    // gets a colour texture.
    return (colorFormat == kRTFormatDepth && caps.nativeDepthTextures) ||
           (colorFormat == kRTFormatShadowMap && caps.nativeShadowMaps);
}

// floor(log2(max(w, h))) + 1.
int MipCountForSize(int width, int height)
{
    // For 640 × 480 the larger side runs 640, 320, 160, 80, 40, 20, 10, 5, 2, 1, which gives 10
    // levels. Sides of 1 or less give one level.
    int side = std::max(width, height);
    int count = 1;
    while (side > 1)
    {
        side >>= 1;
        ++count;
    }
    return count;
}

} // namespace

bool IsDepthRenderTextureFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

bool IsPointFilteredRenderTextureFormat(int format)
{
    // Formats that need a special device capability for filtering; without it OnAfterLoad forces
    // their filter mode to 0.
    return IsDepthRenderTextureFormat(format) || format == kRTFormatARGBHalf || format == kRTFormatRGHalf ||
           format == kRTFormatRHalf;
}

RenderTextureCaps GetRenderTextureCaps()
{
    // An override replaces the whole set, so no device fact leaks into the result. The set is
    // returned by value and rebuilt at each call, which is why callers that need several answers
    // keep one copy.
    if (s_CapsOverride != nullptr)
        return *s_CapsOverride;
    const GraphicsCaps& gc = GetGraphicsCaps();
    RenderTextureCaps caps;
    caps.renderToTexture = gc.hasRenderToTexture;
    for (int format = 0; format < kRTFormatCount; ++format)
        caps.formats[format] = gc.supportsRenderTextureFormat[format];
    caps.volumeTextures = gc.has3DTexture;
    caps.nonPowerOfTwo = gc.npotRenderTextureSupport > 0;
    caps.cubeRenderTextures = gc.hasRenderToCubemap;
    // No back end here renders into volume textures.
    caps.volumeRenderTextures = false;
    caps.multiSample = gc.hasMultiSample;
    caps.resolveIntoTexture = gc.hasMultiSampleRTT;
    // Sampling the depth buffer beside a colour texture and using a depth format as the texture
    // itself both rest on the same device capability.
    caps.sampleableDepth = gc.hasNativeDepthTexture;
    caps.nativeDepthTextures = gc.hasNativeDepthTexture;
    caps.nativeShadowMaps = gc.hasNativeShadowMap;
    // Every back end here regenerates mips of rendered textures; cube mips are allowed, volume ones not.
    caps.mipMaps = gc.hasRenderToTexture;
    caps.cubeMipRestricted = false;
    caps.volumeMipRestricted = true;
    caps.filterHalfFloat = gc.hasHalfLinearFilter;
    caps.filterDepth = false;
    caps.maxSize = gc.maxRenderTextureSize;
    // Only the Metal device renders textures upside down (its clip space is not OpenGL's); the OpenGL ES
    // devices ignore the inverted projection.
    caps.neverFlips = !IsGfxDevicePresent() || GetGfxDevice().GetRenderer() != kGfxRendererMetal;
    return caps;
}

void OverrideRenderTextureCapsForTests(const RenderTextureCaps* caps)
{
    s_CapsOverride = caps;
}

void SetRenderTextureShaderHooks(const RenderTextureShaderHooks* hooks)
{
    s_ShaderHooks = hooks;
}

const RenderTextureShaderHooks* GetRenderTextureShaderHooks()
{
    return s_ShaderHooks;
}

namespace
{
// Colour bytes grow with cube faces, volume slices and mips; the depth buffer is added once, after
// those factors. Example: 256 × 256 at 4 bytes with mips and 24-bit depth is 262144 + 87381 +
// 262144 = 611669 bytes. Samples are not counted here; GetRuntimeMemorySize multiplies by them.
int EstimateMemory(const RenderTextureCaps& caps, int width, int height, int volumeDepth, int colorFormat,
                   int depthFormat, int dimension, bool mipMap)
{
    int64_t bytesPerPixel = 0;
    // Native depth formats and formats outside the table count no colour bytes, and the range
    // check also keeps the table index valid.
    if (colorFormat >= 0 && colorFormat < kRTFormatCount && !IsNativeDepth(caps, colorFormat))
        bytesPerPixel = kBytesPerPixel[colorFormat];
    const int64_t pixels = int64_t(std::max(0, width)) * int64_t(std::max(0, height));
    int64_t bytes = bytesPerPixel * pixels;
    if (dimension == 4)
        bytes *= 6;
    else if (dimension == 3)
        bytes *= std::max(1, volumeDepth);
    // A full mip chain adds 1/4 + 1/16 + ... of the base level, which approaches one third.
    if (caps.mipMaps && mipMap)
        bytes += bytes / 3;
    const int depthBytes = depthFormat == kDepthFormat16 ? 2 : depthFormat == kDepthFormat24 ? 4 : 0;
    bytes += pixels * depthBytes;
    // The sum is kept in 64 bits and capped, because one 16384 × 16384 surface at 16 bytes per
    // pixel already takes 4 GiB.
    return int(std::min<int64_t>(bytes, INT_MAX));
}
} // namespace

int EstimateRenderTextureMemory(int width, int height, int volumeDepth, int colorFormat, int depthFormat,
                                int dimension, bool mipMap)
{
    return EstimateMemory(GetRenderTextureCaps(), width, height, volumeDepth, colorFormat, depthFormat, dimension,
                          mipMap);
}

// Encodes the vertical orientation in the sign of the texel height: positive when flipped,
// negative otherwise. Starting from the absolute value makes repeated calls harmless. On devices
// that never flip, the stored value stays untouched.
void Texture::CorrectVerticalTexelSize(Texture& texture, bool flipped)
{
    if (GetRenderTextureCaps().neverFlips)
        return;
    const float size = std::fabs(texture.m_TexelSizeY);
    texture.m_TexelSizeY = flipped ? size : -size;
}

// Construction and the stored form ------------------------------------------------------------------------

RenderTexture::RenderTexture(MemoryLabel label, ObjectCreateMode mode) : Texture(label, mode)
{
    m_TextureSettings.m_WrapMode = 1;
    // A second texture id is reserved up front for the depth buffer; Create attaches it when depth
    // can be sampled beside the colour texture.
    if (IsGfxDevicePresent())
        m_SecondaryTexID = GetRealGfxDevice().CreateTextureID();
}

RenderTexture::~RenderTexture()
{
    // Surfaces go first, while the texture ids they were created with are still valid. Unlinking
    // must happen before the memory is freed, or the neighbours and the list head would point at a
    // dead object.
    Release();
    Unlink();
    if (m_SecondaryTexID != 0)
    {
        // The map entry is removed before the id goes back to the device, so no entry names an id
        // that may be handed out again.
        TextureIdMap::Erase(m_SecondaryTexID);
        if (IsGfxDevicePresent())
            GetRealGfxDevice().FreeTextureID(m_SecondaryTexID);
        m_SecondaryTexID = 0;
    }
}

// The order of the calls is the stored layout and must not change. Passes that just remap
// references stop after the base class, since the fields added here hold none. Dimension and
// volume depth are not part of the stored form.
template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
        transfer.Transfer(m_DepthFormat, "m_DepthFormat");
        transfer.Transfer(m_ColorFormat, "m_ColorFormat");
        transfer.Transfer(m_MipMap, "m_MipMap");
        transfer.Transfer(m_GenerateMips, "m_GenerateMips");
        transfer.Transfer(m_SRGB, "m_SRGB");
        // The bool fields just above can leave the stream off its alignment, so padding is needed
        // before the settings block.
        transfer.Align();
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

void RenderTexture::OnAfterLoad(int awakeMode)
{
    // Brings stored values into a range the rest of the class can work with, then registers the
    // texture. No surface is made here; that waits for Create or the first SetActive.
    Super::OnAfterLoad(awakeMode);
    const RenderTextureCaps caps = GetRenderTextureCaps();
    m_Width = std::max(1, m_Width);
    m_Height = std::max(1, m_Height);
    m_VolumeDepth = std::max(1, m_VolumeDepth);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    const bool depthFormat = IsDepthRenderTextureFormat(m_ColorFormat);
    if (depthFormat)
        m_MipMap = false;
    // Cube faces must be square, so the height follows the width. Create checks this again,
    // because the setters do not enforce it.
    if (m_Dimension == 4)
        m_Height = m_Width;
    // Wrap mode 0 is kept only when both sides are powers of two; depth formats lose it below
    // whatever their size.
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (depthFormat)
        m_TextureSettings.m_WrapMode = 1;
    if (IsPointFilteredRenderTextureFormat(m_ColorFormat))
    {
        const bool canFilter = depthFormat ? caps.filterDepth : caps.filterHalfFloat;
        if (!canFilter)
            m_TextureSettings.m_FilterMode = 0;
    }
    // Loading the same object again is fine: LinkFront takes it out of the list before inserting
    // it.
    LinkFront();
    UpdateTexelSize();
}

int RenderTexture::GetRuntimeMemorySize() const
{
    const int64_t one = EstimateRenderTextureMemory(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat,
                                                    m_Dimension, m_MipMap);
    // The estimate is already capped at INT_MAX, and the sample factor is applied in 64 bits and
    // capped again, so the product cannot overflow.
    return int(std::min<int64_t>(one * int64_t(std::max(1, m_AntiAliasing)), INT_MAX));
}

// Must follow each change of size. A 512 × 256 texture gets 1/512 and 1/256. A zero side keeps the
// former values instead of dividing by zero, and the result is positive, replacing a sign set by
// CorrectVerticalTexelSize.
void RenderTexture::UpdateTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    NotifyUVScaleChanged();
    if (m_Width != 0 && m_Height != 0)
    {
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
    }
}

void RenderTexture::LinkFront()
{
    // Without this, inserting a texture that is already linked could make the list point back into
    // itself and ReleaseAll would not end.
    Unlink();
    m_ListPrev = nullptr;
    m_ListNext = s_ListHead;
    if (s_ListHead != nullptr)
        s_ListHead->m_ListPrev = this;
    s_ListHead = this;
    m_InList = true;
}

// Does nothing for a texture outside the list, so the destructor can call it even if OnAfterLoad
// never ran. A linked texture without a predecessor is the head, so the head moves on to its
// successor.
void RenderTexture::Unlink()
{
    if (!m_InList)
        return;
    if (m_ListPrev != nullptr)
        m_ListPrev->m_ListNext = m_ListNext;
    else
        s_ListHead = m_ListNext;
    if (m_ListNext != nullptr)
        m_ListNext->m_ListPrev = m_ListPrev;
    m_ListPrev = m_ListNext = nullptr;
    m_InList = false;
}

RenderTexture* RenderTexture::GetFirstInList()
{
    return s_ListHead;
}

// Settings ----------------------------------------------------------------------------------------------

bool RenderTexture::IsCreatedCheck(const char* message) const
{
    // Answers true when the caller must give up its change: existing surfaces were built from the
    // old settings and would no longer match. The message is logged in that case.
    if (!IsCreated())
        return false;
    ErrorStringObject(message, GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int width)
{
    if (IsCreatedCheck("Resizing of render texture that is loaded not supported!"))
        return;
    // The value is taken unchecked; Create reports sizes of zero or less.
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (IsCreatedCheck("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetDepthFormat(int depthFormat)
{
    if (IsCreatedCheck("Setting depth of render texture that is loaded not supported!"))
        return;
    m_DepthFormat = depthFormat;
}

void RenderTexture::SetColorFormat(int format)
{
    if (IsCreatedCheck("Changing format of render texture that is loaded not supported!"))
        return;
    // The placeholder is replaced by a concrete format at once, because Create and the memory
    // table accept just real format indices.
    if (format == kRTFormatDefault)
        format = DeviceDefaultFormat();
    m_ColorFormat = format;
    if (IsDepthRenderTextureFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDimension(int dimension)
{
    // Setting the current value again returns before the created check, so it logs no error on a
    // texture in use.
    if (dimension == m_Dimension)
        return;
    if (IsCreatedCheck("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int antiAliasing)
{
    if (antiAliasing == m_AntiAliasing)
        return;
    if (IsCreatedCheck("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    m_AntiAliasing = antiAliasing;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // The request is first reduced to what the device and the current dimension allow, and that
    // result is compared with the stored flag. Asking for mips where they are not allowed is
    // therefore silent if the texture has none. Set the dimension before calling this.
    const RenderTextureCaps caps = GetRenderTextureCaps();
    bool effective = mipMap && caps.mipMaps;
    if (m_Dimension == 4)
        effective = effective && !caps.cubeMipRestricted;
    if (m_Dimension == 3)
        effective = effective && !caps.volumeMipRestricted;
    if (effective == m_MipMap)
        return;
    if (IsCreatedCheck("Setting mipmap mode of render texture that is loaded not supported!"))
        return;
    m_MipMap = effective;
}

void RenderTexture::SetSRGBReadWrite(bool srgb)
{
    if (IsCreatedCheck("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    // Decided at the moment of the call from the colour space and the current format, so the
    // format has to be set first. The device's default HDR format never gets the flag here.
    m_SRGB = srgb && IsLinearColorSpace() && m_ColorFormat != DeviceDefaultHDRFormat();
}

void RenderTexture::ApplySettings()
{
    // Anisotropy is switched off also when just the companion depth buffer is a texture, as both
    // ids receive the same settings.
    if (IsDepthRenderTextureFormat(m_ColorFormat) || m_DepthIsTexture)
        m_TextureSettings.m_Aniso = 0;
    const int dimension = GetDimension();
    ApplyTextureSettings(m_TextureSettings, m_TexID, dimension, HasMipMap(), m_ColorSpace);
    if (m_DepthIsTexture)
        ApplyTextureSettings(m_TextureSettings, m_SecondaryTexID, dimension, HasMipMap(), m_ColorSpace);
    NotifyMipBiasChanged();
}

// Creation and release ----------------------------------------------------------------------------------

bool RenderTexture::IsSupported()
{
    return GetRenderTextureCaps().renderToTexture;
}

// Validates the settings, chooses which texture id each surface gets, then makes the surfaces. It
// may change the stored size and depth format on the way. False means no surfaces were made;
// except for the first test, failures are logged and surfaces from an earlier creation are gone.
bool RenderTexture::Create()
{
    const RenderTextureCaps caps = GetRenderTextureCaps();
    if (!caps.renderToTexture || !IsGfxDevicePresent())
        return false;
    // Old surfaces are destroyed first, so their handles are not lost and their memory is taken
    // off the statistic before the new amount is added.
    Release();

    const int id = GetInstanceID();
    if (m_Width <= 0 || m_Height <= 0)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", id);
        return false;
    }
    if (m_Dimension == 4 && (!IsPowerOfTwo(m_Width) || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height",
                          id);
        return false;
    }
    // Oversized power-of-two textures shrink by halving instead of failing, and the members keep
    // the smaller size. With a limit of 2048, 8192 × 8 becomes 4096 × 4 and then 2048 × 4: a side
    // stops at 4 while the other goes on. Other sizes fail at once.
    while (!IsSizeSupported(caps, m_Width, m_Height, m_ColorFormat, m_DepthFormat))
    {
        if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", id);
            return false;
        }
        // Since halving never goes below 4, a limit of 3 or less could not be met.
        if (caps.maxSize <= 3)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", id);
            return false;
        }
        // Halving stops at 4: a device that refuses even that size gets a failure, not an endless loop.
        if (m_Width <= 4 && m_Height <= 4)
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", id);
            return false;
        }
        if (m_Width > 4)
            m_Width /= 2;
        if (m_Height > 4)
            m_Height /= 2;
    }
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount || !caps.formats[m_ColorFormat])
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", id);
        return false;
    }
    const bool powerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (!powerOfTwo && !caps.nonPowerOfTwo)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", id);
        return false;
    }
    if (m_Dimension == 4 && (!caps.cubeRenderTextures || IsDepthRenderTextureFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", id);
        return false;
    }
    if (m_Dimension == 3 && (!caps.volumeTextures || !caps.volumeRenderTextures))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", id);
        return false;
    }
    // With native depth the depth surface is the texture, so a missing depth format is replaced by
    // 16 bits, and the stored setting changes with it.
    const bool nativeDepth = IsNativeDepth(caps, m_ColorFormat);
    if (nativeDepth && m_DepthFormat == kDepthFormatNone)
    {
        WarningStringObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                            "Changing to a 16 bit depth buffer.",
                            id);
        m_DepthFormat = kDepthFormat16;
    }
    // Multisampling applies to dimension 2 on capable devices; cube and volume textures get one
    // sample whatever the setting says.
    const int samples = (m_Dimension == 2 && caps.multiSample) ? std::clamp(m_AntiAliasing, 1, 8) : 1;

    TextureID colorTexture = 0;
    TextureID depthTexture = 0;
    bool needsResolve = false;
    // Cleared because an earlier creation with other settings may have left it set, and
    // ApplySettings would then address the secondary id.
    m_DepthIsTexture = false;
    if (nativeDepth)
    {
        if (samples == 1)
            depthTexture = m_TexID;
    }
    else
    {
        // The main id goes straight to the colour surface if that surface can be sampled. With 4
        // samples and no resolveIntoTexture, the multisampled surface gets no texture, and a
        // second single-sample surface takes the main id and receives the pixels when SetActive
        // resolves.
        if (samples == 1 || caps.resolveIntoTexture)
            colorTexture = m_TexID;
        else
            needsResolve = true;
        if (m_Dimension == 2 && samples == 1 && m_DepthFormat != kDepthFormatNone && caps.sampleableDepth)
        {
            depthTexture = m_SecondaryTexID;
            m_DepthIsTexture = true;
        }
    }

    uint32_t colorFlags = 0;
    if (m_GenerateMips)
        colorFlags |= kSurfaceGenerateMips;
    const bool mipsForShape = (m_Dimension != 4 || !caps.cubeMipRestricted) &&
                              (m_Dimension != 3 || !caps.volumeMipRestricted);
    // All conditions must hold for the surface to get mips, so m_MipMap alone does not prove that
    // they exist: a texture with 4 samples has none on this surface.
    if (m_MipMap && caps.mipMaps && mipsForShape && powerOfTwo && samples == 1)
        colorFlags |= kSurfaceMipMaps;
    if (m_SRGB)
        colorFlags |= kSurfaceSRGB;
    // A multisampled colour surface that is resolved elsewhere also has texture id 0, but it is
    // not marked here.
    if (nativeDepth || (samples == 1 && colorTexture == 0))
        colorFlags |= kSurfaceNoTexture;
    uint32_t depthFlags = 0;
    if (m_PoolFlag)
        depthFlags |= kSurfaceDepthPoolFlag;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= kSurfaceShadowMap;
    // Marks the case of no depth buffer at all. A depth buffer that merely cannot be sampled has
    // id 0 too, but keeps its format and stays unmarked.
    if (depthTexture == 0 && m_DepthFormat == kDepthFormatNone)
        depthFlags |= kSurfaceNoTexture;

    GfxDevice& device = GetGfxDevice();
    m_ColorHandle = device.CreateRenderColorSurface(colorTexture, m_Width, m_Height, samples, m_VolumeDepth,
                                                    m_Dimension, m_ColorFormat, colorFlags);
    if (needsResolve)
        m_ResolvedColorHandle = device.CreateRenderColorSurface(m_TexID, m_Width, m_Height, 1, m_VolumeDepth,
                                                                m_Dimension, m_ColorFormat, colorFlags);
    m_DepthHandle = device.CreateRenderDepthSurface(depthTexture, m_Width, m_Height, samples, m_Dimension,
                                                    m_DepthFormat, depthFlags);
    // Any missing surface fails the whole creation. Release destroys those that were made;
    // m_MemorySize is still 0 from the earlier Release, so the statistic does not move.
    if (m_ColorHandle == nullptr || m_DepthHandle == nullptr || (needsResolve && m_ResolvedColorHandle == nullptr))
    {
        ErrorStringObject("RenderTexture.Create failed", id);
        Release();
        return false;
    }

    // The amount is stored, not recomputed at release, so a device or capability change in between
    // cannot unbalance the statistic.
    m_MemorySize = GetRuntimeMemorySize();
    s_MemoryStatistic += m_MemorySize;
    if (m_NoRestore)
    {
        device.SetSurfaceFlags(m_ColorHandle, kSurfaceNoRestore, kSurfaceNoRestoreKeep);
        device.SetSurfaceFlags(m_DepthHandle, kSurfaceNoRestore, kSurfaceNoRestoreKeep);
    }
    // Stored before ApplySettings, which passes the colour space on with the sampler settings.
    SetStoredColorSpaceNoApply(m_SRGB ? 1 : 0);
    ApplySettings();
    // The size may have been halved above, so the texel size has to be derived again.
    UpdateTexelSize();
    return true;
}

// Safe to repeat: the stored amount and the handles are zeroed, so a second call subtracts and
// destroys nothing. Without a device the handles are just dropped, as there is nobody to destroy
// them.
void RenderTexture::DestroySurfaces()
{
    s_MemoryStatistic -= m_MemorySize;
    m_MemorySize = 0;
    if (!IsGfxDevicePresent())
    {
        m_ColorHandle = m_ResolvedColorHandle = m_DepthHandle = nullptr;
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (m_ColorHandle != nullptr)
        device.DestroyRenderSurface(m_ColorHandle);
    if (m_ResolvedColorHandle != nullptr)
        device.DestroyRenderSurface(m_ResolvedColorHandle);
    if (m_DepthHandle != nullptr)
        device.DestroyRenderSurface(m_DepthHandle);
    m_ColorHandle = m_ResolvedColorHandle = m_DepthHandle = nullptr;
}

void RenderTexture::Release()
{
    if (IsGfxDevicePresent())
    {
        GfxDevice& device = GetGfxDevice();
        // The device's record holds a plain pointer to the texture. It is replaced by an empty
        // entry, so GetActive answers null instead of a texture whose surfaces are gone.
        if (device.GetActiveRenderTexture(0) == this)
        {
            ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
            void* none[GfxDevice::kMaxActiveRenderTextures] = {};
            device.SetActiveRenderTextures(none, 1);
        }
    }
    DestroySurfaces();
}

void RenderTexture::ReleaseAll()
{
    // Switching to the back buffer first keeps Release from logging an error for the active
    // texture. Release leaves the list links alone, so the walk can continue from each texture.
    SetActive(nullptr);
    for (RenderTexture* texture = s_ListHead; texture != nullptr; texture = texture->m_ListNext)
        texture->Release();
}

// Targets -----------------------------------------------------------------------------------------------

RenderTexture* RenderTexture::GetActive()
{
    if (!IsGfxDevicePresent())
        return nullptr;
    return static_cast<RenderTexture*>(GetGfxDevice().GetActiveRenderTexture(0));
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, uint32_t flags)
{
    if (!IsGfxDevicePresent())
        return false;
    // A texture that cannot be created falls back to the back buffer. The result does not tell the
    // caller; GetActive does.
    if (texture != nullptr && (!IsSupported() || (!texture->IsCreated() && !texture->Create())))
        texture = nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
    if (texture != nullptr)
    {
        color = texture->m_ColorHandle;
        depth = texture->m_DepthHandle;
        if (!texture->m_MipMap)
            mipLevel = 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    return SetActive(1, &color, depth, &texture, mipLevel, face, flags);
}

// Bit 1 of flags leaves viewport untouched, and 2 resolves multisampled targets even if they stay
// bound. True means the device's record was updated; false means nothing could be set or the same
// render texture surfaces were already bound.
bool RenderTexture::SetActive(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                              RenderTexture** textures, int mipLevel, int face, uint32_t flags)
{
    if (!IsGfxDevicePresent() || count < 1)
        return false;
    count = std::min<int>(count, GfxDevice::kMaxActiveRenderTextures);
    GfxDevice& device = GetGfxDevice();
    // Without render texture support the caller's own array is overwritten: slot 0 becomes the
    // back buffer and the others null.
    if (!IsSupported())
    {
        for (int i = 0; i < count; ++i)
            colorSurfaces[i] = nullptr;
        colorSurfaces[0] = device.GetBackBufferColorSurface();
        depthSurface = device.GetBackBufferDepthSurface();
    }

    // A null or back buffer surface counts as 1 × 1, which forces mip level 0. A 256 × 64 surface
    // has 9 levels, so the level is limited to 0 to 8.
    const RenderSurfaceHandle first = colorSurfaces[0];
    int width = 1;
    int height = 1;
    if (first != nullptr && !first->backBuffer)
    {
        width = int(first->width);
        height = int(first->height);
    }
    mipLevel = std::clamp(mipLevel, 0, MipCountForSize(width, height) - 1);

    // Multisampled targets that are left (or that the caller wants resolved) resolve into their textures.
    for (int slot = 0; slot < GfxDevice::kMaxActiveRenderTextures; ++slot)
    {
        // This must run before the targets are switched and the record replaced, since the record
        // still names the textures being left. Textures without a resolve surface have nothing to
        // copy.
        auto* active = static_cast<RenderTexture*>(device.GetActiveRenderTexture(slot));
        if (active == nullptr || active->m_ResolvedColorHandle == nullptr)
            continue;
        bool stays = false;
        for (int i = 0; i < count; ++i)
            stays = stays || colorSurfaces[i] == active->m_ColorHandle;
        if (!stays || (flags & 2) != 0)
            device.ResolveColorSurface(active->m_ColorHandle, active->m_ResolvedColorHandle);
    }

    // Read before the next device call, which replaces the bound surfaces and would make the
    // comparison below meaningless.
    const RenderSurfaceHandle previousColor = device.GetActiveRenderColorSurface(0);
    const RenderSurfaceHandle previousDepth = device.GetActiveRenderDepthSurface();
    // Bits 2 and 3 of flags move down to bits 0 and 1, and bit 1 moves up to bit 3. For flags 6
    // that is 1 | 8 = 9.
    const uint32_t surfaceFlags = ((flags >> 2) & 3u) | ((flags & 2u) << 2);
    device.SetRenderTargetsWithFlags(count, colorSurfaces, depthSurface, mipLevel, face, surfaceFlags);
    RenderTexture* firstTexture = IsSupported() ? textures[0] : nullptr;
    // Rebinding the same render texture skips the record, viewport and projection. The back buffer
    // never takes this exit, so its viewport is set from the camera services each time unless
    // flags forbid it.
    if (first == previousColor && depthSurface == previousDepth && firstTexture != nullptr)
        return false;

    void* record[GfxDevice::kMaxActiveRenderTextures] = {};
    for (int i = 0; i < count; ++i)
        record[i] = IsSupported() ? textures[i] : nullptr;
    device.SetActiveRenderTextures(record, size_t(count));

    if ((flags & 1) == 0)
    {
        if (firstTexture == nullptr)
        {
            if (IGraphicsCameraServices* cameras = GetGraphicsCameraServices())
            {
                GfxRect window = RectToPixelRect(cameras->GetWindowRect());
                cameras->FlipScreenRectY(device, window);
                device.SetViewport(window);
            }
        }
        else
        {
            // The viewport covers the chosen mip level: 512 × 256 at level 2 gives 128 × 64.
            device.SetViewport(GfxRect{0, 0, firstTexture->m_Width >> mipLevel, firstTexture->m_Height >> mipLevel});
        }
    }
    // Back buffer drawing is never inverted; render textures are inverted on devices that flip
    // them. This happens even when the viewport is left alone.
    if (firstTexture == nullptr)
        device.SetInvertProjectionMatrix(false);
    else
        device.SetInvertProjectionMatrix(!GetRenderTextureCaps().neverFlips);
    return true;
}

void RenderTexture::SetSRGBWriteForTarget(const RenderTexture* texture)
{
    if (!IsGfxDevicePresent())
        return;
    // In linear colour space the back buffer is always written with conversion, and a render
    // texture only if it was set up as sRGB.
    GetGfxDevice().SetSRGBWrite(IsLinearColorSpace() && (texture == nullptr || texture->m_SRGB));
}

void RenderTexture::DiscardContents(RenderTexture* texture, bool discardColor, bool discardDepth)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // Null stands for the back buffer, whose surfaces may be missing and are tested one by one.
    if (texture == nullptr)
    {
        RenderSurfaceHandle color = device.GetBackBufferColorSurface();
        RenderSurfaceHandle depth = device.GetBackBufferDepthSurface();
        if (discardColor && color != nullptr)
            device.DiscardContents(color);
        if (discardDepth && depth != nullptr)
            device.DiscardContents(depth);
        return;
    }
    if (discardColor)
    {
        if (texture->m_ColorHandle != nullptr)
            device.DiscardContents(texture->m_ColorHandle);
        if (texture->m_ResolvedColorHandle != nullptr)
            device.DiscardContents(texture->m_ResolvedColorHandle);
    }
    if (discardDepth && texture->m_DepthHandle != nullptr)
        device.DiscardContents(texture->m_DepthHandle);
}

void RenderTexture::DiscardContents()
{
    if (IsCreated())
        DiscardContents(this, true, true);
}

void RenderTexture::MarkRestoreExpected()
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_ColorHandle != nullptr)
        device.ResetSurfaceClearedFlag(m_ColorHandle);
    if (m_DepthHandle != nullptr)
        device.ResetSurfaceClearedFlag(m_DepthHandle);
    if (m_ResolvedColorHandle != nullptr)
        device.ResetSurfaceClearedFlag(m_ResolvedColorHandle);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsCreated() && !Create())
        return;
    // A negative origin is cut off together with its share of the size: x = -10 with width 100
    // becomes x = 0 with width 90. The size is then limited to the texture, and an empty rectangle
    // ends the call without counting a grab.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    if (width <= 0 || height <= 0)
        return;
    // With a resolve surface present, that one holds the sampled texture, so the pixels go there
    // and not into the multisampled surface.
    RenderSurfaceHandle target = m_ResolvedColorHandle != nullptr ? m_ResolvedColorHandle : m_ColorHandle;
    GetGfxDevice().GrabIntoRenderTexture(target, m_DepthHandle, x, y, width, height);
    ++s_GrabCount;
}

void RenderTexture::SetGlobalShaderProperty(const char* name)
{
    // Does nothing until shader hooks with this function are installed, so it can be called before
    // the shader side exists.
    if (name != nullptr && s_ShaderHooks != nullptr && s_ShaderHooks->setGlobalTexture != nullptr)
        s_ShaderHooks->setGlobalTexture(name, *this);
}

int64_t RenderTexture::GetRenderTextureMemoryStatistic()
{
    return s_MemoryStatistic;
}

uint32_t RenderTexture::GetGrabCount()
{
    return s_GrabCount;
}
