#include "Runtime/Graphics/GraphicsServices.h"

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Screenshot/ScreenshotServices.h"

namespace
{
// Textures for the device's reload after a lost context. Shaders and render textures have nothing to
// reload until their systems exist.
class TextureAssetServices : public IGfxAssetServices
{
public:
    void ReloadAllTextures(bool unload, bool upload) override { Texture::ReloadAll(unload, upload, false); }
    void ReloadAllShaders() override {}
    void ReleaseAllRenderTextures() override {}
};

class ScreenshotTextureAdapter : public ScreenshotTexture
{
public:
    explicit ScreenshotTextureAdapter(int instanceID) : m_InstanceID(instanceID) {}
    float GetMipMapBias() const override
    {
        const Texture* texture = Get();
        return texture != nullptr ? texture->GetMipBias() : 0.0f;
    }
    void SetMipMapBias(float bias) override
    {
        if (Texture* texture = Get())
            texture->SetMipBias(bias);
    }
    bool HasMipMap() const override
    {
        const Texture* texture = Get();
        return texture != nullptr && texture->HasMipMap();
    }
    void ApplySettings() override
    {
        if (Texture* texture = Get())
            texture->ApplySettings();
    }

private:
    // Looked up each time: the texture may be gone by the next call.
    Texture* Get() const { return ObjectDynamicCast<Texture>(Object::LookupInstanceID(m_InstanceID)); }
    int m_InstanceID;
};

class TextureScreenshotServices : public ScreenshotTextures
{
public:
    void GetAllTextures(std::vector<ScreenshotTexture*>& textures) override
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(ClassID::Texture, &ids, false);
        m_Adapters.clear();
        m_Adapters.reserve(ids.size());
        for (int id : ids)
            m_Adapters.emplace_back(id);
        textures.clear();
        for (ScreenshotTextureAdapter& adapter : m_Adapters)
            textures.push_back(&adapter);
    }
    void GetAnisoLimits(int& minimum, int& maximum) const override { Texture::GetAnisoLimits(minimum, maximum); }
    void SetAnisoLimits(int minimum, int maximum) override { Texture::SetAnisoLimits(minimum, maximum); }

private:
    std::vector<ScreenshotTextureAdapter> m_Adapters;
};

TextureAssetServices s_AssetServices;
TextureScreenshotServices s_ScreenshotTextures;
const TextureUploadHooks s_UploadHooks = {&Texture2D::ProcessPendingUploads};
} // namespace

void InstallGraphicsServices()
{
    SetGfxAssetServices(&s_AssetServices);
    ScreenshotServices screenshot = GetScreenshotServices();
    screenshot.textures = &s_ScreenshotTextures;
    SetScreenshotServices(screenshot);
    SetTextureUploadHooks(&s_UploadHooks);
}

void UninstallGraphicsServices()
{
    if (GetGfxAssetServices() == &s_AssetServices)
        SetGfxAssetServices(nullptr);
    ScreenshotServices screenshot = GetScreenshotServices();
    if (screenshot.textures == &s_ScreenshotTextures)
    {
        screenshot.textures = nullptr;
        SetScreenshotServices(screenshot);
    }
    if (GetTextureUploadHooks() == &s_UploadHooks)
        SetTextureUploadHooks(nullptr);
}
