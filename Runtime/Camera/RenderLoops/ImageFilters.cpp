/*
 * Runs a camera's two lists of full-screen filters and provides the full-screen copy they draw
 * with. Prepare takes the two chain targets from the temporary pool; DoRender then runs the
 * after-opaque list and, in a later call, the after-everything list, handing one filter's
 * destination to the next as its source. The after-everything call gives the targets back, so it
 * has to come last. s_BlitState links DoRender to copies made inside a filter:
 * GetRenderTextureSurfaces consults it when picking the depth surface. Blit is BlitMaterial with a
 * cached copy material.
 */
#include "Runtime/Camera/RenderLoops/ImageFilters.h"

#include <algorithm>

#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
ImageFilterBlitState s_BlitState;
bool s_UnusableLogged = false;
// An instance ID instead of a pointer: GetBlitCopyMaterial dereferences it on each call and makes
// the material again when that yields null.
int s_BlitCopyMaterialID = 0;
// Set before the search starts, so a shader that was not found is not searched for again on every
// blit.
bool s_BlitCopyShaderLookedUp = false;
int s_BlitCopyShaderID = 0;

// Looked up on every blit: the name table may be rebuilt (a new object model) during the process.
ShaderPropertyNameID MainTexName()
{
    return ShaderPropertyName::Init("_MainTex");
}

// Yields -1 for an object that is no component or sits on no game object; Insert then places it
// ahead of entries with an index of zero or more.
int ComponentIndex(Object* behaviour)
{
    Component* component = ObjectDynamicCast<Component>(behaviour);
    GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(component) : -1;
}

// Walks back from the end past entries with a greater index, so filters with equal indices keep
// the order they were added in. With indices 0, 2, 2, 5 and a new 2, the walk passes the 5 and
// inserts at position 3. Indices are read at insertion time; nothing here sorts the list again
// later.
void Insert(DynamicArray<ImageFilter>& list, const ImageFilter& filter)
{
    const int index = ComponentIndex(filter.behaviour);
    size_t at = list.size();
    while (at > 0 && ComponentIndex(list[at - 1].behaviour) > index)
        --at;
    list.insert(list.begin() + at, filter);
}

void RemoveFrom(DynamicArray<ImageFilter>& list, Object* behaviour, ImageFilterRenderFunction render)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const ImageFilter& f)
                              { return f.behaviour == behaviour && f.render == render; }),
               list.end());
}

// A filter's identity is the pair of behaviour and render function, the same test RemoveFrom uses;
// the opaque and transformsToLDR flags are not compared.
bool Contains(const DynamicArray<ImageFilter>& list, const ImageFilter& filter)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const ImageFilter& f)
                       { return f.behaviour == filter.behaviour && f.render == filter.render; });
}

void ReleaseToPool(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->ReleaseTempBuffer(texture);
}

// The colour and depth surfaces a texture is drawn into (null: the back buffer's). While a filter runs,
// its chain's final target borrows the source's depth surface when both have the same size.
void GetRenderTextureSurfaces(RenderTexture*& texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    GfxDevice& device = GetGfxDevice();
    // The parameter is a reference to the caller's pointer: a texture that cannot be created
    // becomes null there too, and the caller carries on with the back buffer. Callers therefore
    // pass a copy of their destination.
    if (texture != nullptr && !texture->IsCreated() && !texture->Create())
        texture = nullptr;
    if (texture == nullptr)
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return;
    }
    color = texture->GetColorSurfaceHandle();
    depth = texture->GetDepthSurfaceHandle();
    const ImageFilterBlitState& state = s_BlitState;
    if (state.active && texture == state.final && state.source != nullptr &&
        state.source->GetWidth() == texture->GetWidth() && state.source->GetHeight() == texture->GetHeight())
    {
        // The source's surfaces must exist before its depth handle is taken.
        if (!state.source->IsCreated())
            state.source->Create();
        depth = state.source->GetDepthSurfaceHandle();
    }
}

bool IsBackBufferSurface(RenderSurfaceHandle surface)
{
    return surface != nullptr && surface->backBuffer != 0;
}

// A quad over the unit square at depth 0.1, its texture coordinates to (u, v), upside down when flipped.
void DrawFullScreenQuad(GfxDevice& device, bool flip, float u, float v)
{
    // The flip swaps the vertical coordinates of the lower and upper edge. With v = 1 and flip
    // set, g = 1 and h = 0: the bottom edge samples the top of the texture and the top edge its
    // bottom.
    const float g = flip ? v : 0.0f;
    const float h = flip ? 0.0f : v;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, g, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, h, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, h, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, g, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

// False when SetPass yields no vertex channel bindings; BlitMaterial then skips the quad for that
// pass.
bool ApplyPass(Kavra::Material& material, int pass)
{
    Shader* shader = material.GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    return material.SetPass(pass, subShader) != nullptr;
}
} // namespace

