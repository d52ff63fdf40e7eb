#pragma once

// The render texture (class 84): a texture the graphics device draws into. It owns a colour surface,
// optionally a depth surface, and for multisampled colour the device cannot resolve into the texture
// directly a single-sampled resolve surface; shapes two-dimensional, cube and volume. Surfaces are made
// lazily (Create, or the first SetActive / GrabPixels / pool use) and released explicitly, on a device
// reset (ReleaseAll) or on destruction; contents are never re-uploaded. Settings change only while no
// surface exists. Every render texture is on one global list; the device keeps the record of the active
// render textures. Main thread only.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture/Texture.h"

// Render-texture colour formats (signed codes 0-20).
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatARGB2101010 = 8,
    kRTFormatDefaultHDR = 9,
    kRTFormatARGB64 = 10,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
    kRTFormatARGBInt = 17,
    kRTFormatRGInt = 18,
    kRTFormatRInt = 19,
    kRTFormatCount = 21
};

// Depth formats: none, 16-bit, 24-bit or more.
enum
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2
};

bool IsDepthRenderTextureFormat(int format);
// The depth formats and the half-float ones.
bool IsPointFilteredRenderTextureFormat(int format);

// What render textures need of the device's capabilities. Read from the capability record; tests may
// answer in its place (OverrideRenderTextureCapsForTests).
struct RenderTextureCaps
{
    bool renderToTexture = false;
    bool formats[kRTFormatCount] = {};
    bool volumeTextures = false;
    bool nonPowerOfTwo = false;
    bool cubeRenderTextures = false;
    bool volumeRenderTextures = false;
    bool multiSample = false;
    // Multisampled surfaces resolve into their texture without a separate resolve surface.
    bool resolveIntoTexture = false;
    // The depth buffer of a render texture can be sampled as a texture.
    bool sampleableDepth = false;
    bool nativeDepthTextures = false;
    bool nativeShadowMaps = false;
    bool mipMaps = false;
    bool cubeMipRestricted = false;
    bool volumeMipRestricted = true;
    bool filterHalfFloat = false;
    bool filterDepth = false;
    int maxSize = 0;
    // The device never renders textures upside down (no inverted projection, texel sizes left alone).
    bool neverFlips = false;
    // Whether the device takes a target of that size and formats; null asks the device.
    bool (*sizeSupported)(int width, int height, int colorFormat, int depthFormat) = nullptr;
};
RenderTextureCaps GetRenderTextureCaps();
// Null goes back to the capability record. Not owned.
void OverrideRenderTextureCapsForTests(const RenderTextureCaps* caps);

// Bytes of one sample of a render texture (the device statistics' estimate; shadow maps use it too).
int EstimateRenderTextureMemory(int width, int height, int volumeDepth, int colorFormat, int depthFormat,
                                int dimension, bool mipMap);

// How RenderTexture::SetGlobalShaderProperty reaches the global shader property sheet; the shader
// system installs it at its start and removes it at shutdown. Without it the call does nothing.
struct RenderTextureShaderHooks
{
    // Sets the texture under that name on the global sheet, with an identity texture matrix, scale
    // (1, 1) and offset (0, 0).
    void (*setGlobalTexture)(const char* name, Texture& texture) = nullptr;
};
// Null uninstalls. Not owned.
void SetRenderTextureShaderHooks(const RenderTextureShaderHooks* hooks);
const RenderTextureShaderHooks* GetRenderTextureShaderHooks();

