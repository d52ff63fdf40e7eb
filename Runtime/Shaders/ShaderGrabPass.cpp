// Grab passes: the current target copied into a temporary render texture that shaders read as a global
// texture. Unnamed grab passes share one texture that is grabbed again every time; a named one is grabbed
// once per frame (the render loop hands every grab texture back after each camera).

#include "Runtime/Shaders/ShaderPass.h"

#include <cmath>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace Surfex
{
namespace
{
constexpr const char* kGrabTextureName = "_GrabTexture";
constexpr int kGrabDepthFormat = 2;
constexpr int kDefaultColorFormat = 7;
constexpr int kDefaultHDRColorFormat = 9;
constexpr int kFilterBilinear = 1;
constexpr int kTexGenEyeLinear = 3;

// One named grab since the last release. ApplyGrabPass adds an entry only after its search finds
// none, so a name occurs at most once.
struct NamedGrab
{
    ShaderPropertyNameID name;
    int textureID;
};

// Instance IDs: a pool texture destroyed elsewhere is simply no longer found.
int s_SharedGrabTexture = 0;
// Made on the first named grab and freed when the frame's grabs are handed back.
DynamicArray<NamedGrab>* s_NamedGrabs = nullptr;
// A frame without named grabs allocates no list. The null test relies on ReleaseGrabTextures
// resetting the pointer after deleting the list.
DynamicArray<NamedGrab>& NamedGrabs()
{
    if (s_NamedGrabs == nullptr)
        s_NamedGrabs = KAVRA_NEW(DynamicArray<NamedGrab>, kMemDynamicArray)(kMemDynamicArray);
    return *s_NamedGrabs;
}

// ID 0 stands for no texture and skips the lookup. The cast also gives null when the ID belongs to
// an object of another type.
RenderTexture* Resolve(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return dynamic_cast<RenderTexture*>(Object::LookupInstanceID(instanceID));
}


RenderTexture* TakeTexture(TemporaryRenderTexturePool& pool, int width, int height, bool hdr)
{
    return pool.GetTempBuffer(width, height, kGrabDepthFormat, hdr ? kDefaultHDRColorFormat : kDefaultColorFormat, 0,
                              0, 1);
}
} // namespace

const VertexChannelBindings* Pass::ApplyGrabPass()
{
    IGraphicsCameraServices* cameras = GetGraphicsCameraServices();
    CurrentCameraInfo camera;
    if (cameras == nullptr || !cameras->GetCurrentCamera(camera))
        return nullptr;
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr)
        return nullptr;

    // The size comes from the active render texture; without one, the camera's pixel rectangle is
    // rounded to the nearest integer, so a width of 639.6 gives 640, not 639.
    int width, height;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        width = active->GetWidth();
        height = active->GetHeight();
    }
    else
    {
        width = int(std::lround(camera.pixelRect.width));
        height = int(std::lround(camera.pixelRect.height));
    }

    RenderTexture* texture = nullptr;
    bool taken = false;
    if (m_GrabTextureName == -1)
    {
        // The previous texture goes back before another is requested, so at most one unnamed grab
        // is held. If the request fails, the ID stays 0 instead of naming a texture already
        // returned.
        if (RenderTexture* previous = Resolve(s_SharedGrabTexture))
            pool->ReleaseTempBuffer(previous);
        s_SharedGrabTexture = 0;
        texture = TakeTexture(*pool, width, height, camera.hdr);
        s_SharedGrabTexture = texture != nullptr ? texture->GetInstanceID() : 0;
        taken = true;
    }
    else
    {
        DynamicArray<NamedGrab>& grabs = NamedGrabs();
        NamedGrab* entry = nullptr;
        for (NamedGrab& grab : grabs)
            if (grab.name == m_GrabTextureName)
                entry = &grab;
        texture = entry != nullptr ? Resolve(entry->textureID) : nullptr;
        // Reached on the first use of a name, and also when the recorded texture no longer exists;
        // then the old entry is kept and given the new ID. A failed request leaves the list
        // unchanged, so the next pass with this name tries again.
        if (texture == nullptr)
        {
            texture = TakeTexture(*pool, width, height, camera.hdr);
            taken = true;
            if (texture != nullptr)
            {
                if (entry != nullptr)
                    entry->textureID = texture->GetInstanceID();
                else
                    grabs.push_back(NamedGrab{m_GrabTextureName, texture->GetInstanceID()});
            }
        }
    }
    if (texture == nullptr)
        return nullptr;

    // A named texture found in the list keeps the pixels of its first grab; only its filter mode
    // and global binding are set again below.
    if (taken)
    {
        const GfxRect rect = RectToPixelRect(camera.renderRect);
        texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
        Texture::CorrectVerticalTexelSize(*texture, false);
    }
    texture->SetFilterMode(kFilterBilinear);
    const char* name = m_GrabTextureName == -1 ? kGrabTextureName : ShaderPropertyName::GetName(m_GrabTextureName);
    texture->SetGlobalShaderProperty(name);

    PropertySheet* global = GetGlobalPropertySheet();
    TexEnv* record = global != nullptr ? global->FindTexEnv(ShaderPropertyName::Init(name)) : nullptr;
    if (record != nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        // The matrix maps clip space to texture space after the projection: x of -1 becomes 0 and
        // x of 1 becomes 1. With h at -0.5, y is flipped as well, so y of 1 becomes 0 and y of -1
        // becomes 1.
        const float h = device.GetInvertProjectionMatrix() ? 0.5f : (device.UsesOpenGLTextureCoords() ? 0.5f : -0.5f);
        Matrix4x4f scale;
        scale.SetIdentity();
        scale(0, 0) = 0.5f;
        scale(0, 3) = 0.5f;
        scale(1, 1) = h;
        scale(1, 3) = 0.5f;
        scale(2, 2) = 0.5f;
        scale(2, 3) = 0.5f;
        Matrix4x4f matrix;
        MultiplyMatrices4x4(scale, camera.projection, matrix);
        record->SetMatrix(matrix.m_Data);
        record->SetTexGenMode(kTexGenEyeLinear);
    }
    // Null even after a successful grab: there are no channel bindings to draw with.
    return nullptr;
}

void Pass::ReleaseGrabTextures()
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool != nullptr)
    {
        if (RenderTexture* shared = Resolve(s_SharedGrabTexture))
            pool->ReleaseTempBuffer(shared);
        if (s_NamedGrabs != nullptr)
            for (const NamedGrab& grab : *s_NamedGrabs)
                if (RenderTexture* texture = Resolve(grab.textureID))
                    pool->ReleaseTempBuffer(texture);
    }
    // The IDs are forgotten even when there is no pool, so the next grab starts from an empty
    // state.
    s_SharedGrabTexture = 0;
    if (s_NamedGrabs != nullptr)
        KAVRA_DELETE(s_NamedGrabs, kMemDynamicArray);
    s_NamedGrabs = nullptr;
}
} // namespace Surfex