ImageFilterBlitState& GetImageFilterBlitState()
{
    return s_BlitState;
}

// Forgets the material's ID without destroying the material itself.
void ResetImageFiltersForTests()
{
    s_UnusableLogged = false;
    s_BlitCopyShaderLookedUp = false;
    s_BlitCopyShaderID = 0;
    s_BlitCopyMaterialID = 0;
}

ImageFilters::ImageFilters() : m_AfterOpaque(kMemDynamicArray), m_AfterEverything(kMemDynamicArray) {}

ImageFilters::~ImageFilters()
{
    // Returns targets still held when no after-everything call followed the last Prepare.
    ReleaseTarget(m_FirstTarget);
    ReleaseTarget(m_SecondTarget);
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    Insert(filter.opaque ? m_AfterOpaque : m_AfterEverything, filter);
}

void ImageFilters::RemoveImageFilter(Object* behaviour, ImageFilterRenderFunction render)
{
    RemoveFrom(m_AfterOpaque, behaviour, render);
    RemoveFrom(m_AfterEverything, behaviour, render);
}

// The condition must agree with the ones in DoRender, which writes the after-opaque result and
// later picks the after-everything source by the same cases. The second target holds the image
// when after-opaque filters exist and either intermediate is set, or after-everything filters
// follow and grab is off. Otherwise the first target is the answer.
RenderTexture* ImageFilters::GetTargetTexture(bool intermediate, bool grab) const
{
    if (m_AfterOpaque.empty() || (!intermediate && (m_AfterEverything.empty() || grab)))
        return m_FirstTarget;
    return m_SecondTarget;
}

bool ImageFilters::IsUsable()
{
    return IsGfxDevicePresent() && RenderTexture::IsSupported() &&
           GetGraphicsCaps().npotRenderTextureSupport > 0;
}

RenderTexture* CreateImageFilterTarget(bool withDepth, bool hdr, bool linear, int antiAliasing,
                                       bool halfWidth, bool halfHeight)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr || !IsGfxDevicePresent())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const int format = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    // An HDR target stores linear values in either colour space; sRGB conversion applies to the
    // LDR format alone.
    const int readWrite = !hdr && linear ? kRTReadWriteSRGB : kRTReadWriteLinear;
    RenderTexture* texture = pool->GetTempBuffer(halfWidth ? -2 : -1, halfHeight ? -2 : -1, withDepth ? 2 : 0,
                                                 format, 0, readWrite, antiAliasing);
    // BlitMaterial turns the image over when its source has a negative vertical texel size, so a
    // target from the pool has to start with a positive one.
    if (texture != nullptr)
        Texture::CorrectVerticalTexelSize(*texture, true);
    return texture;
}