class RenderTexture : public Texture
{
    DECLARE_OBJECT_CLASS(RenderTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()

    RenderTexture(MemoryLabel label, ObjectCreateMode mode);
    // Releases (with the active-target check), leaves the global list and frees the secondary ID.
    ~RenderTexture() override;

    // Sanitises the settings and joins the front of the global list (the pool runs it on new textures).
    void OnAfterLoad(int awakeMode) override;
    // The anti-aliasing times the memory estimate.
    int GetMemoryFootprint() const override { return GetRuntimeMemorySize(); }
    int GetRuntimeMemorySize() const;

    // 2 two-dimensional, 3 volume, 4 cube.
    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference&, int) override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetColorFormat() const { return m_ColorFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    bool GetPoolFlag() const { return m_PoolFlag; }
    bool GetNoRestoreHint() const { return m_NoRestore; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    bool IsDepthTexture() const { return m_DepthIsTexture; }
    int GetStoredMemorySize() const { return m_MemorySize; }

    // Setters: each logs an error and changes nothing while the texture is created.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepthFormat(int depthFormat);
    // The default format (7) is resolved by the device; a depth format switches anisotropy off.
    void SetColorFormat(int format);
    // Setting the current dimension does nothing, even while created.
    void SetDimension(int dimension);
    // 1, 2, 4 or 8; other values log "Invalid antiAliasing value (must be 1, 2, 4 or 8)".
    void SetAntiAliasing(int antiAliasing);
    // The effective value: the request where the device can make mips for this shape.
    void SetMipMap(bool mipMap);
    // sRGB only in linear colour space and not for the device's default HDR format.
    void SetSRGBReadWrite(bool srgb);
    void SetGenerateMips(bool generate) { m_GenerateMips = generate; }
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }
    void SetPoolFlag(bool flag) { m_PoolFlag = flag; }
    void SetNoRestoreHint(bool noRestore) { m_NoRestore = noRestore; }

    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceHandle GetResolveSurfaceHandle() const { return m_ResolvedColorHandle; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }
    bool IsCreated() const { return m_ColorHandle != nullptr || m_DepthHandle != nullptr; }

    // Makes the device surfaces; false with the reason logged (nothing half-made stays), or silently when
    // render textures are not supported.
    bool Create();
    // Destroys the surfaces (logging when the texture is the active one, which falls back to the back
    // buffer record).
    void Release();
    // The back buffer active, then every render texture released (the device's reset).
    static void ReleaseAll();
    static bool IsSupported();

    // The first active render texture of the device, null for the back buffer.
    static RenderTexture* GetActive();
    // Makes the texture (created on demand; one that cannot be made counts as null: the back buffer) the
    // target. flags: bit 0 keeps the viewport, bit 1 resolves the previous multisampled targets and asks
    // for a store, bits 2-3 the load and store hints. False when the texture's surfaces were already the
    // active ones.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int face = -1, uint32_t flags = 0);
    // Several colour targets and one depth target; textures[i] the texture of colourSurfaces[i] (null for
    // the back buffer).
    static bool SetActive(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                          RenderTexture** textures, int mipLevel, int face, uint32_t flags);
    // The device's sRGB write: linear colour space and (no texture or the texture's sRGB setting).
    static void SetSRGBWriteForTarget(const RenderTexture* texture);
    // Lets the device drop the contents of the colour (colour and resolve) and/or depth surfaces of the
    // texture, or of the back buffer for null.
    static void DiscardContents(RenderTexture* texture, bool discardColor, bool discardDepth);
    // The script form: both, only when created.
    void DiscardContents();
    // Clears the device's cleared mark on the colour, depth and resolve surfaces.
    void MarkRestoreExpected();
    // Copies that rectangle of the current target into the texture (created on demand): a negative x or y
    // shortens it and moves it to 0, the size is cut to the texture's; the grab counter goes up by one.
    void GrabPixels(int x, int y, int width, int height);
    // The texture on the global shader property sheet under that name.
    void SetGlobalShaderProperty(const char* name);

    // The device statistics of render textures: bytes of the created ones and the number of grabs.
    static int64_t GetRenderTextureMemoryStatistic();
    static uint32_t GetGrabCount();
    // The global list, front first.
    static RenderTexture* GetFirstInList();
    RenderTexture* GetNextInList() const { return m_ListNext; }

private:
    void UpdateTexelSize();
    bool IsCreatedCheck(const char* message) const;
    void DestroySurfaces();
    void LinkFront();
    void Unlink();

    int m_Width = 256;
    int m_Height = 256;
    int m_AntiAliasing = 1;
    int m_DepthFormat = kDepthFormat24;
    int m_ColorFormat = kRTFormatARGB32;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    int m_VolumeDepth = 1;
    int m_Dimension = 2;
    bool m_NoRestore = false;
    bool m_PoolFlag = false;
    TextureID m_SecondaryTexID = 0;
    RenderSurfaceHandle m_ColorHandle = nullptr;
    RenderSurfaceHandle m_ResolvedColorHandle = nullptr;
    RenderSurfaceHandle m_DepthHandle = nullptr;
    bool m_DepthIsTexture = false;
    int m_MemorySize = 0;
    bool m_InList = false;
    RenderTexture* m_ListPrev = nullptr;
    RenderTexture* m_ListNext = nullptr;
};
