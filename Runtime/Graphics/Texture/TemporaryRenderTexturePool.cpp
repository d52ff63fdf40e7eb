/*
 * Lends render textures by moving instance IDs between a free list and a handed-out set. A request
 * is first reduced to concrete values (resolved formats, pixel size, sRGB state, flags), since
 * these are compared one by one with what a free texture reports; a new object is made only if the
 * scan finds no match. Release appends the ID with the current stamp, so the scan meets older
 * releases first, and aging measures each stamp against the advancing counter. An ID moves from
 * one container to the other and must not stay in both, or a lent texture could be aged away.
 */
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"

#include <cstdio>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"

namespace
{
TemporaryRenderTexturePool* s_Pool = nullptr;

constexpr int kHideFlagsTempBuffer = 4;

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4. The
// first test keeps zero and negative values out.
bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Callers must check for null, as the object behind a stored ID may be gone.
RenderTexture* LookUp(int instanceID)
{
    return ObjectDynamicCast<RenderTexture>(Object::LookupInstanceID(instanceID));
}

void Destroy(int instanceID)
{
    if (RenderTexture* texture = LookUp(instanceID))
        DestroySingleObject(texture);
}
} // namespace

TemporaryRenderTexturePool::TemporaryRenderTexturePool() = default;

TemporaryRenderTexturePool::~TemporaryRenderTexturePool()
{
    ReleaseAll();
}

RenderTexture* TemporaryRenderTexturePool::GetTempBuffer(int width, int height, int depthFormat, int colorFormat,
                                                         uint32_t flags, int readWrite, int antiAliasing)
{
    // Without a device, fixed formats replace the device's defaults, so the key is concrete either
    // way.
    const bool devicePresent = IsGfxDevicePresent();
    if (colorFormat == kRTFormatDefault)
        colorFormat = devicePresent ? GetGfxDevice().GetDefaultRTFormat() : kRTFormatARGB32;
    else if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = devicePresent ? GetGfxDevice().GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    const int hdrFormat = devicePresent ? GetGfxDevice().GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    const bool wantsSRGB = readWrite == kRTReadWriteSRGB ||
                           (readWrite == kRTReadWriteDefault && GetActiveColorSpace() == 1);
    // Uses the resolved format, so a request for the default HDR format is caught here as well as
    // one that names it.
    const bool srgb = wantsSRGB && colorFormat != hdrFormat;
    const bool cube = (flags & kTempBufferCube) != 0;
    const int dimension = cube ? 4 : 2;

    if (width < 1 || height < 1)
    {
        if (cube)
            return nullptr;
        IGraphicsCameraServices* cameras = GetGraphicsCameraServices();
        CurrentCameraInfo camera;
        if (cameras == nullptr || !cameras->GetCurrentCamera(camera))
            return nullptr;
        const int cameraWidth = camera.pixelRectRounded.width;
        const int cameraHeight = camera.pixelRectRounded.height;
        // With a camera 1920 pixels wide, -2 gives 960, 0 gives 1920 and -7 gives 274, because the
        // division truncates.
        width = width < 0 ? cameraWidth / -width : cameraWidth;
        height = height < 0 ? cameraHeight / -height : cameraHeight;
    }
    if (cube && (width != height || !IsPowerOfTwo(width)))
        return nullptr;
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;

    const bool poolFlag = (flags & kTempBufferPoolFlag) != 0;
    const bool noRestore = (flags & kTempBufferNoRestore) != 0;
    for (auto it = m_Free.begin(); it != m_Free.end(); ++it)
    {
        RenderTexture* texture = LookUp(it->instanceID);
        // An ID whose object is gone is only skipped here; its entry stays until aging or
        // ReleaseAll removes it. The no-restore flag is not compared, so it is set again on reuse.
        if (texture == nullptr || texture->GetDepthFormat() != depthFormat ||
            texture->GetColorFormat() != colorFormat || texture->GetDimension() != dimension ||
            texture->GetSRGBReadWrite() != srgb || texture->GetAntiAliasing() != antiAliasing ||
            texture->GetPoolFlag() != poolFlag || texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        // The ID is copied into the set before the erase, which invalidates the iterator; the loop
        // returns without using it again.
        m_HandedOut.insert(it->instanceID);
        m_Free.erase(it);
        // The last borrower may have changed the sampler settings, so they start again from their
        // defaults.
        GLTextureSettings& settings = texture->GetSettingsForWriting();
        settings.Reset();
        settings.m_WrapMode = 1;
        settings.m_Aniso = 0;
        texture->ApplySettings();
        texture->SetNoRestoreHint(noRestore);
        if (noRestore)
            RenderTexture::DiscardContents(texture, true, true);
        return texture;
    }

    auto* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    // Counted after the null check, so a failed creation uses up no number.
    ++m_CreatedCount;
    texture->Reset();
    texture->SetHideFlags(kHideFlagsTempBuffer);
    char name[32];
    std::snprintf(name, sizeof(name), "TempBuffer %d", m_CreatedCount);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(srgb);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetPoolFlag(poolFlag);
    texture->SetNoRestoreHint(noRestore);
    texture->OnAfterLoad(0);
    m_HandedOut.insert(texture->GetInstanceID());
    return texture;
}

void TemporaryRenderTexturePool::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // A second release of the same texture fails here, because the first one erased its ID.
    auto it = m_HandedOut.find(texture->GetInstanceID());
    if (it == m_HandedOut.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer",
                          texture->GetInstanceID());
        return;
    }
    m_HandedOut.erase(it);
    m_Free.push_back(FreeEntry{m_Stamp, texture->GetInstanceID()});
}

void TemporaryRenderTexturePool::AgeTempBuffers(int maxAge)
{
    // The stamps wrap like an unsigned counter; an entry from the future (after a wrap) ages out.
    m_Stamp = int(uint32_t(m_Stamp) + 1u);
    for (auto it = m_Free.begin(); it != m_Free.end();)
    {
        // Unsigned subtraction stays correct across a wrap. With maxAge 15, a texture released at
        // stamp 10 survives stamp 25 and goes at 26. With maxAge 0 every free texture goes, since
        // the stamp has already advanced past its own.
        const int age = int(uint32_t(m_Stamp) - uint32_t(it->stamp));
        if (age > maxAge || age < 0)
        {
            // Copied first, because erasing frees the node that holds it.
            const int instanceID = it->instanceID;
            it = m_Free.erase(it);
            Destroy(instanceID);
        }
        else
            ++it;
    }
}

void TemporaryRenderTexturePool::ReleaseAll()
{
    // Emptied first: destroying a texture must not find itself in a half-walked container.
    HandedOutSet handedOut;
    handedOut.swap(m_HandedOut);
    FreeList free;
    free.swap(m_Free);
    // Lent textures go too, so a borrower must not use its pointer afterwards.
    for (int instanceID : handedOut)
        Destroy(instanceID);
    for (const FreeEntry& entry : free)
        Destroy(entry.instanceID);
}

TemporaryRenderTexturePool* GetTemporaryRenderTexturePool()
{
    return s_Pool;
}

void CreateTemporaryRenderTexturePool()
{
    if (s_Pool == nullptr)
        s_Pool = new TemporaryRenderTexturePool();
}

void ReleaseTemporaryRenderTexturePool()
{
    delete s_Pool;
    // Cleared so that a later creation makes a new pool instead of keeping a dangling one.
    s_Pool = nullptr;
}
