#pragma once

// The texture asset base (class 27, abstract): the GPU texture ID, the sampler settings and how they
// reach the device, texel size and UV scale, colour-space and usage flags, and the shader texture
// environments that mirror these values. Beside it the process-wide texture state: the master texture
// limit, the anisotropic filtering mode and limits, and the registry of uploaded texture IDs.
// Main thread only.

#include <cstdint>
#include <map>

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/Graphics/Texture/TexEnv.h"

// The stored sampler settings of every texture class.
struct GLTextureSettings
{
    int m_FilterMode = 1; // 0 unfiltered (never anisotropic), 1, 2
    int m_Aniso = 1;      // requested anisotropy; 0 switches it off
    float m_MipBias = 0.0f;
    int m_WrapMode = 0; // 1 clamps (what restricted non-power-of-two support needs)

    void Reset() { *this = GLTextureSettings(); }
    // Clamps the filter mode into 0..2 and the wrap mode into 0..1.
    void CheckConsistency();
    // Anisotropy 1 when m_Aniso or m_FilterMode is 0; else gUserMinAniso below it, else
    // min(m_Aniso, gUserMaxAniso).
    int GetEffectiveAniso() const;
    // One SetTextureParams call on the main-thread device.
    void Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};

// Every uploaded GPU texture ID with the texture that owns it.
class TextureIdMap
{
public:
    // Keeps an existing entry of the same ID.
    static void Insert(TextureID texture, Texture* owner);
    static void Erase(TextureID texture);
    // Null when absent.
    static Texture* Find(TextureID texture);
    static size_t Count();
};

// The colour space handed to the device: the stored one while the player renders in linear space, else 0.
int TextureColorSpaceForDevice(int storedColorSpace);

class Texture : public NamedObject
{
    DECLARE_OBJECT_CLASS(Texture, NamedObject)

    Texture(MemoryLabel label, ObjectCreateMode mode);
    ~Texture() override;

    // Drops the ID from the registry, frees it on the device and detaches every texture environment.
    bool ReleaseMainThreadResources() override;
    void CheckConsistency() override;
    void Reset() override;
    bool IgnoreInGarbageCollectionTraversal() const override { return true; }

    // Added operations, in this order.
    virtual int GetDimension() const = 0;
    // The image of that index (mip 0) converted and scaled into the destination.
    virtual bool ExtractImage(ImageReference& destination, int imageIndex) = 0;
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool CanUseNonPowerOfTwoSize() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    // The sampler settings to m_TexID, then the mip bias to every texture environment.
    virtual void ApplySettings();
    // Frees the GPU images, keeping the IDs.
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;

    TextureID GetTextureID() const { return m_TexID; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettingsForWriting() { return m_TextureSettings; }
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    float GetMipBias() const { return m_TextureSettings.m_MipBias; }
    int GetLightmapFormat() const { return m_LightmapFormat; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    void SetUVScale(float x, float y)
    {
        m_UVScaleX = x;
        m_UVScaleY = y;
    }

    // Each stores the value and re-applies the settings when it changed.
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetMipBias(float bias);
    void SetLightmapFormat(int format);
    void SetStoredColorSpace(int colorSpace);
    void SetStoredColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }

    void* GetNativeTexturePtr();
    uint32_t GetNativeTextureID();

    // Texture environments: the list grows by doubling from 1; removal moves the last entry into the gap.
    void AddTexEnvUser(Surfex::TexEnv* user);
    void RemoveTexEnvUser(Surfex::TexEnv* user, int index);
    int GetTexEnvUserCount() const { return m_TexEnvUserCount; }
    Surfex::TexEnv* GetTexEnvUser(int index) const { return m_TexEnvUsers[index]; }
    void NotifyMipBiasChanged();
    void NotifyUVScaleChanged();

    // Process-wide state.
    static int GetMasterTextureLimit();
    // Equal to the current limit: nothing, even with reloading. Otherwise stored; with reloading every
    // loaded texture except procedural ones is unloaded and uploaded again, then the procedural
    // materials and sprites refresh.
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static void ReloadAll(bool unload, bool load, bool forceUnloadAll);
    // 0 off, 1 per texture, 2 forced; a change sets the limits and re-applies every texture's settings.
    static void SetAnisoFilteringMode(int mode);
    static int GetAnisoFilteringMode();
    // Stored as given; a minimum below 1 logs "gUserMinAniso < 1", a maximum above 16 "gUserMaxAniso > 16".
    static void SetAnisoLimits(int minimum, int maximum);
    static void GetAnisoLimits(int& minimum, int& maximum);
    // Back to the start-up values (tests).
    static void ResetProcessState();

    // The ends of both reload loops, filled by the procedural-material and sprite code; nothing until
    // they install theirs.
    struct ReloadHooks
    {
        void (*reloadProceduralMaterials)(bool unload, bool load) = nullptr;
        void (*markAllSpritesForUVRefresh)() = nullptr;
    };
    static void SetReloadHooks(const ReloadHooks& hooks);
    static const ReloadHooks& GetReloadHooks();

    // Unless the device never flips render targets: the vertical texel size made positive when flipped,
    // negative when not.
    static void CorrectVerticalTexelSize(Texture& texture, bool flipped);

    // Detaches every texture environment (release and unload-on-reload).
    void DetachTexEnvUsers();

protected:
    static void ApplyTextureSettings(const GLTextureSettings& settings, TextureID texture, int dimension,
                                     bool hasMipMap, int colorSpace);

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    int m_LightmapFormat = 0; // usage mode; 6 pads instead of scaling on upload
    int m_ColorSpace = 0;     // 1: gamma-space colour data
    float m_UVScaleX = 1.0f;
    float m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;

private:
    Surfex::TexEnv** m_TexEnvUsers = nullptr;
    int m_TexEnvUserCount = 0;
    int m_TexEnvUserCapacity = 0;
};

// Whether non-power-of-two sizes may be used: level 2, or level 1 without mip maps.
bool NonPowerOfTwoSupported(bool hasMipMap);