// Returns early without touching the targets when there is nothing to run.
void ImageFilters::Prepare(bool intermediate, bool hdr, int antiAliasing)
{
    if (!HasFilters() && !intermediate)
        return;
    if (!IsUsable())
    {
        if (!s_UnusableLogged)
        {
            s_UnusableLogged = true;
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    // Targets a render that never reached its after-everything call still held go back first.
    ReleaseTarget(m_FirstTarget);
    ReleaseTarget(m_SecondTarget);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    m_FirstTarget = CreateImageFilterTarget(true, hdr, linear, antiAliasing, false, false);
    // The second target receives the after-opaque result. One filter in that list that converts to
    // LDR is enough to make it LDR, even on an HDR camera.
    const bool toLDR = std::any_of(m_AfterOpaque.begin(), m_AfterOpaque.end(),
                                   [](const ImageFilter& f) { return f.transformsToLDR; });
    m_SecondTarget = CreateImageFilterTarget(false, hdr && !toLDR, linear, antiAliasing, false, false);
}

// The replacement is taken from the pool before the old texture goes back, so the two cannot be
// the same texture. Members that pointed to the old one are redirected, which keeps them from
// naming a texture the pool may hand out again. A null texture just yields a new target.
RenderTexture* ImageFilters::ReplaceWithLDRTarget(RenderTexture* texture)
{
    RenderTexture* replacement =
        CreateImageFilterTarget(false, false, GetActiveColorSpace() == kLinearColorSpace, 1, false, false);
    if (texture != nullptr)
    {
        if (texture == m_FirstTarget)
            m_FirstTarget = replacement;
        if (texture == m_SecondTarget)
            m_SecondTarget = replacement;
        ReleaseToPool(texture);
    }
    return replacement;
}

// The parameter is a copy of the pointer, so the comparisons still hold when the caller passes the
// member that is being cleared.
void ImageFilters::ReleaseTarget(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    ReleaseToPool(texture);
    if (texture == m_FirstTarget)
        m_FirstTarget = nullptr;
    if (texture == m_SecondTarget)
        m_SecondTarget = nullptr;
}

// Source and spare swap roles after each filter. With three filters, no LDR conversion and first
// target F: filter one draws F into a new texture S, filter two draws S back into F, filter three
// draws F into the last destination.
void ImageFilters::DoRender(RenderTexture* finalTarget, bool intermediate, bool afterOpaque, bool grab,
                            bool hdr)
{
    if (!IsUsable())
        return;
    GfxDevice& device = GetGfxDevice();
    // Stays the result when the list is empty and no intermediate copy is made.
    m_ResultTarget = RenderTexture::GetActive();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;

    DynamicArray<ImageFilter>& live = afterOpaque ? m_AfterOpaque : m_AfterEverything;
    RenderTexture* source;
    RenderTexture* lastDestination;
    if (afterOpaque)
    {
        source = m_FirstTarget;
        lastDestination =
            (!m_AfterEverything.empty() && !grab) || intermediate ? m_SecondTarget : finalTarget;
    }
    else
    {
        lastDestination = finalTarget;
        const bool second =
            !m_AfterOpaque.empty() && (!m_AfterEverything.empty() || intermediate) && (!grab || intermediate);
        source = second ? m_SecondTarget : m_FirstTarget;
    }

    const ImageFilterBlitState saved = s_BlitState;
    s_BlitState = ImageFilterBlitState{false, source, lastDestination};

    // A filter may add or remove filters (itself too) while it draws: the chain runs over the list as it
    // was, and a filter removed meanwhile passes its source on unchanged.
    DynamicArray<ImageFilter> filters(kMemTempAlloc);
    filters.assign(live.begin(), live.end());
    const size_t count = filters.size();
    // Turns false at the first converting filter that is not the last; from then on new spares are
    // LDR.
    bool stillHDR = hdr;
    RenderTexture* spare = nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        const ImageFilter filter = filters[i];
        const bool last = i + 1 == count;
        RenderTexture* destination = lastDestination;
        if (!last)
        {
            // The converting filter must already write into an LDR destination, so the spare is
            // exchanged before it draws.
            if (filter.transformsToLDR && stillHDR)
            {
                spare = ReplaceWithLDRTarget(spare);
                stillHDR = false;
            }
            // Happens for the first filter of a longer chain, and after a converting filter whose
            // source was released below.
            if (spare == nullptr)
                spare = CreateImageFilterTarget(false, stillHDR, linear, 1, false, false);
            destination = spare;
        }

        s_BlitState.active = true;
        // A separate copy, because GetRenderTextureSurfaces may null it while the filter still has
        // to receive the real destination.
        RenderTexture* surfacesOf = destination;
        RenderSurfaceHandle color;
        RenderSurfaceHandle depth;
        GetRenderTextureSurfaces(surfacesOf, color, depth);
        // The filter replaces the whole image, so the old colour contents need not be preserved.
        if (color != nullptr && !IsBackBufferSurface(color))
            device.DiscardContents(color);
        if (depth != nullptr)
        {
            const RenderSurfaceHandle sourceDepth =
                s_BlitState.source != nullptr ? s_BlitState.source->GetDepthSurfaceHandle() : nullptr;
            // A depth surface borrowed from the source holds the scene's depth, which later draws
            // may still test against: it must keep its contents, and so must the back buffer's.
            // Discarding is for a depth surface that belongs to the destination alone.
            if (depth == sourceDepth || IsBackBufferSurface(depth))
                device.ResetSurfaceClearedFlag(depth);
            else
                device.DiscardContents(depth);
        }
        if (Contains(live, filter))
            filter.render(filter.behaviour, source, destination);
        else
            Blit(source, destination);
        s_BlitState.active = false;

        // Leaves before the swap, so source and spare still name the textures the last filter
        // worked with; the releases after the loop depend on that.
        if (last)
            break;
        if (filter.transformsToLDR && hdr && source != nullptr && !stillHDR)
        {
            // The HDR image is not needed any more: back to the pool at once. The spare is the destination
            // just drawn (the next source), so the next filter takes a fresh target instead.
            ReleaseTarget(source);
            spare = nullptr;
        }
        else
            spare = source;
        if (spare != nullptr)
            Texture::CorrectVerticalTexelSize(*spare, true);
        source = destination;
    }

    // With no filters, the after-everything call still has to bring the intermediate image to the
    // camera's target.
    if (count == 0)
    {
        if (!afterOpaque && intermediate)
        {
            Blit(source, finalTarget);
            m_ResultTarget = finalTarget;
        }
    }
    else
        m_ResultTarget = lastDestination;

    auto isTarget = [this](RenderTexture* texture)
    { return texture == m_FirstTarget || texture == m_SecondTarget; };
    // Releases what the loop itself took from the pool. The two members are left to ReleaseTarget,
    // and the last destination may be the camera's own target.
    if (source != nullptr && !isTarget(source) && source != lastDestination)
        ReleaseToPool(source);
    // The comparison with source keeps one texture from going back to the pool twice.
    if (spare != nullptr && spare != source && !isTarget(spare) && spare != lastDestination)
        ReleaseToPool(spare);

    if (!afterOpaque)
    {
        // Neither target may be drawn into once it is back in the pool.
        if (m_ResultTarget != nullptr && isTarget(m_ResultTarget))
            m_ResultTarget = nullptr;
        ReleaseTarget(m_FirstTarget);
        ReleaseTarget(m_SecondTarget);
    }

    // BlitMaterial may have left sRGB writing on for its last destination.
    device.SetSRGBWrite(false);
    s_BlitState = saved;
}

Kavra::Material* ImageFilters::GetBlitCopyMaterial()
{
    Kavra::Material* material = PPtr<Kavra::Material>::Dereference(s_BlitCopyMaterialID);
    if (material != nullptr)
        return material;
    if (!s_BlitCopyShaderLookedUp)
    {
        s_BlitCopyShaderLookedUp = true;
        if (const ScriptMapper* mapper = GetScriptMapperPtr())
            s_BlitCopyShaderID = mapper->FindShaderInstanceID("Hidden/BlitCopy");
        if (s_BlitCopyShaderID == 0)
            if (ILoadingServices* loading = GetLoadingServices())
                if (Object* found = loading->GetBuiltinResource(ClassID::Shader, "Internal-BlitCopy.shader"))
                    s_BlitCopyShaderID = found->GetInstanceID();
    }
    // The material is made even when neither lookup found a shader.
    material = Kavra::Material::CreateMaterial(PPtr<Shader>::Dereference(s_BlitCopyShaderID), 13);
    s_BlitCopyMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void ImageFilters::Blit(Texture* source, RenderTexture* destination)
{
    if (!IsGfxDevicePresent())
        return;
    BlitMaterial(source, destination, GetBlitCopyMaterial(), -1, true);
}

void ImageFilters::BlitMaterial(Texture* source, RenderTexture* destination, Kavra::Material* material,
                                int pass, bool setRenderTarget)
{
    if (!IsGfxDevicePresent() || material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Remembers whether the frame is begun here, so that a frame opened by the caller is not ended
    // at the bottom.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }

    RenderTexture* active = RenderTexture::GetActive();
    const bool multisampled = active != nullptr && active->GetAntiAliasing() > 1;
    // A multisampled active target forces the rebind even when the caller asked to keep the
    // current target.
    if (multisampled || setRenderTarget)
    {
        RenderTexture* owner = destination;
        RenderSurfaceHandle color;
        RenderSurfaceHandle depth;
        GetRenderTextureSurfaces(owner, color, depth);
        RenderTexture::SetActive(1, &color, depth, &owner, 0, -1, multisampled ? 2u : 0u);
        const bool linear = GetActiveColorSpace() == kLinearColorSpace;
        // Linear results are encoded on write only for a destination that is decoded on read. A
        // null owner, the back buffer, counts as one.
        device.SetSRGBWrite(linear && (owner == nullptr || owner->GetSRGBReadWrite()));
    }

    bool flip = false;
    float u = 1.0f;
    float v = 1.0f;
    if (source != nullptr)
    {
        if (material->HasProperty(MainTexName()))
            material->SetTexture(MainTexName(), source);
        flip = source->GetTexelSizeY() < 0.0f;
        // The image may fill just part of its storage: 100 texels of data in a width of 128 give u
        // = 0.78125, so the quad stops at the last texel of data.
        if (source->GetLightmapFormat() == 6 && source->GetGLWidth() > 0 && source->GetGLHeight() > 0)
        {
            u = float(source->GetDataWidth()) / float(source->GetGLWidth());
            v = float(source->GetDataHeight()) / float(source->GetGLHeight());
        }
    }

    const int passCount = material->GetPassCount();
    if (pass == -1 || (pass >= 0 && pass < passCount))
    {
        SavedDeviceMatrices savedMatrices(device);
        LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
        // Turns the request into a half-open range: pass 2 becomes 2 to 3, and -1 becomes 0 to
        // passCount, which is empty for a material without passes.
        const int first = pass == -1 ? 0 : pass;
        const int end = pass == -1 ? passCount : pass + 1;
        for (int i = first; i < end; ++i)
            if (ApplyPass(*material, i))
                DrawFullScreenQuad(device, flip, u, v);
    }
    else
        ErrorString("Invalid pass number for Graphics.Blit");

    if (beganFrame)
        device.EndFrame();
}
