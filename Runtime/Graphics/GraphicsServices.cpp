/*
 * Connects lower layers to the texture system by handing them the addresses of static adapter
 * objects and functions. Installing fills the slots for asset reload, image conversion,
 * screenshots, texture uploads and PNG writing, and registers the creation of the built-in
 * textures for when the graphics engine is ready. Uninstalling empties a slot only if it still
 * holds what was installed here. The shader reload function is separate: the shader layer sets it,
 * and neither install nor uninstall touches it.
 */
#include "Runtime/Graphics/GraphicsServices.h"

#include <vector>

#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/ImageCoding.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Screenshot/ScreenshotImage.h"
#include "Runtime/Player/Screenshot/ScreenshotServices.h"

namespace
{
ShaderReloadFunction s_ShaderReload = nullptr;

// Textures for the device's reload after a lost context; render textures are released (their contents are
// not kept); the shaders are reloaded by the shader layer's function.
class TextureAssetServices : public IGfxAssetServices
{
public:
    void ReloadAllTextures(bool unload, bool upload) override { Texture::ReloadAll(unload, upload, false); }
    void ReloadAllShaders() override
    {
        // Read at the time of the reload, so the function may be set before or after the services
        // are installed.
        if (s_ShaderReload != nullptr)
            s_ShaderReload();
    }
    void ReleaseAllRenderTextures() override { RenderTexture::ReleaseAll(); }
};

// Refers to a texture by instance ID, not by pointer. Once the texture is gone the getters return
// 0 or false and the setters do nothing.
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

// Owns the adapters it hands out. The caller gets plain pointers and must not delete them.
class TextureScreenshotServices : public ScreenshotTextures
{
public:
    // The returned pointers stay good only until the next call, which clears and rebuilds the
    // adapters.
    void GetAllTextures(std::vector<ScreenshotTexture*>& textures) override
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(ClassID::Texture, &ids, false);
        m_Adapters.clear();
        m_Adapters.reserve(ids.size());
        for (int id : ids)
            m_Adapters.emplace_back(id);
        textures.clear();
        // Addresses are taken only after every adapter is in place, since a vector that grows
        // moves its elements.
        for (ScreenshotTextureAdapter& adapter : m_Adapters)
            textures.push_back(&adapter);
    }
    void GetAnisoLimits(int& minimum, int& maximum) const override { Texture::GetAnisoLimits(minimum, maximum); }
    void SetAnisoLimits(int minimum, int maximum) override { Texture::SetAnisoLimits(minimum, maximum); }

private:
    std::vector<ScreenshotTextureAdapter> m_Adapters;
};

// The device's conversions and software decoding: the image layer's blitter and decoders.
class DeviceImageServices : public IGfxImageServices
{
public:
    // True means that both references were valid and the copy was run; false means nothing was
    // touched.
    bool BlitImage(const ImageReference& destination, const ImageReference& source) override
    {
        if (!destination.IsValid() || !source.IsValid())
            return false;
        ::BlitImage(destination, source, kImageBlitCopy);
        return true;
    }
    // The leading :: is needed: without it the name would find this member, which would call
    // itself without end.
    void FlipImageY(const ImageReference& image) override { ::FlipImageY(image); }
    bool DecompressImage(uint32_t format, int width, int height, const uint8_t* source, int sourceBytes,
                         int destinationWidth, int destinationHeight, uint8_t* destination) override
    {
        // The decoders read a whole level: a shorter source is refused, never read past.
        const int needed = CalculateImageSize(width, height, format);
        // A size of zero or less means there is nothing that can be decoded. The destination may
        // be larger than the image but not smaller, and both sizes are passed on to the decoder.
        if (source == nullptr || destination == nullptr || needed <= 0 || sourceBytes < needed ||
            destinationWidth < width || destinationHeight < height)
            return false;
        return DecompressTextureImage(format, width, height, source, destinationWidth, destinationHeight,
                                      destination);
    }
};

// These live as long as the program because the other layers keep their addresses, and
// uninstalling compares against those same addresses.
TextureAssetServices s_AssetServices;
DeviceImageServices s_ImageServices;
TextureScreenshotServices s_ScreenshotTextures;
const TextureUploadHooks s_UploadHooks = {&Texture2D::ProcessPendingUploads};
} // namespace

void InstallGraphicsServices()
{
    // The built-in textures are made once the graphics layer runs; the property sheets take their
    // per-shape defaults from them.
    CallbackArray& graphicsReady = GetGlobalCallbacks().afterEngineGraphicsInitialized();
    // Removing the callback first keeps a repeated install from registering it twice.
    graphicsReady.Unregister(&CreateBuiltinTextures);
    graphicsReady.Register(&CreateBuiltinTextures);
    Surfex::SetDefaultTextureIDProvider(&GetDefaultTextureIDForDimension);
    SetGfxAssetServices(&s_AssetServices);
    SetGfxImageServices(&s_ImageServices);
    // The whole record is read, changed in one member and set back, so the other screenshot
    // services stay as they were.
    ScreenshotServices screenshot = GetScreenshotServices();
    screenshot.textures = &s_ScreenshotTextures;
    SetScreenshotServices(screenshot);
    SetTextureUploadHooks(&s_UploadHooks);
    SetSaveImageAsPNGFunction(&SaveImageAsPNG);
}

// The comparisons let a service that someone else has installed since then survive. The callback
// needs no such test, because it is removed by its own address.
void UninstallGraphicsServices()
{
    GetGlobalCallbacks().afterEngineGraphicsInitialized().Unregister(&CreateBuiltinTextures);
    if (Surfex::GetDefaultTextureIDProvider() == &GetDefaultTextureIDForDimension)
        Surfex::SetDefaultTextureIDProvider(nullptr);
    if (GetGfxAssetServices() == &s_AssetServices)
        SetGfxAssetServices(nullptr);
    if (GetGfxImageServices() == &s_ImageServices)
        SetGfxImageServices(nullptr);
    ScreenshotServices screenshot = GetScreenshotServices();
    // The record is written back only when its textures member is ours; its other members are
    // kept.
    if (screenshot.textures == &s_ScreenshotTextures)
    {
        screenshot.textures = nullptr;
        SetScreenshotServices(screenshot);
    }
    if (GetTextureUploadHooks() == &s_UploadHooks)
        SetTextureUploadHooks(nullptr);
    if (GetSaveImageAsPNGFunction() == &SaveImageAsPNG)
        SetSaveImageAsPNGFunction(nullptr);
}

void SetShaderReloadFunction(ShaderReloadFunction function)
{
    s_ShaderReload = function;
}

ShaderReloadFunction GetShaderReloadFunction()
{
    return s_ShaderReload;
}
